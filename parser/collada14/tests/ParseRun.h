// What the parser tests of both versions share: error and unknown-element handlers that
// record what reaches them, and a run of a generated parser over a document.
#pragma once

#include "parser/collada14/SchemaTables.h"
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <vector>

namespace collada14test {

struct RecordingErrors : ParserErrorHandler {
    bool handleError(const ParseErrorRecord& record) override {
        types.push_back(record.type);
        texts.push_back(record.additionalText);
        messages.push_back(record.getFullErrorMessage());
        // "<type> <element>[ <text>]": the form the model tables compare.
        std::string brief = std::to_string(record.type) + " " + (record.elementName ? record.elementName : "-");
        if (!record.additionalText.empty()) {
            brief += " " + record.additionalText;
        }
        briefs.push_back(brief);
        return stopAtFirst;
    }
    bool stopAtFirst = false;
    std::vector<int32_t> types;
    std::vector<std::string> texts;
    std::vector<std::string> messages;
    std::vector<std::string> briefs;
};

// Reports of the handlers as "code element@attribute \"text\""; the order and occurrence
// reports of the content models (7 to 14) are left out, they belong to the models' tests.
struct HandlerReports : ParserErrorHandler {
    bool handleError(const ParseErrorRecord& r) override {
        if (r.type >= ERROR_VALIDATION_MAX_OCCURS_EXCEEDED && r.type <= ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG) {
            return false;
        }
        std::string text = std::to_string(r.type) + " " + (r.elementName != nullptr ? r.elementName : "?");
        if (r.attributeName != nullptr) {
            text += std::string("@") + r.attributeName;
        }
        reports.push_back(text + " \"" + r.additionalText + "\"");
        return false;
    }
    std::vector<std::string> reports;
};

struct RecordingUnknown : UnknownElementHandler {
    bool elementBegin(const char* name, const char**) override {
        names.emplace_back(name);
        return true;
    }
    bool elementEnd(const char*) override {
        ++ends;
        return true;
    }
    bool textData(const char*, uint64_t) override { return true; }
    std::vector<std::string> names;
    uint64_t ends = 0;
};

// One parse of a document. Version: Parser, Callbacks and Recording types, buildMaps(parser) and tables().
template <typename Version, typename Errors = RecordingErrors>
struct BasicParseRun {
    typename Version::Recording callbacks;
    Errors errors;
    RecordingUnknown unknown;
    bool parsed = false;
    bool stackEmpty = false;

    // Local names of the elements whose begin reached the callbacks, in order.
    std::vector<std::string> begunNames() const { return begun(&SchemaTypeInfo::localName); }
    // Generated identifiers of the begun element types, in order.
    std::vector<std::string> begunTypes() const { return begun(&SchemaTypeInfo::ident); }

    // Parses `text` (or the file at `path` when fromFile) with the full handler map and name map;
    // with `activeMap` the elements are dispatched through that map instead, as in a partial load.
    void parse(const std::string& textOrPath, bool fromFile, bool withUnknownHandler = true,
               ElementHandlerMap* activeMap = nullptr) {
        typename Version::Parser parser(&callbacks, &errors);
        Version::buildMaps(parser);
        if (activeMap != nullptr) {
            parser.activeHandlerMap = activeMap;
        }
        if (withUnknownHandler) {
            parser.unknownElementHandler = &unknown;
        }
        LibxmlSaxAdapter adapter;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
        parsed = fromFile ? adapter.parseFile(textOrPath.c_str())
                          : adapter.parseBuffer("test", textOrPath.data(), static_cast<int32_t>(textOrPath.size()));
        stackEmpty = parser.elementStack.empty() && parser.validationStack.top() == nullptr &&
                     parser.attributeStack.top() == nullptr;
    }

