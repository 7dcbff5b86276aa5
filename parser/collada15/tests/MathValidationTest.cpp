// The MathML checks of the 1.5 parser through the real dispatcher: each element judged by
// the element that holds it and by that holder's last accepted child, the reports of the
// checks as they stand (valid MathML among them), and the stop rule.
#include "parser/collada15/tests/ParseHelpers.h"

#include "parser/collada15/Collada15ValidationTables.h"
#include "parser/runtime/ElementHash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace collada15test;

namespace {

// A formula whose technique_common holds `content`.
std::string formulaOf(const std::string& content) {
    return document("<library_formulas><formula><target><float>1</float></target><technique_common>" + content +
                    "</technique_common></formula></library_formulas>");
}

// Unlike its namesake in the handler tests, this takes no attributes: the checks here look at the
// element structure alone.
std::string math(const std::string& inside) {
    return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" + inside + "</math>";
}

// The content goes directly under math, and the briefs are the exact reports in the order they are
// made. An inner element closes before its holder, so its closing report comes before the
// holder's.
struct Case {
    const char* name;
    std::string inside;
    std::vector<std::string> briefs;
};

// A document with reports must still parse to its end with empty stacks, because the error handler
// answers each report with "go on". A refused element is therefore still opened, checked and
// closed like an accepted one.
void expectReports(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        ParseRun run;
        runParse(run, formulaOf(math(c->inside)), false);
        EXPECT_TRUE(run.parsed);
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.errors.briefs, c->briefs);
    }
}

// A holder's record keeps the last child it accepted and begins in a start state. In a ci with the
// children ci, ci, csymbol, the first sets the state and the other two are refused. A child that
// the holder does not test leaves the state alone, so an interval holding only a cn still looks
// empty when it closes and draws 14.
TEST(Collada15MathValidation, RootAndTokens) {
    const Case cases[] = {
        {"empty containers and tokens end without a report", "<cn/><ci/><csymbol/><apply/><set/><list/>", {}},
        {"a cn may end after sep", "<cn>1<sep/>2</cn>", {}},
        {"sep first and after sep", "<cn><sep/><sep/></cn>", {}},
        {"in a ci only the first ci or csymbol counts", "<ci><ci/><ci/><csymbol/></ci>", {"13 ci", "13 csymbol"}},
        {"a ci holding a content element", "<ci><true/><false/></ci>", {"13 false"}},
        {"in a csymbol a second csymbol draws 13, a ci is not tested",
         "<csymbol><csymbol/><ci/><csymbol/></csymbol>", {"13 csymbol"}},
        {"a cn in a ci is not tested, so a ci after it is still first", "<ci><cn/><ci/></ci>", {}},
        {"a cn in an apply leaves nothing in the apply", "<apply><cn/></apply><interval><cn/></interval>",
         {"14 interval"}},
        {"cn, ci and csymbol follow any content element in math and cn",
         "<pi/><cn/><ci/><csymbol/><cn><pi/><ci/><sep/><csymbol/><cn/></cn>", {}},
    };
    expectReports(std::begin(cases), std::end(cases));
}

// A math beyond the first is reported but still pushes its record and has its children checked;
// otherwise its close would take a record belonging to someone else and the stacks would not end
// empty. Three of them give two reports, one for each after the first.
TEST(Collada15MathValidation, SecondMathIsCountedAndPushed) {
    const struct {
        int count;
        std::vector<std::string> briefs;
    } cases[] = {{2, {"7 math"}}, {3, {"7 math", "7 math"}}};
    for (const auto& c : cases) {
        std::string maths;
        for (int k = 0; k < c.count; ++k) {
            maths += math("<apply><plus/></apply>");
        }
        ParseRun run;
        runParse(run, formulaOf(maths), false);
        EXPECT_TRUE(run.parsed);
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.errors.briefs, c.briefs);
    }
}

