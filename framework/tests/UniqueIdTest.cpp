/*
 * These tests fix the behaviour of unique ids: how object numbers are handed out, how ids compare,
 * print and hash, and which class id each object class answers. Ids serve as keys in sets and as
 * links between objects, so equality, order and hash have to agree on the same three fields. Most
 * checks run over tables of rows, with limits chosen to expose a wrong signedness. The last tests
 * build one object of each listed class and ask it for its class id through the common base.
 */
#include "framework/Animation.h"
#include "framework/CameraLight.h"
#include "framework/Effects.h"
#include "framework/Geometry.h"
#include "framework/Instances.h"
#include "framework/Kinematics.h"
#include "framework/Node.h"
#include "framework/Scenes.h"
#include "framework/UniqueId.h"

#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>
#include <vector>

namespace {

using Daskel::ClassId;
using Daskel::Object;
using Daskel::UniqueId;
using Daskel::UniqueIdHash;

// Each class id has its own count, so 424 goes on to 2 although 359 was asked for in between.
TEST(ObjectIdCounterTest, NumbersEachClassFromZeroIndependently) {
    Daskel::ObjectIdCounter counter;
    EXPECT_EQ(counter.nextObjectId(424), 0u);
    EXPECT_EQ(counter.nextObjectId(424), 1u);
    EXPECT_EQ(counter.nextObjectId(359), 0u);
    EXPECT_EQ(counter.nextObjectId(424), 2u);
    EXPECT_EQ(counter.nextObjectId(359), 1u);
    // Negative and zero class ids get counters like any other, including the 0 that marks an
    // invalid id.
    EXPECT_EQ(counter.nextObjectId(-1), 0u);
    EXPECT_EQ(counter.nextObjectId(0), 0u);
}

TEST(UniqueIdTest, DefaultAndInvalidAreAllZero) {
    const UniqueId id;
    EXPECT_EQ(id.classId, 0);
    EXPECT_EQ(id.objectId, 0u);
    EXPECT_EQ(id.fileId, 0u);
    EXPECT_EQ(id, UniqueId::INVALID);
    EXPECT_FALSE(UniqueId::INVALID.isValid());
    // Only the class id decides validity.
    EXPECT_FALSE(UniqueId(0, 5, 2).isValid());
    EXPECT_TRUE(UniqueId(424, 0, 0).isValid());
    // Validity means a class id other than zero, not one above zero.
    EXPECT_TRUE(UniqueId(-5, 0, 0).isValid());
}

// The class id is compared as a signed number, the object and file ids as unsigned ones. The last
// two rows would come out reversed with signed fields, because 0x8000000000000000 would then be
// negative.
TEST(UniqueIdTest, OrdersByClassThenObjectThenFile) {
    // Each row: a < b.
    struct Row {
        UniqueId a;
        UniqueId b;
    };
    const std::vector<Row> rows = {
        {{-5, 9, 9}, {0, 0, 0}},
        {{0, 9, 9}, {74, 0, 0}},
        {{74, 100, 0}, {359, 0, 0}},
        {{424, 1, 9}, {424, 2, 0}},
        {{424, 2, 0}, {424, 2, 1}},
        {{424, 0x7fffffffffffffffULL, 0}, {424, 0x8000000000000000ULL, 0}},
        {{424, 2, 0x7fffffffu}, {424, 2, 0x80000000u}},
    };
    // Both directions are checked, since a comparison that answered true either way would satisfy
    // the first line and still break sorted containers.
    for (const Row& row : rows) {
        EXPECT_TRUE(row.a < row.b) << row.a.toAscii() << " < " << row.b.toAscii();
        EXPECT_FALSE(row.b < row.a) << row.b.toAscii();
        EXPECT_NE(row.a, row.b);
    }
    // Differing only in the file id still makes two ids.
    EXPECT_NE(UniqueId(424, 3, 0), UniqueId(424, 3, 1));
    EXPECT_EQ(UniqueId(424, 3, 1), UniqueId(424, 3, 1));
}

TEST(UniqueIdTest, TextForm) {
    EXPECT_EQ(UniqueId(424, 3, 0).toAscii(), "UniqueID(424,3,0)");
    EXPECT_EQ(UniqueId::INVALID.toAscii(), "UniqueID(0,0,0)");
    // The largest object and file ids must print as unsigned numbers; treated as signed, both
    // would come out as -1. The class id keeps its minus sign.
    EXPECT_EQ(UniqueId(-5, 18446744073709551615ULL, 4294967295u).toAscii(),
              "UniqueID(-5,18446744073709551615,4294967295)");
}

// FNV-1 multiplies first and then mixes in the byte. Here each byte is sign-extended before the
// xor, so 0x80 and above also flip the upper bits of the hash. The last two rows contain such
// bytes and would differ with plain unsigned ones, while the first two have none in the fields 0,
// 424 and 3 except the 0xa8 of 424.
TEST(UniqueIdTest, HashIsFnv1OverSignExtendedBytes) {
    const UniqueIdHash hash;
    struct Row {
        UniqueId id;
        uint64_t expected;
    };
    // Values worked out by hand from the byte rule (class id, object id, file id, little-endian).
    const std::vector<Row> rows = {
        {{0, 0, 0}, 0x2a13ab4869691905ULL},
        {{424, 3, 0}, 0x107dabc03c6ee4f5ULL},
        {{0x80, 0xff, 1}, 0x6e1d67821621741bULL},
        {{-5, 0xffffffffffffffffULL, 7}, 0x8df6c61d38e29f68ULL},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hash(row.id), row.expected) << row.id.toAscii();
    }
}

