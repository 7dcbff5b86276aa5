/*
 * These tests pin down how a node composes its transformation stack into one matrix, and how
 * nodes, scenes and instances own and copy what they hold. Small builders make raw heap objects,
 * which are appended to a node's arrays and from then on belong to the node. The matrix tests are
 * driven by tables: each case fills a fresh node, asks for its matrix and compares elements and
 * identity flag with values worked out beforehand. The ownership tests copy or clone an object,
 * change or destroy the source, and only then read the copy, so storage shared between the two
 * would show up.
 */
#include "framework/Node.h"
#include "framework/Scenes.h"

#include "base/Math.h"
#include "base/testing/SmallStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Daskel::Node;
using Daskel::Transformation;
using Daskel::UniqueId;
using Orvane::Math::Matrix4;

// The sixteen values run row by row: element 1 is row 0, column 1, and a translation sits in
// elements 3, 7 and 11. Tables of expected values below use the same layout.
Matrix4 fromRows(const double (&values)[16]) { return Matrix4(values); }

// The caller owns the returned object until it is appended to a node's transformations, which then
// destroy it. The same holds for the two builders below.
Daskel::Matrix* matrixOf(const double (&values)[16]) {
    auto* matrix = new Daskel::Matrix();
    matrix->matrix = fromRows(values);
    return matrix;
}

// Eye and interest differ, so composing this element would visibly change the matrix. Cases that
// expect it to be skipped rely on that.
Daskel::Lookat* someLookat() {
    auto* lookat = new Daskel::Lookat();
    lookat->eye[0] = 5;
    lookat->interest[1] = 3;
    lookat->up[2] = 1;
    return lookat;
}

// An angle of 45 degrees with separate rotate and translate axes would shear the result if it were
// composed, so a skipped skew can be told from one that merely has no effect.
Daskel::Skew* someSkew() {
    auto* skew = new Daskel::Skew();
    skew->angle = 45.0f;
    skew->rotateAxis[0] = 1;
    skew->translateAxis[1] = 1;
    return skew;
}

// One row of the table: build fills an empty node, and expected and kind describe the matrix the
// node must then give. The name is printed on failure, since all cases run in one loop.
struct MatrixCase {
    std::string name;
    std::function<void(Node&)> build;
    double expected[16];
    // Identity flag of the result: 1 while the matrix is still marked as the identity, 0 once a
    // transformation has been composed into it.
    int32_t kind;
};