    // "" when begin, data and end calls nest like the elements and the root's end comes
    // last, else what is wrong.
    std::string nestingFault() const {
        std::vector<uint32_t> open;
        for (const auto& e : callbacks.events) {
            if (e.kind != 'b' && (open.empty() || open.back() != e.typeIndex)) {
                return std::string(1, e.kind) + " of type " + std::to_string(e.typeIndex) + " outside its element";
            }
            if (e.kind == 'b') {
                open.push_back(e.typeIndex);
            } else if (e.kind == 'e') {
                open.pop_back();
            }
        }
        if (!open.empty()) {
            return "elements left open";
        }
        const bool rootLast = !callbacks.events.empty() && callbacks.events.back().kind == 'e' &&
                              callbacks.events.back().typeIndex == 0;
        if (!rootLast) {
            return "the root's end is not the last call";
        }
        return "";
    }

private:
    std::vector<std::string> begun(const char* const SchemaTypeInfo::*field) const {
        std::vector<std::string> out;
        for (const auto& e : callbacks.events) {
            if (e.kind == 'b') {
                out.emplace_back(Version::tables().types[e.typeIndex].*field);
            }
        }
        return out;
    }
};

// A generated parser with its full handler map and name map behind a libxml2 adapter.
template <typename Version>
struct BasicParserSession {
    using Parser = typename Version::Parser;
    using Callbacks = typename Version::Callbacks;
    explicit BasicParserSession(Callbacks* callbacks, ParserErrorHandler* errors,
                                UnknownElementHandler* unknown = nullptr,
                                uint64_t stackFrameCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY)
        : parser(callbacks, errors, stackFrameCapacity) {
        Version::buildMaps(parser);
        parser.unknownElementHandler = unknown;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
    }
    bool parseText(const std::string& text) {
        return adapter.parseBuffer("test", text.data(), static_cast<int32_t>(text.size()));
    }
    bool parseFile(const std::string& path) { return adapter.parseFile(path.c_str()); }
    // Nothing left on the element, validation and attribute stacks.
    bool stacksEmpty() const {
        return parser.elementStack.empty() && parser.validationStack.top() == nullptr &&
               parser.attributeStack.top() == nullptr;
    }

    Parser parser;
    LibxmlSaxAdapter adapter;
};

// The elements of a document in document order, as libxml2 reads it: those the schema
// declares by their local names, and those inside open content as written (the
// unknown-element handler receives the prefix too).
struct DocumentElements {
    std::vector<std::string> declared;
    std::vector<std::string> inside;
};

template <typename IsOpenContentParent>
void collectElements(const xmlNode* node, bool open, IsOpenContentParent isOpen, DocumentElements& out) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        std::string name = reinterpret_cast<const char*>(node->name);
        if (!open) {
            out.declared.push_back(name);
        } else if (node->ns != nullptr && node->ns->prefix != nullptr) {
            out.inside.push_back(reinterpret_cast<const char*>(node->ns->prefix) + (":" + name));
        } else {
            out.inside.push_back(name);
        }
        collectElements(node->children, open || isOpen(node), isOpen, out);
    }
}

// A schema-valid document through the parser: no report (or exactly `briefs`, where the checks
// report valid content), every declared element begun as its generated type, the open content
// handed to the unknown-element handler, calls nested.
template <typename Run, typename IsOpenContentParent>
void expectSchemaValidRun(const std::string& path, IsOpenContentParent isOpen,
                          const std::vector<std::string>& briefs = {}) {
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << path;
    DocumentElements elements;
    collectElements(xmlDocGetRootElement(doc), false, isOpen, elements);
    xmlFreeDoc(doc);

    Run run;
    run.parse(path, true);
    EXPECT_TRUE(run.parsed);
    EXPECT_TRUE(run.stackEmpty);
    EXPECT_EQ(run.errors.briefs, briefs);
    EXPECT_EQ(run.begunNames(), elements.declared);
    EXPECT_EQ(run.unknown.names, elements.inside);
    EXPECT_EQ(run.unknown.ends, elements.inside.size());
    // Begin, data and end calls nest like the elements, the root's end last.
    EXPECT_EQ(run.nestingFault(), "");
}

}  // namespace collada14test
