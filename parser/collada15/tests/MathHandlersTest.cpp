// The MathML element handlers of the 1.5 parser through libxml2 and the real dispatcher:
// what the callbacks receive (as call-log lines), what is reported, and the balance of the
// attribute stack whatever the attributes.
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace collada15test;

namespace {

// Default namespace of the math root. Its children are written without a prefix, so they fall into
// the same namespace by inheritance; a math without it would not be a MathML element at all.
const char* const kMathml = "http://www.w3.org/1998/Math/MathML";

// The formula is wrapped in a full document so that math is reached through its real parents, by
// the same dispatch as in any other input. The wrapper has to draw no report of its own, since the
// tests compare the reports of the whole document and not just those of math.
std::string formulaOf(const std::string& math) {
    return document("<library_formulas><formula><target><float>1</float></target><technique_common>" + math +
                    "</technique_common></formula></library_formulas>");
}

// What a parse of a formula leaves on the parser's stacks.
struct Stacks {
    // The three flags are plain bools filled by position in parseFormula, so their order here must
    // match the order of the values returned there; a swap would still compile.
    bool elementsEmpty;
    bool validationEmpty;
    bool attributesEmpty;
};

// Parses one document with a parser built for this call alone, so nothing carries over between
// calls. The caller owns the callbacks and the error handler and reads them afterwards. The parser
// is gone on return, which is why the state of its stacks is copied out as flags. The result of
// parseBuffer is not looked at: a parse stopped by the error handler still returns its stacks,
// which the random test depends on.
Stacks parseFormula(const std::string& math, Collada15Callbacks& callbacks, ParserErrorHandler& errors) {
    // Declared before the parser because the parser keeps a bare pointer to it; locals are
    // destroyed in reverse order, so the handler outlives the parser.
    RecordingUnknown unknown;
    Collada15SchemaParser parser(&callbacks, &errors);
    buildFullHandlerMap15(parser);
    fillNameMap15(parser);
    parser.unknownElementHandler = &unknown;
    LibxmlSaxAdapter adapter;
    // Adapter and parser point at each other: the adapter delivers the reader's events to the
    // parser, and the parser can reach the reader through saxParser. Both links have to stand
    // before parseBuffer starts to send events.
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    const std::string text = formulaOf(math);
    adapter.parseBuffer("math", text.data(), static_cast<int32_t>(text.size()));
    // An empty element stack is known by empty(), while the validation and attribute stacks have a
    // null top when they hold no block. All three are read here, after the last event and before
    // the parser is destroyed.
    return {parser.elementStack.empty(), parser.validationStack.top() == nullptr,
            parser.attributeStack.top() == nullptr};
}

// The call-log lines of the MathML elements of one formula.
struct MathRun {
    // The log is the parser's callback object and the reports its error handler. Both must be
    // declared ahead of anything that uses them, as the constructor hands them to the parse and
    // then cuts the finished log text into lines.
    Collada15CallLog log;
    HandlerReports reports;
    bool stackEmpty = false;
    std::vector<std::string> lines;

    // Runs the parse to its end first and only then reads the log, keeping the lines from math's
    // begin line to its end line, both included. The lines of the surrounding formula are dropped,
    // so lines[0] is math's begin line whenever math was begun.
    explicit MathRun(const std::string& math) {
        const Stacks stacks = parseFormula(math, log, reports);
        stackEmpty = stacks.elementsEmpty && stacks.validationEmpty && stacks.attributesEmpty;
        std::istringstream in(log.text);
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            // The window opens before the line is stored, so the begin line itself is kept. The
            // blank after the name matters: a begin line carries the element name and then the
            // type name, as in "+math math overflow=e:scroll", and the blank keeps longer names
            // from matching.
            inside = inside || line.rfind("+math ", 0) == 0;
            if (inside) {
                lines.push_back(line);
            }
            // The window closes after the line is stored, so "-math" is the last line kept. Moving
            // this above the push would lose it.
            inside = inside && line != "-math";
        }
    }
};

