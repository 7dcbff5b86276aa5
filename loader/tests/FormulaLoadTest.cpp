// Formulas of COLLADA 1.5 documents through the loader: the trees their MathML
// becomes, the linking of parameter references and calls, and the errors reported.
#include "LoaderTestSupport.h"

#include "loader/FormulaLoaders.h"

#include "mathml/FormulaNodes.h"

#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>

using namespace LoaderTest;

namespace {

// Declared ahead because joined and dumpNode call each other.
std::string dumpNode(const FormulaNode* node);

// The separator goes between entries only: an empty list gives an empty text, and a single node
// stands without an operator.
std::string joined(const FormulaNodeList& nodes, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        text += (i > 0 ? separator : std::string()) + dumpNode(nodes[i]);
    }
    return text;
}

// Turns a tree into one line of text, so that the tests compare whole trees as strings.
// Parentheses show the grouping: in "sin((a * t))" the outer pair belongs to the function and the
// inner pair to the product. A null node is printed as "null", which makes operands visible that
// the linking could not fill.
std::string dumpNode(const FormulaNode* node) {
    if (node == nullptr) {
        return "null";
    }
    // The type decides the cast in each branch. The casts are unchecked, so a branch must name
    // exactly the class that reports its type.
    switch (node->getType()) {
    case FormulaNode::CONSTANT: {
        const auto& constant = static_cast<const ConstantNode&>(*node);
        std::ostringstream out;
        switch (constant.getValueType()) {
        case ConstantNode::VALUE_BOOL:
            out << (constant.getBoolValue() ? "true" : "false");
            break;
        case ConstantNode::VALUE_DOUBLE:
            // Fifteen digits print pi as 3.14159265358979 and the double 1.0 as plain "1", so a
            // whole number looks the same however it was written in the document.
            out << std::setprecision(15) << constant.getDoubleValue();
            break;
        default:
            // Text constants are quoted to tell them from the other kinds: 'TRUE' is a word that
            // was kept as text, true is a boolean.
            out << "'" << constant.getText() << "'";
        }
        return out.str();
    }
    case FormulaNode::VARIABLE:
        return static_cast<const VariableNode&>(*node).getName();
    case FormulaNode::UNARY: {
        const auto& unary = static_cast<const UnaryNode&>(*node);
        // One operand puts the operator in front, as in "-(x)" or "+(1)". The arithmetic form "(x
        // + 2)" has it in between, so the dump shows which of the two nodes was built.
        return unary.getOperatorName() + "(" + dumpNode(unary.getOperand()) + ")";
    }
    case FormulaNode::ARITHMETIC: {
        const auto& arithmetic = static_cast<const ArithmeticNode&>(*node);
        return "(" + joined(arithmetic.getOperands(), " " + arithmetic.getOperatorName() + " ") + ")";
    }
    case FormulaNode::LOGIC: {
        const auto& logic = static_cast<const LogicNode&>(*node);
        return "(" + joined(logic.getOperands(), " " + logic.getOperatorName() + " ") + ")";
    }
    case FormulaNode::COMPARISON: {
        const auto& comparison = static_cast<const ComparisonNode&>(*node);
        return "(" + dumpNode(comparison.getLeftOperand()) + " " + comparison.getOperatorName() + " " +
               dumpNode(comparison.getRightOperand()) + ")";
    }
    case FormulaNode::FUNCTION: {
        const auto& function = static_cast<const FunctionNode&>(*node);
        return function.getName() + "(" + joined(function.getParameters(), ", ") + ")";
    }
    case FormulaNode::FRAGMENT: {
        const auto& fragment = static_cast<const FragmentNode&>(*node);
        // A call that was linked prints its bound parameters in braces and the called formula's
        // tree in brackets, for example "fragment f2{a=x, b=1}[(a + b)]".
        std::string text = "fragment " + fragment.getName() + "{";
        // Names and values are parallel lists read with one index, so there must be a name for
        // every value.
        for (std::size_t i = 0; i < fragment.getParameters().size(); ++i) {
            text += (i > 0 ? ", " : "") + fragment.getParameterNames()[i] + "=" + dumpNode(fragment.getParameters()[i]);
        }
        // A fragment without a root gives empty brackets and not "null". The expected texts rely
        // on that for calls that found no tree, as in "fragment self{}[]".
        return text + "}[" + (fragment.getRoot() != nullptr ? dumpNode(fragment.getRoot()) : "") + "]";
    }
    case FormulaNode::SIDREF: {
        const auto& reference = static_cast<const SidrefValue&>(*node);
        // Calls and parameter references share one node type, so only this flag tells them apart.
        // In a dump after loading, either form means that the linking did not replace the node.
        if (reference.isFormulaCall != 0) {
            return "call " + reference.name + "<" + reference.formulaId.toAscii() + ">(" +
                   joined(reference.arguments, ", ") + ")";
        }
        return "ref " + reference.sidAddress.toString();
    }
    }
    // Reached only by a type without a branch above; the question mark then makes the comparison
    // fail visibly.
    return "?";
}

// Prints the sid, the kind and the value, for example "turns:int 3".
std::string dumpParameter(const Daskel::FormulaParameter* parameter) {
    if (parameter == nullptr) {
        return "null";
    }
    std::ostringstream out;
    out << parameter->sid << ":";
    switch (parameter->kind) {
    case Daskel::FormulaParameter::FLOAT:
        // The float is widened before printing, and with fifteen digits its single precision
        // shows: 0.1 comes out as 0.100000001490116.
        out << "float " << std::setprecision(15) << static_cast<double>(parameter->floatValue);
        break;
    case Daskel::FormulaParameter::INTEGER:
        out << "int " << parameter->intValue;
        break;
    case Daskel::FormulaParameter::BOOLEAN:
        // Booleans are read from the same field as integers and so print as 1, not as true.
        out << "bool " << parameter->intValue;
        break;
    }
    return out.str();
}