// Open-content holders take operators in any number, first-child holders take one. In a logbase
// with plus, minus, times, the state becomes plus and stays there, so both others are refused
// against it. Semantics takes an operator at the start or after an annotation: grad, laplacian and
// mean pass, and sdev is refused because mean is the last accepted child. A refused matrix still
// opens, so it also draws 8 for its missing row when it closes.
TEST(Collada15MathValidation, OperatorsAndTheHolderClasses) {
    const Case cases[] = {
        {"operators follow operators, and themselves, in an apply", "<apply><abs/><plus/><plus/></apply>", {}},
        {"any operator right after sep in a cn", "<cn>1<sep/><curl/><scalarproduct/></cn>", {}},
        {"a first-child holder takes one operator", "<logbase><plus/><minus/><times/></logbase>",
         {"13 minus", "13 times"}},
        {"every first-child holder",
         "<ci><cosh/><tanh/></ci><csymbol><mean/><sdev/></csymbol><domainofapplication><union/><eq/>"
         "</domainofapplication><interval><tendsto/><limit/></interval><piecewise><otherwise><variance/><median/>"
         "</otherwise></piecewise>",
         {"13 tanh", "13 sdev", "13 eq", "13 limit", "13 median"}},
        {"semantics: first, after an annotation, never after an operator",
         "<semantics><grad/><annotation/><laplacian/><annotation_xml/><mean/><sdev/><annotation/></semantics>",
         {"8 annotation_xml child: ", "13 sdev"}},
        {"an annotation first is refused and leaves the start state",
         "<semantics><annotation/><plus/><annotation/></semantics>", {"13 annotation"}},
        {"reports name the bare element", "<logbase><pi/><image/><int/><mode/><max/><min/><matrix/></logbase>",
         {"13 image", "13 int", "13 mode", "13 max", "13 min", "13 matrix", "8 matrix child: matrixrow"}},
        {"an element the holder does not test leaves its state: the operator is still first",
         "<interval><cn/><plus/></interval>", {}},
        {"every open-content holder takes operators in any number",
         "<apply><bvar><sin/><sin/></bvar><degree><cos/><cos/></degree><lowlimit><tan/><tan/></lowlimit>"
         "<uplimit><sec/><sec/></uplimit><condition><csc/><csc/></condition><momentabout><cot/><cot/></momentabout>"
         "</apply><declare><exp/><ln/></declare><lambda><log/><log/></lambda><set><and/><or/></set><list><not/><xor/>"
         "</list><vector><implies/><forall/></vector><matrix><matrixrow><exists/><pi/></matrixrow></matrix>"
         "<piecewise><piece><true/><false/></piece></piecewise>",
         {}},
        {"the calculus and statistics qualifiers count for the operator after them",
         "<apply><diff/><bvar><ci/><degree><pi/></degree></bvar><partialdiff/><condition><true/></condition>"
         "<int/><moment/><momentabout><pi/></momentabout><inverse/><determinant/><transpose/><selector/></apply>",
         {}},
    };
    expectReports(std::begin(cases), std::end(cases));
}

// Whether a child is tested depends on the pair of holder and child, and an untested child is also
// not recorded. That gives both results seen here: a logbase holding only a set closes as empty
// with 14, while a logbase with a cn before pi accepts pi as its first child.
TEST(Collada15MathValidation, ContainersOfSetsAndFunctions) {
    const Case cases[] = {
        {"an empty domainofapplication", "<domainofapplication/>", {"14 domainofapplication"}},
        {"one child, then two", "<domainofapplication><reals/></domainofapplication><domainofapplication><reals/>"
         "<pi/></domainofapplication>", {"13 pi"}},
        {"a child that records nothing", "<domainofapplication><cn/></domainofapplication>",
         {"14 domainofapplication"}},
        {"in a ci only as the first child",
         "<ci><pi/><domainofapplication><reals/></domainofapplication></ci>", {"13 domainofapplication"}},
        {"not tested in an apply, whose state stays the operator's",
         "<apply><plus/><domainofapplication><reals/></domainofapplication></apply>", {}},
        {"set in set, list in list and in set are tested; set in list is not",
         "<set><set/><list/></set><list><list/><set/></list><ci><list/><set/></ci>", {"13 set"}},
        {"a set under an untested holder records nothing", "<logbase><set/></logbase>", {"14 logbase"}},
        {"an empty logbase", "<logbase/>", {"14 logbase"}},
        {"logbase: one recorded child, a second one refused",
         "<logbase><exponentiale/></logbase><logbase><pi/><exponentiale/></logbase>", {"13 exponentiale"}},
        {"a cn before the recorded child leaves the start state", "<logbase><cn/><pi/></logbase>", {}},
        {"logbase in logbase only first", "<logbase><pi/><logbase><pi/></logbase></logbase>", {"13 logbase"}},
        {"logbase under an apply is not tested", "<apply><log/><logbase><cn/><pi/></logbase></apply>", {}},
    };
    expectReports(std::begin(cases), std::end(cases));
}

