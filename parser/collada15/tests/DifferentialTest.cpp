// Every attribute and text value the callbacks receive, set against what an independent
// libxml2 tree walk reads from the same schema-valid 1.5 document.
#include "parser/collada14/tests/CallLogWalk.h"
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/tests/ParseHelpers.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <cstring>
#include <string>

using namespace collada15test;
using collada14test::expectLogMatchesTree;

namespace {

// Parses whole schema-valid files with a logging callback object and compares the log with a
// libxml2 reading of the same file. The parse has to finish without a report and with empty stacks
// before the comparison means anything. isOpenContent tells the comparison which elements hold
// free content.
const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada15/tests/data/";

// A technique outside the profiles, unnormalized and annotation_xml hold open content.
bool isOpenContent(const xmlNode* node) {
    const char* name = reinterpret_cast<const char*>(node->name);
    if (std::strcmp(name, "unnormalized") == 0 || std::strcmp(name, "annotation_xml") == 0) {
        return true;
    }
    // A technique directly under an element whose name starts with profile_ has a fixed model, so
    // it is not open content. The null test covers a node without a parent.
    return std::strcmp(name, "technique") == 0 && node->parent != nullptr &&
           std::strncmp(reinterpret_cast<const char*>(node->parent->name), "profile_", 8) != 0;
}

class DifferentialDocuments : public ::testing::TestWithParam<const char*> {};

TEST_P(DifferentialDocuments, CallbacksReceiveWhatTheTreeHolds) {
    const std::string path = kData + GetParam();
    Collada15CallLog log;
    RecordingErrors errors;
    RecordingUnknown unknown;
    ParserSession session(&log, &errors, &unknown);
    ASSERT_TRUE(session.parseFile(path));
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
    EXPECT_TRUE(session.stacksEmpty());
    expectLogMatchesTree(path, log.text, log.begins, isOpenContent);
}

INSTANTIATE_TEST_SUITE_P(Collada15Libraries, DifferentialDocuments, ::testing::Values("libraries.dae", "physics.dae"),
                         [](const auto& info) {
                             // Test names may not hold a dot, so libraries.dae becomes libraries.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