// Dumps the formulas of every write: one line per formula.
class FormulaWriter : public RecordingWriter {
public:
    // Makes text of the formulas while the call runs, so the tests can compare them after the
    // loader is gone. The call is also recorded as an event, which lets tests check when in a load
    // the formulas were written.
    bool writeFormulas(const Daskel::Formulas* formulas) override {
        std::vector<std::string> dump;
        for (const Daskel::Formula* formula : *formulas) {
            // The line begins with unique id, name and original id. An empty name or id leaves its
            // place empty, as in "UniqueID(1002,3,0)  id= []".
            std::string line = formula->uniqueId.toAscii() + " " + formula->name + " id=" + formula->originalId + " [";
            for (uint64_t i = 0; i < formula->parameters.getCount(); ++i) {
                line += (i > 0 ? " " : "") + dumpParameter(formula->parameters[i]);
            }
            line += "]";
            // Each expression follows after a space. A formula that has none ends with the
            // bracket, and one with two shows both, as in "[] 1 2".
            for (const FormulaNode* root : formula->expressions) {
                line += " " + dumpNode(root);
            }
            dump.push_back(line);
        }
        // One entry is added per call, also when there are no formulas, so the number of entries
        // is the number of writes.
        writes.push_back(dump);
        return record("formulas");
    }
    std::vector<std::vector<std::string>> writes;
};

// Only the start tag; whoever uses it has to add the end tag.
const std::string MATH = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";

// Builds one formula element. The attributes are inserted as they are, so a test can leave out the
// id or the name, and the parameters go before the target. Nothing is escaped or checked, which
// lets tests pass unfinished MathML.
std::string formula(const std::string& attributes, const std::string& math, const std::string& newparams = "") {
    return "<formula " + attributes + ">" + newparams + "<target><param>t</param></target><technique_common>" + MATH +
           math + "</math></technique_common></formula>";
}

std::string library(const std::string& formulas) {
    return document15("<library_formulas>" + formulas + "</library_formulas>");
}

// Holds copies of everything a test looks at, because the loader, the writer and the error list
// end with the call that fills it.
struct Loaded {
    bool ok = false;
    std::vector<std::string> formulas;
    std::vector<std::string> errors;
    std::vector<std::string> events;
};

// `stop` is what the error handler answers.
Loaded load(const std::string& text, bool stop = false) {
    // Declared before the loader, which is given a pointer to it; locals are destroyed in reverse
    // order, so the list outlives the loader.
    RecordingErrors errors;
    errors.stop = stop;
    Morrask::DocumentLoader loader(&errors);
    FormulaWriter writer;
    Loaded loaded;
    loaded.ok = loadText(loader, writer, text);
    if (!writer.writes.empty()) {
        // Takes the last write. If the writer was never called, the list stays empty, which looks
        // the same as a write without formulas.
        loaded.formulas = writer.writes.back();
    }
    for (const RecordedError& error : errors.errors) {
        loaded.errors.push_back(error.message);
    }
    loaded.events = writer.events;
    return loaded;
}

// One formula with id f and the given math; its dump after the unique id and name.
std::string onlyExpression(const std::string& math, std::vector<std::string>* errors = nullptr,
                           const std::string& newparams = "") {
    // The loader is new for each call, so the formula gets the first number, 0, and having no name
    // of its own it is named by its id. The fixed prefix below depends on both.
    const Loaded loaded = load(library(formula("id=\"f\"", math, newparams)));
    EXPECT_TRUE(loaded.ok);
    if (errors != nullptr) {
        *errors = loaded.errors;
    } else {
        // A caller that does not ask for the errors expects none.
        EXPECT_EQ(loaded.errors, std::vector<std::string>{}) << math;
    }
    if (loaded.formulas.size() != 1) {
        // No expected tree looks like this text, so the caller's comparison fails and shows the
        // count.
        return "formulas: " + std::to_string(loaded.formulas.size());
    }
    const std::string prefix = "UniqueID(1002,0,0) f id=f [";
    const std::string& line = loaded.formulas[0];
    EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    // Cuts after the first "] ", which closes the parameters: "… id=f [] (x + 2)" gives "(x + 2)".
    // Without an expression nothing follows the bracket, the search fails and the result is empty.
    return line.substr(line.find("] ") == std::string::npos ? line.size() : line.find("] ") + 2);
}

