// Damaged and hostile documents through LibxmlSaxAdapter and the generated parser:
// every parse returns, ends in success or with a record, stops when told to, and
// every record reads as one well-formed message.
#include "parser/collada14/tests/MutationKit.h"
#include "parser/collada14/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace collada14test;
using namespace mutationkit;

namespace {

const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada14/tests/data/";

const char* const kFixtures[] = {"asset_only.dae",     "effects_cg.dae",   "effects_common.dae", "effects_gles.dae",
                                 "effects_glsl.dae",   "geometry.dae",     "physics.dae",        "scene.dae",
                                 "shared_rgb.dae",     "shared_x2.dae",    "shared_x3.dae",      "shared_x4.dae",
                                 "shader_states.dae"};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<std::string>& fixtures() {
    static const std::vector<std::string> docs = [] {
        std::vector<std::string> out;
        for (const char* name : kFixtures) {
            out.push_back(readFile(kData + name));
        }
        return out;
    }();
    return docs;
}

// Records every error with the number of callback events seen when it arrived, and
// answers stop at the record numbered `stopAt`.
struct CheckingErrors : ParserErrorHandler {
    bool handleError(const ParseErrorRecord& record) override {
        Entry entry{record.severity, record.type, record.elementName != nullptr, record.attributeName != nullptr,
                    record.getFullErrorMessage(), events != nullptr ? events->size() : 0};
        const bool stop = static_cast<int64_t>(entries.size()) == stopAt;
        entries.push_back(std::move(entry));
        return stop;
    }
    struct Entry {
        int32_t severity;
        int32_t type;
        bool hasElement;
        bool hasAttribute;
        std::string message;
        std::size_t eventsBefore;
    };
    std::vector<Entry> entries;
    int64_t stopAt = -1;
    const std::vector<Collada14RecordingCallbacks::Event>* events = nullptr;
};

struct Options {
    int64_t callbackFailAt = -1;
    int64_t errorStopAt = -1;
    uint64_t stackCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY;
    bool unknownHandler = false;
    bool fromFile = false;
};

// Sits between the adapter and the parser and watches the parser's answers.
struct Watch : SaxEventHandler {
    bool elementBegin(const char* name, const char**& attributes) override {
        ++depth;
        ++begins;
        return answer(target->elementBegin(name, attributes));
    }
    bool elementEnd(const char* name) override {
        --depth;
        rootClosed = depth == 0 && begins > 0;
        return answer(target->elementEnd(name));
    }
    bool textData(const char* text, uint64_t length) override { return answer(target->textData(text, length)); }
    bool answer(bool value) {
        answeredFalse = answeredFalse || !value;
        return value;
    }
    SaxEventHandler* target = nullptr;
    int64_t depth = 0;
    uint64_t begins = 0;
    bool rootClosed = false;
    bool answeredFalse = false;
};

struct Outcome {
    Collada14RecordingCallbacks callbacks;
    CheckingErrors errors;
    RecordingUnknown unknown;
    bool complete = false;  // the root was closed, no answer was false, every stack is empty
    bool answeredFalse = false;
    bool exhausted = false;
};

void parse(Outcome& out, const std::string& doc, const Options& options) {
    out.callbacks.failAt = options.callbackFailAt;
    out.errors.stopAt = options.errorStopAt;
    out.errors.events = &out.callbacks.events;
    Collada14SchemaParser parser(&out.callbacks, &out.errors, options.stackCapacity);
    buildFullHandlerMap14(parser);
    fillNameMap14(parser);
    if (options.unknownHandler) {
        parser.unknownElementHandler = &out.unknown;
    }
    LibxmlSaxAdapter adapter;
    Watch watch;
    watch.target = &parser;
    watch.errorHandler = &out.errors;
    adapter.handler = &watch;
    parser.saxParser = &adapter;
    if (options.fromFile) {
        const std::string path = testing::TempDir() + "collada14_robust.dae";
        {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << doc;
        }
        adapter.parseFile(path.c_str());
        std::remove(path.c_str());
    } else {
        adapter.parseBuffer("mutated", doc.data(), static_cast<int32_t>(doc.size()));
    }
    out.answeredFalse = watch.answeredFalse;
    out.complete = watch.rootClosed && !watch.answeredFalse && parser.elementStack.empty() && parser.validationStack.top() == nullptr &&
                   parser.attributeStack.top() == nullptr && parser.pendingTextBegin == nullptr;
    out.exhausted = parser.isStackExhausted();
}

// "Critical error: " or "Error: ", a type name, then the optional parts in their order, then "Additional: ".
const std::regex& messageLayout() {
    static const std::regex layout(
        "^(Critical error: |Error: )([A-Z_]+ )(Element: [^,\\n]+, )?(Attribute: [^,\\n]+, )?"
        "(Line: [1-9][0-9]*, )?(Column: [1-9][0-9]*, )?Additional: $");
    return layout;
}

// The checks every parse must pass; `what` names the case in failures.
void expectSound(const Outcome& out, const Options& options, const std::string& what) {
    const auto& events = out.callbacks.events;
    const auto& errors = out.errors.entries;
    std::string all = what;
    for (const auto& e : errors) {
        all += "\n  " + e.message;
    }
    SCOPED_TRACE(all);
    const bool callbackStopped =
        options.callbackFailAt >= 0 && static_cast<int64_t>(events.size()) > options.callbackFailAt;
    if (callbackStopped) {
        EXPECT_EQ(events.size(), static_cast<std::size_t>(options.callbackFailAt) + 1)
            << "callbacks arrived after a callback answered false";
        for (const auto& e : errors) {
            EXPECT_LE(e.eventsBefore, static_cast<std::size_t>(options.callbackFailAt) + 1)
                << "record after a callback answered false: " << e.message;
        }
    }
    // A record answered with stop ends the parse unless it came from libxml2, whose answers are ignored.
    bool errorStopped = false;
    if (options.errorStopAt >= 0 && static_cast<int64_t>(errors.size()) > options.errorStopAt) {
        const auto& stop = errors[static_cast<std::size_t>(options.errorStopAt)];
        if (stop.severity == 0) {
            errorStopped = true;
            EXPECT_EQ(events.size(), stop.eventsBefore) << "callbacks after stop: " << stop.message;
            EXPECT_EQ(errors.size(), static_cast<std::size_t>(options.errorStopAt) + 1)
                << "records after stop: " << errors.back().message;
        }
    }
    EXPECT_TRUE(out.complete || callbackStopped || !errors.empty())
        << "the parse ended early without a record (" << events.size() << " events)";
    // The parser stops on its own only after a record (libxml2's, for text it hands over
    // outside the root after a broken declaration, or one of its own).
    if (out.answeredFalse && !callbackStopped && !errorStopped) {
        EXPECT_FALSE(errors.empty()) << "the parser stopped without telling why (" << events.size() << " events)";
    }
    if (out.exhausted) {
        bool reported = false;
        for (const auto& e : errors) {
            reported = reported || e.message.find("Additional: parser stack exhausted") != std::string::npos;
        }
        EXPECT_TRUE(reported);
    }
    for (const auto& e : errors) {
        // The layout is checked on the part before the additional text, which may be long.
        const std::size_t additionalAt = e.message.find("Additional: ");
        ASSERT_NE(additionalAt, std::string::npos) << e.message;
        const std::string head = e.message.substr(0, additionalAt + 12);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(head, match, messageLayout())) << e.message;
        EXPECT_EQ(match[1].str() == "Critical error: ", e.severity == 1) << e.message;
        ASSERT_NE(parseErrorTypeName(e.type), nullptr) << e.message;
        EXPECT_EQ(match[2].str(), parseErrorTypeName(e.type)) << e.message;
        EXPECT_NE(e.type, SIMPLE_TYPE_VALIDATION_OK) << e.message;
        // libxml2's messages and quoted document text go into the additional text unchanged,
        // line feeds included; everything before it is one line (the layout above).
        // The parser knows the element of these records, and the attribute of the attribute ones.
        const bool elementKnown = e.type == ERROR_TEXTDATA_PARSING_FAILED || e.type == ERROR_UNKNOWN_ATTRIBUTE ||
                                  e.type == ERROR_ATTRIBUTE_PARSING_FAILED ||
                                  e.type == ERROR_REQUIRED_ATTRIBUTE_MISSING ||
                                  (e.type >= ERROR_VALIDATION_MAX_OCCURS_EXCEEDED && e.type <= ERROR_VALIDATION_PATTERN);
        if (elementKnown && e.severity == 0) {
            EXPECT_TRUE(e.hasElement) << e.message;
        }
        if ((e.type == ERROR_ATTRIBUTE_PARSING_FAILED || e.type == ERROR_REQUIRED_ATTRIBUTE_MISSING ||
             e.type == ERROR_UNKNOWN_ATTRIBUTE) &&
            e.severity == 0) {
            EXPECT_TRUE(e.hasAttribute) << e.message;
        }
    }
}

