// The pattern checks of restricted strings, the list-length checks and the attribute ranges of
// the 1.5 parser: the checks on their own, then in place through the real parser.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

using Check = ParseErrorType (*)(const char*, uint64_t);

// The checks share one signature, a pointer and a length, so one table can drive them all. The
// name serves the failure trace and does not select the check, so it has to be kept in step with
// the pointer by hand.
struct PatternCase {
    Check check;
    const char* name;
    std::string value;
    bool valid;
};

TEST(Collada15ValueChecks, Patterns) {
    using P = Collada15SchemaParser;
    // The values mostly come in pairs around one rule. A colon passes in Name and NMTOKEN but not
    // in sid or NCName, and a leading digit passes in NMTOKEN alone. SIDREF needs a slash, so node
    // fails and node/joint passes; after the last name it takes up to two bracketed indexes, so
    // m/t(1)(2) passes and a third index fails. The combining mark literal is split in two because
    // a hex escape takes in every hex digit that follows, and the a would become part of it.
    const PatternCase cases[] = {
        {&P::checkSimpleType_email, "email", "a@b", true},
        {&P::checkSimpleType_email, "email", "first.last+tag@mail-host.example.org", true},
        {&P::checkSimpleType_email, "email", "a@b.", false},
        {&P::checkSimpleType_email, "email", "a..b@c", false},
        {&P::checkSimpleType_email, "email", "@b", false},
        {&P::checkSimpleType_email, "email", "a b@c", false},
        {&P::checkSimpleType_email, "email", "", false},
        {&P::checkSimpleType_NMTOKEN, "NMTOKEN", "9:a-b.c_d", true},
        {&P::checkSimpleType_NMTOKEN, "NMTOKEN", ":x", true},
        {&P::checkSimpleType_NMTOKEN, "NMTOKEN", "a b", false},
        {&P::checkSimpleType_NMTOKEN, "NMTOKEN", "", false},
        // Name characters of every script, as the schema's name classes take them.
        {&P::checkSimpleType_NMTOKEN, "NMTOKEN", "caf\xc3\xa9", true},
        {&P::checkSimpleType_NMTOKEN, "NMTOKEN", "\xd9\xa3:a", true},                 // an Arabic-Indic digit first
        {&P::checkSimpleType_NMTOKEN, "NMTOKEN", "a\xc3\x97", false},                 // a multiplication sign
        {&P::checkSimpleType_NCName, "NCName", "W\xc3\xbcrfel", true},                // Würfel
        {&P::checkSimpleType_NCName, "NCName", "\xe3\x82\xab\xe3\x82\xbf\xe3\x82\xab\xe3\x83\x8a", true},
        {&P::checkSimpleType_NCName, "NCName", "\xcc\x81" "a", false},                   // a combining mark first
        {&P::checkSimpleType_NCName, "NCName", "caf\xe9", false},                      // no UTF-8
        {&P::checkSimpleType_sid, "sid", "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0", true},  // Ёлка
        {&P::checkSimpleType_Name, "Name", "\xc3\xa9:\xe7\x8c\xab", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "W\xc3\xbcrfel/\xc3\xa9t\xc3\xa9.X(1)", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "\xc3\x97/t", true},                   // any one character first
        {&P::checkSimpleType_SIDREF, "SIDREF", "\xc3/t", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "a/\xd9\xa3", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "a/b()", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "a/b(1", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "a//b", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "//b", true},
        {&P::checkSimpleType_Name, "Name", ":a", true},
        {&P::checkSimpleType_Name, "Name", "a:b-1.c", true},
        {&P::checkSimpleType_Name, "Name", "1a", false},
        {&P::checkSimpleType_Name, "Name", "-a", false},
        {&P::checkSimpleType_Name, "Name", ".a", false},
        {&P::checkSimpleType_sid, "sid", "_a1.b-c", true},
        {&P::checkSimpleType_sid, "sid", "a:b", false},
        {&P::checkSimpleType_sid, "sid", "1a", false},
        {&P::checkSimpleType_sid, "sid", "", false},
        {&P::checkSimpleType_NCName, "NCName", "_a1.b-c", true},
        {&P::checkSimpleType_NCName, "NCName", "a:b", false},
        {&P::checkSimpleType_NCName, "NCName", "", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "node/joint", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "node/a/b.ANGLE", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "m/t(1)(2)", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "./t", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "*/t", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "a/b.X(1)", true},
        {&P::checkSimpleType_SIDREF, "SIDREF", "node", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "m/t(1)(2)(3)", false},
        {&P::checkSimpleType_SIDREF, "SIDREF", "a/1b", false},
        {&P::checkSimpleType_uriFragment, "uriFragment", "#", true},
        {&P::checkSimpleType_uriFragment, "uriFragment", "#a b c", true},
        {&P::checkSimpleType_uriFragment, "uriFragment", "a", false},
        {&P::checkSimpleType_uriFragment, "uriFragment", "", false},
        // One final line feed passes where the value without it passes; two, or a carriage return, do not.
        {&P::checkSimpleType_sid, "sid", "a\n", true},
        {&P::checkSimpleType_sid, "sid", "a\n\n", false},
        {&P::checkSimpleType_sid, "sid", "a\r", false},
    };
    for (const PatternCase& c : cases) {
        // The value is in the trace because many rows share the same name.
        SCOPED_TRACE(std::string(c.name) + " '" + c.value + "'");
        // An invalid value must give the pattern error itself; any other error code fails the row.
        EXPECT_EQ(c.check(c.value.data(), c.value.size()),
                  c.valid ? SIMPLE_TYPE_VALIDATION_OK : ERROR_VALIDATION_PATTERN);
    }
    // A value is tested up to its length, not to a NUL byte.
    const char unterminated[] = {'a', 'b', ' ', 'c'};
    // With length 2 the check sees ab and passes. Reading on would meet the space at index 2,
    // which a sid does not allow, and then run past the array, which has no terminator.
    EXPECT_EQ(P::checkSimpleType_sid(unterminated, 2), SIMPLE_TYPE_VALIDATION_OK);
    // The list form takes one item as a pointer with its length, here the 3 characters of a/b, and
    // applies the SIDREF pattern to it.
    const ParserString item{"a/b", 3};
    EXPECT_EQ(P::checkListItem_SIDREF(&item), SIMPLE_TYPE_VALIDATION_OK);
}