// The same child can count in one holder and not in another: an apply fills a lowlimit but not a
// condition, so the condition draws 14 although it has a child. Nested qualifiers follow the same
// rule: an uplimit whose only child is a lowlimit closes as empty, and so does a degree whose only
// child is a bvar.
TEST(Collada15MathValidation, ApplyIntervalDeclareLambdaAndQualifiers) {
    const Case cases[] = {
        {"empty containers: only apply may stay empty", "<apply/><interval/><declare/><lambda/>",
         {"14 interval", "14 declare", "14 lambda"}},
        {"an interval of apply elements only", "<interval><apply/><apply/></interval>", {"14 interval"}},
        {"an apply in a ci after a child", "<ci><pi/><apply/></ci>", {"13 apply"}},
        {"an interval in an interval only first",
         "<interval><interval><pi/></interval><interval><pi/></interval></interval>", {"13 interval"}},
        {"condition examines declare and lambda, not apply and interval",
         "<condition><apply/><interval><pi/></interval></condition><condition><declare><pi/></declare></condition>"
         "<condition><lambda><pi/></lambda></condition>",
         {"14 condition"}},
        {"after sep in a cn", "<cn><sep/><apply/><sep/><interval><pi/></interval><sep/><declare><pi/></declare>"
         "<sep/><lambda><pi/></lambda></cn>", {}},
        {"lowlimit, uplimit and momentabout under an apply are not tested",
         "<apply><plus/><lowlimit><pi/></lowlimit><uplimit><pi/></uplimit><momentabout><pi/></momentabout></apply>",
         {}},
        {"a qualifier under semantics is not tested",
         "<semantics><plus/><bvar><pi/></bvar><annotation/></semantics>", {}},
        {"uplimit in uplimit is tested, lowlimit is not; degree in degree is, bvar is not",
         "<uplimit><pi/><uplimit><pi/></uplimit></uplimit><uplimit><lowlimit><pi/></lowlimit></uplimit>"
         "<degree><degree><pi/></degree></degree><degree><bvar><pi/></bvar></degree>",
         {"14 uplimit", "14 degree"}},
        {"qualifiers after a child of a first-child holder",
         "<ci><pi/><bvar><pi/></bvar></ci><interval><pi/><condition><pi/></condition><lowlimit><pi/></lowlimit>"
         "</interval>",
         {"13 bvar", "13 condition"}},
        {"an empty qualifier", "<bvar/>", {"14 bvar"}},
        {"an apply records itself in lowlimit, not in condition",
         "<lowlimit><apply/></lowlimit><condition><apply/></condition>", {"14 condition"}},
    };
    expectReports(std::begin(cases), std::end(cases));
}

// A matrix counts its rows when they open, so an empty row draws its own 14 but spares the matrix
// the 8 for a missing row. In semantics an apply is not recorded: the annotation after it meets
// the start state and is refused with 13, and the close then finds no accepted annotation and adds
// 14.
TEST(Collada15MathValidation, PiecewiseVectorMatrixAndSemantics) {
    const Case cases[] = {
        {"an empty piecewise", "<piecewise/>", {}},
        {"pieces and otherwise in any order but otherwise after otherwise",
         "<piecewise><piece><pi/></piece><otherwise><pi/></otherwise><piece><pi/></piece><otherwise><pi/>"
         "</otherwise><otherwise><pi/></otherwise></piecewise>",
         {"13 otherwise"}},
        {"an empty piece or otherwise", "<piecewise><piece/><otherwise/></piecewise>", {"14 piece", "14 otherwise"}},
        {"a piece of apply elements only", "<piecewise><piece><apply/><apply/></piece></piecewise>", {"14 piece"}},
        {"a piecewise records nothing in a piece", "<piecewise><piece><piecewise/></piece></piecewise>",
         {"14 piece"}},
        {"a piecewise in a ci after a child", "<ci><pi/><piecewise/></ci>", {"13 piecewise"}},
        {"a matrix without a row", "<matrix/>", {"8 matrix child: matrixrow"}},
        {"every row after the first draws 7",
         "<matrix><matrixrow><pi/></matrixrow><matrixrow><pi/></matrixrow><matrixrow><pi/></matrixrow></matrix>",
         {"7 matrixrow", "7 matrixrow"}},
        {"an empty row is counted", "<matrix><matrixrow/></matrix>", {"14 matrixrow"}},
        {"empty vector; a row of vectors records nothing",
         "<vector/><matrix><matrixrow><vector><pi/></vector></matrixrow></matrix>", {"14 vector", "14 matrixrow"}},
        {"a vector is not tested in an apply", "<apply><vector><pi/></vector></apply>", {}},
        {"two vectors in a ci", "<ci><vector><pi/></vector><vector><pi/></vector></ci>", {"13 vector"}},
        {"a matrix after any content element in a set", "<set><pi/><matrix><matrixrow><pi/></matrixrow></matrix>"
         "</set>", {}},
        {"semantics without annotation; empty semantics", "<semantics><plus/></semantics><semantics/>",
         {"14 semantics", "14 semantics"}},
        {"an apply in semantics records nothing",
         "<semantics><apply><plus/></apply><annotation/></semantics>", {"13 annotation", "14 semantics"}},
        {"annotations in any number and order; every annotation_xml draws 8",
         "<semantics><plus/><annotation/><annotation_xml><b/>text</annotation_xml><annotation/></semantics>",
         {"8 annotation_xml child: "}},
        {"semantics in semantics only first or after an annotation",
         "<semantics><semantics><plus/><annotation/></semantics><annotation/><semantics><plus/><annotation/>"
         "</semantics><semantics><plus/><annotation/></semantics><annotation/></semantics>",
         {"13 semantics"}},
    };
    expectReports(std::begin(cases), std::end(cases));
}