// The stack multiplies from left to right, so the first element appended is the leftmost factor
// and the last one acts on a point first. Cases with two elements come in orders whose swapped
// product would differ, which fixes that direction.
TEST(NodeTransformationMatrixTest, ProductOfTransformations) {
    // A quaternion takes half the angle: 90 degrees becomes 45, so c and s are both about 0.7071.
    const double c = std::cos(90.0 * Orvane::Math::DEGREES_TO_RADIANS * 0.5);
    const double s = std::sin(90.0 * Orvane::Math::DEGREES_TO_RADIANS * 0.5);
    // Rotation by 90 degrees about z, from the quaternion (c, 0, 0, s).
    const double r00 = 1 - 2 * s * s;
    // About -1, while r00 is about 0. Both are computed rather than written as -1 and 0, so the
    // expected values carry nearly the same rounding as the tested code.
    const double r01 = -2 * c * s;
    // Expected translations can be checked by hand from the order of the factors. A lookat, a skew
    // or a null adds no factor, so a stack made only of a lookat or a skew still reports kind 1.
    const std::vector<MatrixCase> cases = {
        {"no transformations", [](Node&) {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1},
        {"identity matrix keeps the flag",
         [](Node& n) { n.transformations().append(new Daskel::Matrix()); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         1},
        {"general matrix",
         [](Node& n) { n.transformations().append(matrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1})); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1},
         0},
        {"translate",
         [](Node& n) { n.transformations().append(new Daskel::Translate(1, 2, 3)); },
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1},
         0},
        {"scale",
         [](Node& n) { n.transformations().append(new Daskel::Scale(2, 3, 4)); },
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1},
         0},
        {"rotate about a normalised axis",
         [](Node& n) { n.transformations().append(new Daskel::Rotate(0, 0, 2, 90)); },
         {r00, r01, 0, 0, -r01, r00, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         0},
        {"lookat is skipped",
         [](Node& n) { n.transformations().append(someLookat()); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         1},
        {"skew is skipped",
         [](Node& n) { n.transformations().append(someSkew()); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         1},
        {"translate then scale does not scale the translation",
         [](Node& n) {
             // T * S: the translation column is left at 1, 2, 3 and only the diagonal becomes 2.
             n.transformations().append(new Daskel::Translate(1, 2, 3));
             n.transformations().append(new Daskel::Scale(2, 2, 2));
         },
         {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1},
         0},
        {"scale then translate scales the translation",
         [](Node& n) {
             // S * T: the scale multiplies the translation as well, so 1, 2, 3 becomes 2, 4, 6.
             n.transformations().append(new Daskel::Scale(2, 2, 2));
             n.transformations().append(new Daskel::Translate(1, 2, 3));
         },
         {2, 0, 0, 2, 0, 2, 0, 4, 0, 0, 2, 6, 0, 0, 0, 1},
         0},
        {"lookat and skew between translations",
         [](Node& n) {
             // The two translations add up to 2, 4, 6 only if everything between them is passed
             // over without ending the walk or resetting the product.
             n.transformations().append(new Daskel::Translate(1, 2, 3));
             n.transformations().append(someLookat());
             n.transformations().append(someSkew());
             // A null entry is legal in the stack and must be skipped like the lookat and the
             // skew, not dereferenced.
             n.transformations().append(nullptr);
             n.transformations().append(new Daskel::Translate(1, 2, 3));
         },
         {1, 0, 0, 2, 0, 1, 0, 4, 0, 0, 1, 6, 0, 0, 0, 1},
         0},
        {"rotate then translate moves along the rotated axis",
         [](Node& n) {
             // R * T: the step of 1 along x is turned by 90 degrees and lands on y, so the
             // translation column is (r00, -r01, 0), about (0, 1, 0). The other order would leave
             // it at (1, 0, 0).
             n.transformations().append(new Daskel::Rotate(0, 0, 1, 90));
             n.transformations().append(new Daskel::Translate(1, 0, 0));
         },
         {r00, r01, 0, r00, -r01, r00, 0, -r01, 0, 0, 1, 0, 0, 0, 0, 1},
         0},
        {"identity matrix after a translation changes nothing",
         [](Node& n) {
             // The identity matrix here must neither alter the values nor bring the flag back:
             // kind stays 0 because a translation has already been composed.
             n.transformations().append(new Daskel::Translate(1, 2, 3));
             n.transformations().append(new Daskel::Matrix());
         },
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1},
         0},
        {"translate then matrix",
         [](Node& n) {
             // T * M keeps the translation 1, 2, 3, since the matrix has none of its own. M * T
             // would turn it into 3, 2, -1, so swapped factors fail here.
             n.transformations().append(new Daskel::Translate(1, 2, 3));
             n.transformations().append(matrixOf({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}));
         },
         {0, 0, 1, 1, 0, 1, 0, 2, -1, 0, 0, 3, 0, 0, 0, 1},
         0},
        {"matrix then scale",
         [](Node& n) {
             // M * S scales the three columns by 2, 3 and 4 and leaves the translation at 5, 6, 7.
             // S * M would give 10, 18, 28.
             n.transformations().append(matrixOf({1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}));
             n.transformations().append(new Daskel::Scale(2, 3, 4));
         },
         {2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7, 0, 0, 0, 1},
         0},
    };
    for (const MatrixCase& test : cases) {
        // A new node for each case keeps the stacks apart, and its destructor releases what build
        // appended.
        Node node(UniqueId(424, 0, 0));
        test.build(node);
        // The output starts out filled with nines, so any element the call leaves unwritten is
        // caught. This matters most for the empty stack, where the identity has to be written
        // explicitly.
        Matrix4 result = fromRows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        node.getTransformationMatrix(result);
        EXPECT_EQ(result.kind, test.kind) << test.name;
        for (int i = 0; i < 16; ++i) {
            // Sines and cosines round, so elements are compared within 1e-12 instead of exactly.
            EXPECT_NEAR(result.values[i], test.expected[i], 1e-12) << test.name << " element " << i;
        }
    }
}

// The axis has length 2. Used as it is, it would give z = 0.7071 * 2 = 1.414 and element (0, 0)
// would be 1 - 2 * 2 = -3 instead of 0, so the test fails unless the axis is brought to unit
// length first.
TEST(NodeTransformationMatrixTest, RotationTakesDegreesAboutTheNormalisedAxis) {
    Node node(UniqueId(424, 0, 0));
    node.transformations().append(new Daskel::Rotate(0, 0, 2, 90));
    Matrix4 result;
    node.getTransformationMatrix(result);
    // 90 degrees rotates x onto y, up to rounding.
    EXPECT_NEAR(result.get(0, 0), 0.0, 1e-9);
    // Column 0 is the image of x. A value of 1 in row 1 means x goes to +y, which fixes the sense
    // of rotation as well as the unit of the angle.
    EXPECT_NEAR(result.get(1, 0), 1.0, 1e-12);
    EXPECT_NEAR(result.get(0, 1), -1.0, 1e-12);
    EXPECT_DOUBLE_EQ(result.get(2, 2), 1.0);
}

