#include "mathml/FormulaNodes.h"
#include "mathml/tests/FormulaTestSupport.h"

#include "framework/Kinematics.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using FormulaTest::CountingNode;
using FormulaTest::Tally;

// Marks an operator value the text must leave alone.
constexpr int32_t KEEP = 99;

template <typename Node>
int32_t operatorAfter(const std::string& text) {
    Node node;
    node.setOperator(static_cast<typename Node::Operator>(KEEP));
    node.setOperator(text);
    return node.getOperator();
}

TEST(OperatorNodeTest, SetOperatorBySymbolAcceptsOnlyTheClassOwnSymbols) {
    struct Case {
        std::string text;
        int32_t unary, arithmetic, logic, comparison;
    };
    const Case cases[] = {
        {"+", UnaryNode::PLUS, ArithmeticNode::ADD, KEEP, KEEP},
        {"-", UnaryNode::MINUS, ArithmeticNode::SUBTRACT, KEEP, KEEP},
        {"!", UnaryNode::NOT, KEEP, KEEP, KEEP},
        {"*", KEEP, ArithmeticNode::MULTIPLY, KEEP, KEEP},
        {"/", KEEP, ArithmeticNode::DIVIDE, KEEP, KEEP},
        {"&&", KEEP, KEEP, LogicNode::AND, KEEP},
        {"||", KEEP, KEEP, LogicNode::OR, KEEP},
        {"^", KEEP, KEEP, LogicNode::XOR, KEEP},
        {"==", KEEP, KEEP, KEEP, ComparisonNode::EQUAL},
        {"!=", KEEP, KEEP, KEEP, ComparisonNode::NOT_EQUAL},
        {"<=", KEEP, KEEP, KEEP, ComparisonNode::LESS_EQUAL},
        {">=", KEEP, KEEP, KEEP, ComparisonNode::GREATER_EQUAL},
        {"<", KEEP, KEEP, KEEP, ComparisonNode::LESS},
        {">", KEEP, KEEP, KEEP, ComparisonNode::GREATER},
        // Never a symbol, however close.
        {"ILLEGAL", KEEP, KEEP, KEEP, KEEP},
        {"", KEEP, KEEP, KEEP, KEEP},
        {"=", KEEP, KEEP, KEEP, KEEP},
        {"+ ", KEEP, KEEP, KEEP, KEEP},
        {" +", KEEP, KEEP, KEEP, KEEP},
        {"&", KEEP, KEEP, KEEP, KEEP},
        {"<=>", KEEP, KEEP, KEEP, KEEP},
        {std::string("+\0", 2), KEEP, KEEP, KEEP, KEEP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(operatorAfter<UnaryNode>(c.text), c.unary);
        EXPECT_EQ(operatorAfter<ArithmeticNode>(c.text), c.arithmetic);
        EXPECT_EQ(operatorAfter<LogicNode>(c.text), c.logic);
        EXPECT_EQ(operatorAfter<ComparisonNode>(c.text), c.comparison);
    }
}

template <typename Node>
void expectOperatorNames(const std::vector<std::string>& symbols) {
    Node fresh;
    EXPECT_EQ(fresh.getOperator(), 0);
    const int32_t count = static_cast<int32_t>(symbols.size());
    for (int32_t value : {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, INT32_MAX}) {
        SCOPED_TRACE(value);
        Node node;
        node.setOperator(static_cast<typename Node::Operator>(value));
        // Stored unchecked, named only inside the enumeration.
        EXPECT_EQ(node.getOperator(), value);
        const std::string expected = value >= 0 && value < count ? symbols[value] : "ILLEGAL";
        EXPECT_EQ(node.getOperatorName(), expected);
    }
}

TEST(OperatorNodeTest, OperatorNamesFollowTheEnumerationsAndAreIllegalOutside) {
    expectOperatorNames<UnaryNode>({"+", "-", "!"});
    expectOperatorNames<ArithmeticNode>({"+", "-", "*", "/"});
    expectOperatorNames<LogicNode>({"&&", "||", "^"});
    expectOperatorNames<ComparisonNode>({"==", "!=", "<=", ">=", "<", ">"});
    // The logic node hands out a copy, the others their class constant.
    static_assert(std::is_same_v<decltype(LogicNode().getOperatorName()), std::string>);
    UnaryNode unary;
    EXPECT_EQ(&unary.getOperatorName(), &UnaryNode::PLUS_SYMBOL);
    ComparisonNode comparison;
    comparison.setOperator(ComparisonNode::Operator(-1));
    EXPECT_EQ(&comparison.getOperatorName(), &ComparisonNode::ILLEGAL_SYMBOL);
}

// Records which visit operation ran on which node and answers as told.
class RecordingVisitor : public FormulaNodeVisitor {
public:
    explicit RecordingVisitor(bool answer) : mAnswer(answer) {}

    bool visitSidref(SidrefValue&) override { return record("sidref", nullptr); }
    bool visitVariable(VariableNode& node) override { return record("variable", &node); }
    bool visitUnary(UnaryNode& node) override { return record("unary", &node); }
    bool visitFunction(FunctionNode& node) override { return record("function", &node); }
    bool visitConstant(ConstantNode& node) override { return record("constant", &node); }
    bool visitLogic(LogicNode& node) override { return record("logic", &node); }
    bool visitFragment(FragmentNode& node) override { return record("fragment", &node); }
    bool visitComparison(ComparisonNode& node) override { return record("comparison", &node); }
    bool visitArithmetic(ArithmeticNode& node) override { return record("arithmetic", &node); }

    std::vector<std::pair<std::string, const FormulaNode*>> calls;

private:
    bool record(const char* what, const FormulaNode* node) {
        calls.emplace_back(what, node);
        return mAnswer;
    }
    bool mAnswer;
};

TEST(FormulaNodeTest, TypesAndAcceptReachTheOperationOfTheNodeClass) {
    struct Case {
        std::function<FormulaNode*()> make;
        int32_t type;
        std::string visit;
    };
    const Case cases[] = {
        {[] { return new ConstantNode(1.5); }, 0, "constant"},
        {[] { return new UnaryNode(); }, 1, "unary"},
        {[] { return new VariableNode("x"); }, 2, "variable"},
        {[] { return new LogicNode(); }, 3, "logic"},
        {[] { return new ComparisonNode(); }, 4, "comparison"},
        {[] { return new ArithmeticNode(); }, 5, "arithmetic"},
        {[] { return new FunctionNode("sin"); }, 6, "function"},
        {[] { return new FragmentNode("f", FragmentNode::OWNS_PARAMETERS); }, 7, "fragment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visit);
        const std::unique_ptr<FormulaNode> node(c.make());
        EXPECT_EQ(node->getType(), c.type);
        for (bool answer : {true, false}) {
            RecordingVisitor visitor(answer);
            EXPECT_EQ(node->accept(visitor), answer);
            ASSERT_EQ(visitor.calls.size(), 1u);
            EXPECT_EQ(visitor.calls[0].first, c.visit);
            EXPECT_EQ(visitor.calls[0].second, node.get());
        }
    }
    EXPECT_EQ(FormulaNode::SIDREF, 8);
}

TEST(FormulaNodeTest, VisitingAParentDoesNotDescend) {
    auto node = std::make_unique<ArithmeticNode>();
    node->addOperand(new ConstantNode(1));
    node->addOperand(new VariableNode("x"));
    RecordingVisitor visitor(true);
    node->accept(visitor);
    ASSERT_EQ(visitor.calls.size(), 1u);
    EXPECT_EQ(visitor.calls[0].first, "arithmetic");
}

// One node of every class, each holding counting leaves; `absent` entries left absent.
struct SampleTree {
    Tally leaves;
    int leafCount = 0;
    std::unique_ptr<ArithmeticNode> root = std::make_unique<ArithmeticNode>();

    CountingNode* leaf() { return new CountingNode(&leaves, ++leafCount); }

    SampleTree() {
        root->setOperator(ArithmeticNode::DIVIDE);
        auto* unary = new UnaryNode();
        unary->setOperator(UnaryNode::NOT);
        unary->setOperand(leaf());
        auto* logic = new LogicNode();
        logic->setOperator(LogicNode::XOR);
        logic->addOperand(leaf());
        logic->addOperand(nullptr);
        auto* comparison = new ComparisonNode();
        comparison->setOperator(ComparisonNode::GREATER);
        comparison->setLeftOperand(leaf());
        auto* function = new FunctionNode("power");
        function->setParameters({leaf(), leaf()});
        auto* variable = new VariableNode("v");
        variable->setValue(leaf());
        auto* fragment = new FragmentNode("frag", FragmentNode::OWNS_ROOT | FragmentNode::OWNS_PARAMETERS);
        fragment->setRoot(leaf());
        fragment->addParameter("p", leaf());
        fragment->setIntegerAttribute(42);
        for (FormulaNode* node : std::initializer_list<FormulaNode*>{unary, logic, comparison, function, variable,
                                                                     fragment, new ConstantNode(2.5)}) {
            root->addOperand(node);
        }
        root->addOperand(nullptr);
    }
};

TEST(FormulaNodeTest, DestroyingATreeDestroysEveryOwnedNodeOnce) {
    SampleTree tree;
    tree.root.reset();
    EXPECT_EQ(tree.leaves.destroyed, tree.leafCount);
}

TEST(FormulaNodeTest, CloneCopiesTheWholeTreeAndOutlivesItsSource) {
    SampleTree tree;
    std::unique_ptr<ArithmeticNode> copy(tree.root->clone(FragmentNode::OWNS_ROOT | FragmentNode::OWNS_PARAMETERS));
    EXPECT_EQ(tree.leaves.cloned, tree.leafCount);
    tree.root.reset();
    EXPECT_EQ(tree.leaves.destroyed, tree.leafCount);

    EXPECT_EQ(copy->getOperator(), ArithmeticNode::DIVIDE);
    const FormulaNodeList& operands = copy->getOperands();
    ASSERT_EQ(operands.size(), 8u);
    EXPECT_EQ(operands[7], nullptr);

    auto* unary = static_cast<UnaryNode*>(operands[0]);
    EXPECT_EQ(unary->getOperator(), UnaryNode::NOT);
    EXPECT_EQ(static_cast<CountingNode*>(unary->getOperand())->id(), 1);

    auto* logic = static_cast<LogicNode*>(operands[1]);
    EXPECT_EQ(logic->getOperator(), LogicNode::XOR);
    ASSERT_EQ(logic->getOperands().size(), 2u);
    EXPECT_EQ(static_cast<CountingNode*>(logic->getOperands()[0])->id(), 2);
    EXPECT_EQ(logic->getOperands()[1], nullptr);

    auto* comparison = static_cast<ComparisonNode*>(operands[2]);
    EXPECT_EQ(comparison->getOperator(), ComparisonNode::GREATER);
    EXPECT_EQ(static_cast<CountingNode*>(comparison->getLeftOperand())->id(), 3);
    EXPECT_EQ(comparison->getRightOperand(), nullptr);

    auto* function = static_cast<FunctionNode*>(operands[3]);
    EXPECT_EQ(function->getName(), "power");
    ASSERT_EQ(function->getParameters().size(), 2u);
    EXPECT_EQ(static_cast<CountingNode*>(function->getParameters()[1])->id(), 5);

    auto* variable = static_cast<VariableNode*>(operands[4]);
    EXPECT_EQ(variable->getName(), "v");
    EXPECT_EQ(static_cast<CountingNode*>(variable->getValue())->id(), 6);

    auto* fragment = static_cast<FragmentNode*>(operands[5]);
    EXPECT_EQ(fragment->getName(), "frag");
    EXPECT_EQ(fragment->getIntegerAttribute(), 42);
    EXPECT_EQ(static_cast<CountingNode*>(fragment->getRoot())->id(), 7);
    ASSERT_EQ(fragment->getParameters().size(), 1u);
    EXPECT_EQ(fragment->getParameterMap().at("p"), fragment->getParameters()[0]);
    EXPECT_EQ(static_cast<CountingNode*>(fragment->getParameters()[0])->id(), 8);
    EXPECT_EQ(fragment->getParameterNames(), std::vector<std::string>{"p"});

    auto* constant = static_cast<ConstantNode*>(operands[6]);
    EXPECT_EQ(constant->getDoubleValue(), 2.5);

    copy.reset();
    EXPECT_EQ(tree.leaves.destroyed, 2 * tree.leafCount);
}

TEST(FormulaNodeTest, SettingAChildLeavesTheReplacedOneToTheCaller) {
    struct Case {
        const char* what;
        std::function<FormulaNode*()> make;
        std::function<void(FormulaNode&, FormulaNode*)> set;
    };
    const Case cases[] = {
        {"unary operand", [] { return new UnaryNode(); },
         [](FormulaNode& n, FormulaNode* c) { static_cast<UnaryNode&>(n).setOperand(c); }},
        {"left operand", [] { return new ComparisonNode(); },
         [](FormulaNode& n, FormulaNode* c) { static_cast<ComparisonNode&>(n).setLeftOperand(c); }},
        {"right operand", [] { return new ComparisonNode(); },
         [](FormulaNode& n, FormulaNode* c) { static_cast<ComparisonNode&>(n).setRightOperand(c); }},
        {"owned root", [] { return new FragmentNode("f", FragmentNode::OWNS_ROOT); },
         [](FormulaNode& n, FormulaNode* c) { static_cast<FragmentNode&>(n).setRoot(c); }},
        {"variable value", [] { return new VariableNode("x"); },
         [](FormulaNode& n, FormulaNode* c) { static_cast<VariableNode&>(n).setValue(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tally tally;
        std::unique_ptr<FormulaNode> node(c.make());
        auto* first = new CountingNode(&tally);
        c.set(*node, first);
        c.set(*node, new CountingNode(&tally));
        EXPECT_EQ(tally.destroyed, 0);
        delete first;
        node.reset();
        EXPECT_EQ(tally.destroyed, 2);
    }
}

TEST(FunctionNodeTest, SetParametersDestroysOnlyTheParametersItDrops) {
    Tally tally;
    auto* kept = new CountingNode(&tally, 1);
    auto function = std::make_unique<FunctionNode>("max");
    function->setParameters({new CountingNode(&tally, 0), kept});
    function->setParameters({kept, new CountingNode(&tally, 2)});
    EXPECT_EQ(tally.destroyed, 1);
    // Its own sequence: nothing is dropped.
    function->setParameters(function->getParameters());
    function->setParameters(FormulaNodeList(function->getParameters()));
    EXPECT_EQ(tally.destroyed, 1);
    ASSERT_EQ(function->getParameters().size(), 2u);
    EXPECT_EQ(function->getParameters()[0], kept);
    // The linking step replaces entries in place and disposes of the old one itself.
    FormulaNode* replaced = function->getParameters()[1];
    function->getParameters()[1] = new CountingNode(&tally, 3);
    delete replaced;
    function.reset();
    EXPECT_EQ(tally.destroyed, 4);
}

TEST(FragmentNodeTest, ParametersKeepEveryNodeAndMapTheLastPerName) {
    Tally tally;
    auto fragment = std::make_unique<FragmentNode>("f", FragmentNode::OWNS_PARAMETERS);
    auto* first = new CountingNode(&tally, 1);
    auto* second = new CountingNode(&tally, 2);
    fragment->addParameter("x", first);
    fragment->addParameter("x", second);
    fragment->addParameterName("y");
    EXPECT_EQ(fragment->getParameterMap().size(), 1u);
    EXPECT_EQ(fragment->getParameterMap().at("x"), second);
    EXPECT_EQ(fragment->getParameters(), (FormulaNodeList{first, second}));
    EXPECT_EQ(fragment->getParameterNames(), (std::vector<std::string>{"x", "x", "y"}));
    EXPECT_EQ(fragment->getRoot(), nullptr);
    EXPECT_EQ(fragment->getIntegerAttribute(), 0);
    fragment.reset();
    EXPECT_EQ(tally.destroyed, 2);
}

TEST(FragmentNodeTest, CloneOwnershipFollowsTheFlagsOfTheCall) {
    for (int32_t sourceFlags = 0; sourceFlags < 4; ++sourceFlags) {
        for (int32_t flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE("source flags " + std::to_string(sourceFlags) + ", clone flags " + std::to_string(flags));
            Tally root;
            Tally parameters;
            auto source = std::make_unique<FragmentNode>("f", sourceFlags);
            source->setRoot(new CountingNode(&root));
            // Added b, then a: an owning copy holds them in name order.
            auto* b = new CountingNode(&parameters, 2);
            auto* a = new CountingNode(&parameters, 1);
            source->addParameter("b", b);
            source->addParameter("a", a);
            source->setIntegerAttribute(-5);

            std::unique_ptr<FragmentNode> copy(source->clone(flags));
            EXPECT_EQ(copy->getName(), "f");
            EXPECT_EQ(copy->getIntegerAttribute(), -5);
            EXPECT_EQ(copy->getParameterNames(), (std::vector<std::string>{"b", "a"}));
            const bool ownsRoot = (flags & FragmentNode::OWNS_ROOT) != 0;
            const bool ownsParameters = (flags & FragmentNode::OWNS_PARAMETERS) != 0;
            EXPECT_EQ(root.cloned, ownsRoot ? 1 : 0);
            EXPECT_EQ(copy->getRoot() == source->getRoot(), !ownsRoot);
            ASSERT_EQ(copy->getParameters().size(), 2u);
            if (ownsParameters) {
                EXPECT_EQ(parameters.cloned, 2);
                EXPECT_EQ(static_cast<CountingNode*>(copy->getParameters()[0])->id(), 1);
                EXPECT_EQ(static_cast<CountingNode*>(copy->getParameters()[1])->id(), 2);
                EXPECT_EQ(copy->getParameterMap().at("a"), copy->getParameters()[0]);
                EXPECT_EQ(copy->getParameterMap().at("b"), copy->getParameters()[1]);
            } else {
                EXPECT_EQ(parameters.cloned, 0);
                EXPECT_EQ(copy->getParameters(), source->getParameters());
                EXPECT_EQ(copy->getParameterMap(), source->getParameterMap());
            }

            // Destroying the copy destroys only what it owns and leaves the source intact.
            copy.reset();
            EXPECT_EQ(root.destroyed, ownsRoot ? 1 : 0);
            EXPECT_EQ(parameters.destroyed, ownsParameters ? 2 : 0);
            EXPECT_EQ(source->getParameters(), (FormulaNodeList{b, a}));

            FormulaNode* sourceRoot = source->getRoot();
            source.reset();
            if ((sourceFlags & FragmentNode::OWNS_ROOT) == 0) {
                delete sourceRoot;
            }
            if ((sourceFlags & FragmentNode::OWNS_PARAMETERS) == 0) {
                delete a;
                delete b;
            }
            EXPECT_EQ(root.destroyed, 1 + root.cloned);
            EXPECT_EQ(parameters.destroyed, 2 + parameters.cloned);
        }
    }
}

// Runs `body` on a thread with a small stack, so that recursion over a deep tree would overflow it.
void runOnSmallStack(const std::function<void()>& body) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// The single child of a node of the deep chain.
FormulaNode* onlyChild(FormulaNode* node) {
    switch (node->getType()) {
    case FormulaNode::UNARY:
        return static_cast<UnaryNode*>(node)->getOperand();
    case FormulaNode::ARITHMETIC:
        return static_cast<ArithmeticNode*>(node)->getOperands()[0];
    case FormulaNode::LOGIC:
        return static_cast<LogicNode*>(node)->getOperands()[0];
    case FormulaNode::COMPARISON:
        return static_cast<ComparisonNode*>(node)->getRightOperand();
    case FormulaNode::FUNCTION:
        return static_cast<FunctionNode*>(node)->getParameters()[0];
    case FormulaNode::VARIABLE:
        return static_cast<VariableNode*>(node)->getValue();
    case FormulaNode::FRAGMENT:
        return static_cast<FragmentNode*>(node)->getRoot();
    default:
        return nullptr;
    }
}

TEST(FormulaNodeTest, DeepTreesAreCopiedAndDestroyedWithoutDeepRecursion) {
    static constexpr int DEPTH = 200000;
    Tally leaf;
    runOnSmallStack([&leaf] {
        // One parent of every inner class in turn, each over the chain built so far.
        const std::function<FormulaNode*(FormulaNode*)> parents[] = {
            [](FormulaNode* child) {
                auto* node = new UnaryNode();
                node->setOperand(child);
                return node;
            },
            [](FormulaNode* child) {
                auto* node = new ArithmeticNode();
                node->addOperand(child);
                return node;
            },
            [](FormulaNode* child) {
                auto* node = new LogicNode();
                node->addOperand(child);
                return node;
            },
            [](FormulaNode* child) {
                auto* node = new ComparisonNode();
                node->setRightOperand(child);
                return node;
            },
            [](FormulaNode* child) {
                auto* node = new FunctionNode("abs");
                node->addParameter(child);
                return node;
            },
            [](FormulaNode* child) {
                auto* node = new VariableNode("v");
                node->setValue(child);
                return node;
            },
            [](FormulaNode* child) {
                auto* node = new FragmentNode("f", FragmentNode::OWNS_ROOT);
                node->setRoot(child);
                return node;
            },
        };
        FormulaNode* chain = new CountingNode(&leaf);
        for (int level = 0; level < DEPTH; ++level) {
            chain = parents[level % std::size(parents)](chain);
        }
        FormulaNode* copy = chain->clone(FragmentNode::OWNS_ROOT);
        int depth = 0;
        FormulaNode* node = copy;
        for (; node->getType() != FormulaNode::SIDREF; node = onlyChild(node)) {
            ++depth;
        }
        EXPECT_EQ(depth, DEPTH);
        EXPECT_NE(node, nullptr);
        delete chain;
        EXPECT_EQ(leaf.destroyed, 1);
        delete copy;
    });
    EXPECT_EQ(leaf.cloned, 1);
    EXPECT_EQ(leaf.destroyed, 2);
}

TEST(FormulaHolderTest, AFormulaDestroysItsExpressionTrees) {
    Tally tally;
    {
        Daskel::Formula formula(Daskel::UniqueId(1002, 0, 0));
        auto* sum = new ArithmeticNode();
        sum->addOperand(new CountingNode(&tally));
        auto* sine = new FunctionNode("sin");
        sine->addParameter(new CountingNode(&tally));
        sum->addOperand(sine);
        formula.expressions.append(sum);
        formula.expressions.append(new CountingNode(&tally));
    }
    EXPECT_EQ(tally.destroyed, 3);
}

}  // namespace
