/*
 * Builds small host scenes, exports them and checks the visual scene part of the COLLADA documents
 * that come out. Tests either run a whole export through exportScene or drive an ExportSession by
 * hand, where the node tree is built first, exported objects are recorded next and the document is
 * written last. The resulting text is compared as it stands or parsed into a Document, whose node
 * elements collectNodes maps by id. Transforms are checked by value: composedTransform runs the
 * elements through the data model's node and difference sets the result against the host matrix.
 * The mapped element pointers belong to the Document and must not be used after it is gone.
 */
#include "exporter/VisualSceneExporter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "base/StringUtils.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"
#include "framework/Node.h"
#include "framework/Transformation.h"
#include "hostlink/HostText.h"

namespace {

using ExportTest::readFile;
using ExportTest::writeFile;

// Degrees times this give radians for the host's rotation helpers: 30 * DEGREE is about 0.5236.
constexpr float DEGREE = PI / 180.0f;

// The parsed document, freed with the test.
struct Document {
    // The parser builds a tree of its own, so the text may be a temporary. Text that cannot be
    // parsed leaves doc null, which tests check before they walk the tree.
    explicit Document(const std::string& text) : doc(xmlReadMemory(text.data(), int(text.size()), "doc.dae", nullptr, 0)) {}
    // xmlFreeDoc accepts null, so a failed parse needs no special case here.
    ~Document() { xmlFreeDoc(doc); }
    // A copy would hold the same tree and free it a second time.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    xmlDoc* doc;
};

// A missing attribute and an empty one both read as an empty string; callers use this to tell
// nodes without an id, such as pivot nodes, from scene nodes.
std::string attribute(xmlNode* element, const char* name)
{
    // xmlGetProp hands out an allocated copy that the caller must free, so the text is taken over
    // into a std::string first.
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The type is tested as well as the name because the whitespace between elements is in the tree
// too, as text nodes.
bool named(xmlNode* element, const char* name)
{
    return element->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(element->name)) == name;
}

// Reads whitespace-separated numbers up to the first thing that is not one. Blank text gives an
// empty list, so it can be called on any child before its kind is known.
std::vector<double> numbers(xmlNode* element)
{
    xmlChar* content = xmlNodeGetContent(element);
    // The stream copies the content, so the libxml buffer can be freed before the numbers are
    // read.
    std::istringstream in(reinterpret_cast<const char*>(content));
    xmlFree(content);
    std::vector<double> values;
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}

// Every node element with an id, by id.
void collectNodes(xmlNode* element, std::map<std::string, xmlNode*>& nodes)
{
    // If an id occurs twice, the later element replaces the earlier one in the map.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (named(child, "node") && !attribute(child, "id").empty())
            nodes[attribute(child, "id")] = child;
        // The descent goes into every element, not just nodes, so a search from the document root
        // gets through the library and scene elements, and nodes below a pivot node without an id
        // are found too.
        if (child->type == XML_ELEMENT_NODE)
            collectNodes(child, nodes);
    }
}

// The transform elements of a node element, composed by the data model.
Orvane::Math::Matrix4 composedTransform(xmlNode* element, int& transformCount)
{
    // The id is just a value the constructor needs; the node serves to multiply the transforms and
    // is gone when the function returns.
    Daskel::Node node(Daskel::UniqueId(Daskel::ClassIds::NODE, 1));
    transformCount = 0;
    // Elements are appended in document order, since the order decides the product. If an element
    // holds too few numbers, at() throws and the test fails instead of reading past the end.
    for (xmlNode* child = element->children; child; child = child->next) {
        std::vector<double> v = numbers(child);
        if (named(child, "translate")) {
            node.transformations().append(new Daskel::Translate(v.at(0), v.at(1), v.at(2)));
        } else if (named(child, "rotate")) {
            node.transformations().append(new Daskel::Rotate(v.at(0), v.at(1), v.at(2), v.at(3)));
        } else if (named(child, "scale")) {
            node.transformations().append(new Daskel::Scale(v.at(0), v.at(1), v.at(2)));
        } else if (named(child, "matrix")) {
            auto* matrix = new Daskel::Matrix();
            for (int i = 0; i < 16; ++i)
                matrix->matrix.setValue(i, v.at(std::size_t(i)));
            node.transformations().append(matrix);
        } else {
            // Instances, extras and child nodes are neither composed nor counted, so a pivot
            // node's offset does not leak into the transform of the node around it.
            continue;
        }
        ++transformCount;
    }
    Orvane::Math::Matrix4 result;
    node.getTransformationMatrix(result);
    return result;
}