// An axis of length 1e-9 counts as too short to normalise and goes into the quaternion as given.
// The result is then almost the identity: element (0, 1) is about -1e-9, where a normalised axis
// would give -1.
TEST(NodeTransformationMatrixTest, TinyAxisIsUsedUnnormalised) {
    Node node(UniqueId(424, 0, 0));
    node.transformations().append(new Daskel::Rotate(0, 0, 1e-9, 90));
    Matrix4 result;
    node.getTransformationMatrix(result);
    const double s = std::sin(90.0 * Orvane::Math::DEGREES_TO_RADIANS * 0.5);
    const double c = std::cos(90.0 * Orvane::Math::DEGREES_TO_RADIANS * 0.5);
    // About 7.07e-10. Its square disappears next to 1, so element (0, 0) comes out as 1 and only
    // the terms with c * z still show the rotation.
    const double z = s * 1e-9;
    // The flag records that a rotation was composed, not how close the values are to the identity,
    // so it is 0 even here.
    EXPECT_EQ(result.kind, 0);
    EXPECT_DOUBLE_EQ(result.get(0, 0), 1 - z * 2 * z);
    EXPECT_DOUBLE_EQ(result.get(0, 1), -c * 2 * z);
    EXPECT_DOUBLE_EQ(result.get(2, 2), 1.0);
}

// A sampler composes the stack with its animated values in place: the same product as the stack
// that holds those values, whichever element they replace; an empty entry keeps the element's own.
TEST(NodeTransformationMatrixTest, ValuesInPlaceComposeAsTheElementsHoldingThem) {
    using Values = std::vector<double>;
    // A translate, a rotate, a lookat, a scale and a matrix of these values.
    auto stack = [](Node& n, const Values& t, const Values& r, const Values& s, const Values& m) {
        // The order of these appends fixes the indices used below: translate 0, rotate 1, lookat
        // 2, scale 3, matrix 4.
        n.transformations().append(new Daskel::Translate(t[0], t[1], t[2]));
        n.transformations().append(new Daskel::Rotate(r[0], r[1], r[2], r[3]));
        n.transformations().append(someLookat());
        n.transformations().append(new Daskel::Scale(s[0], s[1], s[2]));
        auto* matrix = new Daskel::Matrix();
        for (int i = 0; i < 16; ++i) {
            matrix->matrix.setValue(i, m[static_cast<std::size_t>(i)]);
        }
        n.transformations().append(matrix);
    };
    // The axis (0, 1, 1) is deliberately not of unit length, so the comparison at the end can tell
    // stored values from normalised ones.
    const Values t = {1, 2, 3}, r = {0, 1, 1, 30}, s = {2, 1, 0.5};
    const Values m = {0, 0, 1, 4, 0, 1, 0, 5, -1, 0, 0, 6, 0, 0, 0, 1};
    const Values t2 = {-4, 0, 7}, r2 = {1, 0, 0, -75}, s2 = {1, 3, 1};
    const Values m2 = {1, 0, 0, 0, 0, 0, -1, 2, 0, 1, 0, 0, 0, 0, 0, 1};
    Node own(UniqueId(424, 0, 0));
    stack(own, t, r, s, m);
    struct Case {
        const char* what;
        // Runs parallel to the stack, with entry i standing in for element i. The lookat takes up
        // a place too, so the scale's values are entry 3. A list may be shorter than the stack;
        // elements past its end keep their own values, as in the translate case with its single
        // entry.
        std::vector<Values> inPlace;
        // The values the stack that holds them has.
        Values t, r, s, m;
    };
    const Case cases[] = {
        {"translate", {t2}, t2, r, s, m},
        {"rotate", {{}, r2}, t, r2, s, m},
        {"scale", {{}, {}, {}, s2}, t, r, s2, m},
        {"matrix", {{}, {}, {}, {}, m2}, t, r, s, m2},
        {"none", {{}, {}, {}, {}, {}}, t, r, s, m},
    };
    // Both sides are computed for each case: own with values in place, and a second stack that
    // really holds them. The stack own is reused throughout, so composing must not write the
    // replacements into it.
    for (const Case& c : cases) {
        Node holding(UniqueId(424, 1, 0));
        stack(holding, c.t, c.r, c.s, c.m);
        const Matrix4 composed = Daskel::composeTransformations(own.transformations(), c.inPlace);
        Matrix4 expected;
        holding.getTransformationMatrix(expected);
        for (int i = 0; i < 16; ++i) {
            EXPECT_DOUBLE_EQ(composed.values[i], expected.values[i]) << c.what << " element " << i;
        }
    }
    // Checked after all the compositions, so this also shows that the elements kept their values.
    // The rotate answers axis and angle as they were given, 0, 1, 1, 30, with no normalising.
    EXPECT_EQ(Daskel::transformationValues(*own.transformations()[1]), r);
    EXPECT_EQ(Daskel::transformationValues(*own.transformations()[4]), m);
    // A lookat yields no values, which matches its being skipped in the product.
    EXPECT_TRUE(Daskel::transformationValues(*own.transformations()[2]).empty());
}