TEST(Collada15ValueChecks, ListLengthChecks) {
    using P = Collada15SchemaParser;
    // These checks go by the count, the second argument, so a null data pointer will do here even
    // with a count above zero.
    EXPECT_EQ(P::checkListMinLength_1(nullptr, 0), ERROR_VALIDATION_MIN_LENGTH);
    EXPECT_EQ(P::checkListMinLength_1(nullptr, 1), SIMPLE_TYPE_VALIDATION_OK);
    // An exact length has no error code of its own: 3 items of 4 are reported as too few and 5 as
    // too many.
    EXPECT_EQ(P::checkListLength_4(nullptr, 3), ERROR_VALIDATION_MIN_LENGTH);
    EXPECT_EQ(P::checkListLength_4(nullptr, 5), ERROR_VALIDATION_MAX_LENGTH);
    EXPECT_EQ(P::checkListLength_4(nullptr, 4), SIMPLE_TYPE_VALIDATION_OK);
    EXPECT_EQ(P::checkListLength_4(nullptr, 0), ERROR_VALIDATION_MIN_LENGTH);
    // The stream form is tried at its limit and one above it: 7 items pass and the eighth is too
    // many.
    EXPECT_EQ(P::checkListLengthStream_7(nullptr, 7), SIMPLE_TYPE_VALIDATION_OK);
    EXPECT_EQ(P::checkListLengthStream_7(nullptr, 8), ERROR_VALIDATION_MAX_LENGTH);
}

