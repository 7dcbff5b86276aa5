// A stand-in scene, a folder of the test's own, a fixed clock and a fixed
// author, so that every export of a test is byte-exact. Files are named
// natively through `native` ("C:\\out\\a.dae" on the stand-in, the folder's
// own name on Windows) and what the module tells the user is recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "base/StringUtils.h"
#include "base/URI.h"
#include "base/testing/TestFolder.h"
#include "exporter/ExportOptionsDialog.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#include "hostlink/testing/ToldRecord.h"
#include "writer/Asset.h"
#include "writer/Pelto.h"

namespace ExportTest {

// 7 March 2014, 9:05:02 UTC.
inline std::time_t fixedClock()
{
    return 1394183102;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A path of this machine from UTF-8 text (a narrow path is in the ANSI code page on Windows).
inline std::filesystem::path utf8Path(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Copies a folder's files into another folder, replacing those of the same names.
// (MinGW's std::filesystem::copy takes any two files for one and refuses.)
inline void copyTree(const std::filesystem::path& from, const std::filesystem::path& to)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
        const std::filesystem::path target = to / std::filesystem::relative(entry.path(), from);
        if (entry.is_directory())
            std::filesystem::create_directories(target);
        else
            writeFile(target, readFile(entry.path()));
    }
}

inline void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Sets an environment variable of this process to a UTF-8 value. Windows keeps no
// empty variable: there an empty value removes it.
inline void setEnvironment(const char* name, const char* value)
{
#ifdef _WIN32
    const std::u16string wideName = Orvane::StringUtils::utf8ToWide(name);
    const std::u16string wideValue = Orvane::StringUtils::utf8ToWide(value);
    _wputenv_s(reinterpret_cast<const wchar_t*>(wideName.c_str()), reinterpret_cast<const wchar_t*>(wideValue.c_str()));
#else
    setenv(name, value, 1);
#endif
}

inline void unsetEnvironment(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

inline void readTimeZone()
{
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

// One error of a validation, with its place.
inline void collectSchemaError(void* output, xmlErrorPtr error)
{
    std::string& text = *static_cast<std::string*>(output);
    if (error->file)
        text += std::string(error->file) + ":" + std::to_string(error->line) + ": ";
    text += error->message ? error->message : "(no message)\n";
}

// The published 1.4.1 schema's verdict on a document (libxml2's, as xmllint's); the
// messages go to `output`.
inline bool validatesAgainstSchema(const std::filesystem::path& document, std::string& output)
{
    struct Schema {
        Schema()
        {
            xmlSchemaParserCtxtPtr parser =
                xmlSchemaNewParserCtxt((std::string(VELLANOR_SCHEMA_DIR) + "/collada-1.4.1.xsd").c_str());
            schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        ~Schema() { xmlSchemaFree(schema); }
        xmlSchemaPtr schema = nullptr;
    };
    static const Schema collada;
    output.clear();
    if (collada.schema == nullptr) {
        output = "the schema cannot be read";
        return false;
    }
    const std::string text = readFile(document);
    xmlDocPtr parsed = xmlReadMemory(text.data(), int(text.size()), document.filename().string().c_str(), nullptr,
                                     XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (parsed == nullptr) {
        output = document.string() + " is not well-formed: ";
        if (xmlErrorPtr error = xmlGetLastError())
            collectSchemaError(&output, error);
        return false;
    }
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(collada.schema);
    xmlSchemaSetValidStructuredErrors(validation, collectSchemaError, &output);
    const bool valid = xmlSchemaValidateDoc(validation, parsed) == 0;
    xmlSchemaFreeValidCtxt(validation);
    xmlFreeDoc(parsed);
    return valid;
}

// The golden document of a test, from exporter/tests/data, as written on the stand-in.
inline std::string golden(const std::string& name)
{
    return readFile(std::filesystem::path(VELLANOR_SOURCE_DIR) / "exporter/tests/data" / name);
}

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tavrin::initializeExporterConstants();
        Tavrin::registerExportOptionsDialog(nullptr);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::make_unique<VellanorTesting::TestFolder>(
            std::filesystem::path(VELLANOR_BINARY_DIR) / "exporter-sandbox" /
            (std::string(info->test_suite_name()) + "." + info->name()));
        mSandbox = mFolder->folder();
        std::filesystem::create_directories(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "plugcfg");
        mTold = std::make_unique<VellanorTesting::ToldRecord>();
        GetCOREInterface()->Log()->Clear();

        mScene = std::make_unique<Scene>();
        mScene->pluginConfigDir = wide("plugcfg\\");
        mScene->unitType = UNITS_INCHES;
        mScene->unitScale = 1.0f;
        mPreviousScene = &GetCOREInterface()->GetScene();
        GetCOREInterface()->SetScene(*mScene);

        setEnvironment("TZ", "UTC");
        readTimeZone();
        setEnvironment("USERNAME", "tester");
        Wendric::Asset::setClock(&fixedClock);
    }

    void TearDown() override
    {
        Wendric::Asset::setClock(nullptr);
        GetCOREInterface()->SetScene(*mPreviousScene);
        mScene.reset();
        mTold.reset();
        mFolder.reset();
    }

    // The writer's texts, for the tests that write documents.
    static void initWriter() { Wendric::initWriterConstants(); }

    Interface* core() { return GetCOREInterface(); }
    Scene& scene() { return *mScene; }
    // The file of this machine at a name (UTF-8, with slashes) inside the test's folder.
    std::filesystem::path at(std::string_view relative) const { return mSandbox / utf8Path(relative); }
    // The native name of a file in the test's folder ("out\\a.dae"), narrow (UTF-8) and wide.
    std::string native(std::string_view relative) const { return mFolder->native(relative); }
    std::u16string wide(std::string_view relative) const { return mFolder->wide(relative); }
    // The test's folder as the module names it ("C:" on the stand-in), narrow and wide.
    const std::string& root() const { return mFolder->root(); }
    std::u16string wideRoot() const { return Orvane::StringUtils::utf8ToWide(root()); }
    // The file of this machine behind a native name in the test's folder.
    std::filesystem::path local(const std::string& nativePath) const { return mFolder->local(nativePath); }
    std::filesystem::path local(std::u16string_view nativePath) const { return mFolder->local(nativePath); }
    // The file URI of a file in the test's folder, as a document names it ("file:///C:/out/a.dae").
    std::string uri(std::string_view relative) const
    {
        return "file://" + Orvane::URI::nativePathToUri(native(relative));
    }
    // The message boxes the module showed.
    const std::vector<VellanorTesting::Told>& told() const { return mTold->boxes(); }
    void clearTold() { mTold->clear(); }

    // A text written with the stand-in's drive C (a golden document, an expected
    // message) for this test's folder: "file:///C:/", a quoted "/C:/" and "C:\\" name the folder.
    std::string inFolder(std::string text) const
    {
        if (root() == "C:")
            return text;
        std::string folderUri = uri("x");
        folderUri.resize(folderUri.size() - 1);
        replaceAll(text, "file:///C:/", folderUri);
        replaceAll(text, "\"/C:/", "\"" + folderUri.substr(std::string_view("file://").size()));
        replaceAll(text, "C:\\", root() + "\\");
        return text;
    }
    std::u16string inFolder(const std::u16string& text) const
    {
        return Orvane::StringUtils::utf8ToWide(inFolder(Orvane::StringUtils::wideToUtf8(text)));
    }
    // The golden document of a test, from exporter/tests/data, for this test's folder.
    std::string golden(const std::string& name) const { return inFolder(ExportTest::golden(name)); }
    // Scene-file text whose file names on drive C ("C:\\maps\\wood.jpg" in JSON) name
    // files in the test's folder.
    std::string jsonInFolder(std::string text) const
    {
        if (root() == "C:")
            return text;
        std::string escaped;
        for (char c : root()) {
            if (c == '\\' || c == '"')
                escaped += '\\';
            escaped += c;
        }
        replaceAll(text, "\"C:\\\\", "\"" + escaped + "\\\\");
        return text;
    }
    // A scene of examples/, its files ("C:\\maps\\wood.jpg") in the test's folder.
    void loadExample(const std::string& name)
    {
        const std::string file = std::string(VELLANOR_SOURCE_DIR) + "/examples/" + name;
        loadSceneText(jsonInFolder(readFile(file)), file, scene());
    }

    std::filesystem::path mSandbox;
    std::unique_ptr<Scene> mScene;

private:
    std::unique_ptr<VellanorTesting::TestFolder> mFolder;
    std::unique_ptr<VellanorTesting::ToldRecord> mTold;
    Scene* mPreviousScene = nullptr;
};

}  // namespace ExportTest