// Element 0 is 1 * 2 + 4 * 1 = 6 and element 3 is 4 * 1 = 4. With the factors swapped the first
// row would be 2, 4, 6, 8, so the test also fixes which argument stands on the left.
TEST(Matrix4Test, ConcatenateIsTheOrdinaryProduct) {
    const Matrix4 left = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const Matrix4 right = fromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1});
    const Matrix4 product = Matrix4::concatenate(left, right);
    const double expected[16] = {6, 8, 10, 4, 18, 20, 22, 8, 30, 32, 34, 12, 42, 44, 46, 16};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(product.values[i], expected[i]) << i;
    }
    // A product is never flagged as the identity, even when both factors are. A node holding one
    // identity matrix still reports kind 1 above, so getTransformationMatrix does more about the
    // flag than pass on the one concatenate gives.
    EXPECT_EQ(Matrix4::concatenate(Matrix4::IDENTITY, Matrix4::IDENTITY).kind, 0);
    EXPECT_EQ(Matrix4::IDENTITY.kind, 1);
    Matrix4 m;
    EXPECT_TRUE(m.isIdentity());
    // Writes the value that is already there. The answer still turns false, because isIdentity
    // goes by the flag and set clears it without looking at the number.
    m.set(0, 3, 0.0);
    EXPECT_FALSE(m.isIdentity());
}

// Default objects must be neutral: scale factors 1, translation 0, matrix the identity. The second
// half clones through the base class and checks that both the concrete type and the base's
// animation list come along.
TEST(TransformationTest, DefaultsAndClone) {
    EXPECT_EQ(Daskel::Matrix().getTransformationType(), Transformation::MATRIX);
    EXPECT_TRUE(Daskel::Matrix().matrix.isIdentity());
    const Daskel::Scale scale;
    EXPECT_EQ(scale.getTransformationType(), Transformation::SCALE);
    EXPECT_EQ(scale.x, 1.0);
    EXPECT_EQ(scale.z, 1.0);
    EXPECT_EQ(Daskel::Translate().x, 0.0);
    EXPECT_EQ(Daskel::Lookat().getTransformationType(), Transformation::LOOKAT);
    EXPECT_EQ(Daskel::Skew().getTransformationType(), Transformation::SKEW);

    Daskel::Rotate rotate(1, 0, 0, 30);
    rotate.animationList = UniqueId(1000, 5, 0);
    std::unique_ptr<Transformation> clone(rotate.clone());
    // Ends the test on a wrong type, so the static_cast below only ever runs on a Rotate.
    ASSERT_EQ(clone->getTransformationType(), Transformation::ROTATE);
    const auto& copy = static_cast<const Daskel::Rotate&>(*clone);
    EXPECT_EQ(copy.axis[0], 1.0);
    EXPECT_EQ(copy.angle, 30.0);
    EXPECT_EQ(copy.animationList, UniqueId(1000, 5, 0));
}

