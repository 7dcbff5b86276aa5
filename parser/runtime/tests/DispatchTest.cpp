// Element dispatch through the test version: handler order, namespaces, the skipped
// and unknown modes and the failure paths.
#include "TestVersion.h"

#include "parser/runtime/ElementHash.h"
#include "parser/runtime/LibxmlSaxAdapter.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

using namespace testversion;

const char* const NS = "http://www.collada.org/2005/11/COLLADASchema";

// Writes each event as one line of text, so a test can compare a whole run, order included, with a
// single list.
class UnknownRecorder : public UnknownElementHandler {
public:
    bool elementBegin(const char* name, const char** attributes) override {
        // The suffix shows whether an attribute array was passed at all; its contents are not
        // recorded.
        events.push_back(std::string("begin ") + name + (attributes ? " +attrs" : ""));
        return answer;
    }
    bool elementEnd(const char* name) override {
        events.push_back(std::string("end ") + name);
        return answer;
    }
    bool textData(const char* text, uint64_t length) override {
        // Built from the length, since a piece of character data need not end in a zero.
        events.push_back("text " + std::string(text, length));
        return answer;
    }
    std::vector<std::string> events;
    bool answer = true;
};

// One parser with its recorders. The recorders are declared before the parser because its
// initialiser takes their addresses; they are therefore also destroyed after it.
struct Doc {
    RecordingCallbacks callbacks;
    RecordingErrorHandler errors;
    UnknownRecorder unknown;
    TestParser parser{&callbacks, &errors};
    explicit Doc(bool withUnknown = true) {
        if (withUnknown) {
            // Left unset when withUnknown is false. Elements that cannot be resolved are then
            // reported as errors instead.
            parser.unknownElementHandler = &unknown;
        }
    }
    // The body is wrapped in a root that binds the default namespace. A caller's rootAttributes
    // replace that binding altogether, so a test that still needs it has to write it again.
    bool parse(const std::string& body, const std::string& rootAttributes = std::string(" xmlns=\"") + NS + "\"") {
        return parseText(parser, "<COLLADA" + rootAttributes + ">" + body + "</COLLADA>");
    }
    // After a document that was read to its end, each stack and counter must be back at its
    // starting state. Tests that stop a parse early cannot use this, as the root is still open
    // then.
    void expectClean() {
        EXPECT_TRUE(parser.elementStack.empty());
        EXPECT_TRUE(parser.namespaceScopes.empty());
        EXPECT_EQ(parser.skippedDepth, 0u);
        EXPECT_EQ(parser.unknownDepth, 0u);
        EXPECT_EQ(parser.attributeStack.top(), nullptr);
        EXPECT_EQ(parser.validationStack.top(), nullptr);
        EXPECT_EQ(parser.pendingTextBegin, nullptr);
    }
};

using Events = std::vector<std::string>;

