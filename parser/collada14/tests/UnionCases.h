// The GL and GLES enumeration unions: one table of texts for the converters of both parsers,
// whose member tables hold the same literals and ordinals.
#pragma once

#include "parser/runtime/ParserTypes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace collada14test {

using UnionConverter = EnumerationUnionValue (*)(const char*, std::size_t, bool&);

// Runs both converters over the same rows. On failure the member index equals the number of
// members, 13 for GL and 11 for GLES, so those two numbers mark the rows that must fail.
inline void expectUnionConversions(UnionConverter gl, UnionConverter gles) {
    struct Row {
        const char* text;
        uint32_t glMember, glValue, glesMember, glesValue;
    };
    // Fills the value column of failing rows. It is not compared, because the value checks run
    // only when failed is false.
    const uint32_t none = 99;
    // The member columns differ because GLES lacks the blend equations and fog coordinate sources:
    // LESS is member 3 for GL and 2 for GLES, SMOOTH 12 and 10. ZERO and INVERT pin the first
    // match in union order. Matching is case-sensitive, and only the first token counts, so "LESS
    // more" converts as LESS.
    const Row rows[] = {
        {"LESS", 3, 1, 2, 1},
        {"  LESS\n", 3, 1, 2, 1},
        {"LESS more", 3, 1, 2, 1},
        {"FUNC_ADD", 2, 0, 11, none},
        {"FRAGMENT_DEPTH", 7, 1, 11, none},
        {"FOG_COORDINATE", 7, 0, 11, none},
        {"ZERO", 0, 0, 0, 0},
        {"INVERT", 4, 5, 3, 5},
        {"DECR_WRAP", 4, 7, 3, 7},
        {"DEST_COLOR", 0, 4, 0, 4},
        {"DST_ALPHA", 0, 8, 0, 8},
        {"ONE_MINUS_DEST_COLOR", 0, 5, 0, 5},
        {"ONE_MINUS_DST_COLOR", 13, none, 11, none},
        {"DEST_ALPHA", 13, none, 11, none},
        {"SMOOTH", 12, 1, 10, 1},
        {"  SMOOTH\n", 12, 1, 10, 1},
        {"SMOOTH FLAT", 12, 1, 10, 1},
        {"less", 13, none, 11, none},
        {"smooth", 13, none, 11, none},
        {"", 13, none, 11, none},
        {" \t\r\n", 13, none, 11, none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const std::size_t length = std::strlen(r.text);
        bool failed = false;
        const EnumerationUnionValue g = gl(r.text, length, failed);
        EXPECT_EQ(g.memberIndex, r.glMember);
        EXPECT_EQ(failed, r.glMember == 13);
        if (!failed) {
            EXPECT_EQ(g.value, r.glValue);
        }
        const EnumerationUnionValue es = gles(r.text, length, failed);
        EXPECT_EQ(es.memberIndex, r.glesMember);
        EXPECT_EQ(failed, r.glesMember == 11);
        if (!failed) {
            EXPECT_EQ(es.value, r.glesValue);
        }
    }
    // A null text of length 0 must fail as the empty text does.
    bool failed = false;
    EXPECT_EQ(gl(nullptr, 0, failed).memberIndex, 13u);
    EXPECT_TRUE(failed);
    // The length bounds the token: "LESS" is not read past its first three characters.
    EXPECT_EQ(gles("LESS", 3, failed).memberIndex, 11u);
    EXPECT_TRUE(failed);
}

}  // namespace collada14test
