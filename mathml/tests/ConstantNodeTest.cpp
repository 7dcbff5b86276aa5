#include "mathml/ConstantNode.h"
#include "mathml/VariableNode.h"
#include "mathml/tests/FormulaTestSupport.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using FormulaTest::CountingNode;
using FormulaTest::Tally;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

void expectConstant(const ConstantNode& node, ConstantNode::ValueType type, double value, const std::string& text) {
    EXPECT_EQ(node.getValueType(), type);
    if (std::isnan(value)) {
        EXPECT_TRUE(std::isnan(node.getDoubleValue()));
    } else {
        EXPECT_EQ(node.getDoubleValue(), value);
    }
    EXPECT_EQ(node.getText(), text);
}

TEST(ConstantNodeTest, ConstructorsAndValueSetters) {
    struct Case {
        const char* what;
        std::function<ConstantNode*()> make;
        ConstantNode::ValueType type;
        double value;
        std::string text;
        std::string textForm;
    };
    const Case cases[] = {
        {"nothing", [] { return new ConstantNode(); }, ConstantNode::VALUE_NONE, 0.0, "", "INVALID"},
        {"a text", [] { return new ConstantNode(std::string("abc")); }, ConstantNode::VALUE_NONE, 0.0, "abc", "abc"},
        {"a literal text", [] { return new ConstantNode("abc"); }, ConstantNode::VALUE_NONE, 0.0, "abc", "abc"},
        {"true", [] { return new ConstantNode(true); }, ConstantNode::VALUE_BOOL, 1.0, "", "true"},
        {"false", [] { return new ConstantNode(false); }, ConstantNode::VALUE_BOOL, 0.0, "", "false"},
        {"an int", [] { return new ConstantNode(-7); }, ConstantNode::VALUE_INT, -7.0, "", "-7"},
        {"a double", [] { return new ConstantNode(1.0 / 3.0); }, ConstantNode::VALUE_DOUBLE, 1.0 / 3.0, "", "0.333333"},
        {"pi", [] { return new ConstantNode(3.14159265358979); }, ConstantNode::VALUE_DOUBLE, 3.14159265358979, "",
         "3.14159"},
        {"a large double", [] { return new ConstantNode(1e20); }, ConstantNode::VALUE_DOUBLE, 1e20, "", "1e+20"},
        // A text set beside a value is not its text form.
        {"a double with a text",
         [] {
             auto* node = new ConstantNode(std::string("2.5"));
             node->setValue(2.5);
             return node;
         },
         ConstantNode::VALUE_DOUBLE, 2.5, "2.5", "2.5"},
        {"an int with a text",
         [] {
             auto* node = new ConstantNode(4);
             node->setText("four");
             return node;
         },
         ConstantNode::VALUE_INT, 4.0, "four", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<ConstantNode> node(c.make());
        expectConstant(*node, c.type, c.value, c.text);
        EXPECT_EQ(node->toString(), c.textForm);
        EXPECT_EQ(node->getErrorHandler(), nullptr);
        EXPECT_EQ(node->getType(), FormulaNode::CONSTANT);
    }
}

TEST(ConstantNodeTest, SetValueFromTextReadsByValueType) {
    struct Case {
        std::string text;
        int valueType;
        ConstantNode::ValueType type;
        double value;
    };
    const Case cases[] = {
        // Only a leading f or F reads as false.
        {"False", ConstantNode::VALUE_BOOL, ConstantNode::VALUE_BOOL, 0.0},
        {"f", ConstantNode::VALUE_BOOL, ConstantNode::VALUE_BOOL, 0.0},
        {"0", ConstantNode::VALUE_BOOL, ConstantNode::VALUE_BOOL, 1.0},
        {"", ConstantNode::VALUE_BOOL, ConstantNode::VALUE_BOOL, 1.0},
        {"no", ConstantNode::VALUE_BOOL, ConstantNode::VALUE_BOOL, 1.0},
        {" false", ConstantNode::VALUE_BOOL, ConstantNode::VALUE_BOOL, 1.0},
        {"12abc", ConstantNode::VALUE_INT, ConstantNode::VALUE_INT, 12.0},
        {"abc", ConstantNode::VALUE_INT, ConstantNode::VALUE_INT, 0.0},
        {" \t+7", ConstantNode::VALUE_INT, ConstantNode::VALUE_INT, 7.0},
        {"-3.9", ConstantNode::VALUE_INT, ConstantNode::VALUE_INT, -3.0},
        {"99999999999", ConstantNode::VALUE_INT, ConstantNode::VALUE_INT, 2147483647.0},
        {"-99999999999", ConstantNode::VALUE_INT, ConstantNode::VALUE_INT, -2147483648.0},
        {" 2.5e1", ConstantNode::VALUE_DOUBLE, ConstantNode::VALUE_DOUBLE, 25.0},
        {"-.5x", ConstantNode::VALUE_DOUBLE, ConstantNode::VALUE_DOUBLE, -0.5},
        {"abc", ConstantNode::VALUE_DOUBLE, ConstantNode::VALUE_DOUBLE, 0.0},
        {"1e400", ConstantNode::VALUE_DOUBLE, ConstantNode::VALUE_DOUBLE, std::numeric_limits<double>::max()},
        // Not a value type: nothing changes.
        {"12", 7, ConstantNode::VALUE_NONE, 0.0},
        {"12", ConstantNode::VALUE_NONE, ConstantNode::VALUE_NONE, 0.0},
        {"12", -1, ConstantNode::VALUE_NONE, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" as " + std::to_string(c.valueType));
        ConstantNode node(std::string("kept"));
        node.setValue(c.text, c.valueType);
        expectConstant(node, c.type, c.value, "kept");
    }
}

TEST(ConstantNodeTest, IntegerConversionsTruncateAndSaturate) {
    struct Case {
        double value;
        int32_t asInt;
        uint32_t asUnsigned;
        bool asBool;
    };
    const Case cases[] = {
        {2.9, 2, 2u, true},
        {-2.9, -2, 4294967294u, true},
        {3.9, 3, 3u, true},
        {-1.0, -1, 4294967295u, true},
        {-2.5, -2, 4294967294u, true},
        {0.0, 0, 0u, false},
        {-0.0, 0, 0u, false},
        {-0.5, 0, 0u, true},
        {2147483647.9, 2147483647, 2147483647u, true},
        {-2147483648.9, INT32_MIN, 2147483648u, true},
        // Out of the signed range: saturated; the unsigned form keeps its own range.
        {3e9, INT32_MAX, 3000000000u, true},
        {4294967295.5, INT32_MAX, 4294967295u, true},
        {1e300, INT32_MAX, 4294967295u, true},
        {-3e9, INT32_MIN, 2147483648u, true},
        {std::numeric_limits<double>::infinity(), INT32_MAX, 4294967295u, true},
        {-std::numeric_limits<double>::infinity(), INT32_MIN, 2147483648u, true},
        {NaN, 0, 0u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ConstantNode node(c.value);
        EXPECT_EQ(node.getIntValue(), c.asInt);
        EXPECT_EQ(node.getUnsignedValue(), c.asUnsigned);
        EXPECT_EQ(node.getBoolValue(), c.asBool);
    }
}

// Records the exceptions a constant reports.
class RecordingHandler : public FormulaErrorHandler {
public:
    bool handleError(const Orvane::Exception& exception) override {
        reports.emplace_back(exception.getType(), exception.getMessage());
        return true;
    }
    std::vector<std::pair<int, std::string>> reports;
};

TEST(ConstantNodeTest, NegativeUnsignedGoesToTheErrorHandler) {
    RecordingHandler handler;
    for (double value : {-1.0, -0.5, -3e9}) {
        SCOPED_TRACE(value);
        handler.reports.clear();
        ConstantNode node(value);
        node.setErrorHandler(&handler);
        EXPECT_EQ(node.getErrorHandler(), &handler);
        EXPECT_EQ(node.getUnsignedValue(), 0u);
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0].first, 2);
        EXPECT_EQ(handler.reports[0].second, "could not convert to unsigned cause value is negative!");
        // The other conversions do not report.
        node.getIntValue();
        node.toString();
        EXPECT_EQ(handler.reports.size(), 1u);
        node.setErrorHandler(nullptr);
        EXPECT_EQ(node.getUnsignedValue(), static_cast<uint32_t>(node.getIntValue()));
    }
    ConstantNode positive(5.0);
    positive.setErrorHandler(&handler);
    handler.reports.clear();
    EXPECT_EQ(positive.getUnsignedValue(), 5u);
    EXPECT_TRUE(handler.reports.empty());
}

