// Every attribute and text value the callbacks receive, set against what an
// independent libxml2 tree walk reads from the same schema-valid document.
#include "parser/collada14/Collada14CallLog.h"
#include "parser/collada14/tests/CallLogWalk.h"
#include "parser/collada14/tests/ParseHelpers.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <cstring>
#include <string>

using namespace collada14test;

namespace {

// The trailing slash belongs to the value, since the test appends the bare file name to it.
const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada14/tests/data/";

// Where this returns true, Walk::compare skips the node's text and children, and the log must then
// hold no child elements for it. A technique is judged by its parent: under extra the answer is
// true, under profile_COMMON it is false and the content is compared value by value.
bool isOpenContent(const xmlNode* node) {
    const char* name = reinterpret_cast<const char*>(node->name);
    if (std::strcmp(name, "technique") != 0 || node->parent == nullptr) {
        return std::strcmp(name, "init_as_null") == 0 || std::strcmp(name, "init_as_target") == 0;
    }
    return std::strncmp(reinterpret_cast<const char*>(node->parent->name), "profile_", 8) != 0;
}

class DifferentialDocuments : public ::testing::TestWithParam<const char*> {};

TEST_P(DifferentialDocuments, CallbacksReceiveWhatTheTreeHolds) {
    const std::string path = kData + GetParam();
    Collada14CallLog log;
    RecordingErrors errors;
    RecordingUnknown unknown;
    ParserSession session(&log, &errors, &unknown);
    ASSERT_TRUE(session.parseFile(path));
    // The message is built just when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();

    expectLogMatchesTree(path, log.text, log.begins, isOpenContent);
}

INSTANTIATE_TEST_SUITE_P(Libraries, DifferentialDocuments,
                         ::testing::Values("handler_values.dae", "asset_only.dae", "geometry.dae", "scene.dae",
                                           "physics.dae", "effects_common.dae", "effects_glsl.dae",
                                           "effects_cg.dae", "effects_gles.dae", "shared_x2.dae", "shared_x3.dae",
                                           "shared_x4.dae", "shared_rgb.dae", "effects_passes.dae",
                                           "shader_states.dae"),
                         [](const auto& info) {
                             // gtest takes letters, digits and underscores in a parameter name, so
                             // the part from the dot on is dropped: effects_glsl.dae becomes
                             // effects_glsl.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