// Builds the tree shared by the copy tests: a root with one entry in each of its arrays, a joint
// below it and a plain node below that. Every kind of array has something in it, so a copy that
// forgets one of them is noticed.
std::unique_ptr<Node> buildTree() {
    auto root = std::make_unique<Node>(UniqueId(424, 0, 0));
    root->originalId = "root";
    root->name = "Root";
    root->transformations().append(new Daskel::Translate(1, 2, 3));
    auto* geometry = new Daskel::InstanceGeometry(UniqueId(437, 0, 0), "Root", UniqueId(359, 0, 0));
    // Room is allocated first, then the count is set, and only then is element 0 used. The array
    // nested in the binding needs the same three steps of its own.
    geometry->materialBindings.allocMemory(1);
    geometry->materialBindings.setCount(1);
    geometry->materialBindings[0].name = "symbol";
    geometry->materialBindings[0].textureCoordinateBindings.allocMemory(1);
    geometry->materialBindings[0].textureCoordinateBindings.setCount(1);
    geometry->materialBindings[0].textureCoordinateBindings[0].semantic = "CHANNEL1";
    root->instanceGeometries().append(geometry);
    root->instanceNodes().append(new Daskel::InstanceNode(UniqueId(442, 0, 0), "inst", UniqueId(424, 9, 1)));
    root->instanceCameras().append(new Daskel::InstanceCamera(UniqueId(430, 0, 0), "", UniqueId(390, 0, 0)));
    root->instanceLights().append(new Daskel::InstanceLight(UniqueId(438, 0, 0), "", UniqueId(384, 0, 0)));
    root->instanceControllers().append(
        new Daskel::InstanceController(UniqueId(431, 0, 0), "", UniqueId(1001, 0, 0)));
    auto* child = new Node(UniqueId(424, 1, 0));
    child->type = Node::JOINT;
    child->sid = "joint1";
    child->transformations().append(new Daskel::Scale(2, 2, 2));
    // Gives the tree a third level, so a copy that stops after the direct children fails.
    child->childNodes().append(new Node(UniqueId(424, 2, 0)));
    root->childNodes().append(child);
    return root;
}

// The node is const, so these reads take the const accessors. Arrays that were never touched
// already answer the flags 3 that the arrays of a copied node carry.
TEST(NodeTest, DefaultsOfANewNode) {
    const Node node(UniqueId(424, 4, 0));
    EXPECT_TRUE(node.originalId.empty());
    EXPECT_TRUE(node.name.empty());
    EXPECT_TRUE(node.sid.empty());
    EXPECT_EQ(node.type, Node::NODE);
    EXPECT_EQ(node.transformations().getFlags(), 3u);
    EXPECT_EQ(node.childNodes().getFlags(), 3u);
    EXPECT_EQ(node.instanceControllers().getCount(), 0u);
}

// Compares each part of the copy with what buildTree put in, down to the texture coordinate
// binding inside a material binding and the node on the third level.
TEST(NodeTest, CopiedTreeIsIndependentOfItsSource) {
    auto source = buildTree();
    const Node copy(*source);
    // The source goes before anything is read, so a pointer shared with the copy would now point
    // at freed memory.
    source.reset();

    EXPECT_EQ(copy.getUniqueId(), UniqueId(424, 0, 0));
    EXPECT_EQ(copy.originalId, "root");
    EXPECT_EQ(copy.name, "Root");
    // Counts are asserted, not merely expected, wherever the next lines index the array: a wrong
    // count ends the test before an access out of range.
    ASSERT_EQ(copy.transformations().getCount(), 1u);
    EXPECT_EQ(static_cast<const Daskel::Translate*>(copy.transformations()[0])->z, 3.0);
    ASSERT_EQ(copy.instanceGeometries().getCount(), 1u);
    const auto* geometry = copy.instanceGeometries()[0];
    EXPECT_EQ(geometry->getClassId(), 437);
    EXPECT_EQ(geometry->targetId, UniqueId(359, 0, 0));
    ASSERT_EQ(geometry->materialBindings.getCount(), 1u);
    EXPECT_EQ(geometry->materialBindings[0].name, "symbol");
    EXPECT_EQ(geometry->materialBindings[0].textureCoordinateBindings[0].semantic, "CHANNEL1");
    EXPECT_EQ(copy.instanceNodes()[0]->name, "inst");
    EXPECT_EQ(copy.instanceNodes()[0]->targetId, UniqueId(424, 9, 1));
    EXPECT_EQ(copy.instanceCameras()[0]->targetId, UniqueId(390, 0, 0));
    EXPECT_EQ(copy.instanceLights()[0]->targetId, UniqueId(384, 0, 0));
    EXPECT_EQ(copy.instanceControllers()[0]->targetId, UniqueId(1001, 0, 0));
    ASSERT_EQ(copy.childNodes().getCount(), 1u);
    const Node* child = copy.childNodes()[0];
    EXPECT_EQ(child->type, Node::JOINT);
    EXPECT_EQ(child->sid, "joint1");
    ASSERT_EQ(child->childNodes().getCount(), 1u);
    EXPECT_EQ(child->childNodes()[0]->getUniqueId(), UniqueId(424, 2, 0));
    EXPECT_EQ(copy.transformations().getFlags(), 3u);

    Matrix4 matrix;
    // The copied child must still work and not just compare equal: its matrix is composed from the
    // copied scale.
    child->getTransformationMatrix(matrix);
    EXPECT_EQ(matrix.get(0, 0), 2.0);
}