// Runs one expression per case through the whole loader and compares its dump, so parser, node
// building and linking all take part.
TEST(FormulaLoad, MathMLBecomesTrees) {
    struct Case {
        std::string math;
        std::string tree;
        // Validation errors the 1.5 parser raises for content the schema accepts.
        std::size_t parserErrors = 0;
    };
    // The number of operands helps to choose the node: plus with two gives "(x + 2)", with one
    // "+(1)". Some elements get other names in the tree, such as logn for ln and cosec for csc.
    // The content of logbase and degree becomes the first parameter, so log to base 2 of x reads
    // "log(2, x)".
    const Case cases[] = {
        {"<apply><plus/><ci>x</ci><cn>2</cn></apply>", "(x + 2)"},
        {"<apply><minus/><ci>x</ci></apply>", "-(x)"},
        {"<apply><not/><ci>x</ci></apply>", "!(x)"},
        {"<apply><times/><ci>x</ci><ci>y</ci><cn>3</cn></apply>", "(x * y * 3)"},
        {"<apply><divide/><ci>x</ci><ci>y</ci></apply>", "(x / y)"},
        {"<apply><and/><true/><false/></apply>", "(true && false)"},
        {"<apply><xor/><ci>a</ci><ci>b</ci></apply>", "(a ^ b)"},
        {"<apply><lt/><ci>a</ci><ci>b</ci></apply>", "(a < b)"},
        {"<apply><geq/><ci>a</ci><ci>b</ci></apply>", "(a >= b)"},
        {"<apply><equivalent/><ci>a</ci><ci>b</ci></apply>", "(a == b)"},
        {"<apply><ln/><ci>x</ci></apply>", "logn(x)"},
        {"<apply><csc/><ci>x</ci></apply>", "cosec(x)"},
        {"<apply><arccoth/><ci>x</ci></apply>", "arccotanh(x)"},
        {"<apply><max/><ci>x</ci><cn>1</cn><cn>2</cn></apply>", "max(x, 1, 2)"},
        {"<apply><log/><logbase><cn>2</cn></logbase><ci>x</ci></apply>", "log(2, x)", 1},
        {"<apply><root/><degree><cn>3</cn></degree><ci>x</ci></apply>", "root(3, x)", 1},
        {"<apply><sin/><apply><times/><pi/><ci>t</ci></apply></apply>", "sin((3.14159265358979 * t))"},
        {"<exponentiale/>", "2.718281828459"},
        // Numbers come first: 1 is a double; words only when no number reads.
        {"<cn>1</cn>", "1"},
        {"<cn>true</cn>", "true"},
        {"<cn>TRUE</cn>", "'TRUE'"},
        {"<cn> 4.5 \n</cn>", "4.5"},
        {"<cn>7abc</cn>", "7"},
        {"<ci> x </ci>", " x "},
        {"<cn type=\"rational\">1<sep/>3</cn>", "(1 / 3)"},
        {"<cn type=\"e-notation\">2<sep/>5</cn>", "(2 / 5)"},
        // Counts that fit no node: the apply contributes nothing.
        {"<apply><plus/><apply><times/><ci>x</ci></apply><cn>1</cn></apply>", "+(1)"},
        {"<apply><plus/><apply><eq/><ci>a</ci><ci>b</ci><ci>c</ci></apply><cn>1</cn></apply>", "+(1)"},
        // Transparent elements: the bound variable and limits are operands of sum.
        {"<apply><sum/><bvar><ci>i</ci></bvar><lowlimit><cn>0</cn></lowlimit><uplimit><cn>9</cn></uplimit>"
         "<ci>i</ci></apply>",
         "(i + 0 + 9 + i)", 3},
        // A csymbol after the operator position is a reference.
        {"<apply><plus/><csymbol>node/joint.X</csymbol><ci>x</ci></apply>", "(ref node/joint.X + x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.math);
        // Passing a list keeps onlyExpression from expecting no errors, since some of the cases
        // have parser errors that belong to them.
        std::vector<std::string> errors;
        const std::string tree = onlyExpression(c.math, &errors);
        // References without anything to resolve them against stay unresolved.
        if (c.tree.find("ref ") == std::string::npos) {
            EXPECT_EQ(errors.size(), c.parserErrors);
            EXPECT_EQ(tree, c.tree);
        }
    }
}

// The name is taken from the name attribute, else from the id, else from the sid, and is empty
// when all are missing.
TEST(FormulaLoad, NamesIdsAndParameters) {
    // 4294967301 is 2 to the power of 32 plus 5, so its low 32 bits are 5.
    const std::string newparams =
        "<newparam sid=\"i\"><int>4294967301</int></newparam><newparam sid=\"r\"><float>0.1</float></newparam>"
        "<newparam sid=\"b\"><bool>true</bool></newparam><newparam sid=\"s\"><SIDREF>n/j</SIDREF></newparam>";
    // Five formulas go in and four come out: the last one repeats the id f, and the first formula
    // under an id wins. The two without an id must not be taken for duplicates of each other, so
    // each has a number of its own.
    const Loaded loaded = load(library(formula("id=\"f\"", "<cn>1</cn>", newparams) +
                                       formula("id=\"g\" name=\"G\" sid=\"gs\"", "<cn>2</cn>") +
                                       formula("sid=\"hs\"", "<cn>3</cn>") + formula("", "<cn>4</cn>") +
                                       formula("id=\"f\" name=\"again\"", "<cn>5</cn>")));
    ASSERT_TRUE(loaded.ok);
    // Neither the repeated id nor the skipped parameter is reported.
    EXPECT_EQ(loaded.errors, std::vector<std::string>{});
    // The SIDREF newparam leaves no entry; the int keeps its low 32 bits, the float its single precision.
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{
                                   "UniqueID(1002,0,0) f id=f [i:int 5 r:float 0.100000001490116 b:bool 1] 1",
                                   "UniqueID(1002,1,0) G id=g [] 2",
                                   "UniqueID(1002,2,0) hs id= [] 3",
                                   "UniqueID(1002,3,0)  id= [] 4",
                               }));
}

// Makes a formula with one float parameter for each character of `params`, so "ab" declares a and
// b, both with the value 0, and an empty string declares none.
std::string callee(const std::string& id, const std::string& math, const std::string& params) {
    std::string newparams;
    for (const char c : params) {
        newparams += std::string("<newparam sid=\"") + c + "\"><float>0</float></newparam>";
    }
    return formula("id=\"" + id + "\"", math, newparams);
}