// Hashing has to depend on the three fields alone. A hash over the raw memory of the object could
// also take in padding, which may differ between an id filled field by field and one made by the
// constructor.
TEST(UniqueIdTest, EqualIdsHashEqualHoweverBuilt) {
    UniqueId assigned;
    assigned.classId = 424;
    assigned.objectId = 77;
    assigned.fileId = 2;
    const UniqueId constructed(424, 77, 2);
    const UniqueId copied = constructed;
    const UniqueIdHash hash;
    EXPECT_EQ(hash(assigned), hash(constructed));
    EXPECT_EQ(hash(copied), hash(constructed));
    std::unordered_set<UniqueId, UniqueIdHash> set{assigned, constructed, copied};
    // Merging the three into one element needs equal hashes and operator== together.
    EXPECT_EQ(set.size(), 1u);
}

// Every class answers the id of the table, whatever the id stored in its unique id says.
TEST(ClassIdTest, ClassesAnswerTheirTableIds) {
    // Class id 1 is the class id of none of the rows, so an object that answered from its stored
    // id would fail every one of them.
    const UniqueId id(1, 0, 0);
    // The row owns its object through a unique_ptr and so cannot be copied out of a braced list;
    // that is why the rows are pushed one at a time.
    struct Row {
        std::unique_ptr<Object> object;
        ClassId expected;
    };
    std::vector<Row> rows;
    rows.push_back({std::make_unique<Daskel::Texture>(id), 74});
    rows.push_back({std::make_unique<Daskel::Scene>(id), 351});
    rows.push_back({std::make_unique<Daskel::Mesh>(id), 359});
    // Mesh and spline share 359, as the two controllers share 399 and the five mesh primitives
    // 520. A class id names the family, so it is not enough to pick the concrete type for a cast.
    rows.push_back({std::make_unique<Daskel::Spline>(id), 359});
    rows.push_back({std::make_unique<Daskel::Image>(id), 381});
    rows.push_back({std::make_unique<Daskel::Light>(id), 384});
    rows.push_back({std::make_unique<Daskel::Material>(id), 389});
    rows.push_back({std::make_unique<Daskel::Camera>(id), 390});
    rows.push_back({std::make_unique<Daskel::AnimationCurve>(id), 395});
    rows.push_back({std::make_unique<Daskel::Sampler>(id), 398});
    rows.push_back({std::make_unique<Daskel::SkinController>(id), 399});
    rows.push_back({std::make_unique<Daskel::MorphController>(id), 399});
    rows.push_back({std::make_unique<Daskel::Node>(id), 424});
    rows.push_back({std::make_unique<Daskel::VisualScene>(id), 425});
    rows.push_back({std::make_unique<Daskel::InstanceCamera>(id), 430});
    rows.push_back({std::make_unique<Daskel::InstanceController>(id), 431});
    rows.push_back({std::make_unique<Daskel::InstanceGeometry>(id), 437});
    rows.push_back({std::make_unique<Daskel::InstanceLight>(id), 438});
    rows.push_back({std::make_unique<Daskel::InstanceNode>(id), 442});
    rows.push_back({std::make_unique<Daskel::Effect>(id), 469});
    rows.push_back({std::make_unique<Daskel::Triangles>(id), 520});
    rows.push_back({std::make_unique<Daskel::Lines>(id), 520});
    rows.push_back({std::make_unique<Daskel::Polylist>(id), 520});
    rows.push_back(
        {std::make_unique<Daskel::MeshPrimitiveWithFaceVertexCount>(id, Daskel::MeshPrimitive::POLYGONS), 520});
    rows.push_back(
        {std::make_unique<Daskel::MeshPrimitiveWithGroupCount>(id, Daskel::MeshPrimitive::TRIANGLE_FANS), 520});
    rows.push_back({std::make_unique<Daskel::InstanceVisualScene>(id), 521});
    rows.push_back({std::make_unique<Daskel::AnimationList>(id), 1000});
    rows.push_back({std::make_unique<Daskel::SkinControllerData>(id), 1001});
    rows.push_back({std::make_unique<Daskel::Formula>(id), 1002});
    rows.push_back({std::make_unique<Daskel::Joint>(id), 1004});
    rows.push_back({std::make_unique<Daskel::JointPrimitive>(id, Daskel::JointPrimitive::REVOLUTE), 1005});
    rows.push_back({std::make_unique<Daskel::KinematicsModel>(id), 1006});
    rows.push_back({std::make_unique<Daskel::KinematicsController>(id), 1007});
    rows.push_back({std::make_unique<Daskel::InstanceKinematicsScene>(id), 1008});
    for (const Row& row : rows) {
        EXPECT_EQ(row.object->getClassId(), row.expected);
        // Two calls give the same address: getUniqueId returns a reference to the stored id, not
        // to a fresh copy.
        EXPECT_EQ(&row.object->getUniqueId(), &row.object->getUniqueId());
        EXPECT_EQ(row.object->getUniqueId(), id);
    }
    // Guards the table itself: adding or dropping a row means changing this number too.
    EXPECT_EQ(rows.size(), 34u);
}

// A copy keeps the id of its source, so the id alone does not tell the two objects apart.
TEST(ClassIdTest, CopiesCarryTheSameId) {
    Daskel::Material material(UniqueId(389, 4, 1));
    material.name = "m";
    const Daskel::Material copy(material);
    EXPECT_EQ(copy.getUniqueId(), UniqueId(389, 4, 1));
    EXPECT_EQ(copy.name, "m");
    // The default texture has the invalid id until the loader gives it one.
    EXPECT_EQ(Daskel::Texture().getUniqueId(), UniqueId::INVALID);
}

}  // namespace