// The largest difference between a document matrix and a host matrix (rows as columns).
double difference(const Orvane::Math::Matrix4& document, const Matrix3& host)
{
    double worst = 0.0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The host multiplies row vectors and keeps translation in its row 3, while the
            // document matrix has it in column 3, so the indices are swapped. For a move by (4, 0,
            // 0), GetRow(3)[0] is 4 and is expected at document (0, 3). The host matrix has no
            // fourth column, so the bottom row is expected to be 0 0 0 1.
            double expected = r < 3 ? host.GetRow(c)[r] : (c == 3 ? 1.0 : 0.0);
            worst = std::max(worst, std::fabs(document.get(r, c) - expected));
        }
    }
    return worst;
}

class VisualScene : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
    }
    // A node whose local transform is `local` (its parent's world transform taken at time 0).
    INode* place(const std::u16string& name, const Matrix3& local, INode* parent = nullptr)
    {
        INode* node = scene().createNode(name, parent);
        // With row vectors the local matrix stands on the left of the parent's world matrix. Shown
        // has an identity local transform under a parent at z 7, so its world position is z 7 as
        // well. The parent must already be in place, as its transform is read here; without a
        // parent, or under the root node, local and world are the same.
        Matrix3 world = parent && !parent->IsRootNode() ? local * parent->GetNodeTM(0) : local;
        node->SetNodeTM(0, world);
        return node;
    }
    // To out\scene.dae unless `path` names another document.
    std::string exportScene(const std::string& ini, std::u16string path = {})
    {
        if (path.empty())
            path = wide("out\\scene.dae");
        // The ini is rewritten before each export, so options of an earlier call in the same test
        // do not carry over to the next.
        writeFile(mSandbox / "plugcfg/Vellanor.ini", ini);
        // The export must report success, and no message may have reached the user, before the
        // text is worth comparing.
        EXPECT_EQ(mExporter.DoExport(path.c_str(), nullptr, core(), TRUE, 0), 1);
        EXPECT_TRUE(told().empty());
        return readFile(local(path));
    }
    // One scene for several tests: a moved pivot, user properties, nested transforms, hidden nodes
    // with and without a visible child, a uniform scale and a foreign transform controller. The
    // golden documents depend on each name and number in it.
    void buildHierarchy()
    {
        // Translate acts after the rotation, so the node turns about its own origin and then moves
        // to (1, 2, 3). The document lists the same transform the other way round, translate
        // before rotate.
        Matrix3 base = RotateZMatrix(30 * DEGREE);
        base.Translate(Point3(1.0f, 2.0f, 3.0f));
        INode* baseNode = place(u"Base", base);
        baseNode->SetObjOffsetPos(Point3(0.0f, 0.0f, 1.5f));
        // The text holds an ampersand and angle brackets, which must be escaped for the document
        // to stay well-formed XML.
        baseNode->SetUserPropBuffer(MSTR(u"speed = 3 & <fast>"));
        baseNode->SetCastShadows(0);
        baseNode->SetObjectRef(CreateNewTriObject());

        // Scale comes first, then the 45 degree turn, then the move, so the stretch lies along the
        // node's own x axis.
        Matrix3 arm = ScaleMatrix(Point3(2.0f, 1.0f, 1.0f)) * RotateXMatrix(45 * DEGREE);
        arm.Translate(Point3(0.0f, 5.0f, 0.0f));
        place(u"Arm", arm, baseNode);
        INode* hidden = place(u"Hidden", Matrix3(true), baseNode);
        hidden->Hide(TRUE);

        INode* hiddenParent = place(u"HiddenParent", TransMatrix(Point3(0.0f, 0.0f, 7.0f)));
        hiddenParent->Hide(TRUE);
        place(u"Shown", Matrix3(true), hiddenParent);

        place(u"Uniform", ScaleMatrix(Point3(2.0f, 2.0f, 2.0f)));
        INode* constrained = place(u"Constrained", TransMatrix(Point3(4.0f, 0.0f, 0.0f)));
        // The new controller takes over the same position, rotation and scale controllers, so what
        // sets this node apart is the kind of its transform controller.
        auto* other = scene().create<OtherTMControl>(Class_ID(0x2019, 0));
        other->SetPositionController(constrained->GetTMController()->GetPositionController());
        other->SetRotationController(constrained->GetTMController()->GetRotationController());
        other->SetScaleController(constrained->GetTMController()->GetScaleController());
        constrained->SetTMController(other);
    }

    Tavrin::COLLADAExporter mExporter;
};