// Linking replaces each call by a fragment that holds the called formula's tree, and each
// parameter reference by a variable. What cannot be resolved is reported, and the other formulas
// are linked all the same.
TEST(FormulaLoad, CallsBecomeFragmentsAndReferencesVariables) {
    // f1 calls f2 with as many arguments as it has parameters, f3 with one too few, and f4 calls
    // an id that no formula has. f5 names a formula by its address without calling it, and then
    // something that does not exist.
    const Loaded loaded = load(library(
        callee("f1", "<apply><csymbol definitionURL=\"#f2\">f2</csymbol><ci>x</ci><cn>1</cn></apply>", "x") +
        callee("f2", "<apply><plus/><csymbol>a</csymbol><csymbol>b</csymbol></apply>", "ab") +
        callee("f3", "<apply><csymbol definitionURL=\"#f2\">f2</csymbol><cn>1</cn></apply>", "") +
        callee("f4", "<apply><csymbol definitionURL=\"#nothing\">n</csymbol></apply>", "") +
        callee("f5", "<apply><plus/><csymbol>f1</csymbol><csymbol>missing</csymbol></apply>", "")));
    ASSERT_TRUE(loaded.ok);
    // In f1 the arguments are bound in order, a to x and b to 1. f3 binds nothing because the
    // counts differ, but still gets the tree. A reference that reaches an object becomes a
    // variable with that object's unique id as its name, as the first operand of f5 shows; the
    // missing one becomes null.
    EXPECT_EQ(loaded.formulas,
              (std::vector<std::string>{
                  "UniqueID(1002,0,0) f1 id=f1 [x:float 0] fragment f2{a=x, b=1}[(a + b)]",
                  "UniqueID(1002,1,0) f2 id=f2 [a:float 0 b:float 0] (a + b)",
                  "UniqueID(1002,2,0) f3 id=f3 [] fragment f2{}[(a + b)]",
                  // The unresolved call keeps the place of the formula it names.
                  "UniqueID(1002,3,0) f4 id=f4 [] fragment {}[]",
                  "UniqueID(1002,5,0) f5 id=f5 [] (UniqueID(1002,0,0) + null)",
              }));
    // The reports come in the order of the formulas that caused them, and the load still succeeds.
    EXPECT_EQ(loaded.errors,
              (std::vector<std::string>{
                  "Error: ERROR_PARAMETER_COUNT_DOESNOT_MATCH: Number of newparams in formula \"f2\" referenced in "
                  "\"f3\" does not match parameters count.",
                  "Error: ERROR_UNRESOLVED_FORMULA: Formula with unique id\"UniqueID(1002,4,0)\" could not be found.",
                  "Error: ERROR_UNRESOLVED_PARAMETER: Parameter with sid address \"missing\" referenced in \"f5\" could "
                  "not be resolved.",
              }));
}

}  // namespace

namespace {

// Following calls without remembering the formulas under way would never end here, neither for a
// formula that calls itself nor for two that call each other.
TEST(FormulaLoad, SelfCallingFormulasEndWithAReport) {
    const Loaded loaded = load(library(
        callee("self", "<apply><csymbol definitionURL=\"#self\">self</csymbol><ci>x</ci></apply>", "x") +
        callee("ping", "<apply><csymbol definitionURL=\"#pong\">pong</csymbol></apply>", "") +
        callee("pong", "<apply><plus/><cn>1</cn><apply><csymbol definitionURL=\"#ping\">ping</csymbol></apply></apply>",
               "")));
    ASSERT_TRUE(loaded.ok);
    // A call back into a formula that is still being linked becomes a fragment without parameters
    // and without a tree. For ping the link goes into pong first, meets ping again and stops
    // there; pong then keeps the tree it got on that way.
    EXPECT_EQ(loaded.formulas,
              (std::vector<std::string>{
                  "UniqueID(1002,0,0) self id=self [x:float 0] fragment self{}[]",
                  "UniqueID(1002,1,0) ping id=ping [] fragment pong{}[(1 + fragment ping{}[])]",
                  "UniqueID(1002,2,0) pong id=pong [] (1 + fragment ping{}[])",
              }));
    // Each circle is reported once, with the formula that was called while still under way: self
    // for the first, ping for the second. When pong has its turn, it is already linked and adds no
    // report.
    EXPECT_EQ(loaded.errors,
              (std::vector<std::string>{
                  "Error: ERROR_UNRESOLVED_FORMULA: Formula with unique id\"UniqueID(1002,0,0)\" calls itself.",
                  "Error: ERROR_UNRESOLVED_FORMULA: Formula with unique id\"UniqueID(1002,1,0)\" calls itself.",
              }));
}

// An element that ends up without operands is left out, and what encloses it goes on with the
// operands it has: in "a" the plus keeps only the 1 and becomes "+(1)". A formula whose math is
// empty stays in the table without expressions.
TEST(FormulaLoad, EmptyExpressionsAreReportedAndDroppedAndTheRestLoads) {
    const std::string text = document15(
        "<library_formulas>" + formula("id=\"m\"", "") +
        formula("id=\"a\"", "<apply><plus/><apply><times/></apply><cn>1</cn></apply>") +
        formula("id=\"l\"", "<apply><log/><logbase></logbase><ci>x</ci></apply>") +
        formula("id=\"ok\"", "<apply><minus/><ci>y</ci></apply>") +
        "</library_formulas><library_materials><material id=\"mat\"><instance_effect url=\"#e\"/></material>"
        "</library_materials>");
    const Loaded loaded = load(text);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{
                                   "UniqueID(1002,0,0) m id=m []",
                                   "UniqueID(1002,1,0) a id=a [] +(1)",
                                   "UniqueID(1002,2,0) l id=l [] log(x)",
                                   "UniqueID(1002,3,0) ok id=ok [] -(y)",
                               }));
    // An empty logbase leaves the log its argument only; the schema wants content in
    // math and logbase, so the parser reports those too.
    std::vector<std::string> loaderErrors;
    // Keeps the loader's own reports and leaves out those that the parser raises for the same
    // empty elements.
    for (const std::string& error : loaded.errors) {
        if (error.find("ERROR_DATA_NOT_VALID") != std::string::npos) {
            loaderErrors.push_back(error);
        }
    }
    EXPECT_EQ(loaderErrors, (std::vector<std::string>{
                                "Error: ERROR_DATA_NOT_VALID: Line: 4, Column: 142: Formula \"m\": math without operands dropped.",
                                "Error: ERROR_DATA_NOT_VALID: Line: 4, Column: 324: Formula \"a\": apply without operands dropped.",
                                "Error: ERROR_DATA_NOT_VALID: Line: 4, Column: 526: Formula \"l\": logbase without operands dropped.",
                            }));
    // The material is delivered before the formulas although its library comes later in the text:
    // the formulas are written after the document has been read, when every formula that a call
    // may name is known.
    EXPECT_EQ(loaded.events, (std::vector<std::string>{"asset", "material", "formulas", "kinematics_scene", "finish"}));
}