using Mutator = std::function<std::string(const std::string&, Random&)>;

// One kind of damage, how many variants each fixture gets, and how the parse is set up.
struct MutationKind {
    const char* name;
    int perFixture;
    Mutator mutate;
    uint32_t fromFilePercent = 0;
    uint64_t stackCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY;
};

const std::vector<MutationKind>& mutationKinds() {
    static const std::vector<MutationKind> kinds = {
        {"truncation", 60, [](const std::string& d, Random& r) { return truncateAt(d, r); }, 5},
        {"byte flips", 60, [](const std::string& d, Random& r) { return flipBytes(d, r); }, 5},
        {"byte deletions", 40, [](const std::string& d, Random& r) { return deleteBytes(d, r); }},
        {"duplicated element", 20, [](const std::string& d, Random& r) { return duplicateElement(d, r); }},
        {"swapped elements", 20, [](const std::string& d, Random& r) { return swapElements(d, r); }},
        {"unknown element", 15, [](const std::string& d, Random& r) { return unknownElement(d, r); }},
        {"unknown attribute", 15, [](const std::string& d, Random& r) { return unknownAttribute(d, r); }},
        {"foreign namespace", 20, [](const std::string& d, Random& r) { return foreignNamespace(d, r); }, 5},
        {"bad numbers and lists", 25, [](const std::string& d, Random& r) { return badNumbers(d, r); }, 5},
        {"huge attribute", 4, [](const std::string& d, Random& r) { return hugeAttribute(d, r); }},
        {"entities and CDATA", 20, [](const std::string& d, Random& r) { return entities(d, r); }},
        {"two mutations", 25,
         [](const std::string& d, Random& r) { return unknownAttribute(badNumbers(swapElements(d, r), r), r); }},
        // Past libxml2's own depth limit.
        {"deep nesting", 1, [](const std::string& d, Random& r) { return deepNesting(d, 300 + r.below(3000)); }},
        // Unknown and foreign subtrees nested deep, with a declaration at every level.
        {"deep unknown nesting", 2,
         [](const std::string& d, Random& r) {
             return r.chance(50) ? deepNesting(d, 200 + r.below(200), "zz")
                                 : deepNesting(d, 200 + r.below(200), "f:x", " xmlns:f=\"urn:f\" xmlns=\"urn:g\"");
         }},
        {"attribute flood", 3, [](const std::string& d, Random& r) { return attributeFlood(d, r); }},
        // Below libxml2's limit, on small stacks.
        {"deep nesting, small stacks", 2,
         [](const std::string& d, Random& r) { return deepNesting(d, 100 + r.below(150)); }, 0, 8},
        // Long texts and tokens past the last frame of small stacks.
        {"bad numbers, small stacks", 10, [](const std::string& d, Random& r) { return badNumbers(d, r); }, 0, 8},
    };
    return kinds;
}