// Compares whole documents with golden files, so a change in layout or element order fails as
// well. The two exports go to different paths because both files are still needed for the schema
// check at the end.
TEST_F(VisualScene, HierarchyDocuments)
{
    buildHierarchy();
    std::string decomposed = exportScene("exportUserdefinedProperties=1\r\n");
    EXPECT_EQ(decomposed, golden("hierarchy.dae"));
    std::string baked = exportScene("bakeMatrices=1\r\n", wide("out\\baked.dae"));
    EXPECT_EQ(baked, golden("hierarchy-baked.dae"));
    std::string output;
    EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out/scene.dae", output)) << output;
    EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out/baked.dae", output)) << output;
}

// Uses the default options and looks at which child elements a node has and in what order, not at
// their numbers.
TEST_F(VisualScene, TransformCases)
{
    buildHierarchy();
    // Added here and not in buildHierarchy, so the golden documents do not contain it.
    place(u"Static", Matrix3(true));
    Document doc(exportScene(""));
    // The root lookup gives null for a null document, and collectNodes would then dereference it.
    ASSERT_NE(doc.doc, nullptr);
    std::map<std::string, xmlNode*> nodes;
    collectNodes(xmlDocGetRootElement(doc.doc), nodes);

    auto children = [](xmlNode* element) {
        std::vector<std::string> names;
        for (xmlNode* child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                names.push_back(reinterpret_cast<const char*>(child->name));
        return names;
    };
    // No transform at all for a node at rest; a uniform scale is only a scale.
    EXPECT_EQ(children(nodes.at("node-Static")), std::vector<std::string>{"extra"});
    EXPECT_EQ(children(nodes.at("node-Uniform")), (std::vector<std::string>{"scale", "extra"}));
    // A transform controller other than position/rotation/scale gives one matrix.
    EXPECT_EQ(children(nodes.at("node-Constrained")), (std::vector<std::string>{"matrix", "extra"}));
    // The moved pivot puts the object into a node of its own holding only the offset.
    std::vector<std::string> base = children(nodes.at("node-Base"));
    // One of the two inner nodes is the pivot node, the other is Arm. Hidden is also a child of
    // Base and would show up as a third.
    EXPECT_EQ(base, (std::vector<std::string>{"translate", "rotate", "node", "node", "extra"}));
    // Hidden nodes stay out, a hidden parent of a visible child stays in.
    EXPECT_EQ(nodes.count("node-Hidden"), 0u);
    EXPECT_EQ(nodes.count("node-HiddenParent"), 1u);
    EXPECT_EQ(nodes.count("node-Shown"), 1u);
}

// With baking on, a node at rest gets its matrix too: Shown has an identity local transform and
// must still count one element. Pivot nodes have no id and so are not in the map.
TEST_F(VisualScene, BakedMatricesGiveOneMatrixPerNode)
{
    buildHierarchy();
    Document doc(exportScene("bakeMatrices=1\r\n"));
    std::map<std::string, xmlNode*> nodes;
    collectNodes(xmlDocGetRootElement(doc.doc), nodes);
    // Without this check an empty map would skip the loop and the test would pass with nothing
    // checked.
    ASSERT_FALSE(nodes.empty());
    for (const auto& [id, element] : nodes) {
        int count = 0;
        composedTransform(element, count);
        EXPECT_EQ(count, 1) << id;
    }
}

// The lamp is shared by two nodes but recorded once, with the first of them. Both nodes must
// therefore point at the id made from the first node's name, Lamp-light.
TEST_F(VisualScene, InstancesPointAtWhatWasWritten)
{
    GenLight* lamp = scene().create<GenLight>();
    INode* first = scene().createNode(u"Lamp");
    first->SetObjectRef(lamp);
    INode* second = scene().createNode(u"LampCopy");
    second->SetObjectRef(lamp);
    TriObject* mesh = CreateNewTriObject();
    INode* box = scene().createNode(u"Box");
    box->SetObjectRef(mesh);
    INode* unwritten = scene().createNode(u"Unwritten");
    // A geometric object that gives no mesh: no geometry is written for it.
    unwritten->SetObjectRef(scene().create<GenericObject>(GEOMOBJECT_CLASS_ID, Class_ID(0x1234, 0x5678)));
    INode* camera = scene().createNode(u"Camera");
    camera->SetObjectRef(scene().create<GenCamera>());

    Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
    {
        Tavrin::ExportSession session(core(), native("out\\instances.dae"), &xrefIds, false);
        // The tree must be built before findExportNode can look up the nodes that the objects are
        // recorded with.
        ASSERT_TRUE(session.getNodeTree().build(false));
        Tavrin::ExportNodeTree& tree = session.getNodeTree();
        // These two calls take the place of the geometry and light export. The camera and the
        // generic object are left unrecorded, so their nodes must hold no instance, since its url
        // would point at nothing.
        session.recordExportedObject(lamp, 0, tree.findExportNode(first));
        session.recordExportedObject(mesh, 0, tree.findExportNode(box));
        session.writeDocument();
        EXPECT_TRUE(session.isCommitted());
    }
    std::string document = readFile(mSandbox / "out/instances.dae");
    Document doc(document);
    std::map<std::string, xmlNode*> nodes;
    collectNodes(xmlDocGetRootElement(doc.doc), nodes);
    // Lists a node's own instances as name and url. rfind with position 0 is a prefix test, so
    // every kind of instance element is caught, also one that should not be there.
    auto instances = [](xmlNode* element) {
        std::vector<std::string> found;
        for (xmlNode* child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(child->name)).rfind("instance_", 0) == 0)
                found.push_back(std::string(reinterpret_cast<const char*>(child->name)) + " " + attribute(child, "url"));
        return found;
    };
    EXPECT_EQ(instances(nodes.at("node-Lamp")), std::vector<std::string>{"instance_light #Lamp-light"});
    EXPECT_EQ(instances(nodes.at("node-LampCopy")), std::vector<std::string>{"instance_light #Lamp-light"});
    EXPECT_EQ(instances(nodes.at("node-Box")), std::vector<std::string>{"instance_geometry #geom-Box"});
    EXPECT_TRUE(instances(nodes.at("node-Unwritten")).empty());
    EXPECT_TRUE(instances(nodes.at("node-Camera")).empty());
}