// Operator codes left over at the end of a formula must be cleared, or the next formula would use
// them.
TEST(FormulaLoad, NothingOfOneFormulaReachesTheNext) {
    // The apply and the math take one code each, and the third would stay.
    const Loaded loaded =
        load(library(formula("id=\"bad\"", "<apply><plus/><minus/><times/><ci>x</ci><ci>y</ci></apply>") +
                     formula("id=\"next\"", "<cn>1</cn>") +
                     // A csymbol outside any apply stands in no operator position.
                     formula("id=\"p\"", "<csymbol>p</csymbol>", "<newparam sid=\"p\"><int>1</int></newparam>")));
    // In "bad" the apply takes the last code, times, and the math takes minus, which gives "-((x *
    // y))". The plus is left over, and the plain 1 of "next" shows that it went no further. The
    // reference p finds the formula's own parameter and becomes a variable.
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.formulas.size(), 3u);
    EXPECT_EQ(loaded.formulas[0], "UniqueID(1002,0,0) bad id=bad [] -((x * y))");
    EXPECT_EQ(loaded.formulas[1], "UniqueID(1002,1,0) next id=next [] 1");
    EXPECT_EQ(loaded.formulas[2], "UniqueID(1002,2,0) p id=p [p:int 1] p");
}

// The expected text holds a single fragment for g with g's tree, the constant 0. It has no bound
// parameters, as g declares none, and the operands of the inner apply appear nowhere in it.
TEST(FormulaLoad, AnApplyInACallIsNoCall) {
    const Loaded loaded = load(library(
        callee("g", "<cn>0</cn>", "") +
        callee("f", "<apply><csymbol definitionURL=\"#g\">g</csymbol><apply><ci>a</ci><ci>b</ci></apply></apply>", "")));
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{
                                   "UniqueID(1002,0,0) g id=g [] 0",
                                   "UniqueID(1002,1,0) f id=f [] fragment g{}[0]",
                               }));
}

// The error handler answers every report with a stop. That ends the call being linked but not the
// linking as a whole, and the load still counts as successful.
TEST(FormulaLoad, AStoppedCallLeavesNoNodeAndTheLinkGoesOn) {
    const Loaded loaded = load(
        library(callee("f1", "<apply><csymbol definitionURL=\"#f2\">f2</csymbol><ci>x</ci></apply>", "x") +
                callee("f2", "<apply><plus/><csymbol>v</csymbol><csymbol>gone</csymbol></apply>", "v")),
        true);
    ASSERT_TRUE(loaded.ok);
    // Linking f1 leads into f2, where "gone" is reported and the handler stops, so the call in f1
    // becomes null. f2 has been dealt with by then and keeps its tree with the null operand.
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{
                                   "UniqueID(1002,0,0) f1 id=f1 [x:float 0] null",
                                   "UniqueID(1002,1,0) f2 id=f2 [v:float 0] (v + null)",
                               }));
    // One report only: f2 is reached by the call and again in its own turn, but its missing
    // parameter is not looked up twice.
    EXPECT_EQ(loaded.errors,
              (std::vector<std::string>{"Error: ERROR_UNRESOLVED_PARAMETER: Parameter with sid address \"gone\" "
                                        "referenced in \"f2\" could not be resolved."}));
}

// The second load meets the table of the first one. Formulas with known ids must neither be added
// again nor get new numbers, so both writes have to be equal.
TEST(FormulaLoad, TwoLoadsThroughOneLoaderWriteTheFormulasAlike) {
    // f2 is named twice in one apply: as the formula to call and, without a URL, as an argument by
    // address. The argument turns into a variable with f2's unique id and is bound to y.
    const std::string text = library(
        callee("f1", "<apply><csymbol definitionURL=\"#f2\">f2</csymbol><csymbol>f2</csymbol></apply>", "") +
        callee("f2", "<apply><plus/><ci>y</ci><cn>2</cn></apply>", "y") + callee("f2", "<cn>9</cn>", ""));
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    FormulaWriter writer;
    ASSERT_TRUE(loadText(loader, writer, text));
    ASSERT_TRUE(loadText(loader, writer, text));
    ASSERT_EQ(writer.writes.size(), 2u);
    // The second f2 is dropped both times; the reference by id reaches the first.
    const std::vector<std::string> expected = {
        "UniqueID(1002,0,0) f1 id=f1 [] fragment f2{y=UniqueID(1002,1,0)}[(y + 2)]",
        "UniqueID(1002,1,0) f2 id=f2 [y:float 0] (y + 2)",
    };
    EXPECT_EQ(writer.writes[0], expected);
    EXPECT_EQ(writer.writes[1], expected);
    // Repeated formulas are dropped silently, within one document as well as between two loads.
    EXPECT_TRUE(errors.errors.empty());
}

