// The checks allocate nothing per element: the number of allocations of a parse
// does not grow with the number of checked elements. A binary of its own, since it
// counts every operator new of the process.
#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/runtime/LibxmlSaxAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct Ignoring : UnknownElementHandler {
    bool elementBegin(const char*, const char**) override { return true; }
    bool elementEnd(const char*) override { return true; }
    bool textData(const char*, uint64_t) override { return true; }
};

struct Quiet : ParserErrorHandler {
    bool handleError(const ParseErrorRecord&) override {
        ++reports;
        return false;
    }
    uint64_t reports = 0;
};

// A schema-valid document of `count` nodes, each with checked children and lists.
std::string document(int count) {
    std::string text = "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
                       "<asset><created/><modified/></asset><library_nodes>";
    for (int i = 0; i < count; ++i) {
        text += "<node><translate>1 2 3</translate><rotate>0 0 1 5</rotate><scale>1 1 1</scale>"
                "<instance_geometry url=\"#g\"><bind_material><technique_common>"
                "<instance_material symbol=\"m\" target=\"#m\"/></technique_common></bind_material>"
                "</instance_geometry><extra><technique profile=\"p\"><x/></technique></extra></node>";
    }
    return text + "</library_nodes></COLLADA>";
}

// (allocations, reports) of one parse.
std::pair<uint64_t, uint64_t> parse(const std::string& text) {
    Collada14Callbacks callbacks;
    Quiet errors;
    Ignoring unknown;
    Collada14SchemaParser parser(&callbacks, &errors);
    parser.unknownElementHandler = &unknown;
    buildFullHandlerMap14(parser);
    fillNameMap14(parser);
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    const uint64_t before = gAllocations.load();
    EXPECT_TRUE(adapter.parseBuffer("d", text.data(), static_cast<int32_t>(text.size())));
    return {gAllocations.load() - before, errors.reports};
}

TEST(CheckAllocations, DoNotGrowWithTheElements) {
    parse(document(10));  // compiles what is compiled once
    const auto small = parse(document(100));
    const auto large = parse(document(1000));
    EXPECT_EQ(small.second, 0u);
    EXPECT_EQ(large.second, 0u);
    EXPECT_EQ(large.first, small.first);
}

}  // namespace