// The attributes are pasted in as they stand, directly behind the xmlns value, so a caller's text
// must begin with a blank, as in " display=\"block\"". The default namespace written here does not
// show up in the expected begin lines.
std::string math(const std::string& inside, const std::string& attributes = "") {
    return std::string("<math xmlns=\"") + kMathml + "\"" + attributes + ">" + inside + "</math>";
}

// One table row: the document fragment and what it must produce. The math text is the whole
// element and not its content, so a row can write its own root, as the root record test does.
struct Case {
    const char* name;
    std::string math;
    // The begin lines of the elements of interest: every line starting with "+" but math's.
    std::vector<std::string> begins;
    // Each entry is a report number, then element@attribute, then the quoted text. The vectors are
    // compared whole, so the order of the reports and any repeated one count as well.
    std::vector<std::string> reports;
};

// Every row gets a MathRun of its own, and with it a new parser. Text lines and end lines are left
// out of the comparison, so a row checks attributes and reports only; a test that cares about text
// or nesting has to compare run.lines itself.
void expectCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        MathRun run(c->math);
        EXPECT_TRUE(run.stackEmpty);
        std::vector<std::string> begins;
        for (const std::string& line : run.lines) {
            // Math's begin line is skipped because its defaulted overflow and display would
            // otherwise have to be repeated in each row.
            if (line[0] == '+' && line.rfind("+math ", 0) != 0) {
                begins.push_back(line);
            }
        }
        EXPECT_EQ(begins, c->begins);
        EXPECT_EQ(run.reports.reports, c->reports);
    }
}

// Compares the complete line sequence, so it also fixes the nesting and the place of the text.
// Overflow and display appear although the document gives neither: the math record carries their
// defaults.
TEST(Collada15MathHandlers, TheWorkedFormulaRoad) {
    MathRun run(math("<apply><plus/><ci>x</ci><cn>1</cn></apply>"));
    EXPECT_TRUE(run.stackEmpty);
    EXPECT_TRUE(run.reports.reports.empty());
    EXPECT_EQ(run.lines, (std::vector<std::string>{"+math math overflow=e:scroll display=e:inline", "+apply apply",
                                                    "+plus plus", "-plus", "+ci ci", "=ci t:\"x\"", "-ci", "+cn cn",
                                                    "=cn t:\"1\"", "-cn", "-apply", "-math"}));
}