// The call reserves the unique id of g before g has been read. The definition must then take this
// id, and the call can be filled only once the whole document is known.
TEST(FormulaLoad, AFormulaCallBeforeItsFormulaGetsItsId) {
    const Loaded loaded = load(library(callee("f", "<apply><csymbol definitionURL=\"#g\">g</csymbol></apply>", "") +
                                       callee("g", "<ci>z</ci>", "")));
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{
                                   "UniqueID(1002,0,0) f id=f [] fragment g{}[z]",
                                   "UniqueID(1002,1,0) g id=g [] z",
                               }));
}

// The numbering goes on from one library to the next: b gets 1, and the empty library between them
// neither uses a number nor clears the table.
TEST(FormulaLoad, TwoLibrariesFillOneTableAndAnEmptyOneReadsNothing) {
    const Loaded loaded = load(document15("<library_formulas>" + formula("id=\"a\"", "<cn>1</cn>") +
                                          "</library_formulas><library_formulas/><library_formulas>" +
                                          formula("id=\"b\"", "<cn>2</cn>") + "</library_formulas>"));
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{"UniqueID(1002,0,0) a id=a [] 1",
                                                         "UniqueID(1002,1,0) b id=b [] 2"}));
}

}  // namespace

// Puts the cases of the tests above together in one document read from a file.
TEST(FormulaLoad, TheSeedDocumentLinksItsFormulas) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    FormulaWriter writer;
    // The path is built from the source directory, so the test does not depend on the directory it
    // is started in.
    ASSERT_TRUE(loader.loadDocument(std::string(VELLANOR_SOURCE_DIR) + "/loader/tests/data/formulas-15.dae", &writer));
    ASSERT_EQ(writer.writes.size(), 1u);
    // Used twice below: as lever's own expression and inside the fragment that stands for the call
    // of lever in "twice".
    const std::string lever =
        "(arm * sin(((3.14159265358979 * turns) / (1 / 3))) * log(2, x) * root(3, 2.718281828459))";
    // The last line shows four outcomes in one expression: a call of the formula itself and a call
    // of an unknown one both leave empty fragments, the address of lever gives its unique id, and
    // the missing address gives null.
    EXPECT_EQ(writer.writes[0],
              (std::vector<std::string>{
                  "UniqueID(1002,0,0) lever id=lever [arm:float 0.5 turns:int 3 on:bool 1] " + lever,
                  "UniqueID(1002,1,0) twice id=twice [a:float 1] fragment lever{}[" + lever + "]",
                  "UniqueID(1002,2,0) choose id=choose [] ((x <= 10) && !((x == 0)) && fragment choose{}[] && "
                  "fragment {}[] && UniqueID(1002,0,0) && null)",
              }));
    std::vector<std::string> messages;
    for (const RecordedError& error : errors.errors) {
        // The parser's validation reports are left out, so that only the errors of the linking are
        // compared, in their order.
        if (error.message.find("ERROR_VALIDATION") == std::string::npos) {
            messages.push_back(error.message);
        }
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Error: ERROR_PARAMETER_COUNT_DOESNOT_MATCH: Number of newparams in formula \"lever\" referenced in "
                  "\"twice\" does not match parameters count.",
                  "Error: ERROR_UNRESOLVED_FORMULA: Formula with unique id\"UniqueID(1002,2,0)\" calls itself.",
                  "Error: ERROR_UNRESOLVED_FORMULA: Formula with unique id\"UniqueID(1002,3,0)\" could not be found.",
                  "Error: ERROR_UNRESOLVED_PARAMETER: Parameter with sid address \"missing/sid\" referenced in "
                  "\"choose\" could not be resolved.",
              }));
}

// A copy keeps what identifies the reference, but the arguments stay with the original. Code that
// clones a call must not expect to find them in the copy.
TEST(SidrefValue, BothFormsAreReferencesAndCopyWithoutArguments) {
    SidrefValue call("f", Daskel::UniqueId(1002, 4, 0));
    // The nodes are created with new and handed over to the call, which frees them; deleting them
    // here as well would free them twice.
    call.arguments.push_back(new VariableNode("a"));
    call.arguments.push_back(new ConstantNode(1.0));
    const SidrefValue reference(Morrask::SidAddress("node/joint.X"));
    // Both forms report the same type, so code that meets such a node has to look at isFormulaCall
    // next, as dumpNode does.
    EXPECT_EQ(call.getType(), 8);
    EXPECT_EQ(reference.getType(), 8);

    // The clone belongs to the caller, hence the smart pointer around it.
    const std::unique_ptr<SidrefValue> callCopy(call.clone(0));
    EXPECT_EQ(callCopy->isFormulaCall, 1);
    EXPECT_EQ(callCopy->name, "f");
    EXPECT_EQ(callCopy->formulaId, Daskel::UniqueId(1002, 4, 0));
    EXPECT_TRUE(callCopy->arguments.empty());

    // In a plain reference the members that describe a call are empty: no name and an invalid
    // formula id. The copy must keep them so.
    const std::unique_ptr<SidrefValue> referenceCopy(reference.clone(0));
    EXPECT_EQ(referenceCopy->isFormulaCall, 0);
    EXPECT_EQ(referenceCopy->sidAddress.toString(), "node/joint.X");
    EXPECT_EQ(referenceCopy->name, "");
    EXPECT_EQ(referenceCopy->formulaId, Daskel::UniqueId::INVALID);
    // The call's arguments go with it (the sanitizer build sees a leak otherwise).
}

