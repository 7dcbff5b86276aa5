/*
 * Sends sequences of ids to an ID list and compares each answer with the expected text. Each test
 * builds its own list around a conversion function, and the requests go through it in order. The
 * list remembers what it has recorded, so a row's expected text depends on the rows before it and
 * rows can't be reordered freely.
 */
#include "base/IDList.h"
#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orvane::IDList;
using Orvane::StringUtils;

namespace {

struct Request {
    std::string id;
    bool returnConverted;
    std::string expected;
};

// A mismatch doesn't stop the sequence; the index in the message tells apart requests that repeat
// an id.
void run(IDList& list, const std::vector<Request>& requests)
{
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(list.addId(requests[i].id, requests[i].returnConverted), requests[i].expected)
            << "request " << i << ": " << requests[i].id;
}

// Changes the underscore itself, so a counter suffix converted again would show: "a-b_1" would
// turn into "a-b-1".
std::string dashesForUnderscores(const std::string& id)
{
    std::string result = id;
    for (char& c : result)
        if (c == '_')
            c = '-';
    return result;
}

}  // namespace

TEST(BaseIDList, UniquifiesConvertedIdsWithCounters)
{
    IDList list(&StringUtils::checkID);
    // "1 box" and "1?box" both convert to "__box" and so share its counters: the fifth request
    // finds "_1" and "_2" taken and gets "__box_3".
    run(list, {
                  {"1 box", true, "__box"},
                  {"1 box", true, "__box_1"},
                  {"1 box", true, "__box_2"},
                  {"__box_1", true, "__box_1_1"},
                  {"1?box", true, "__box_3"},
                  {"", true, "_"},
                  {"", true, "__1"},
                  {"node", true, "node"},
                  {"node", true, "node_1"},
              });
}

TEST(BaseIDList, TakesTheFirstFreeCounter)
{
    IDList list(&StringUtils::checkID);
    // "a_2" is recorded before the counter reaches it, so the fourth request passes from "a_1" to
    // "a_3".
    run(list, {
                  {"a_2", true, "a_2"},
                  {"a", true, "a"},
                  {"a", true, "a_1"},
                  {"a", true, "a_3"},
                  {"a_4", true, "a_4"},
                  {"a", true, "a_5"},
              });
}

TEST(BaseIDList, WithoutReturnConvertedGivesTheIdBack)
{
    IDList list(&StringUtils::checkID);
    run(list, {
                  // New: the id comes back as given, its converted form is recorded.
                  {"my file", false, "my file"},
                  {"my file", true, "my_file_1"},
                  // Taken: the id comes back and nothing is recorded.
                  {"x", true, "x"},
                  {"x", false, "x"},
                  {"x", true, "x_1"},
                  {"x_2", true, "x_2"},
              });
}

// The counter suffix is not passed through the conversion again.
TEST(BaseIDList, CandidatesAreNotConvertedAgain)
{
    IDList list(&dashesForUnderscores);
    run(list, {
                  {"a_b", true, "a-b"},
                  {"a_b", true, "a-b_1"},
                  {"a-b", true, "a-b_2"},
              });
}