// Every MathML element type in one formula: each operator in an apply, and every container
// in a place that tests it and with a child it records.
TEST(Collada15MathValidation, FormulaWithEveryMathmlElement) {
    // Adding a MathML element to the parser means adding it here or to the containers below, and
    // raising the type count at the end of the test. The operators can share one apply because an
    // apply accepts any operator after any other.
    const char* const operators[] = {
        "abs", "conjugate", "factorial", "arg", "real", "imaginary", "floor", "ceiling", "quotient", "divide", "rem",
        "minus", "plus", "times", "power", "root", "max", "min", "gcd", "lcm", "sum", "product", "compose", "domain",
        "codomain", "image", "ident", "and", "or", "xor", "not", "exists", "forall", "implies", "naturalnumbers",
        "primes", "integers", "rationals", "reals", "complexes", "emptyset", "exponentiale", "imaginaryi", "pi",
        "eulergamma", "true", "false", "infinity", "notanumber", "union", "intersect", "in", "notin", "subset",
        "prsubset", "notsubset", "notprsubset", "setdiff", "card", "cartesianproduct", "eq", "neq", "leq", "lt",
        "geq", "gt", "equivalent", "approx", "factorof", "exp", "ln", "log", "sin", "cos", "tan", "sec", "csc", "cot",
        "arcsin", "arccos", "arctan", "arcsec", "arccsc", "arccot", "sinh", "cosh", "tanh", "sech", "csch", "coth",
        "arccosh", "arccoth", "arccsch", "arcsech", "arcsinh", "arctanh", "int", "diff", "partialdiff", "limit",
        "tendsto", "divergence", "grad", "curl", "laplacian", "determinant", "transpose", "selector",
        "vectorproduct", "scalarproduct", "outerproduct", "mean", "sdev", "variance", "median", "mode", "moment",
        "inverse"};
    std::string inside = "<apply>";
    for (const char* op : operators) {
        inside += std::string("<") + op + "/>";
    }
    // Each container holds a child that it records, mostly pi, because an empty one or one with an
    // unrecorded child would add a 14 to the expected reports. The exception is the bare p in
    // annotation_xml, whose content is not checked.
    inside += "</apply>"
              "<cn>1<sep/>2</cn><ci>x</ci><csymbol>s</csymbol>"
              "<domainofapplication><reals/></domainofapplication><set><pi/></set><list><pi/></list>"
              "<logbase><pi/></logbase><interval><pi/></interval><declare><pi/></declare><lambda><pi/></lambda>"
              "<lowlimit><pi/></lowlimit><uplimit><pi/></uplimit><momentabout><pi/></momentabout>"
              "<condition><pi/></condition><bvar><pi/></bvar><degree><pi/></degree>"
              "<piecewise><piece><pi/></piece><otherwise><pi/></otherwise></piecewise>"
              "<vector><pi/></vector><matrix><matrixrow><pi/></matrixrow></matrix>"
              "<semantics><plus/><annotation>p</annotation><annotation_xml><p/></annotation_xml></semantics>";
    ParseRun run;
    runParse(run, formulaOf(math(inside)), false);
    EXPECT_TRUE(run.parsed);
    EXPECT_TRUE(run.stackEmpty);
    EXPECT_EQ(run.nestingFault(), "");
    // The one report of valid MathML here: an annotation_xml's children are never dispatched.
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"8 annotation_xml child: "}));
    const SchemaTables& tables = collada15Tables();
    // Element hash of the MathML namespace URI.
    const uint32_t mathml = 0x0A1BB97Cu;
    // A set, because many types begin more than once: pi alone appears in most of the containers.
    std::set<uint32_t> mathTypes;
    for (const auto& e : run.callbacks.events) {
        // Only begin events count, and the namespace filter keeps out the elements of the
        // surrounding formula and document.
        if (e.kind == 'b' && tables.types[e.typeIndex].namespaceHash == mathml) {
            mathTypes.insert(e.typeIndex);
        }
    }
    // Falls short when an element is missing from the formula, is not dispatched, or shares its
    // type with another one.
    EXPECT_EQ(mathTypes.size(), 146u);
}