// What each kind of node holds: bones and helpers take no pivot node, splines
// an unbound geometry instance, skinned meshes a controller instance with
// their skeleton roots.
TEST_F(VisualScene, NodeContentsByKind)
{
    TriObject* mesh = CreateNewTriObject();
    INode* meshNode = scene().createNode(u"Mesh");
    meshNode->SetObjectRef(mesh);
    INode* boneNode = scene().createNode(u"Bone");
    boneNode->SetObjectRef(scene().create<BoneObject>());
    INode* helperNode = scene().createNode(u"Helper");
    helperNode->SetObjectRef(scene().create<HelperObject>());
    SplineShape* spline = scene().create<SplineShape>();
    INode* splineNode = scene().createNode(u"Spline");
    splineNode->SetObjectRef(spline);
    auto* skin = scene().create<SkinModifier>();
    skin->AddBone(boneNode, Matrix3());
    IDerivedObject* skinned = CreateDerivedObject(CreateNewTriObject());
    skinned->AddModifier(skin);
    INode* skinnedNode = scene().createNode(u"Skinned");
    skinnedNode->SetObjectRef(skinned);
    // All three get the same pivot offset, but just the mesh may answer it with a pivot node.
    // Without the offset, the bone and helper rows would prove nothing.
    for (INode* moved : {meshNode, boneNode, helperNode})
        moved->SetObjOffsetPos(Point3(0.0f, 0.0f, 2.0f));

    Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
    {
        Tavrin::ExportSession session(core(), native("out\\kinds.dae"), &xrefIds, false);
        Tavrin::ExportNodeTree& tree = session.getNodeTree();
        ASSERT_TRUE(tree.build(false));
        session.recordExportedObject(mesh, 0, tree.findExportNode(meshNode));
        session.recordExportedObject(spline, 0, tree.findExportNode(splineNode));
        session.recordExportedObject(skinned, 0, tree.findExportNode(skinnedNode));
        // The root is added by hand, before the document is written; it is what the skeleton
        // element with #node-Bone is expected to come from.
        tree.findExportNode(skinnedNode)->getControllerList()->addSkeletonRoot(tree.findExportNode(boneNode));
        session.writeDocument();
    }
    Document doc(readFile(mSandbox / "out/kinds.dae"));
    ASSERT_NE(doc.doc, nullptr);
    std::map<std::string, xmlNode*> nodes;
    collectNodes(xmlDocGetRootElement(doc.doc), nodes);
    // Child elements as "name" or "name url", with the skeletons and the pivot node's contents in brackets.
    std::function<std::string(xmlNode*)> contents = [&](xmlNode* element) {
        std::string text;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            std::string name = reinterpret_cast<const char*>(child->name);
            text += text.empty() ? "" : " ";
            if (name == "extra")
                text += name;
            else if (name == "skeleton")
            {
                xmlChar* content = xmlNodeGetContent(child);
                text += "skeleton " + std::string(reinterpret_cast<const char*>(content));
                xmlFree(content);
            }
            else if (name == "node" || name == "instance_controller")
                text += name + "(" + attribute(child, "url") + (attribute(child, "url").empty() ? "" : " ") +
                        contents(child) + ")";
            else
                text += name + (attribute(child, "url").empty() ? "" : " " + attribute(child, "url"));
        }
        return text;
    };
    struct Row {
        const char* id;
        const char* contents;
    };
    // In the Mesh row the pivot node has no url, so the bracket opens straight into its contents:
    // the offset as a matrix, then the geometry instance. Skinned has a url, which is followed by
    // a space and then the skeleton and the material binding.
    const Row rows[] = {
        {"node-Mesh", "node(matrix instance_geometry #geom-Mesh) extra"},
        {"node-Bone", "extra"},
        {"node-Helper", "extra"},
        {"node-Spline", "instance_geometry #geom-Spline extra"},
        {"node-Skinned", "instance_controller(#geom-Skinned-skin1 skeleton #node-Bone bind_material) extra"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(nodes.count(row.id), 1u) << row.id;
        EXPECT_EQ(contents(nodes.at(row.id)), row.contents) << row.id;
    }
}

