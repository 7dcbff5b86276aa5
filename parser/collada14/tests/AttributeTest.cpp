// Attribute records through the table-driven walk: the root element's record.
#include "parser/collada14/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace collada14test;

namespace {

// Keeps a copy of the root's record; the record itself is valid only during begin.
struct RootCapture : Collada14RecordingCallbacks {
    bool begin_COLLADA(const Collada14AttributeData_COLLADA* attributes) override {
        seen = attributes != nullptr;
        if (seen) {
            mask = attributes->presentAttributes;
            version = attributes->version;
            base = attributes->xml_base.getURIString();
        }
        return Collada14RecordingCallbacks::begin_COLLADA(attributes);
    }
    bool seen = false;
    uint32_t mask = 0;
    uint32_t version = 0;
    std::string base;
};

struct RootCase {
    const char* attributes;
    std::vector<int32_t> errors;
    uint32_t version;
    uint32_t mask;
};

TEST(RootAttributes, VersionBaseAndNamespaceDeclarations) {
    const RootCase cases[] = {
        {"xmlns=\"N\" xmlns:o=\"urn:o\" version=\"1.4.1\"", {}, 1, 0},
        {"xmlns=\"N\" version=\"1.4.0\"", {}, 0, 0},
        {"xmlns=\"N\" version=\"1.5.0\"", {ERROR_ATTRIBUTE_PARSING_FAILED}, 2, 0},
        {"xmlns=\"N\"", {ERROR_REQUIRED_ATTRIBUTE_MISSING}, 3, 0},
        {"xmlns=\"N\" version=\"1.4.1\" xml:base=\"\"", {}, 1, 1},
        {"xmlns=\"N\" version=\"1.4.1\" xml:base=\"file:///models/\"", {}, 1, 1},
        {"xmlns=\"N\" foo=\"bar\" version=\"1.4.1\"", {ERROR_UNKNOWN_ATTRIBUTE}, 1, 0},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::string attributes = c.attributes;
        attributes.replace(attributes.find("\"N\""), 3, std::string("\"") + kNamespace + "\"");
        const std::string text = "<COLLADA " + attributes + "><asset/></COLLADA>";
        RootCapture capture;
        RecordingErrors errors;
        Collada14SchemaParser parser(&capture, &errors);
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
        LibxmlSaxAdapter adapter;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
        ASSERT_TRUE(adapter.parseBuffer("root", text.data(), static_cast<int32_t>(text.size())));
        EXPECT_EQ(errors.types, c.errors);
        ASSERT_TRUE(capture.seen);
        EXPECT_EQ(capture.version, c.version);
        EXPECT_EQ(capture.mask, c.mask);
        EXPECT_EQ(parser.attributeStack.top(), nullptr);
        if (!errors.messages.empty()) {
            // Reports name the element and, for the version, the attribute.
            EXPECT_NE(errors.messages[0].find("COLLADA"), std::string::npos) << errors.messages[0];
            if (c.errors[0] != ERROR_UNKNOWN_ATTRIBUTE) {
                EXPECT_NE(errors.messages[0].find("version"), std::string::npos) << errors.messages[0];
            } else {
                EXPECT_NE(errors.messages[0].find("foo"), std::string::npos) << errors.messages[0];
                EXPECT_NE(errors.messages[0].find("bar"), std::string::npos) << errors.messages[0];
            }
        }
    }
}

TEST(RootAttributes, BaseIsKeptDuringBegin) {
    RootCapture capture;
    RecordingErrors errors;
    Collada14SchemaParser parser(&capture, &errors);
    buildFullHandlerMap14(parser);
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    const std::string text = std::string("<COLLADA xmlns=\"") + kNamespace +
                             "\" version=\"1.4.1\" xml:base=\"http://example.com/a/\"><asset/></COLLADA>";
    ASSERT_TRUE(adapter.parseBuffer("root", text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(capture.base, "http://example.com/a/");
    EXPECT_TRUE(errors.types.empty());
}

TEST(RootAttributes, StopWhileParsingReleasesTheRecord) {
    ParseRun run;
    run.errors.stopAtFirst = true;
    runParse(run, std::string("<COLLADA xmlns=\"") + kNamespace + "\" foo=\"1\" xml:base=\"a\"><asset/></COLLADA>",
             false);
    EXPECT_EQ(run.errors.types, std::vector<int32_t>{ERROR_UNKNOWN_ATTRIBUTE});
    EXPECT_TRUE(run.callbacks.events.empty());
}

}  // namespace