TEST(SchemaParserDispatcher, DispatchesADocumentInOrder) {
    Doc s;
    // The entity cuts the author's text into three pieces, while the typed elements deliver
    // converted values: " 2.5 " arrives as 2.5 and true as 1. The inner node has no attributes and
    // is recorded without any.
    EXPECT_TRUE(s.parse("<asset><author>Ann &amp; Bob</author></asset><scale> 2.5 </scale><flag>true</flag>"
                        "<node id=\"n1\" layer=\"a b\" color=\"1 0.5\"><node/></node>"));
    const Events expected = {"begin COLLADA", "begin asset", "begin author", "data author 'Ann '", "data author '&'",
                             "data author ' Bob'", "end author", "end asset", "begin scale", "data scale 2.5",
                             "end scale", "begin flag", "data flag 1", "end flag",
                             "begin node id=n1 layer=[a b] color=[1 0.5]", "begin node", "end node", "end node",
                             "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, expected);
    EXPECT_TRUE(s.errors.records.empty());
    EXPECT_TRUE(s.unknown.events.empty());
    s.expectClean();
}

// A parent and child met before are dispatched as the first time: by the child's
// namespace too, and by the map of the document at hand, even one made again in place.
TEST(SchemaParserDispatcher, AChildMetAgainIsDispatchedAsAtFirst) {
    Doc s;
    // Used as a full copy of the handlers: asset is still dispatched from it below. The parser
    // holds a pointer to the local map, so the map has to outlive the parses.
    ElementHandlerMap map = s.parser.mapWithout(0);
    s.parser.activeHandlerMap = &map;
    // The two elements share a local name and a parent and alternate, so a lookup remembered by
    // name alone would send d:asset to the schema handlers the second time.
    EXPECT_TRUE(s.parse("<asset/><d:asset/><asset/><d:asset/>",
                        std::string(" xmlns=\"") + NS + "\" xmlns:d=\"urn:other\""));
    const Events expected = {"begin COLLADA", "begin asset", "end asset", "begin asset", "end asset", "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, expected);
    const Events unknown = {"begin d:asset", "end d:asset", "begin d:asset", "end d:asset"};
    EXPECT_EQ(s.unknown.events, unknown);
    s.expectClean();

    // The new contents go into the same object, so the parser's pointer does not change. Whatever
    // was remembered from the first document must not bring asset back.
    map = s.parser.mapWithout(T_ASSET);
    s.callbacks.events.clear();
    EXPECT_TRUE(s.parse("<asset/><scale>1</scale>"));
    const Events withoutAsset = {"begin COLLADA", "begin scale", "data scale 1", "end scale", "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, withoutAsset);
    s.expectClean();
}

TEST(SchemaParserDispatcher, PlainTextPiecesAreForwardedOneByOne) {
    Doc s;
    const char* attributes[] = {"xmlns", NS, nullptr};
    // elementBegin takes its attributes as a reference to a pointer, so the array and the null
    // both need a named variable.
    const char** rootAttributes = attributes;
    const char** none = nullptr;
    ASSERT_TRUE(s.parser.elementBegin("COLLADA", rootAttributes));
    // The line break between the tags is accepted but does not appear among the events, since
    // COLLADA carries no text of its own here. The blanks inside asset are treated the same way.
    ASSERT_TRUE(s.parser.textData("\n  ", 3));
    ASSERT_TRUE(s.parser.elementBegin("asset", none));
    ASSERT_TRUE(s.parser.elementBegin("author", none));
    // The pieces are not joined: three calls give three data events, and a receiver that wants
    // "John Doe" has to put them together.
    for (const char* piece : {"Jo", "hn D", "oe"}) {
        ASSERT_TRUE(s.parser.textData(piece, std::strlen(piece)));
    }
    ASSERT_TRUE(s.parser.elementEnd("author"));
    ASSERT_TRUE(s.parser.textData("  ", 2));
    ASSERT_TRUE(s.parser.elementEnd("asset"));
    ASSERT_TRUE(s.parser.elementEnd("COLLADA"));
    const Events expected = {"begin COLLADA", "begin asset", "begin author", "data author 'Jo'",
                             "data author 'hn D'", "data author 'oe'", "end author", "end asset", "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, expected);
    s.expectClean();
    // Outside any element text and ends are refused.
    EXPECT_FALSE(s.parser.textData("x", 1));
    EXPECT_FALSE(s.parser.elementEnd("COLLADA"));
}

TEST(SchemaParserDispatcher, RootNeedsItsNameAndNamespace) {
    {
        Doc s;
        EXPECT_TRUE(s.parse("<asset/>", " xmlns:c=\"" + std::string(NS) + "\""));
        // Without a default namespace the root goes to the unknown handler with its subtree.
        const Events expected = {"begin COLLADA +attrs", "begin asset", "end asset", "end COLLADA"};
        EXPECT_EQ(s.unknown.events, expected);
        EXPECT_TRUE(s.callbacks.events.empty());
        s.expectClean();
    }
    {
        Doc s;
        // With the prefix bound to the schema's namespace the document is dispatched normally, and
        // the events carry the local names without the prefix.
        EXPECT_TRUE(parseText(s.parser, "<c:COLLADA xmlns:c=\"" + std::string(NS) + "\"><c:asset/></c:COLLADA>"));
        const Events expected = {"begin COLLADA", "begin asset", "end asset", "end COLLADA"};
        EXPECT_EQ(s.callbacks.events, expected);
        s.expectClean();
    }
    {
        Doc s;
        // The prefix d is not declared anywhere. The element goes to the unknown handler under its
        // name as written, and the document still ends with everything released.
        EXPECT_TRUE(s.parse("<d:asset/>"));
        const Events expected = {"begin d:asset", "end d:asset"};
        EXPECT_EQ(s.unknown.events, expected);
        s.expectClean();
    }
}

TEST(SchemaParserDispatcher, AReducedMapSkipsWholeSubtrees) {
    Doc s;
    // An element that is known but has no record is left out silently with its subtree. The foo
    // inside it, which would otherwise count as unknown, reaches neither the unknown handler nor
    // the error handler, and dispatch resumes with scale.
    ElementHandlerMap reduced = s.parser.mapWithout(T_ASSET);
    s.parser.activeHandlerMap = &reduced;
    EXPECT_TRUE(s.parse("<asset><author>x</author><foo/>text</asset><scale>1</scale>"));
    const Events expected = {"begin COLLADA", "begin scale", "data scale 1", "end scale", "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, expected);
    EXPECT_TRUE(s.unknown.events.empty());
    EXPECT_TRUE(s.errors.records.empty());
    s.expectClean();
}

TEST(SchemaParserDispatcher, ATypeNamedApartFromItsElementGoesToTheUnknownHandler) {
    Doc s;
    // Unlike asset in the test before, this element is passed to the unknown handler when its
    // record is missing. Its text arrives raw as "1 2 3 4", not as floats.
    ElementHandlerMap reduced = s.parser.mapWithout(T_FLOAT2X2);
    s.parser.activeHandlerMap = &reduced;
    EXPECT_TRUE(s.parse("<float2x2>1 2 3 4</float2x2>"));
    const Events expected = {"begin float2x2", "text 1 2 3 4", "end float2x2"};
    EXPECT_EQ(s.unknown.events, expected);
    s.expectClean();
}

TEST(SchemaParserDispatcher, UnresolvedElementsGoWithTheirSubtree) {
    Doc s;
    // The first author is a known name, but inside bogus it belongs to the unknown subtree. The
    // second one follows the end of bogus and is dispatched normally, which shows that the mode
    // ends with the element that began it.
    EXPECT_TRUE(s.parse("<asset><bogus a=\"1\"><author>x</author>t</bogus><author>y</author></asset>"));
    const Events unknown = {"begin bogus +attrs", "begin author", "text x", "end author", "text t", "end bogus"};
    EXPECT_EQ(s.unknown.events, unknown);
    const Events callbacks = {"begin COLLADA", "begin asset", "begin author", "data author 'y'", "end author",
                              "end asset", "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, callbacks);
    s.expectClean();
}

TEST(SchemaParserDispatcher, WithoutUnknownHandlerOneErrorAtTheParent) {
    Doc s(false);
    EXPECT_TRUE(s.parse("<asset><bogus><deeper/><bogus/></bogus></asset>"));
    // The elements nested in bogus add no errors of their own. The record names the parent, asset,
    // as the element and carries the unknown name in its text.
    ASSERT_EQ(s.errors.records.size(), 1u);
    EXPECT_EQ(s.errors.records[0].type, ERROR_UNKNOWN_ELEMENT);
    EXPECT_EQ(s.errors.records[0].element, "asset");
    EXPECT_EQ(s.errors.records[0].text, "bogus");
    EXPECT_GT(s.errors.records[0].line, 0u);
    s.expectClean();

    Doc stop(false);
    // Now the error handler asks to stop. The parse still answers true, so the stop shows only in
    // the events: author does not begin and no element ends.
    stop.errors.stop = true;
    EXPECT_TRUE(stop.parse("<asset><bogus/><author/></asset>"));
    const Events expected = {"begin COLLADA", "begin asset"};
    EXPECT_EQ(stop.callbacks.events, expected);
}

TEST(SchemaParserDispatcher, TechniqueContentIsAnyContent) {
    Doc s;
    // The technique itself goes to the schema callbacks, while its content goes to the unknown
    // handler, including asset, which is a known name elsewhere.
    EXPECT_TRUE(s.parse("<extra><technique xmlns:p=\"urn:p\"><p:thing x=\"1\">v<asset/></p:thing></technique>"
                        "</extra>"));
    const Events unknown = {"begin p:thing +attrs", "text v", "begin asset", "end asset", "end p:thing"};
    EXPECT_EQ(s.unknown.events, unknown);
    const Events callbacks = {"begin COLLADA", "begin extra", "begin technique", "end technique", "end extra",
                              "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, callbacks);
    s.expectClean();
}

TEST(SchemaParserDispatcher, TypesSharingAHashKeepTheirOwnHandlers) {
    Doc s;
    EXPECT_TRUE(s.parse("<float2x2>1 2 3 4</float2x2><float4x2>1 2 3 4</float4x2>"));
    // List values arrive in batches, here three floats and then the one that is left, so a
    // receiver must not take one data event for the complete list.
    const Events expected = {"begin COLLADA", "begin float2x2", "data float2x2 [1 2 3]", "data float2x2 [4]",
                             "end float2x2", "begin float4x2", "data float4x2 [1 2 3]", "data float4x2 [4]",
                             "end float4x2", "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, expected);
    // Only float4x2 misses values: 8 are required. Reported by the flusher and the end.
    ASSERT_EQ(s.errors.records.size(), 2u);
    EXPECT_EQ(s.errors.records[0].type, ERROR_VALIDATION_MIN_LENGTH);
    EXPECT_EQ(s.errors.records[0].element, "float4x2");
    EXPECT_EQ(s.errors.records[1].type, ERROR_VALIDATION_MIN_LENGTH);
    // Two types under one hash must each keep a record; if one replaced the other, the count would
    // fall short.
    EXPECT_EQ(s.parser.ownHandlerMap.size(), 14u);
    s.expectClean();
}

TEST(SchemaParserDispatcher, AFalseBeginStopsWithoutEnd) {
    Doc s;
    // The events are counted from 1, so "begin COLLADA" is the first and "begin asset" the second.
    s.callbacks.failAt = 2;  // "begin asset"
    EXPECT_TRUE(s.parse("<asset><author>x</author></asset><scale>1</scale>"));
    const Events expected = {"begin COLLADA", "begin asset"};
    EXPECT_EQ(s.callbacks.events, expected);
    // The stopped parse leaves the root open; the parser goes with it.
    EXPECT_EQ(s.parser.elementStack.size(), 1u);
}

TEST(SchemaParserDispatcher, AttributeDataIsReleasedOnEveryPath) {
    // begin answers false after parseAttributes made data: still released and popped.
    Doc s;
    // The second event is the begin of node, which comes after its attributes were converted, so
    // there is data on the stack when the refusal happens.
    s.callbacks.failAt = 2;
    EXPECT_TRUE(s.parse("<node id=\"a\" layer=\"x y\" color=\"1 2 3\"/>"));
    EXPECT_EQ(s.parser.attributeStack.top(), nullptr);
    EXPECT_EQ(s.parser.elementStack.size(), 1u);

    // releaseAttributes answering false stops and the element is not pushed.
    Doc r;
    ElementHandlerMap changed = r.parser.mapWithout(0);
    // Replaces one function in the copied record; the parser's own map is not touched. The lambda
    // captures nothing, as it has to convert to a plain function pointer.
    changed.forType(typeHashOf(T_NODE), T_NODE).releaseAttributes = [](SchemaParserDispatcher&, void*) {
        return false;
    };
    r.parser.activeHandlerMap = &changed;
    EXPECT_TRUE(r.parse("<node id=\"a\"/><scale>1</scale>"));
    const Events expected = {"begin COLLADA", "begin node id=a"};
    EXPECT_EQ(r.callbacks.events, expected);
    EXPECT_EQ(r.parser.attributeStack.top(), nullptr);
    // Only the root is open. The begin of node was reported, yet the element did not become part
    // of the stack.
    EXPECT_EQ(r.parser.elementStack.size(), 1u);

    // parseAttributes answering false releases what it made.
    Doc a;
    // With stop set, the pattern error makes the attribute step fail in the middle of the list:
    // "ok" has passed and "1bad" is refused, so there is data from a half-finished attribute to
    // release.
    a.errors.stop = true;
    EXPECT_TRUE(a.parse("<node id=\"a\" layer=\"ok 1bad\"/>"));
    EXPECT_EQ(a.parser.attributeStack.top(), nullptr);
    ASSERT_EQ(a.errors.records.size(), 1u);
    EXPECT_EQ(a.errors.records[0].type, ERROR_VALIDATION_PATTERN);
    EXPECT_EQ(a.errors.records[0].attribute, "layer");
    // The reported text begins at the blank before the bad item, not at the item itself.
    EXPECT_EQ(a.errors.records[0].text, " 1bad");
}

TEST(SchemaParserDispatcher, AFalseValidateEndPopsWithoutEnd) {
    Doc s;
    ElementHandlerMap changed = s.parser.mapWithout(0);
    // The refusal comes before the end handler, so no "end asset" is recorded, but asset is still
    // taken off the stack and the root alone remains.
    changed.forType(typeHashOf(T_ASSET), T_ASSET).validateEnd = [](SchemaParserDispatcher&) { return false; };
    s.parser.activeHandlerMap = &changed;
    EXPECT_TRUE(s.parse("<asset/><scale>1</scale>"));
    const Events expected = {"begin COLLADA", "begin asset"};
    EXPECT_EQ(s.callbacks.events, expected);
    EXPECT_EQ(s.parser.elementStack.size(), 1u);
}

TEST(SchemaParserDispatcher, ParentHashDuringTheParse) {
    Doc s;
    ElementHandlerMap changed = s.parser.mapWithout(0);
    // Static because the handlers below are plain function pointers and cannot capture a local
    // variable.
    static uint32_t seen = 0;
    // Both replaced handlers write the same variable, so the check sees the value of whichever ran
    // last. Replacing end also means that no "end author" is recorded in this test.
    changed.forType(typeHashOf(T_AUTHOR), T_AUTHOR).end = [](SchemaParserDispatcher& p) {
        seen = p.getParentElementHash();
        return true;
    };
    changed.forType(typeHashOf(T_AUTHOR), T_AUTHOR).validateEnd = [](SchemaParserDispatcher& p) {
        seen = p.getParentElementHash();
        return true;
    };
    s.parser.activeHandlerMap = &changed;
    EXPECT_TRUE(s.parse("<asset><author/></asset>"));
    // The expected hash is that of COLLADA, the element above asset, and not that of asset, the
    // element written directly around author.
    EXPECT_EQ(seen, elementHash("COLLADA"));
}

// A name is known again by its text, not by where it lies: a caller that hands every
// name over in one buffer, or one name in several, is dispatched as one that does not.
TEST(SchemaParserDispatcher, NamesInOneBufferAreTakenByTheirText) {
    Doc s;
    // Room for 31 characters and the zero; strcpy does not check this, so longer names must not be
    // added to the test.
    char buffer[32];
    const auto begin = [&](const char* name, const char** attributes) {
        // Each name overwrites the last one at the same address. A parser that compared addresses,
        // or kept the pointer instead of the text, would take asset for the node before it.
        std::strcpy(buffer, name);
        const char** pairs = attributes;
        return s.parser.elementBegin(buffer, pairs);
    };
    const auto end = [&](const char* name) {
        std::strcpy(buffer, name);
        return s.parser.elementEnd(buffer);
    };
    const char* root[] = {"xmlns", NS, nullptr};
    // The repeated names are separate strings, and node comes back after asset has been in the
    // buffer, so both a change of name and a return to an earlier one are covered.
    const std::string again[] = {"node", "asset", "node"};
    EXPECT_TRUE(begin("COLLADA", root));
    EXPECT_TRUE(begin("asset", nullptr));
    EXPECT_TRUE(end("asset"));
    for (const std::string& name : again) {
        EXPECT_TRUE(begin(name.c_str(), nullptr));
        EXPECT_TRUE(end(name.c_str()));
    }
    EXPECT_TRUE(end("COLLADA"));
    const Events expected = {"begin COLLADA", "begin asset", "end asset", "begin node", "end node",
                             "begin asset",   "end asset",   "begin node", "end node",  "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, expected);
    EXPECT_TRUE(s.errors.records.empty());
    EXPECT_TRUE(s.unknown.events.empty());
}

TEST(ElementHandlerMap, RecordsByHashAndByTypeId) {
    auto begin1 = [](SchemaParserDispatcher&, const void*) { return true; };
    auto begin2 = [](SchemaParserDispatcher&, const void*) { return false; };
    ElementHandlerMap map;
    EXPECT_TRUE(map.empty());
    // The index operation inserts a record for the hash as a whole, while forType adds one for a
    // single type id under the hash. Hash 20 therefore holds two records and the size is 3.
    map[10].begin = begin1;
    map.forType(20, 7).begin = begin1;
    map.forType(20, 8).begin = begin2;
    EXPECT_EQ(map.size(), 3u);
    EXPECT_TRUE(map.contains(20));
    EXPECT_FALSE(map.contains(30));
    // A record inserted by hash alone serves every type id under it.
    ASSERT_NE(map.find(10, 123), nullptr);
    // The unary plus turns the lambda into a function pointer, which is the type stored in the
    // record.
    EXPECT_EQ(map.find(10, 123)->begin, +begin1);
    EXPECT_EQ(map.find(20, 7)->begin, +begin1);
    EXPECT_EQ(map.find(20, 8)->begin, +begin2);
    // Hash 20 has records for the ids 7 and 8 only, so there is no fallback for 9; a fallback
    // exists just for records inserted by hash alone, such as 10.
    EXPECT_EQ(map.find(20, 9), nullptr);
    EXPECT_EQ(map.find(30, 7), nullptr);
    // A new record has all six fields empty; the index operation finds the same one again.
    ElementHandlers& fresh = map[40];
    EXPECT_EQ(fresh.data, nullptr);
    EXPECT_EQ(&map[40], &fresh);

    ElementHandlerMap other;
    other[10].begin = begin2;
    other.forType(20, 9).begin = begin2;
    other[50].begin = begin2;
    // Records already present win: 10 keeps begin1 although the other map has begin2. The missing
    // ones, type 9 under hash 20 and hash 50, are added, which makes 10, 20 with three types, 40
    // and 50, six in all.
    map.merge(other);
    EXPECT_EQ(map.find(10, 1)->begin, +begin1);
    EXPECT_EQ(map.find(20, 9)->begin, +begin2);
    EXPECT_EQ(map.find(50, 1)->begin, +begin2);
    EXPECT_EQ(map.size(), 6u);
    int visited = 0;
    uint32_t last = 0;
    map.forEach([&](uint32_t hash, uint64_t, const ElementHandlers&) {
        // The visit goes in ascending order of the hash. Equal neighbours are allowed, since hash
        // 20 comes up three times.
        EXPECT_GE(hash, last);
        last = hash;
        ++visited;
    });
    EXPECT_EQ(visited, 6);
}

// The loader's root parser receives the root element, then hands the receiver role
// to the schema parser in the middle of the parse.
TEST(SchemaParserDispatcher, TakesOverFromAnotherReceiverAtTheRoot) {
    class RootReceiver : public SaxEventHandler {
    public:
        TestParser* next = nullptr;
        bool elementBegin(const char* name, const char**& attributes) override {
            // The switch happens while the adapter is still delivering the root's begin. Later
            // events go to the new handler, but this one has already arrived here, so it has to be
            // passed on by hand or the schema parser would miss its root. The parser also needs
            // the adapter's pointer before that call.
            saxParser->handler = next;
            next->saxParser = saxParser;
            return next->elementBegin(name, attributes);
        }
        bool elementEnd(const char*) override { return true; }
        bool textData(const char*, uint64_t) override { return true; }
    };
    Doc s;
    RootReceiver root;
    root.next = &s.parser;
    LibxmlSaxAdapter adapter;
    // The links are set in both directions: the adapter needs its first receiver, and the receiver
    // needs the adapter to be able to replace itself there.
    adapter.handler = &root;
    root.saxParser = &adapter;
    const std::string document = std::string("<COLLADA xmlns=\"") + NS + "\"><asset/></COLLADA>";
    EXPECT_TRUE(adapter.parseBuffer("doc", document.data(), static_cast<int32_t>(document.size())));
    const Events expected = {"begin COLLADA", "begin asset", "end asset", "end COLLADA"};
    EXPECT_EQ(s.callbacks.events, expected);
    // The parser also saw the root's end, so its stacks are empty as after a parse that it
    // received from the start.
    s.expectClean();
}

} // namespace