// An animated rotation is written as Euler angles about Z, Y and X, taken at
// the animation start, and gives back the node's transform there.
TEST_F(VisualScene, AnimatedRotationWritesThreeAxisRotations)
{
    // The range starts at 800, a quarter of the way from the key at 0 to the key at 3200. The
    // rotation there is an interpolated one and differs from both keys.
    scene().animRange = Interval(800, 3200);
    INode* spinning = scene().createNode(u"Spinning");
    auto* rotation = static_cast<LinearRotationControl*>(CreateKeyController(LININTERP_ROTATION_CLASS_ID));
    // The scene takes ownership; the raw pointer stays in use below to add the keys and attach the
    // controller.
    scene().adopt(std::unique_ptr<Animatable>(rotation));
    ILinRotKey first;
    first.time = 0;
    first.val = Quat(AngAxis(Normalize(Point3(0.3f, 0.5f, 0.8f)), 40 * DEGREE));
    ILinRotKey second;
    second.time = 3200;
    second.val = Quat(AngAxis(Normalize(Point3(-0.6f, 0.2f, 0.1f)), 110 * DEGREE));
    rotation->AppendKey(&first);
    rotation->AppendKey(&second);
    spinning->GetTMController()->SetRotationController(rotation);

    Document doc(exportScene(""));
    ASSERT_NE(doc.doc, nullptr);
    std::map<std::string, xmlNode*> nodes;
    collectNodes(xmlDocGetRootElement(doc.doc), nodes);
    ASSERT_EQ(nodes.count("node-Spinning"), 1u);
    xmlNode* element = nodes.at("node-Spinning");
    std::vector<std::vector<double>> axes;
    std::vector<std::string> sids;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || named(child, "extra"))
            continue;
        // Apart from the extra, rotations are all that may appear: the node has no move or scale
        // to write.
        ASSERT_TRUE(named(child, "rotate")) << child->name;
        sids.push_back(attribute(child, "sid"));
        std::vector<double> v = numbers(child);
        axes.push_back({v.at(0), v.at(1), v.at(2)});
    }
    // Exact comparison is fine here, since the components are plain zeros and ones.
    EXPECT_EQ(axes, (std::vector<std::vector<double>>{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
    // One rotation controller drives all three angles.
    EXPECT_EQ(sids, (std::vector<std::string>{"rotationZ", "rotationY", "rotationX"}));
    int count = 0;
    EXPECT_LT(difference(composedTransform(element, count), spinning->GetNodeTM(800)), 1e-5);
    // The transform must also differ clearly from the one at time 0; otherwise an export that
    // sampled the wrong time could pass.
    EXPECT_GT(difference(composedTransform(element, count), spinning->GetNodeTM(0)), 1e-2);
}

// For random local transforms (non-uniform scale along rotated axes, mirrored
// scale, rotated pivots), the exported elements composed by the data model
// give back the host node's local matrix, and the pivot node its offset.
TEST_F(VisualScene, TransformElementsGiveBackTheLocalMatrix)
{
    // The fixed seed repeats the same scenes on each run with a given compiler and standard
    // library. Other ones may draw different values, so the checks compare matrices with each
    // other and not with stored numbers.
    std::mt19937 random(20141107);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> factor(0.3f, 2.5f);
    // The small shift in z keeps three draws of zero from giving an axis without length, which
    // could not be normalized.
    auto randomAxis = [&] { return Normalize(Point3(unit(random), unit(random), unit(random)) + Point3(0.0f, 0.0f, 0.01f)); };
    auto randomQuat = [&] { return Quat(AngAxis(randomAxis(), unit(random) * PI)); };

    std::vector<std::pair<INode*, Matrix3>> placed;
    // Shallow hierarchies: deep chains of scales lose float precision in the
    // world transforms the local ones are taken from.
    std::vector<INode*> parents{nullptr};
    std::map<INode*, int> depth{{nullptr, 0}};
    for (int i = 0; i < 200; ++i) {
        Matrix3 stretch;
        randomQuat().MakeMatrix(stretch);
        Point3 scale(factor(random), factor(random), factor(random));
        // Every seventh node is mirrored along one axis, which gives its matrix a negative
        // determinant.
        if (i % 7 == 0)
            scale.x = -scale.x;
        // Turning back, scaling and turning again scales along axes that are themselves rotated. A
        // rotation and a scale along the node's axes cannot express that in general.
        Matrix3 local = Inverse(stretch) * ScaleMatrix(scale) * stretch;
        Matrix3 rotation;
        randomQuat().MakeMatrix(rotation);
        local = local * rotation;
        local.Translate(Point3(unit(random) * 10, unit(random) * 10, unit(random) * 10));
        // Every eleventh node is at rest in its parent. This wins over mirroring for 0, 77 and
        // 154, and the random draws have been made by then, so the sequence for later nodes is
        // unaffected.
        if (i % 11 == 0)
            local = Matrix3(true);
        INode* parent = parents[std::size_t(random() % parents.size())];
        // The index in the name keeps the ids unique: node 27 is called nb27 and is looked up as
        // node-nb27.
        INode* node = place(u"n" + std::u16string(1, char16_t(u'a' + i % 26)) + Tavrin::toWideString(std::to_string(i)), local, parent);
        node->SetObjOffsetPos(Point3(unit(random), unit(random), unit(random)));
        node->SetObjOffsetRot(randomQuat());
        node->SetObjOffsetScale(ScaleValue(Point3(factor(random), factor(random), factor(random))));
        node->SetObjectRef(CreateNewTriObject());
        placed.emplace_back(node, local);
        depth[node] = depth[parent] + 1;
        // Nodes at depth 1 and 2 may become parents, so no node lies deeper than 3.
        if (depth[node] < 3)
            parents.push_back(node);
    }

    Document doc(exportScene(""));
    ASSERT_NE(doc.doc, nullptr);
    std::map<std::string, xmlNode*> nodes;
    collectNodes(xmlDocGetRootElement(doc.doc), nodes);
    for (const auto& [node, local] : placed) {
        std::string id = "node-" + Orvane::StringUtils::wideToUtf8(node->GetName());
        ASSERT_EQ(nodes.count(id), 1u) << id;
        xmlNode* element = nodes.at(id);
        int count = 0;
        // The local matrix is taken from the stored world transforms again, with the float
        // rounding that went into them. The document has to match this one closely; the matrix
        // first asked for gets a tolerance ten times wider.
        Matrix3 actualLocal = node->GetNodeTM(0);
        if (node->GetParentNode() && !node->GetParentNode()->IsRootNode())
            actualLocal = actualLocal * Inverse(node->GetParentNode()->GetNodeTM(0));
        EXPECT_LT(difference(composedTransform(element, count), actualLocal), 1e-5) << id;
        EXPECT_LT(difference(composedTransform(element, count), local), 1e-4) << id;

        xmlNode* offset = nullptr;
        // The pivot node is the child node without an id; scene nodes below this one have ids and
        // are passed over.
        for (xmlNode* child = element->children; child; child = child->next)
            if (named(child, "node") && attribute(child, "id").empty())
                offset = child;
        ASSERT_NE(offset, nullptr) << id;
        EXPECT_LT(difference(composedTransform(offset, count), node->GetObjOffsetTM()), 1e-5) << id;
    }
}

}  // namespace

namespace {

// Adds references to other scene files to the fixture. Each is a separate root node with one
// child, registered with the host scene together with the node it is bound to, or null for none.
class VisualSceneXRefs : public VisualScene {
protected:
    INode* addXRef(const std::u16string& file, INode* parent)
    {
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        INode* child = scene().create<INode>();
        child->SetName(u"wall");
        root->AttachChild(child, 0);
        scene().root()->XRefScenes().push_back({file, 0, root, parent});
        return root;
    }
};

TEST_F(VisualSceneXRefs, InstancesSitInTheirParentNodeOrUnderXRefs)
{
    INode* anchor = scene().createNode(u"anchor");
    addXRef(u"C:\\scenes\\house.max", anchor);
    addXRef(u"C:\\scenes\\shed.max", nullptr);
    Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
    {
        Tavrin::ExportSession session(core(), native("out\\xrefs.dae"), &xrefIds, false);
        // Without an XRef folder the references stay relative to the document.
        session.getOptions().setXRefFolder("");
        ASSERT_TRUE(session.getNodeTree().build(false));
        Tavrin::ExportNode* anchorNode = session.getNodeTree().findExportNode(anchor);
        // The flag and the sid are set by hand between building the tree and writing it; the
        // expected text shows them as type JOINT and sid joint0.
        anchorNode->setFlag(Tavrin::ExportNode::FLAG_JOINT);
        anchorNode->setSid(session.getNodeTree().nextJointSid());
        session.writeDocument();
    }
    std::string document = readFile(mSandbox / "out/xrefs.dae");
    // The match covers line breaks and indentation, so it also proves that the instance is the
    // first thing inside the anchor node.
    EXPECT_NE(document.find("<node id=\"node-anchor\" name=\"anchor\" sid=\"joint0\" type=\"JOINT\">\n"
                            "        <instance_node url=\"house.dae#node-_\"/>"),
              std::string::npos)
        << document;
    // The shed has no parent node, so its instance goes into a node called XRefs, which is written
    // without an id.
    EXPECT_NE(document.find("<node name=\"XRefs\" type=\"NODE\">\n        <instance_node url=\"shed.dae#node-_\"/>"),
              std::string::npos)
        << document;
    // XRef documents are written only with the XRef option on.
    EXPECT_FALSE(std::filesystem::exists(mSandbox / "out/house.dae"));
}

// The leading digit and the first space become two underscores; the space, ampersand and space
// after wheels become three. The digit is replaced although the id has a prefix before it, because
// the name attribute gets the same repaired text.
TEST_F(VisualScene, NodeNamesAreRepaired)
{
    scene().createNode(u"2 wheels & more");
    exportScene("");
    std::string document = readFile(mSandbox / "out/scene.dae");
    EXPECT_NE(document.find("<node id=\"node-__wheels___more\" name=\"__wheels___more\" type=\"NODE\">"),
              std::string::npos)
        << document;
}

}  // namespace

namespace {

// Two nodes at x 1 and x 3 share one skinned object. The check fails if the second node takes over
// the first one's transform or loses its own.
TEST_F(VisualScene, SharedSkinnedObjects)
{
    auto* skin = scene().create<SkinModifier>();
    skin->AddBone(scene().createNode(u"bone"), Matrix3());
    IDerivedObject* skinned = CreateDerivedObject(CreateNewTriObject());
    skinned->AddModifier(skin);
    INode* first = place(u"first", TransMatrix(Point3(1.0f, 0.0f, 0.0f)));
    first->SetObjectRef(skinned);
    INode* second = place(u"second", TransMatrix(Point3(3.0f, 0.0f, 0.0f)));
    second->SetObjectRef(skinned);

    Document doc(exportScene(""));
    std::map<std::string, xmlNode*> nodes;
    collectNodes(xmlDocGetRootElement(doc.doc), nodes);
    int count = 0;
    // Every user of a skinned object carries its own transform, as any node does (its children
    // stand on it); the skin is written relative to the first.
    EXPECT_LT(difference(composedTransform(nodes.at("node-first"), count), TransMatrix(Point3(1.0f, 0.0f, 0.0f))),
              1e-6);
    // A pure move needs a single element; a rotation or scale at rest must not be written beside
    // it.
    EXPECT_EQ(count, 1);
    EXPECT_LT(difference(composedTransform(nodes.at("node-second"), count), TransMatrix(Point3(3.0f, 0.0f, 0.0f))),
              1e-6);
    EXPECT_EQ(count, 1);
}

}  // namespace