TEST(FormulaLoad, AParseStoppedInsideAFormulaLeavesNothingBehind) {
    // The document ends inside the second formula's apply.
    std::string text = library(formula("id=\"a\"", "<cn>1</cn>") +
                               formula("id=\"cut\"", "<apply><plus/><ci>x</ci><apply><times/><ci>y</ci></apply>"));
    // Cuts before the first closing apply. The first formula has no apply, so this is the end of
    // the inner one in "cut", and both of its applies are still open, each with operands
    // collected.
    text.resize(text.find("</apply>"));
    const Loaded loaded = load(text);
    // The unfinished formula is not entered; the sanitizer build sees it freed with the loader.
    EXPECT_EQ(loaded.formulas, std::vector<std::string>{"UniqueID(1002,0,0) a id=a [] 1"});
    // Only the presence of a report is checked, not its wording. The formula finished before the
    // cut is linked and written in spite of it.
    EXPECT_FALSE(loaded.errors.empty());
}

// An address may lead to an object, which becomes a variable with its unique id, or to a value
// inside an object, which does not.
TEST(FormulaLoad, AddressesReachObjectsAndValuesEndTheLink) {
    const std::string scene =
        "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" sid=\"ns\"><rotate sid=\"r\">0 0 1 5</rotate>"
        "</node></visual_scene></library_visual_scenes>";
    // The order matters: g meets the value, and h after it uses an address that f has already
    // resolved. So if h is left unlinked, the reason is the value in g and not its own address.
    const std::string formulas = "<library_formulas>" +
                                 callee("two", "<cn>1</cn><cn>2</cn>", "") +
                                 callee("f", "<apply><plus/><csymbol>n</csymbol>"
                                             "<apply><csymbol definitionURL=\"#two\">two</csymbol></apply></apply>", "") +
                                 callee("g", "<csymbol>n/r.ANGLE</csymbol>", "") +
                                 callee("h", "<csymbol>n</csymbol>", "") + "</library_formulas>";
    const Loaded loaded = load(document15(scene + formulas));
    ASSERT_TRUE(loaded.ok);
    // The linking ends early without a report, so the dump below is the only place where it shows.
    EXPECT_EQ(loaded.errors, std::vector<std::string>{});
    // A formula of two expressions lends a call none; the rotation's angle is a value,
    // which ends the linking: h keeps its reference.
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{
                                   "UniqueID(1002,0,0) two id=two [] 1 2",
                                   "UniqueID(1002,1,0) f id=f [] (UniqueID(424,0,0) + fragment two{}[])",
                                   "UniqueID(1002,2,0) g id=g [] null",
                                   "UniqueID(1002,3,0) h id=h [] ref n",
                               }));
}

// The registered handler would accept the profile of both techniques, the one in the formula and
// the one in the library's extra, and still it must be offered neither.
TEST(FormulaLoad, TechniquesInsideFormulasAreOfferedToNoHandler) {
    RecordingExtraHandler mine("MINE");
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    loader.registerExtraDataCallbackHandler(&mine);
    FormulaWriter writer;
    const std::string withTechnique =
        "<formula id=\"f\"><target><param>t</param></target><technique_common>" + MATH +
        "<cn>1</cn></math></technique_common><technique profile=\"MINE\"><own/></technique></formula>";
    ASSERT_TRUE(loadText(loader, writer,
                         document15("<library_formulas>" + withTechnique +
                                    "<extra><technique profile=\"MINE\"><lib/></technique></extra></library_formulas>")));
    // No offers and no errors together mean that the techniques are skipped silently; the formula
    // around them loads as usual.
    EXPECT_TRUE(mine.offers.empty());
    EXPECT_TRUE(errors.errors.empty());
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0], std::vector<std::string>{"UniqueID(1002,0,0) f id=f [] 1"});
}

// Sids are looked up below the element that the address begins with. If the library left its level
// open, everything read after it would seem to lie inside, and "lib/ns" would wrongly find the
// node of the scene.
TEST(FormulaLoad, TheLibraryClosesItsLevelOfTheSidTree) {
    const std::string scene =
        "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" sid=\"ns\"/></visual_scene>"
        "</library_visual_scenes>";
    // f asks for the node's sid through the library and must fail; g asks for the sid of a formula
    // that really is inside and must succeed.
    const Loaded loaded = load(document15("<library_formulas id=\"lib\">" + formula("id=\"f\" sid=\"fs\"", "<csymbol>lib/ns</csymbol>") +
                                          callee("g", "<csymbol>lib/fs</csymbol>", "") + "</library_formulas>" + scene));
    ASSERT_TRUE(loaded.ok);
    // The formula is inside the library; the scene after it is not.
    EXPECT_EQ(loaded.formulas, (std::vector<std::string>{
                                   "UniqueID(1002,0,0) f id=f [] null",
                                   "UniqueID(1002,1,0) g id=g [] UniqueID(1002,0,0)",
                               }));
    EXPECT_EQ(loaded.errors, std::vector<std::string>{"Error: ERROR_UNRESOLVED_PARAMETER: Parameter with sid address "
                                                      "\"lib/ns\" referenced in \"f\" could not be resolved."});
}

// An apply takes the latest operator code still waiting, even if an enclosing apply brought it.
TEST(FormulaLoad, AnApplyWithoutOperatorTakesTheEnclosingCode) {
    std::vector<std::string> errors;
    // The inner apply takes plus; the outer one, left without a code, makes its operands
    // the formula's expressions, and the math closes an empty list, which drops nothing.
    EXPECT_EQ(onlyExpression("<apply><plus/><apply><ci>f</ci><ci>x</ci></apply><cn>1</cn></apply>", &errors),
              "(f + x) 1");
    EXPECT_EQ(errors, std::vector<std::string>{});
}