TEST(ConstantNodeTest, CloneKeepsTheValueAndDropsTheErrorHandler) {
    RecordingHandler handler;
    ConstantNode node(std::string("text"));
    node.setValue(-4);
    node.setErrorHandler(&handler);
    const std::unique_ptr<ConstantNode> copy(node.clone(3));
    expectConstant(*copy, ConstantNode::VALUE_INT, -4.0, "text");
    EXPECT_EQ(copy->getErrorHandler(), nullptr);
}

TEST(VariableNodeTest, PlainValuesBecomeConstantsThatReplaceTheValue) {
    struct Case {
        const char* what;
        std::function<void(VariableNode&)> set;
        ConstantNode::ValueType type;
        double value;
    };
    const Case cases[] = {
        {"bool", [](VariableNode& v) { v.setValue(true); }, ConstantNode::VALUE_BOOL, 1.0},
        {"double", [](VariableNode& v) { v.setValue(2.5); }, ConstantNode::VALUE_DOUBLE, 2.5},
        {"int", [](VariableNode& v) { v.setValue(-3); }, ConstantNode::VALUE_INT, -3.0},
        {"long", [](VariableNode& v) { v.setValue(4L); }, ConstantNode::VALUE_INT, 4.0},
        // Beyond int where long is wider (64 bits here, 32 on Windows).
        {"long beyond int", [](VariableNode& v) { v.setValue(std::numeric_limits<long>::max()); },
         ConstantNode::VALUE_INT, 2147483647.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tally tally;
        VariableNode variable("x");
        EXPECT_EQ(variable.getValue(), nullptr);
        variable.setValue(new CountingNode(&tally));
        c.set(variable);
        // The replaced value is destroyed: nobody else can reach it.
        EXPECT_EQ(tally.destroyed, 1);
        ASSERT_NE(variable.getValue(), nullptr);
        ASSERT_EQ(variable.getValue()->getType(), FormulaNode::CONSTANT);
        expectConstant(static_cast<ConstantNode&>(*variable.getValue()), c.type, c.value, "");
        // Replacing a constant by another leaves nothing behind (the leak check sees to it).
        c.set(variable);
    }
}

TEST(VariableNodeTest, CloneCopiesNameAndValue) {
    VariableNode bare("bare");
    const std::unique_ptr<VariableNode> bareCopy(bare.clone(0));
    EXPECT_EQ(bareCopy->getName(), "bare");
    EXPECT_EQ(bareCopy->getValue(), nullptr);

    VariableNode valued("valued");
    valued.setValue(1.25);
    const std::unique_ptr<VariableNode> copy(valued.clone(0));
    EXPECT_EQ(copy->getName(), "valued");
    ASSERT_NE(copy->getValue(), nullptr);
    EXPECT_NE(copy->getValue(), valued.getValue());
    expectConstant(static_cast<ConstantNode&>(*copy->getValue()), ConstantNode::VALUE_DOUBLE, 1.25, "");
}

}  // namespace