// The attributes are pasted straight after count="1", so a non-empty string must begin with a
// space. The animation around them is complete, with sampler and channel, so that the reports
// expected below come from the attributes alone.
std::string floatArray(const std::string& attributes) {
    return inLibrary("library_animations", "<animation><source id=\"s\"><float_array count=\"1\"" + attributes +
                                               ">1</float_array></source><sampler>" + kInput +
                                               "</sampler><channel source=\"#s\" target=\"n/t\"/></animation>");
}

TEST(Collada15ValueChecks, InPlace) {
    // Each range is tried at both ends and one step outside. For digits 1 and 17 pass, while 0
    // draws a 15 and 18 a 16; for magnitude -324 and 308 pass, while -325 draws a 15 and 309 a 16.
    // The brief ends with the refused value.
    expectReports({{"", {}},
                   {" digits=\"1\" magnitude=\"-324\"", {}},
                   {" digits=\"17\" magnitude=\"308\"", {}},
                   {" digits=\"0\"", {"15 float_array 0"}},
                   {" digits=\"18\"", {"16 float_array 18"}},
                   {" magnitude=\"-325\"", {"15 float_array -325"}},
                   {" magnitude=\"309\"", {"16 float_array 309"}}},
                  floatArray);
    // Unlike floatArray, this takes the whole content of the source, so a case can choose the kind
    // of array and add an accessor after it.
    const auto inSource = [](const std::string& body) {
        return inLibrary("library_animations", "<animation><source id=\"s\">" + body + "</source><sampler>" + kInput +
                                                   "</sampler><channel source=\"#s\" target=\"n/t\"/></animation>");
    };
    // The empty list is reported even though its count of 0 agrees with the content. The
    // Name_array with :b passes because its items follow the Name pattern, which allows a leading
    // colon.
    expectReports({{"<IDREF_array id=\"i\" count=\"0\"></IDREF_array>", {"20 IDREF_array"}},
                   {"<IDREF_array id=\"i\" count=\"1\">a</IDREF_array>", {}},
                   {"<Name_array id=\"n\" count=\"2\">a :b</Name_array><technique_common><accessor count=\"1\" "
                    "source=\"#n\"><param type=\"name\"/></accessor></technique_common>", {}}},
                  inSource);
    // Every item goes through the item check, the last one (finished at the end) too.
    const struct {
        std::string body;
        // One entry is expected for each bad item, not one for each list: in -a 1c 2 all three
        // items fail, so the error appears three times. In a 1c :b only 1c does. The two SIDREF
        // lists put the bad item c first and then last, where no space follows it and it is
        // complete only when the element ends.
        std::vector<int32_t> types;
    } items[] = {{"<Name_array id=\"n\" count=\"3\">a 1c :b</Name_array>", {ERROR_VALIDATION_PATTERN}},
                 {"<Name_array id=\"n\" count=\"3\">-a 1c 2</Name_array>",
                  std::vector<int32_t>(3, ERROR_VALIDATION_PATTERN)},
                 {"<SIDREF_array id=\"r\" count=\"2\">c a/b</SIDREF_array>", {ERROR_VALIDATION_PATTERN}},
                 {"<SIDREF_array id=\"r\" count=\"2\">a/b c</SIDREF_array>", {ERROR_VALIDATION_PATTERN}}};
    for (const auto& c : items) {
        SCOPED_TRACE(c.body);
        ParseRun run;
        run.parse(inSource(c.body), false);
        // Compares the error types instead of the briefs, which is enough to tell how many items
        // failed and that each failed on its pattern.
        EXPECT_EQ(run.errors.types, c.types);
        // A refused item must not upset the element records, so the stack has to be empty here as
        // well.
        EXPECT_TRUE(run.stackEmpty);
    }
}

}  // namespace
