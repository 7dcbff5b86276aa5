#include "mathml/MathML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    const std::string* text;
};

// Every constant with its name, in the order of the data file.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
#define MATHML_CONSTANT(name, text) {#name, &MathML::name},
#include "mathml/MathML.def"
#undef MATHML_CONSTANT
    };
    return all;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::vector<std::string> words(const std::string& list) {
    std::istringstream in(list);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// The texts of the constants whose names start with `prefix`, in order.
std::vector<std::string> group(const std::string& prefix, const std::string& except = "") {
    std::vector<std::string> texts;
    for (const Entry& entry : entries()) {
        if (entry.name.rfind(prefix, 0) == 0 && (except.empty() || entry.name.rfind(except, 0) != 0)) {
            texts.push_back(*entry.text);
        }
    }
    return texts;
}

class MathMLTest : public ::testing::Test {
protected:
    void SetUp() override { MathML::initMathMLConstants(); }
};

TEST_F(MathMLTest, TextsThatAreEasilyMistyped) {
    const std::pair<const std::string&, std::string> cases[] = {
        {MathML::UNKNOWN_ELEMENT, "UNKNOWN_ELEMENT"},
        {MathML::ATTRIBUTE_DEFINITIONURL, "definitionURL"},
        {MathML::VALUE_TEXT_XML, "text/xml"},
        {MathML::CONSTANT_PI_VALUE, "3.14159"},
        {MathML::CONSTANT_EXPONENTIALE_VALUE, "2.71828"},
        {MathML::ARITHMETIC_NONE, "NO_OPERATOR"},
        {MathML::RELATION_NONE, "NO_REL_OPERATOR"},
        {MathML::LOGIC_NONE, "NO_LOGIC_OPERATOR"},
        {MathML::FUNCTION_NONE, "NO_FUNCTION"},
        {MathML::RELATION_EQUIVALENT, "equivalent"},
        {MathML::LOGIC_SYMBOL_XOR, "^"},
        {MathML::MARKUP_XML_DECLARATION, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {MathML::MARKUP_MATH_START, "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">"},
        {MathML::MARKUP_MATH_END, "</math>"},
    };
    for (const auto& [constant, text] : cases) {
        EXPECT_EQ(constant, text);
    }
}

TEST_F(MathMLTest, GroupsHoldTheirTextsInOrder) {
    EXPECT_EQ(group("ELEMENT_"), words("apply declare cn ci csymbol sep"));
    EXPECT_EQ(group("ATTRIBUTE_"), words("type base definitionURL nargs id encoding"));
    EXPECT_EQ(group("CONSTANT_"), words("pi 3.14159 exponentiale 2.71828 true false"));
    EXPECT_EQ(group("ARITHMETIC_"), words("plus sum minus times product quotient divide NO_OPERATOR + - * /"));
    EXPECT_EQ(group("RELATION_"), words("eq neq leq geq lt gt equivalent NO_REL_OPERATOR == != <= >= < >"));
    EXPECT_EQ(group("LOGIC_"), words("not and or xor NO_LOGIC_OPERATOR ! && || ^"));
    EXPECT_EQ(group("FUNCTION_", "FUNCTION_NODE_"),
              words("power root min max gcd lcm rem floor ceiling factorial abs exp ln log logbase sin cos tan sec "
                    "csc cot arcsin arccos arctan arcsec arccsc arccot sinh cosh tanh sech csch coth arccosh "
                    "arccoth arccsch arcsech arcsinh arctanh NO_FUNCTION"));
    EXPECT_EQ(group("FUNCTION_NODE_"),
              words("pi sin cos tan sec cosec cotan sinh cosh tanh sech cosech cotanh abs exp logn power arcsin "
                    "arccos arctan arcsec arccsc arccotan arcsinh arccosh arctanh arcsech arccsch arccotanh min max "
                    "gcd lcm rem floor ceiling factorial root log"));
    EXPECT_EQ(group("MARKUP_").size(), 7u);
    EXPECT_EQ(entries().size(), MathML::CONSTANT_COUNT);
}

TEST_F(MathMLTest, FunctionConstantsAreNamedAfterTheirTexts) {
    int functions = 0;
    int nodes = 0;
    for (const Entry& entry : entries()) {
        if (entry.name.rfind("FUNCTION_NODE_", 0) == 0) {
            EXPECT_EQ(entry.name, "FUNCTION_NODE_" + upper(*entry.text));
            ++nodes;
        } else if (entry.name.rfind("FUNCTION_", 0) == 0 && entry.name != "FUNCTION_NONE") {
            EXPECT_EQ(entry.name, "FUNCTION_" + upper(*entry.text));
            ++functions;
        }
    }
    EXPECT_EQ(functions, 39);
    EXPECT_EQ(nodes, 39);
}

TEST_F(MathMLTest, EveryMathMLFunctionButLogbaseHasANodeName) {
    // The names the loader gives functions whose MathML names differ.
    const std::map<std::string, std::string> renamed = {
        {"ln", "logn"},       {"csc", "cosec"},   {"cot", "cotan"},     {"arccot", "arccotan"},
        {"csch", "cosech"},   {"coth", "cotanh"}, {"arccoth", "arccotanh"},
    };
    std::vector<std::string> nodeNames = group("FUNCTION_NODE_");
    std::vector<std::string> used;
    for (const std::string& function : group("FUNCTION_", "FUNCTION_NODE_")) {
        if (function == "NO_FUNCTION" || function == "logbase") {
            continue;
        }
        const auto rename = renamed.find(function);
        const std::string nodeName = rename == renamed.end() ? function : rename->second;
        EXPECT_NE(std::find(nodeNames.begin(), nodeNames.end(), nodeName), nodeNames.end()) << function;
        used.push_back(nodeName);
    }
    // Every node name but "pi" serves a MathML function.
    std::sort(used.begin(), used.end());
    std::sort(nodeNames.begin(), nodeNames.end());
    std::vector<std::string> unused;
    std::set_difference(nodeNames.begin(), nodeNames.end(), used.begin(), used.end(), std::back_inserter(unused));
    EXPECT_EQ(unused, std::vector<std::string>{"pi"});
}

TEST(MathMLLoadTest, ConstantsAreBuiltByTheLoadTimeStepOnce) {
    // References are valid at any time; a second build changes nothing.
    const std::string* address = &MathML::FUNCTION_NODE_SIN;
    MathML::initMathMLConstants();
    MathML::initMathMLConstants();
    EXPECT_EQ(&MathML::FUNCTION_NODE_SIN, address);
    EXPECT_EQ(MathML::FUNCTION_NODE_SIN, "sin");
    for (const Entry& entry : entries()) {
        EXPECT_FALSE(entry.text->empty()) << entry.name;
    }
}

}  // namespace