// A node keeps its arrays in blocks made when it is first given any: reading an empty
// node, or copying one, makes none; a copy of a node with blocks has blocks of its own.
TEST(NodeTest, ArraysBlockIsMadeOnlyForANodeThatGetsAny) {
    Node empty(UniqueId(424, 0, 0));
    // Reads go through a const reference because the accessors of a non-const node are the ones
    // append uses, and those may create the block.
    const Node& reader = empty;
    EXPECT_EQ(reader.childNodes().getCount(), 0u);
    EXPECT_EQ(reader.transformations().getData(), nullptr);
    Matrix4 matrix;
    reader.getTransformationMatrix(matrix);
    EXPECT_FALSE(empty.hasContents());
    // The temporary copy is made from a node without a block and must not gain one.
    EXPECT_FALSE(Node(empty).hasContents());

    Node parent(UniqueId(424, 1, 0));
    parent.instanceLights().append(new Daskel::InstanceLight(UniqueId(438, 0, 0), "", UniqueId(384, 0, 0)));
    // Copies the empty node into the parent, so the copy of the parent below has to treat one node
    // with a block and one without.
    parent.childNodes().append(new Node(empty));
    EXPECT_TRUE(parent.hasContents());
    const Node copy(parent);
    ASSERT_TRUE(copy.hasContents());
    ASSERT_EQ(copy.instanceLights().getCount(), 1u);
    // Different addresses show that the light instance itself was copied, not just the pointer to
    // it.
    EXPECT_NE(copy.instanceLights()[0], parent.instanceLights()[0]);
    ASSERT_EQ(copy.childNodes().getCount(), 1u);
    EXPECT_FALSE(copy.childNodes()[0]->hasContents());
}

// The first transformation and geometry instance a node is given lie in its block of
// arrays: the array owns no block then, and takes one of its own, the first kept, only
// for a second. Whichever it holds, the node destroys its elements (the sanitizer build
// sees a leak or a free of the block's slot); a copy's arrays own their blocks.
TEST(NodeTest, FirstTransformationAndGeometryLieInTheBlockOfArrays) {
    // One element stays in the node's block, two force the move to a block of the array's own, and
    // five go on appending after that move.
    for (const int count : {1, 2, 5}) {
        Node node(UniqueId(424, 0, 0));
        std::vector<const Transformation*> given;
        // Holds the addresses for comparison only; the node owns the objects.
        for (int i = 0; i < count; ++i) {
            auto* translate = new Daskel::Translate(i, 0, 0);
            given.push_back(translate);
            // Elements are added through the node's own append calls here, not through the arrays.
            node.appendTransformation(translate);
            node.appendInstanceGeometry(
                new Daskel::InstanceGeometry(UniqueId(437, i, 0), "", UniqueId(400, i, 0)));
        }
        const Node& reader = node;
        ASSERT_EQ(reader.transformations().getCount(), static_cast<uint64_t>(count));
        ASSERT_EQ(reader.instanceGeometries().getCount(), static_cast<uint64_t>(count));
        for (int i = 0; i < count; ++i) {
            // The same address, not an equal value: the move to a larger block must carry the
            // element pointers over unchanged and in order.
            EXPECT_EQ(reader.transformations()[i], given[i]) << count;
            EXPECT_EQ(reader.instanceGeometries()[i]->targetId, UniqueId(400, i, 0)) << count;
        }
        // With one element the flag must be off, or the array would free a slot inside the node's
        // block. From two on the array has its own block and has to free it.
        const uint32_t owned = count == 1 ? 0u : Daskel::ArrayFlags::OWNS_MEMORY;
        EXPECT_EQ(reader.transformations().getFlags() & Daskel::ArrayFlags::OWNS_MEMORY, owned) << count;
        EXPECT_EQ(reader.instanceGeometries().getFlags() & Daskel::ArrayFlags::OWNS_MEMORY, owned) << count;

        const Node copy(node);
        ASSERT_EQ(copy.transformations().getCount(), static_cast<uint64_t>(count));
        EXPECT_NE(copy.transformations()[0], given[0]);
        // Holds for a count of 1 as well: the copy does not take over the arrangement with the
        // slot, and its array owns its block from the start.
        EXPECT_EQ(copy.transformations().getFlags(), 3u);
        EXPECT_EQ(copy.instanceGeometries()[count - 1]->targetId, UniqueId(400, count - 1, 0));
    }
}

