// The classic content of a 1.4 document and of its 1.5 twin reaches the callbacks with the
// same values: the same elements in the same order, the same attributes and the same data.
#include "parser/collada14/Collada14CallLog.h"
#include "parser/collada14/tests/CallLogWalk.h"
#include "parser/collada14/tests/ParseHelpers.h"
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using collada14test::LoggedElement;
using collada14test::readLog;

// Built from the source directory macro, so the test finds the document whatever the working
// directory is.
const std::string kTwin = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada15/tests/data/twin.dae";

// Swaps the first occurrence and leaves later ones alone. If `from` does not occur, the test is
// marked as failed but goes on with the text unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Values only: the kind marks differ where the versions give a number another width.
void expectSameTree(const std::vector<LoggedElement>& a, size_t i, const std::vector<LoggedElement>& b, size_t j,
                    const std::string& path, uint64_t& compared) {
    // Children are held as indexes into the flat vectors, so i and j belong to a and b and must
    // not be mixed.
    const LoggedElement& x = a[i];
    const LoggedElement& y = b[j];
    const std::string here = path + "/" + x.localName;
    ASSERT_EQ(x.localName, y.localName) << here;
    // The root is exempt because its version and namespace were rewritten to make the 1.4 text.
    if (x.localName != "COLLADA") {
        // Equal sizes plus a hit for every name of x mean that neither side has an extra
        // attribute.
        ASSERT_EQ(x.attributes.size(), y.attributes.size()) << here;
        for (const auto& [name, value] : x.attributes) {
            const auto found = y.attributes.find(name);
            ASSERT_NE(found, y.attributes.end()) << here << " @" << name;
            EXPECT_EQ(value.second, found->second.second) << here << " @" << name;
        }
    }
    EXPECT_EQ(x.payloads, y.payloads) << here;
    // This must come before the loop, which runs to the size of x and indexes y with the same k.
    ASSERT_EQ(x.children.size(), y.children.size()) << here;
    for (size_t k = 0; k < x.children.size(); ++k) {
        expectSameTree(a, x.children[k], b, y.children[k], here, compared);
    }
    // A failed ASSERT returns from this call alone and the caller carries on with the next child.
    // The element is then left out of the count.
    ++compared;
}

TEST(Collada15Twin, ClassicContentDeliversTheValuesOfItsTwin) {
    std::ifstream in(kTwin);
    std::stringstream text;
    text << in.rdbuf();
    const std::string v15 = text.str();
    const std::string v14 = replaced(replaced(v15, collada15test::kNamespace, collada14test::kNamespace),
                                     "version=\"1.5.0\"", "version=\"1.4.1\"");

    Collada15CallLog log15;
    collada14test::RecordingErrors errors15;
    collada15test::ParserSession session15(&log15, &errors15);
    ASSERT_TRUE(session15.parseText(v15));
    Collada14CallLog log14;
    collada14test::RecordingErrors errors14;
    collada14test::ParserSession session14(&log14, &errors14);
    ASSERT_TRUE(session14.parseText(v14));
    // The streamed operand is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors15.messages.empty()) << errors15.messages.front();
    EXPECT_TRUE(errors14.messages.empty()) << errors14.messages.front();

    const auto tree15 = readLog(log15.text);
    const auto tree14 = readLog(log14.text);
    ASSERT_EQ(tree15[0].children.size(), 1u);
    ASSERT_EQ(tree14[0].children.size(), 1u);
    uint64_t compared = 0;
    expectSameTree(tree14, tree14[0].children[0], tree15, tree15[0].children[0], "", compared);
    // Shows that the walk reached every element that began, so a walk cut short cannot pass for a
    // full match.
    EXPECT_EQ(compared, log15.begins);
    EXPECT_EQ(log14.begins, log15.begins);
}

}  // namespace
