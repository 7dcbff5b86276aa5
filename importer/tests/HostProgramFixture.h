// Tests that run the stand-in host program with the module, each in a folder
// of its own beside the build.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "base/StringUtils.h"
#include "base/WindowsApi.h"
#include "base/testing/ChildProcess.h"
#else
#include <sys/wait.h>
#endif

namespace ImportTest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HostProgramTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (!fs::exists(VELLANOR_HOST_PROGRAM)) {
            // The full run builds it: missing there, it is a fault.
            if (std::getenv("VELLANOR_FULL_RUN"))
                FAIL() << "the stand-in host program is not built";
            GTEST_SKIP() << "the stand-in host program is not built";
        }
        // One folder per test: ctest runs them side by side.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = fs::path(VELLANOR_BINARY_DIR) / "importer-roundtrip" / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Runs the host program in the test's folder, its output appended to host.log. The
    // arguments are as a shell reads them ('...' keeps blanks); `environment` goes before
    // the program as a shell's prefix: "NAME='value' ", "cd FOLDER && ", "ulimit -s N && ".
    // The status as std::system gives it; `exitStatus` reads the program's own.
    int host(const std::string& arguments, const std::string& environment = std::string())
    {
#ifdef _WIN32
        return hostOnWindows(arguments, environment);
#else
        const std::string command = "cd '" + folder.string() + "' && " + environment + "'" VELLANOR_HOST_PROGRAM
                                    "' --module '" + std::string(VELLANOR_PLUGIN_MODULE) + "' " + arguments +
                                    " >> host.log 2>&1";
        return std::system(command.c_str());
#endif
    }
    static int exitStatus(int status)
    {
#ifdef _WIN32
        return status;
#else
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    }
    // Exports an example scene to scene.dae and imports it into an empty scene of the
    // same settings, dumped to imported.json; false (with a failure) when either fails.
    // The files the scene names on drive C come from a copy of examples/drive-c, so
    // the export finds its textures and copies them next to the document.
    bool exportAndImport(const std::string& example)
    {
        const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / "examples" / (example + ".json");
        fs::copy(fs::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", folder / "drive", fs::copy_options::recursive);
        if (host("export '" + sceneOnDrive(source).string() + "' scene.dae --silent",
                 "VELLANOR_DRIVE_ROOT='" + (folder / "drive").string() + "' ") != 0) {
            ADD_FAILURE() << readFile(folder / "host.log");
            return false;
        }
        // An empty scene with the original's settings (its unit above all).
        nlohmann::json original = nlohmann::json::parse(readFile(source));
        nlohmann::json empty = {{"format", original["format"]}, {"version", original["version"]}};
        if (original.contains("scene"))
            empty["scene"] = original["scene"];
        std::ofstream(folder / "empty.json") << empty.dump();
        if (host("import scene.dae --scene empty.json --dump imported.json") != 0) {
            ADD_FAILURE() << readFile(folder / "host.log");
            return false;
        }
        return true;
    }
    // Imports with these arguments (the document first) into an empty scene of the unit
    // given and returns the dumped scene, its object lists present even when empty; the
    // host must succeed.
    nlohmann::json importIntoEmptyScene(const std::string& arguments, const std::string& unit = "meters")
    {
        std::ofstream(folder / "empty.json")
            << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": ")" + unit +
                   R"(", "scale": 1}}})";
        EXPECT_EQ(host("import " + arguments + " --scene empty.json --dump imported.json"), 0)
            << readFile(folder / "host.log");
        const std::string text = readFile(folder / "imported.json");
        nlohmann::json scene = text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text);
        for (const char* key : {"nodes", "objects", "materials", "textures"})
            if (!scene.contains(key))
                scene[key] = nlohmann::json::array();
        return scene;
    }
    // The scene file to export for a scene that names files on drive C, found in the
    // copy of examples/drive-c in the test's folder ("drive"): on the stand-in the drive
    // root stands for that folder; on Windows a copy of the scene names it instead.
    fs::path sceneOnDrive(const fs::path& scene) const
    {
#ifdef _WIN32
        const std::u8string drive = fs::absolute(folder / "drive").make_preferred().u8string();
        std::string escaped;
        for (char8_t c : drive)
            escaped += c == u8'\\' ? std::string("\\\\") : std::string(1, char(c));
        std::string text = readFile(scene);
        for (std::size_t at = 0; (at = text.find("\"C:\\\\", at)) != std::string::npos; at += escaped.size())
            text.replace(at + 1, 2, escaped);
        const fs::path copy = folder / ("drive-" + scene.filename().string());
        std::ofstream(copy, std::ios::binary) << text;
        return copy;
#else
        return scene;
#endif
    }
    std::string log() const { return readFile(folder / "host.log"); }
    // Empties the host's log, so that it holds what follows only. Emptied, not removed:
    // under Wine a service the host program started may still hold it open.
    void clearLog() const { std::ofstream(folder / "host.log", std::ios::trunc); }
    // The import's warnings in the host's log, one line each.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> lines;
        std::istringstream in(log());
        for (std::string line; std::getline(in, line);) {
            // The Windows host program ends its lines with CR LF.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("[log warning] COLLADA import: ", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
    fs::path folder;

#ifdef _WIN32
private:
    // The words of a command line as a shell splits them.
    static std::vector<std::string> words(const std::string& text)
    {
        std::vector<std::string> out;
        std::string word;
        bool inWord = false, quoted = false;
        for (char c : text) {
            if (c == '\'' ) {
                quoted = !quoted;
                inWord = true;
            } else if (!quoted && (c == ' ' || c == '\t')) {
                if (inWord)
                    out.push_back(word);
                word.clear();
                inWord = false;
            } else {
                word += c;
                inWord = true;
            }
        }
        if (inWord)
            out.push_back(word);
        return out;
    }
    // One argument as Windows' command-line reading takes it back (names hold no quotes).
    static std::u16string quoted(const std::string& word)
    {
        return u"\"" + Orvane::StringUtils::utf8ToWide(word) + u"\"";
    }
    int hostOnWindows(const std::string& arguments, const std::string& environment)
    {
        // The prefix: a stack limit (Windows' own 1 MiB stack is the program's), a folder
        // to start in, variables for the program.
        fs::path start = folder;
        std::vector<std::pair<std::string, std::string>> variables;
        const std::vector<std::string> prefix = words(environment);
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (prefix[i] == "&&")
                continue;
            if (prefix[i] == "ulimit" && i + 2 < prefix.size()) {
                i += 2;
            } else if (prefix[i] == "cd" && i + 1 < prefix.size()) {
                start = folder / fs::u8path(prefix[++i]);
            } else if (const std::size_t equals = prefix[i].find('='); equals != std::string::npos) {
                variables.emplace_back(prefix[i].substr(0, equals), prefix[i].substr(equals + 1));
            } else {
                ADD_FAILURE() << "no Windows form of \"" << environment << "\"";
                return -1;
            }
        }
        const auto native = [](const char* name) {
            return fs::absolute(fs::path(name)).make_preferred().u8string();
        };
        const std::u8string program = native(VELLANOR_HOST_PROGRAM), module = native(VELLANOR_PLUGIN_MODULE);
        std::u16string command = quoted(std::string(program.begin(), program.end())) + u" --module " +
                                 quoted(std::string(module.begin(), module.end()));
        for (const std::string& word : words(arguments))
            command += u" " + quoted(word);
        // The program's environment: this one's, with the variables given.
        std::u16string block;
        if (!variables.empty()) {
            LPWCH own = GetEnvironmentStringsW();
            for (const wchar_t* at = own; *at != 0; at += std::wcslen(at) + 1)
                block.append(reinterpret_cast<const char16_t*>(at), std::wcslen(at)).push_back(0);
            FreeEnvironmentStringsW(own);
            for (const auto& [name, value] : variables)
                block += Orvane::StringUtils::utf8ToWide(name + "=" + value) + u'\0';
            block.push_back(0);
        }
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const std::u16string logName = (folder / "host.log").u16string();
        HANDLE log = CreateFileW(Orvane::Win::winText(logName.c_str()), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "host.log cannot be opened: " << GetLastError();
            return -1;
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = log;
        startup.hStdError = log;
        PROCESS_INFORMATION process{};
        const std::u16string startName = start.u16string();
        const BOOL made = VellanorTesting::createProcess(
            nullptr, Orvane::Win::winText(command.data()), CREATE_UNICODE_ENVIRONMENT,
            block.empty() ? nullptr : block.data(), Orvane::Win::winText(startName.c_str()), &startup, &process);
        CloseHandle(log);
        if (!made) {
            ADD_FAILURE() << "the host program cannot be started: " << GetLastError();
            return -1;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return int(code);
    }
#endif
};

}  // namespace ImportTest