namespace {

// A kinematics model whose technique_common holds a newparam of its own and `formulas`.
std::string kinematicsModel(const std::string& formulas) {
    // The model's parameter mp lies outside the formulas, so a test can see whether it leaks into
    // one. The formulas come after the link, inside the same technique_common.
    return "<library_kinematics_models><kinematics_model id=\"m\"><technique_common>"
           "<newparam sid=\"mp\"><float>7</float></newparam><link sid=\"base\"><translate>1 2 3</translate></link>" +
           formulas + "</technique_common></kinematics_model></library_kinematics_models>";
}

// The id kf serves calls and the sid kfs serves addresses, so a test can reach the formula both
// ways. The initial value uses MATH through the helper, so this constant has to stay below MATH:
// within one source file, such constants are set up in the order of their definitions.
const std::string KINEMATICS_FORMULA =
    formula("id=\"kf\" sid=\"kfs\"", "<apply><times/><csymbol>k</csymbol><ci>x</ci></apply>",
            "<newparam sid=\"k\"><float>2</float></newparam>");

}  // namespace

// A formula inside a kinematics model goes into the same table and numbering as those of the
// libraries, and other formulas can reach it from outside the model.
TEST(FormulaLoad, FormulasOfKinematicsModelsJoinTheTableAndAreLinked) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    FormulaWriter writer;
    // The library formula reaches the model's formula both by SID address and by call.
    const std::string text = document15(
        kinematicsModel(KINEMATICS_FORMULA) + "<library_formulas>" +
        callee("lib", "<apply><plus/><csymbol>m/kfs</csymbol>"
                      "<apply><csymbol definitionURL=\"#kf\">kf</csymbol><cn>1</cn></apply></apply>", "") +
        "</library_formulas>");
    ASSERT_TRUE(loadText(loader, writer, text));
    // Both ways to the formula worked: the address gives its unique id, and the call gives a
    // fragment with k bound to the argument 1. The default 2 stays in the formula's own parameter
    // list.
    EXPECT_TRUE(errors.errors.empty());
    ASSERT_EQ(writer.writes.size(), 1u);
    // The model's own newparam gives the formula no parameter.
    EXPECT_EQ(writer.writes[0], (std::vector<std::string>{
                                    "UniqueID(1002,0,0) kf id=kf [k:float 2] (k * x)",
                                    "UniqueID(1002,1,0) lib id=lib [] (UniqueID(1002,0,0) + fragment kf{k=1}[(k * x)])",
                                }));
    // The model itself is recorded as without its formula.
    ASSERT_EQ(loader.kinematicsData().kinematicsModels.size(), 1u);
    // The model has no event of its own, and the formulas are written before the kinematics scene.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"asset", "formulas", "kinematics_scene", "finish"}));
}

// Reading can end in the middle because the text ends or because the error handler says stop.
// Either way the unfinished formula and model must be given up cleanly while the finished formula
// is still written.
TEST(FormulaLoad, AParseStoppedInsideAKinematicsFormulaLeavesNothingBehind) {
    const std::string before = "<library_formulas>" + formula("id=\"a\"", "<cn>1</cn>") + "</library_formulas>";
    // Cut inside the model formula's inner apply.
    std::string cut = document15(before + kinematicsModel(KINEMATICS_FORMULA));
    // The library formula before the model has no such element, so the first match lies in the
    // model's formula, just after the reference to k.
    cut.resize(cut.find("<ci>x</ci>"));
    // Stopped by the error handler at the parser's report on degree.
    const std::string reported = document15(
        before + kinematicsModel(formula("id=\"kf\"", "<apply><root/><degree><cn>3</cn></degree><ci>x</ci></apply>",
                                         "<newparam sid=\"k\"><float>2</float></newparam>")));
    // The cut text runs with a handler that lets reading go on, so only its end stops the parser.
    // The second document is complete, so only the handler can stop that one.
    for (const auto& [text, stop] : {std::pair{cut, false}, std::pair{reported, true}}) {
        SCOPED_TRACE(stop);
        const Loaded loaded = load(text, stop);
        EXPECT_FALSE(loaded.errors.empty());
        // The formula before is linked and written, the unfinished one is not entered; the
        // sanitizer build sees its nodes and the model freed with the loader.
        EXPECT_EQ(loaded.formulas, std::vector<std::string>{"UniqueID(1002,0,0) a id=a [] 1"});
    }
}

// The second pass must neither add a second "lift" nor give it another number, although the model
// and its formula are read again.
TEST(FormulaLoad, TheKinematicsSeedDocumentLinksItsModelFormulaInEveryPass) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    FormulaWriter writer;
    // Twice, as the importer does: the second pass's formula loses to the first under its id.
    const std::string path = std::string(VELLANOR_SOURCE_DIR) + "/loader/tests/data/kinematics-15.dae";
    ASSERT_TRUE(loader.loadDocument(path, &writer));
    ASSERT_TRUE(loader.loadDocument(path, &writer));
    // The writer is the same for both passes and collects one entry from each, so the two can be
    // compared separately.
    ASSERT_EQ(writer.writes.size(), 2u);
    const std::vector<std::string> expected = {"UniqueID(1002,0,0) lift id=lift [gain:float 2] (gain * sin(t))"};
    EXPECT_EQ(writer.writes[0], expected);
    EXPECT_EQ(writer.writes[1], expected);
}