// Nodes nest as deep as their document: a chain of them is copied and destroyed on a
// small stack, siblings and null children kept in their places.
TEST(NodeTest, DeepChainsAreCopiedAndDestroyedOnASmallStack) {
    // With 100000 levels, one recursive call per level would run through the small stack.
    // Building, copying and both destructions take place inside the lambda, so all of them are put
    // to that test.
    VellanorTesting::runOnSmallStack([] {
        auto top = std::make_unique<Node>(UniqueId(424, 0, 0));
        Node* last = top.get();
        for (uint64_t i = 1; i <= 100000; ++i) {
            auto* child = new Node(UniqueId(424, i, 0));
            // Each level gets null, the next link and a sibling, in that order. The link sits in
            // the middle, so a copy that drops nulls or reorders children breaks the walk below.
            last->childNodes().append(nullptr);
            last->childNodes().append(child);
            last->childNodes().append(new Node(UniqueId(424, i, 1)));
            last = child;
        }
        const Node copy(*top);
        // Destroys the source chain while the copy is alive; the copy itself is destroyed when the
        // lambda ends.
        top.reset();
        const Node* at = &copy;
        for (uint64_t i = 1; i <= 100000; ++i) {
            // ASSERT returns from the lambda at the first bad level, which keeps the walk from
            // following a wrong pointer and from reporting the same break thousands of times.
            ASSERT_EQ(at->childNodes().getCount(), 3u);
            EXPECT_EQ(at->childNodes()[0], nullptr);
            EXPECT_EQ(at->childNodes()[2]->getUniqueId(), UniqueId(424, i, 1));
            at = at->childNodes()[1];
            ASSERT_EQ(at->getUniqueId(), UniqueId(424, i, 0));
        }
        EXPECT_EQ(at->childNodes().getCount(), 0u);
    });
}

// A copied scene gets new root nodes, and a null root keeps its place, so count and indices stay
// the same as in the source.
TEST(SceneTest, VisualSceneAndLibraryCopiesAreDeep) {
    Daskel::VisualScene scene(UniqueId(425, 0, 0));
    scene.name = "scene";
    // The array takes over the tree, hence release: if the unique_ptr kept it, the tree would be
    // destroyed twice.
    scene.rootNodes.append(buildTree().release());
    scene.rootNodes.append(nullptr);
    const Daskel::VisualScene copy(scene);
    EXPECT_EQ(copy.getUniqueId(), UniqueId(425, 0, 0));
    EXPECT_EQ(copy.name, "scene");
    ASSERT_EQ(copy.rootNodes.getCount(), 2u);
    EXPECT_NE(copy.rootNodes[0], scene.rootNodes[0]);
    EXPECT_EQ(copy.rootNodes[1], nullptr);

    Daskel::LibraryNodes library;
    library.nodes.append(buildTree().release());
    const Daskel::LibraryNodes libraryCopy(library);
    ASSERT_EQ(libraryCopy.nodes.getCount(), 1u);
    EXPECT_EQ(libraryCopy.nodes[0]->childNodes()[0]->sid, "joint1");
}

TEST(SceneTest, SceneOwnsItsInstances) {
    {
        // Checks a scene with neither instance and, at the end of the block, that it can be
        // destroyed in that state.
        const Daskel::Scene empty(UniqueId(351, 0, 0));
        EXPECT_EQ(empty.instanceVisualScene, nullptr);
        EXPECT_EQ(empty.instanceKinematicsScene, nullptr);
    }
    Daskel::Scene scene(UniqueId(351, 1, 0));
    scene.instanceVisualScene =
        std::make_unique<Daskel::InstanceVisualScene>(UniqueId(521, 0, 0), "", UniqueId(425, 0, 0));
    // Built from its own id alone, so its target stays invalid, as the last check expects.
    scene.instanceKinematicsScene = std::make_unique<Daskel::InstanceKinematicsScene>(UniqueId(1008, 0, 0));
    EXPECT_EQ(scene.instanceVisualScene->targetId, UniqueId(425, 0, 0));
    EXPECT_FALSE(scene.instanceKinematicsScene->targetId.isValid());
}