// Shows which bad values survive in the record. An empty definitionURL is reported yet kept as an
// empty URI, one of blanks is dropped without a report, and of "a b" only "a" is kept, also
// unreported. A blank href, in contrast, is reported and dropped. An empty class gives an empty
// list and a report, and in "a #b" both tokens stay although the second one is reported.
TEST(Collada15MathHandlers, OperatorRecord) {
    const Case cases[] = {
        {"no attributes: the default record", math("<abs/>"), {"+abs abs"}, {}},
        {"definitionURL empty, blank, two tokens",
         math("<plus definitionURL=\"\"/><plus definitionURL=\"   \"/><plus definitionURL=\"a b\"/>"),
         {"+plus plus definitionURL=uri:\"\"", "+plus plus", "+plus plus definitionURL=uri:\"a\""},
         {"5 plus@definitionURL \"\""}},
        {"texts are kept as written", math("<times encoding=\" e \" style=\"s\" xref=\"r\" id=\"i\"/>"),
         {"+times times encoding=s:\" e \" style=s:\"s\" xref=s:\"r\" id=s:\"i\""}, {}},
        {"class: two tokens, empty, a token with a number sign",
         math("<minus class=\"x  y\"/><minus class=\"\"/><minus class=\"a #b\"/>"),
         {"+minus minus class=S:[\"x\" \"y\"]", "+minus minus class=S:[]", "+minus minus class=S:[\"a\" \"#b\"]"},
         {"20 minus@class \"\"", "22 minus@class \" #b\""}},
        {"href with a prefix is an undeclared attribute",
         math("<eq xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"#x\"/><eq href=\"#y\"/>"),
         {"+eq eq xmlns:xlink=?:\"http://www.w3.org/1999/xlink\" xlink:href=?:\"#x\"", "+eq eq href=uri:\"#y\""},
         {}},
        {"undeclared attributes in document order around class",
         math("<abs u1=\"1\" class=\"c\" u2=\"2\"/>"), {"+abs abs class=S:[\"c\"] u1=?:\"1\" u2=?:\"2\""}, {}},
        {"reports name the element, not its generated type",
         math("<apply><max href=\" \"/><min href=\" \"/><image href=\" \"/><int href=\" \"/><mode href=\" \"/>"
              "</apply>"),
         {"+apply apply", "+max max____Arith_type", "+min min____Arith_type", "+image image____Functions_type",
          "+int int____int_type____mathml", "+mode mode____mode_type"},
         {"5 max@href \"\"", "5 min@href \"\"", "5 image@href \"\"", "5 int@href \"\"", "5 mode@href \"\""}},
        {"csymbol passes its text on", math("<csymbol definitionURL=\"u\">s<!-- -->t</csymbol>"),
         {"+csymbol csymbol definitionURL=uri:\"u\""}, {}},
        {"semantics and inverse take the whole operator record",
         math("<semantics definitionURL=\"d\" encoding=\"e\"><inverse definitionURL=\"i\"/><annotation/></semantics>"),
         {"+semantics semantics encoding=s:\"e\" definitionURL=uri:\"d\"",
          "+inverse inverse definitionURL=uri:\"i\"", "+annotation annotation"},
         {}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// The first table can check reports only, as expectCases leaves math's own begin line out; the
// second table compares that line. The display value " block" is reported because the leading
// blank is not trimmed before the value is matched.
TEST(Collada15MathHandlers, RootRecord) {
    const Case cases[] = {
        {"display with a blank before block, empty overflow",
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\" block\" overflow=\"\"/>", {},
         {"5 math@display \" block\"", "5 math@overflow \"\""}},
    };
    expectCases(std::begin(cases), std::end(cases));
    // The line lists attributes in the order of the record and not of the document: display is
    // written first in the second row and printed last. Of the names beginning with xmlns, the
    // plain xmlns:m is missing from the line, while xmlns:a:b and xmlns:= are collected like
    // undeclared attributes.
    const struct {
        std::string attributes;
        std::string line;
    } roots[] = {
        {"", "+math math overflow=e:scroll display=e:inline"},
        {" display=\"block\" overflow=\"elide\" altimg=\"\"",
         "+math math overflow=e:elide altimg=uri:\"\" display=e:block"},
        {" xmlns:m=\"urn:m\" xml:lang=\"en\" o:x=\"1\" xmlns:a:b=\"2\" xmlns:=\"3\"",
         "+math math overflow=e:scroll display=e:inline xml:lang=?:\"en\" o:x=?:\"1\" xmlns:a:b=?:\"2\" "
         "xmlns:=?:\"3\""},
        {" baseline=\"b\" alttext=\"t\" type=\"ty\" name=\"n\" height=\"h\" width=\"w\" macros=\"m\"",
         "+math math baseline=s:\"b\" overflow=e:scroll alttext=s:\"t\" type=s:\"ty\" name=s:\"n\" height=s:\"h\" "
         "width=s:\"w\" macros=s:\"m\" display=e:inline"},
    };
    for (const auto& r : roots) {
        SCOPED_TRACE(r.attributes);
        MathRun run(math("", r.attributes));
        // ASSERT leaves the test here, so lines[0] is never read from an empty vector when math
        // was not begun.
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines[0], r.line);
        EXPECT_TRUE(run.stackEmpty);
    }
}

// A base out of range is reported but stays in the record, as 37 and 1 show. Digits are read up to
// the first other character, so " 8a" gives 8 without a report, while "a8" has no leading digit,
// draws two reports and sets nothing. Type names are case sensitive: "Real" is reported and leaves
// the unrecognized mark e:! in the record.
TEST(Collada15MathHandlers, TokenRecords) {
    const Case cases[] = {
        {"number bases",
         math("<cn xml:base=\"16\"/><cn xml:base=\"36\"/><cn xml:base=\"2\"/><cn xml:base=\"37\"/>"
              "<cn xml:base=\"1\"/><cn xml:base=\" 8a\"/><cn xml:base=\"a8\"/><cn base=\"16\"/>"),
         {"+cn cn xml:base=u:16", "+cn cn xml:base=u:36", "+cn cn xml:base=u:2", "+cn cn xml:base=u:37",
          "+cn cn xml:base=u:1", "+cn cn xml:base=u:8", "+cn cn", "+cn cn base=?:\"16\""},
         {"16 cn@xml:base \"37\"", "15 cn@xml:base \"1\"", "5 cn@xml:base \"a8\"", "15 cn@xml:base \"a8\""}},
        {"cn types", math("<cn/><cn type=\"real\"/><cn type=\"Real\"/><cn type=\"\"/>"),
         {"+cn cn", "+cn cn type=e:real", "+cn cn type=e:!", "+cn cn type=e:!"},
         {"5 cn@type \"Real\"", "5 cn@type \"\""}},
        {"ci and tendsto keep their type unchecked",
         math("<ci type=\"vector\"/><apply><tendsto type=\"above\">t</tendsto></apply>"),
         {"+ci ci type=s:\"vector\"", "+apply apply", "+tendsto tendsto type=s:\"above\""}, {}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// The text of a cn comes in one piece before the sep and another after it, so a callback must use
// the sep events to tell 1/2 from 12. The text inside tendsto produces no text line at all.
TEST(Collada15MathHandlers, TokenTextArrivesAroundTheSeparator) {
    MathRun run(math("<cn type=\"rational\">1<sep/>2</cn><apply><tendsto>ignored</tendsto></apply>"));
    EXPECT_TRUE(run.stackEmpty);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"+math math overflow=e:scroll display=e:inline",
                                                    "+cn cn type=e:rational", "=cn t:\"1\"", "+sep sep", "-sep",
                                                    "=cn t:\"2\"", "-cn", "+apply apply", "+tendsto tendsto",
                                                    "-tendsto", "-apply", "-math"}));
}

// A missing list order stays absent, whereas a missing interval closure is filled in as closed. An
// unrecognized value is reported and still recorded, as e:!, so a callback can see that something
// was written. The type of a set is plain text and is passed on with its leading blank.
TEST(Collada15MathHandlers, ContainerRecords) {
    const Case cases[] = {
        {"list order absent, numeric, blank before, empty",
         math("<list/><list order=\"numeric\"/><list order=\" numeric\"/><list order=\"\"/>"),
         {"+list list", "+list list order=e:numeric", "+list list order=e:!", "+list list order=e:!"},
         {"5 list@order \" numeric\"", "5 list@order \"\""}},
        {"interval closure absent, closed-open, unknown",
         math("<interval><pi/></interval><interval closure=\"closed-open\"><pi/></interval>"
              "<interval closure=\"x\"><pi/></interval>"),
         {"+interval interval closure=e:closed", "+pi pi", "+interval interval closure=e:closed-open", "+pi pi",
          "+interval interval closure=e:!", "+pi pi"},
         {"5 interval@closure \"x\""}},
        {"set keeps its type as written", math("<set type=\" any thing\"/>"), {"+set set type=s:\" any thing\""},
         {}},
        {"definitionURL and encoding are not container attributes",
         math("<apply definitionURL=\"d\" encoding=\"e\"/><vector order=\"numeric\"><pi/></vector>"),
         {"+apply apply definitionURL=?:\"d\" encoding=?:\"e\"", "+vector vector order=?:\"numeric\"", "+pi pi"},
         {}},
        {"class between undeclared attributes; class and href",
         math("<apply u1=\"1\" class=\"x\" u2=\"2\"/><apply class=\"x\" href=\"#h\"/>"),
         {"+apply apply class=S:[\"x\"] u1=?:\"1\" u2=?:\"2\"", "+apply apply class=S:[\"x\"] href=uri:\"#h\""}, {}},
        {"the matrix is reported as matrix",
         math("<matrix href=\" \"><matrixrow><pi/></matrixrow></matrix>"),
         {"+matrix matrix____matrix_type____mathml", "+matrixrow matrixrow", "+pi pi"}, {"5 matrix@href \"\""}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// Elements differ in what they do with an attribute they do not declare: condition reports it and
// drops it, annotation collects it, piece and sep drop it silently. For nargs, " 12ab" is read as
// 12 without a report, 0 is a valid value, and "-1" is reported and left unset because the number
// is unsigned.
TEST(Collada15MathHandlers, QualifiersDeclarationsAndAnnotations) {
    const Case cases[] = {
        {"condition reports what it does not declare",
         math("<apply><forall/><condition id=\"i\" encoding=\"e\" definitionURL=\"d\" xmlns:q=\"urn:q\"><true/>"
              "</condition></apply>"),
         {"+apply apply", "+forall forall", "+condition condition encoding=s:\"e\" definitionURL=uri:\"d\"",
          "+true true"},
         {"4 condition@id \"i\"", "4 condition@xmlns:q \"urn:q\""}},
        {"declare nargs",
         math("<declare nargs=\"2\"><pi/></declare><declare nargs=\"0\"><pi/></declare><declare nargs=\" 12ab\">"
              "<pi/></declare><declare nargs=\"a\"><pi/></declare><declare nargs=\"\"><pi/></declare>"
              "<declare nargs=\"-1\"><pi/></declare>"),
         {"+declare declare nargs=u:2", "+pi pi", "+declare declare nargs=u:0", "+pi pi",
          "+declare declare nargs=u:12", "+pi pi", "+declare declare", "+pi pi", "+declare declare", "+pi pi",
          "+declare declare", "+pi pi"},
         {"5 declare@nargs \"a\"", "5 declare@nargs \"\"", "5 declare@nargs \"-1\""}},
        {"declare occurrence, type and scope",
         math("<declare type=\"fn\" scope=\"global\" occurrence=\"infix\"><pi/></declare><declare occurrence=\"x\">"
              "<pi/></declare><declare occurrence=\" prefix\"><pi/></declare>"),
         {"+declare declare type=s:\"fn\" scope=s:\"global\" occurrence=e:infix", "+pi pi",
          "+declare declare occurrence=e:!", "+pi pi", "+declare declare occurrence=e:!", "+pi pi"},
         {"5 declare@occurrence \"x\"", "5 declare@occurrence \" prefix\""}},
        {"piece and sep keep nothing and report nothing",
         math("<piecewise><piece id=\"p\" any=\"1\"><pi/></piece></piecewise><cn>1<sep id=\"s\"/>2</cn>"),
         {"+piecewise piecewise", "+piece piece", "+pi pi", "+cn cn", "+sep sep"}, {}},
        {"annotations: encoding kept, definitionURL collected",
         math("<semantics><plus/><annotation encoding=\"text\" definitionURL=\"d\">a</annotation>"
              "<annotation_xml encoding=\"x\"><b/></annotation_xml></semantics>"),
         {"+semantics semantics", "+plus plus", "+annotation annotation encoding=s:\"text\" definitionURL=?:\"d\"",
          "+annotation_xml annotation_xml encoding=s:\"x\""},
         {}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// Text of an annotation arrives as the reader gives it, entities replaced; the text of an
// annotation_xml never arrives.
TEST(Collada15MathHandlers, AnnotationText) {
    MathRun run(math("<semantics><plus/><annotation>a &lt; b</annotation><annotation_xml>t<b/>u</annotation_xml>"
                     "</semantics>"));
    // The pieces are joined because the reader may split character data around an entity such as
    // &lt;, and the number of calls is not part of what is tested.
    std::string text;
    for (const std::string& line : run.lines) {
        // The blank at the end of the prefix keeps annotation_xml lines out of the joined text.
        if (line.rfind("=annotation ", 0) == 0) {
            // Cuts the quoted text out of the line: the prefix has 15 characters and the closing
            // quote one, so a line of 18 characters yields the 2 between them.
            text += line.substr(std::string("=annotation t:\"").size(),
                                line.size() - std::string("=annotation t:\"").size() - 1);
        }
        EXPECT_NE(line.rfind("=annotation_xml", 0), 0u) << line;
    }
    EXPECT_EQ(text, "a < b");
}

// Random attribute sets on random MathML elements, some with a stop answer: the attribute
// stack always ends empty.
struct StopAt : ParserErrorHandler {
    // Number of reports still to pass before the stop; a negative value means that no report stops
    // the parse.
    int64_t left = -1;
    // With left at 2, the first two reports get false and the third gets true. That last step
    // takes left to -1, so the stop is answered once and later reports get false again.
    bool handleError(const ParseErrorRecord&) override { return left >= 0 && left-- == 0; }
};

TEST(Collada15MathHandlers, RandomAttributesLeaveTheAttributeStackBalanced) {
    const char* const elements[] = {"apply", "plus", "cn", "ci", "csymbol", "list", "interval", "set", "declare",
                                    "condition", "vector", "lambda", "semantics", "max", "int", "mode", "image",
                                    "piecewise", "bvar", "logbase", "domainofapplication", "tendsto", "matrix"};
    const char* const names[] = {"id", "class", "href", "definitionURL", "encoding", "style", "xref", "type",
                                 "order", "closure", "nargs", "occurrence", "xml:base", "scope", "base", "xmlns:q",
                                 "xlink:href", "u", "v:w", "display", "overflow", "altimg", "xmlns:a:b"};
    const char* const values[] = {"", " ", "x", "x  y", "a #b", "#f", "16", "37", " 8a", "numeric", "open",
                                  "infix", "real", "http://a/b c", "-1", "block", "urn:q"};
    // The fixed seed gives the same documents on every run, so a failure can be repeated. Values
    // are drawn with a plain remainder and not with a standard distribution, whose results may
    // differ between libraries.
    std::mt19937 random(20261226);
    auto pick = [&random](auto& pool) { return pool[random() % std::size(pool)]; };
    auto attributes = [&](std::string& out) {
        std::vector<const char*> used;
        const uint32_t count = random() % 6;
        for (uint32_t k = 0; k < count; ++k) {
            const char* name = pick(names);
            // A repeated attribute name would make the document ill-formed and end the parse in
            // the reader, before the handlers are tried. A repeated draw is skipped and not
            // replaced, so an element has at most five attributes and often fewer. Comparing with
            // a string_view compares the characters, not the pointers.
            if (std::find(used.begin(), used.end(), std::string_view(name)) != used.end()) {
                continue;
            }
            used.push_back(name);
            out += std::string(" ") + name + "=\"" + pick(values) + "\"";
        }
    };
    uint64_t sets = 0;
    while (sets < 10000) {
        std::string inside;
        // The inner loop also advances the total, so each document adds 100 sets and the outer
        // loop ends after 100 documents. The root's attributes are not counted.
        for (int e = 0; e < 100; ++e, ++sets) {
            const char* element = pick(elements);
            inside += std::string("<") + element;
            attributes(inside);
            inside += std::string("/>");
        }
        std::string root;
        attributes(root);
        Collada15Callbacks callbacks;
        StopAt errors;
        // One document in four stops at a random report.
        errors.left = random() % 4 == 0 ? static_cast<int64_t>(random() % 50) : -1;
        // Declares the prefixes xlink and v, which the drawn names xlink:href and v:w use. The
        // drawn values can be pasted in unescaped because none of them contains a quote, an
        // ampersand or a less-than sign.
        const std::string text = std::string("<math xmlns=\"") + kMathml + "\" xmlns:xlink=\"urn:x\" xmlns:v=\"urn:v\"" +
                                 root + ">" + inside + "</math>";
        // Only the attribute stack is checked, as a parse stopped in the middle may leave elements
        // open. The document is printed on failure so that it can be replayed by hand.
        ASSERT_TRUE(parseFormula(text, callbacks, errors).attributesEmpty) << text;
    }
}

}  // namespace
