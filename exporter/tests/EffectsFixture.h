// Scenes of materials and textures, exported whole or through a session, and
// the documents read back by element.
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/IDList.h"
#include "base/StringUtils.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"

namespace ExportTest {

// Every element of a name below `element`, in document order.
inline void collect(xmlNode* element, const char* name, std::vector<xmlNode*>& out)
{
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (std::string(reinterpret_cast<const char*>(child->name)) == name)
            out.push_back(child);
        collect(child, name, out);
    }
}

// The element's text without the layout around it.
inline std::string text(xmlNode* element)
{
    xmlChar* content = xmlNodeGetContent(element);
    std::string value = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    std::size_t first = value.find_first_not_of(" \n");
    if (first == std::string::npos)
        return std::string();
    return value.substr(first, value.find_last_not_of(" \n") + 1 - first);
}

inline std::string attribute(xmlNode* element, const char* name)
{
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    std::string result = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return result;
}

// The text of every element of a name, in document order.
inline std::vector<std::string> texts(const std::string& document, const char* name)
{
    xmlDoc* doc = xmlReadMemory(document.data(), int(document.size()), "doc.dae", nullptr, 0);
    EXPECT_NE(doc, nullptr);
    std::vector<std::string> values;
    if (!doc)
        return values;
    std::vector<xmlNode*> found;
    collect(xmlDocGetRootElement(doc), name, found);
    for (xmlNode* element : found)
        values.push_back(text(element));
    xmlFreeDoc(doc);
    return values;
}

class Effects : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
    }

    void loadExample(const std::string& name)
    {
        ExportFixture::loadExample(name);
        scene().pluginConfigDir = wide("plugcfg\\");
        // The files the example scenes name, in the test's folder.
        copyTree(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", mSandbox);
    }

    // To out\scene.dae unless `path` names another document.
    std::string exportScene(const std::string& ini, std::u16string path = {})
    {
        if (path.empty())
            path = wide("out\\scene.dae");
        writeFile(mSandbox / "plugcfg/Vellanor.ini", ini);
        core()->Log()->Clear();
        EXPECT_EQ(mExporter.DoExport(path.c_str(), nullptr, core(), TRUE, 0), 1);
        EXPECT_TRUE(told().empty());
        return readFile(local(path));
    }

    // A session over the current scene, its tree built.
    // Writing out\scene.dae unless `path` names another document.
    std::unique_ptr<Tavrin::ExportSession> session(std::string path = {})
    {
        if (path.empty())
            path = native("out\\scene.dae");
        auto s = std::make_unique<Tavrin::ExportSession>(core(), path, &mXRefIds, false);
        s->getNodeTree().build(false);
        return s;
    }

    Tavrin::COLLADAExporter mExporter;
    Orvane::IDList mXRefIds{&Orvane::StringUtils::checkID};
};

}  // namespace ExportTest