// Open checks run before the begin callback, so an element that is refused with a stop is never
// begun and the last name is that of the child before it. Close checks run after the element was
// begun, so there the last name is the element itself: an empty interval is reported at its end
// and the pi behind it is not reached.
TEST(Collada15MathValidation, StopAnswers) {
    const struct {
        const char* name;
        std::string inside;
        std::string report;
        // The last element begun before the parse stopped.
        std::string last;
    } cases[] = {
        {"a refused operator is never begun", "<logbase><pi/><plus/><minus/></logbase>", "13 plus", "pi"},
        {"a refused container pushes nothing", "<ci><pi/><apply><plus/></apply></ci>", "13 apply", "pi"},
        {"a second row keeps the count", "<matrix><matrixrow><pi/></matrixrow><matrixrow/></matrix>", "7 matrixrow",
         "pi"},
        {"a close that stops keeps its record", "<interval/><pi/>", "14 interval", "interval"},
        {"a matrix without a row", "<matrix/><pi/>", "8 matrix child: matrixrow", "matrix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParseRun run;
        // Has to be set before the parse, as the first report already decides whether it goes on.
        run.errors.stopAtFirst = true;
        runParse(run, formulaOf(math(c.inside)), false);
        // Exactly one report: after the stop no further check may speak, not even the close checks
        // of the elements still open. In the first row the minus behind the refused plus stays
        // silent too.
        EXPECT_EQ(run.errors.briefs, std::vector<std::string>{c.report});
        // Guards back(), which must not be called on an empty vector.
        ASSERT_FALSE(run.begunNames().empty());
        EXPECT_EQ(run.begunNames().back(), c.last);
    }
}

// Record sizes the holders push, seen from the stack: the words between two pushes.
TEST(Collada15MathValidation, RecordsOfTheHolders) {
    using namespace collada15Validation;
    // The table refers to the check descriptions and does not copy them. The flag tells whether
    // the record is a child state, kept in its first word, or something else: the single word of a
    // matrix holds its row count. Plus and sep have zero words and so push nothing; their closes
    // must not pop anything either.
    const struct {
        const MathOpenCheck& check;
        uint32_t words;
        bool state;
    } cases[] = {
        {kMathOpen_math, 140, true},       {kMathOpen_cn, 142, true},       {kMathOpen_ci, 141, true},
        {kMathOpen_csymbol, 141, true},    {kMathOpen_semantics, 142, true}, {kMathOpen_apply, 140, true},
        {kMathOpen_piecewise, 3, true},    {kMathOpen_matrix____matrix_type____mathml, 1, false},
        {kMathOpen_annotation, 1, false},  {kMathOpen_annotation_xml, 1, false}, {kMathOpen_plus, 0, false},
        {kMathOpen_sep, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.check.recordWords, c.words);
        EXPECT_EQ(c.check.recordIsState, c.state);
    }
}

// States no document can put in an apply or a cn: the names outside the content set, and a
// word with high bits set, which matches no name.
TEST(Collada15MathValidation, StatesOutsideTheContentSetAreRefused) {
    // The states are written straight into a hand-made record, since no document could lead there.
    // Type 119 is the apply of the missing-record test below. The row with pi and bit 32 set shows
    // that the whole 64-bit word is compared: a check that cut the state down to the 32-bit hash
    // would accept it.
    const struct {
        uint64_t holderType;
        uint64_t state;
        bool accepted;
    } cases[] = {
        {119, elementHash("math"), false},      {119, elementHash("sep"), false},
        {119, elementHash("piece"), false},     {119, elementHash("otherwise"), false},
        {119, elementHash("matrixrow"), false}, {119, elementHash("annotation"), false},
        {119, elementHash("annotation_xml"), false}, {119, elementHash("pi"), true},
        {119, elementHash("pi") | (uint64_t{1} << 32), false}, {539, elementHash("sep"), true},
        {539, elementHash("annotation"), false}, {245, elementHash("annotation_xml"), true},
        {245, elementHash("pi"), false},        {116, ValidationStartState, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.holderType) + " " + std::to_string(c.state));
        Collada15Callbacks callbacks;
        RecordingErrors errors;
        Collada15SchemaParser parser(&callbacks, &errors);
        fillNameMap15(parser);
        // The open check finds its holder on the element stack and the state on the validation
        // stack, so both entries are needed. Only the type id is filled in; the rest of the entry
        // keeps its defaults.
        ElementStackEntry holder;
        holder.typeId = c.holderType;
        parser.elementStack.push_back(holder);
        // 142 words is the largest record in the table of the test above, so the one size is
        // enough for every holder type used here.
        ASSERT_TRUE(pushValidationRecord(parser, 142, true));
        auto* record = static_cast<uint64_t*>(parser.validationStack.top());
        record[0] = c.state;
        // True means "go on" and not "accepted": a refused plus also returns true, because the
        // error handler does not ask for a stop. Acceptance shows in the record and in the
        // reports.
        EXPECT_TRUE(Collada15SchemaParser::checkOpen_plus(parser));
        // An accepted child replaces the state with its own hash, while a refused one leaves the
        // old state, which is what later siblings are judged against.
        EXPECT_EQ(record[0], c.accepted ? elementHash("plus") : c.state);
        EXPECT_EQ(errors.briefs, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"13 plus"});
    }
}