// Every kind over every fixture, with callbacks and error handlers answering stop at
// random points on a share of the runs.
TEST(Collada14Robustness, MutatedFixturesParseSoundly) {
    Random rng(0x5eed1405u);
    uint64_t parses = 0;
    uint64_t complete = 0;
    uint64_t withRecords = 0;
    uint64_t exhausted = 0;
    uint64_t stoppedByCallbacks = 0;
    for (const MutationKind& kind : mutationKinds()) {
        for (std::size_t f = 0; f < fixtures().size(); ++f) {
            const std::string& fixture = fixtures()[f];
            for (int i = 0; i < kind.perFixture; ++i) {
                const std::string doc = kind.mutate(fixture, rng);
                Options options;
                options.stackCapacity = kind.stackCapacity;
                options.unknownHandler = rng.chance(25);
                options.fromFile = rng.chance(kind.fromFilePercent);
                if (rng.chance(25)) {
                    options.callbackFailAt = static_cast<int64_t>(rng.below(120));
                }
                if (rng.chance(15)) {
                    options.errorStopAt = static_cast<int64_t>(rng.below(12));
                }
                Outcome out;
                parse(out, doc, options);
                ++parses;
                complete += out.complete ? 1 : 0;
                withRecords += out.errors.entries.empty() ? 0 : 1;
                exhausted += out.exhausted ? 1 : 0;
                stoppedByCallbacks += options.callbackFailAt >= 0 &&
                                      static_cast<int64_t>(out.callbacks.events.size()) > options.callbackFailAt;
                expectSound(out, options,
                            std::string(kind.name) + " #" + std::to_string(i) + " of " + kFixtures[f] +
                                (options.unknownHandler ? ", unknown handler" : "") +
                                (options.fromFile ? ", from a file" : "") + ", callback false at " +
                                std::to_string(options.callbackFailAt) + ", error stop at " +
                                std::to_string(options.errorStopAt));
                if (HasFailure()) {
                    // One damaged document says enough; keep the log short.
                    const std::string keep = testing::TempDir() + "collada14_robust_failure.dae";
                    std::ofstream(keep, std::ios::binary) << doc;
                    ADD_FAILURE() << "document kept at " << keep;
                    return;
                }
            }
        }
    }
    std::printf("%llu parses: %llu read to the end, %llu with records, %llu stopped by callbacks, %llu stacks "
                "exhausted\n",
                static_cast<unsigned long long>(parses), static_cast<unsigned long long>(complete),
                static_cast<unsigned long long>(withRecords), static_cast<unsigned long long>(stoppedByCallbacks),
                static_cast<unsigned long long>(exhausted));
    EXPECT_GT(parses, 3000u);
    // The damage must reach both ends: documents read to the end and documents refused.
    EXPECT_GT(complete, 100u);
    EXPECT_GT(withRecords, 1000u);
    EXPECT_GT(exhausted, 0u);
}