TEST(InstanceTest, CloneOfABindingInstanceOwnsItsBindings) {
    Daskel::InstanceGeometry instance(UniqueId(437, 1, 0), "node", UniqueId(359, 2, 0));
    // Unlike a node's arrays, which answer 3 from the start, the bindings array of a new instance
    // has no flags until memory is allocated.
    EXPECT_EQ(instance.materialBindings.getFlags(), 0u);
    instance.materialBindings.allocMemory(2);
    instance.materialBindings.setCount(2);
    instance.materialBindings[0].materialId = 1;
    instance.materialBindings[0].material = UniqueId(389, 0, 0);
    instance.materialBindings[0].textureCoordinateBindings.allocMemory(1);
    instance.materialBindings[0].textureCoordinateBindings.setCount(1);
    instance.materialBindings[0].textureCoordinateBindings[0].textureMapId = 3;
    instance.materialBindings[0].textureCoordinateBindings[0].setIndex = 1;
    std::unique_ptr<Daskel::InstanceGeometry> clone(instance.clone());
    // Changes the nested value and then drops the whole array after cloning. The clone must still
    // read 3, not 99, so the copy has to reach the inner array too.
    instance.materialBindings[0].textureCoordinateBindings[0].textureMapId = 99;
    instance.materialBindings.releaseMemory();

    EXPECT_EQ(clone->getUniqueId(), UniqueId(437, 1, 0));
    EXPECT_EQ(clone->name, "node");
    ASSERT_EQ(clone->materialBindings.getCount(), 2u);
    const Daskel::MaterialBinding& binding = clone->materialBindings[0];
    EXPECT_EQ(binding.materialId, 1u);
    EXPECT_EQ(binding.material, UniqueId(389, 0, 0));
    ASSERT_EQ(binding.textureCoordinateBindings.getCount(), 1u);
    EXPECT_EQ(binding.textureCoordinateBindings[0].textureMapId, 3u);
    EXPECT_EQ(binding.textureCoordinateBindings[0].setIndex, 1u);
    // Bindings are kept in standard containers by copy.
    std::vector<Daskel::MaterialBinding> kept;
    for (int i = 0; i < 5; ++i) {
        // Five appends make the vector grow and relocate its elements, so bindings are copied or
        // moved again and again with their inner arrays.
        kept.push_back(clone->materialBindings[0]);
    }
    // Assignment over a binding that already holds an array: the target must end up with its own
    // copy of the data, and the source must keep its value, as the next two checks show.
    kept[0] = kept[4];
    EXPECT_EQ(kept[4].textureCoordinateBindings[0].textureMapId, 3u);
    EXPECT_NE(kept[0].textureCoordinateBindings.getData(), kept[4].textureCoordinateBindings.getData());
    // A default binding is empty and owns nothing.
    const Daskel::MaterialBinding empty;
    EXPECT_EQ(empty.materialId, 0u);
    EXPECT_EQ(empty.material, UniqueId::INVALID);
    EXPECT_EQ(empty.textureCoordinateBindings.getFlags(), 0u);
}

// Also fixes how link bindings sort: by node id first, then by the second field, ahead of the link
// number.
TEST(InstanceTest, KinematicsSceneInstanceCloneAndBindingOrder) {
    Daskel::InstanceKinematicsScene instance(UniqueId(1008, 0, 0));
    instance.boundNodes.allocMemory(1);
    instance.boundNodes.setCount(1);
    instance.boundNodes[0] = UniqueId(424, 3, 0);
    instance.nodeLinkBindings.allocMemory(2);
    instance.nodeLinkBindings.setCount(2);
    instance.nodeLinkBindings[0] = {UniqueId(424, 3, 0), 0, 7};
    instance.nodeLinkBindings[1] = {UniqueId(424, 3, 0), 1, 2};
    std::unique_ptr<Daskel::InstanceKinematicsScene> clone(instance.clone());
    EXPECT_EQ(clone->getClassId(), 1008);
    EXPECT_EQ(clone->boundNodes[0], UniqueId(424, 3, 0));
    ASSERT_EQ(clone->nodeLinkBindings.getCount(), 2u);
    EXPECT_EQ(clone->nodeLinkBindings[1].linkNumber, 2u);
    EXPECT_EQ(clone->reserved, 0u);
    // Both name the same node, so the second field decides: 0 before 1, although the link numbers
    // 7 and 2 are the other way round.
    EXPECT_TRUE(clone->nodeLinkBindings[0] < clone->nodeLinkBindings[1]);
    const Daskel::NodeLinkBinding a{UniqueId(424, 1, 0), 5, 5};
    const Daskel::NodeLinkBinding b{UniqueId(424, 2, 0), 0, 0};
    // The smaller node id wins although both of the other fields are larger.
    EXPECT_TRUE(a < b);
    EXPECT_EQ(Daskel::NodeLinkBinding{}.nodeUniqueId, UniqueId::INVALID);
}

}  // namespace