// Notes the severity, which the briefs do not show, and then passes the record on, so the base
// class still keeps its brief and gives the answer.
struct CriticalErrors : RecordingErrors {
    bool handleError(const ParseErrorRecord& record) override {
        severities.push_back(record.severity);
        return RecordingErrors::handleError(record);
    }
    std::vector<int32_t> severities;
};

// The element stack names an apply, but no record was pushed, so the two stacks disagree. Both
// checks must fail without touching a block, yet a single record of severity 1 is expected from
// the two calls together. The top stays null, which shows that the close popped nothing.
TEST(Collada15MathValidation, MissingHolderRecordStopsWithTheCriticalRecord) {
    Collada15Callbacks callbacks;
    CriticalErrors errors;
    Collada15SchemaParser parser(&callbacks, &errors);
    fillNameMap15(parser);
    ElementStackEntry apply;
    apply.typeId = 119;
    parser.elementStack.push_back(apply);
    // An apply on the element stack without its record: nothing is read through a null block.
    EXPECT_FALSE(Collada15SchemaParser::checkOpen_plus(parser));
    EXPECT_FALSE(Collada15SchemaParser::checkClose_apply(parser));
    EXPECT_EQ(errors.severities, std::vector<int32_t>{1});
    EXPECT_EQ(parser.validationStack.top(), nullptr);
}

// The pushed record is still in its start state, for which an interval would draw 14 and a matrix
// 8 if the flag were set. With the flag clear these functions return true and report nothing.
TEST(Collada15MathValidation, CloseChecksDoNothingWithTheValidateFlagClear) {
    Collada15Callbacks callbacks;
    RecordingErrors errors;
    Collada15SchemaParser parser(&callbacks, &errors);
    parser.validate = false;
    ASSERT_TRUE(pushValidationRecord(parser, 140, true));
    // Kept to show that no call popped the record: after a pop the top would be a different
    // pointer.
    const void* record = parser.validationStack.top();
    EXPECT_TRUE(Collada15SchemaParser::validateEnd_interval(parser));
    EXPECT_TRUE(Collada15SchemaParser::checkClose_interval(parser));
    EXPECT_TRUE(Collada15SchemaParser::checkClose_matrix____matrix_type____mathml(parser));
    EXPECT_EQ(parser.validationStack.top(), record);
    EXPECT_TRUE(errors.briefs.empty());
}

}  // namespace