// Each clean fixture with its callbacks answering false at every event (up to a
// bound): nothing may arrive after the false answer.
TEST(Collada14Robustness, CallbackStopAtEveryPoint) {
    for (std::size_t f = 0; f < fixtures().size(); ++f) {
        Outcome clean;
        Options cleanOptions;
        cleanOptions.unknownHandler = true;
        parse(clean, fixtures()[f], cleanOptions);
        ASSERT_TRUE(clean.complete) << kFixtures[f];
        ASSERT_TRUE(clean.errors.entries.empty()) << clean.errors.entries.front().message;
        const std::size_t count = clean.callbacks.events.size();
        const std::size_t step = count > 120 ? count / 120 : 1;
        for (std::size_t at = 0; at < count; at += step) {
            Options options;
            options.unknownHandler = true;
            options.callbackFailAt = static_cast<int64_t>(at);
            Outcome out;
            parse(out, fixtures()[f], options);
            expectSound(out, options, std::string(kFixtures[f]) + " stop at " + std::to_string(at));
            ASSERT_EQ(out.callbacks.events.size(), at + 1) << kFixtures[f];
        }
    }
}

// A 200000-digit token in pieces (character references cut the text): more than the
// last frame of the smallest stacks holds.
std::string splitToken() {
    std::string token;
    for (int i = 0; i < 50; ++i) {
        token += std::string(4000, '2') + "&#x32;";
    }
    return token;
}

// Fixed rows: the shapes that once went wrong or reach a limit on purpose.
struct FixedRow {
    const char* name;
    std::string document;
    uint64_t stackCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY;
    bool expectExhausted = false;
    // Part of a message that must be among the records, when set.
    const char* expectMessage = nullptr;
};

TEST(Collada14Robustness, FixedRows) {
    const std::string scene = fixtures()[7];
    const std::vector<FixedRow> rows = {
        {"depth past the adapter's bound", deepNesting(scene, 20000), ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY,
         false, "Additional: Elements nest more than 4096 deep"},
        {"depth below libxml2's limit on small stacks", deepNesting(scene, 250), 8},
        {"depth just within the adapter's bound", deepNesting(scene, 4090)},
        {"parser stack exhausted by a list token",
         document("<library_geometries><geometry><mesh><source id=\"s\"><float_array id=\"a\" count=\"3\">1 " +
                  splitToken() + " 3</float_array></source></mesh></geometry></library_geometries>"),
         8, true, "Critical error: ERROR_XML_PARSER_ERROR Element: float_array, "},
        {"parser stack exhausted by a render-state list",
         document("<library_effects><effect id=\"e\"><profile_GLSL><technique sid=\"t\"><pass><fog_color value=\"" +
                  repeated("0.5 ", 20000) + "\"/><cull_face/></pass></technique></profile_GLSL></effect>"
                  "</library_effects>"),
         8, true, "parser stack exhausted"},
        {"empty buffer", ""},
        {"only a declaration", "<?xml version=\"1.0\"?>"},
        {"foreign root", "<x:COLLADA xmlns:x=\"urn:other\" version=\"1.4.1\"/>"},
        {"undeclared prefix on root", "<u:COLLADA version=\"1.4.1\"/>"},
        {"unknown root", "<scene/>"},
        {"text after the root", document("") + "tail"},
        {"long list cut by references",
         document("<library_geometries><geometry><mesh><source id=\"s\"><float_array id=\"a\" count=\"3\">" +
                  std::string(5000, '1') + "&#x32;" + std::string(5000, '3') +
                  "<![CDATA[.5]]>e&#x31; nan -INF</float_array></source></mesh></geometry></library_geometries>")},
    };
    for (const FixedRow& row : rows) {
        Options options;
        options.stackCapacity = row.stackCapacity;
        Outcome out;
        parse(out, row.document, options);
        expectSound(out, options, row.name);
        EXPECT_EQ(out.exhausted, row.expectExhausted) << row.name;
        if (row.expectMessage != nullptr) {
            bool found = false;
            for (const auto& e : out.errors.entries) {
                found = found || e.message.find(row.expectMessage) != std::string::npos;
            }
            EXPECT_TRUE(found) << row.name << ": no record with " << row.expectMessage;
        }
    }
}

} // namespace
