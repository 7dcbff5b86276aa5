// A node's world transform is kept once worked out; every change that moves a node, through
// its own controller, an ancestor's, a shared controller or the links, shows in the next one.
#include "host/sdk/ImportObjects.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace {

// The world transform by definition: each local transform onto its parent's, from the top.
Matrix3 productOfLocals(INode* node, TimeValue t)
{
    // The walk goes upward, so the node itself lands first and its topmost ancestor last; the
    // reversed loop below then starts from the top. A root node ends the walk and adds nothing.
    std::vector<INode*> chain;
    for (INode* n = node; n != nullptr && !n->IsRootNode(); n = n->GetParentNode())
        chain.push_back(n);
    // Begins as the identity, so the topmost node gets just its own controller's value.
    Matrix3 tm;
    // A node without a transform controller is passed over, which leaves it exactly on its parent.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (Control* c = (*it)->GetTMController()) {
            // With CTRL_RELATIVE the controller applies its local transform onto what tm holds: tm
            // goes in as the parent's world transform and comes out as this node's. The interval
            // is not looked at, because nothing is kept here.
            Interval valid;
            c->GetValue(t, &tm, valid, CTRL_RELATIVE);
        }
    return tm;
}

// Key cannot be deduced from the arguments, so callers name it and the value converts to the type
// of its val member.
template <typename Key>
Key key(TimeValue t, decltype(Key::val) v)
{
    Key k;
    k.time = t;
    k.val = v;
    return k;
}

// Neither step is checked: the node must have a transform controller, and its position controller
// must be a BezierPoint3Control. The cases call this before they replace either one.
BezierPoint3Control* positionOf(INode* n)
{
    return static_cast<BezierPoint3Control*>(n->GetTMController()->GetPositionController());
}

// A controller of a class the stand-in does not know: its value is what the test sets, with
// no word of the change.
class Wandering : public PRSControl {
public:
    Class_ID ClassID() override { return Class_ID(0x51, 0x52); }
    CtrlValue Evaluate(TimeValue) override
    {
        CtrlValue v;
        v.m = TransMatrix(at);
        return v;
    }
    // Written directly by the last case. No call goes with the write, so nothing that holds an
    // older transform hears of it.
    Point3 at{1, 0, 0};
};

// top -> middle -> bottom, and beside them other -> below, whose transform controller is
// top's.
struct Chain {
    explicit Chain(Scene& s) : scene(s)
    {
        top = s.createNode(u"top");
        middle = s.createNode(u"middle", top);
        bottom = s.createNode(u"bottom", middle);
        other = s.createNode(u"other");
        below = s.createNode(u"below", other);
        // Parents are placed before their children, because each later matrix is built from the
        // parent's GetNodeTM. Row vectors apply the left factor first: bottom is scaled by 2,
        // moved 4 along y and then carried by middle.
        top->SetNodeTM(0, TransMatrix(Point3(1, 2, 3)));
        middle->SetNodeTM(0, RotateZMatrix(0.5f) * top->GetNodeTM(0));
        bottom->SetNodeTM(0, ScaleMatrix(Point3(2, 2, 2)) * TransMatrix(Point3(0, 4, 0)) * middle->GetNodeTM(0));
        // From here a change inside top's controller also moves other and below, though no link
        // joins the two branches.
        other->SetTMController(top->GetTMController());
        // Middle moves between frames 0 and 10.
        positionOf(middle)->Keys() = {key<IBezPoint3Key>(0, Point3(0, 0, 0)), key<IBezPoint3Key>(1600, Point3(8, 0, 0))};
    }
    // Held by reference, so the scene must be built before the chain and outlive it.
    Scene& scene;
    INode *top, *middle, *bottom, *other, *below;
};

// Each case asks for the transforms, makes one change and asks again. The expected value comes
// from productOfLocals, which reads controllers and links and never a node's own transform, so a
// stale answer cannot agree with itself.
TEST(KeptTransforms, EveryChangeThatMovesANodeShowsInItsNextTransform)
{
    struct Case {
        const char* what;
        std::function<void(Chain&)> change;
        // False where the change keeps the world transforms as they were at time 0.
        bool moves = true;
    };
    const Case cases[] = {
        {"a key appended to an ancestor's position",
         [](Chain& c) {
             IBezPoint3Key k = key<IBezPoint3Key>(800, Point3(0, 0, 5));
             GetKeyControlInterface(positionOf(c.top))->AppendKey(&k);
         }},
        {"a key set", [](Chain& c) {
             // Index 1 is the key at 1600, so middle now travels towards (0, 9, 0) instead of (8,
             // 0, 0). Time 0 is unaffected; the difference shows between the keys.
             IBezPoint3Key k = key<IBezPoint3Key>(1600, Point3(0, 9, 0));
             GetKeyControlInterface(positionOf(c.middle))->SetKey(1, &k);
         }},
        {"the keys taken away", [](Chain& c) { GetKeyControlInterface(positionOf(c.middle))->SetNumKeys(0); }},
        {"keys put in order",
         [](Chain& c) {
             auto* keys = GetKeyControlInterface(positionOf(c.middle));
             // Earlier than both existing keys but appended behind them, so the list runs 0, 1600,
             // -1600 until it is sorted.
             IBezPoint3Key early = key<IBezPoint3Key>(-1600, Point3(0, 0, 7));
             keys->AppendKey(&early);
             // Asked for while the keys are out of order, and again once sorted.
             c.bottom->GetNodeTM(400);
             keys->SortKeys();
         }},
        {"the value at rest of a rotation's part",
         [](Chain& c) {
             // Default() gives a reference, so the assignment reaches the controller without
             // passing through SetValue.
             static_cast<BezierFloatControl*>(c.top->GetTMController()->GetRotationController()->GetXController())
                 ->Default() = 1.0f;
         }},
        {"keys of a scale through the builder's list",
         [](Chain& c) {
             auto* scale = static_cast<BezierScaleControl*>(c.middle->GetTMController()->GetScaleController());
             scale->Keys().push_back(key<IBezScaleKey>(0, ScaleValue(Point3(3, 3, 3))));
         }},
        {"a value set on a position",
         [](Chain& c) {
             Point3 p(0, 0, -2);
             c.top->GetTMController()->GetPositionController()->SetValue(0, &p);
         }},
        {"a transform set through the packet",
         [](Chain& c) {
             // The packet pairs the new transform with the parent's world transform, which is
             // top's because middle hangs from top.
             SetXFormPacket packet(TransMatrix(Point3(5, 5, 5)), c.top->GetNodeTM(0));
             c.middle->GetTMController()->SetValue(0, &packet);
         }},
        {"an ancestor's world transform set", [](Chain& c) { c.top->SetNodeTM(0, RotateXMatrix(1.0f)); }},
        {"a position controller replaced",
         [](Chain& c) {
             auto* p = c.scene.create<BezierPoint3Control>(HYBRIDINTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID);
             // Set before the controller is attached, so that the replacement itself is the one
             // change the chain can notice. The two cases after this one keep the same order.
             p->Default() = Point3(0, 0, 30);
             c.top->GetTMController()->SetPositionController(p);
         }},
        {"a rotation assigned",
         [](Chain& c) {
             auto* r = c.scene.create<BezierRotationControl>(HYBRIDINTERP_ROTATION_CLASS_ID, CTRL_ROTATION_CLASS_ID);
             r->Default() = Quat(AngAxis(Point3(0, 1, 0), 0.7f));
             // Slot 1 of a transform controller is its rotation; position is 0 and scale is 2.
             c.middle->GetTMController()->AssignController(r, 1);
         }},
        {"a part of an Euler rotation assigned",
         [](Chain& c) {
             auto* f = c.scene.create<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
             f->Default() = 0.3f;
             c.top->GetTMController()->GetRotationController()->AssignController(f, 2);
         }},
        {"an ancestor's transform controller replaced",
         [](Chain& c) {
             PRSControl* prs = c.scene.createDefaultPRS();
             static_cast<BezierPoint3Control*>(prs->GetPositionController())->Default() = Point3(-4, 0, 0);
             c.middle->SetTMController(prs);
         }},
        {"a transform controller taken away", [](Chain& c) { c.middle->SetTMController(nullptr); }},
        {"a branch linked elsewhere",
         [](Chain& c) {
             INode* elsewhere = c.scene.createNode(u"elsewhere");
             elsewhere->SetNodeTM(0, TransMatrix(Point3(0, 0, 50)));
             // With 0 the branch keeps its local transforms and is carried along by the new
             // parent. The next case passes 1, which keeps the world place instead, so it expects
             // no move at time 0.
             elsewhere->AttachChild(c.middle, 0);
         }},
        {"a branch linked elsewhere keeping its place", [](Chain& c) { c.other->AttachChild(c.middle, 1); }, false},
        {"a branch unlinked", [](Chain& c) { c.middle->Detach(0, 0); }},
        {"a node in the chain deleted",
         [](Chain& c) {
             // The pointer is cleared after the deletion so that the probes skip it. Bottom must
             // still stand where it stood at time 0.
             c.scene.deleteNode(c.middle);
             c.middle = nullptr;
         },
         false},
        {"an ancestor made a root", [](Chain& c) { c.middle->SetRoot(true); }},
        {"the scene root made an ordinary node",
         [](Chain& c) {
             c.scene.root()->SetTMController(c.scene.createDefaultPRS());
             // While the node counts as a root, productOfLocals stops short of it; only after this
             // does its transform take part in the chain.
             c.scene.root()->SetRoot(false);
             c.scene.root()->SetNodeTM(0, TransMatrix(Point3(0, 0, 100)));
         }},
        {"ticks per frame, which scaled handles hang on",
         [](Chain& c) {
             IBezPoint3Key a = key<IBezPoint3Key>(0, Point3(0, 0, 0)), b = key<IBezPoint3Key>(1600, Point3(0, 0, 10));
             for (IBezPoint3Key* k : {&a, &b}) {
                 k->flags = SetOutTanType(SetInTanType(BEZKEY_SCALEDLENGTHS, BEZKEY_USER), BEZKEY_USER);
                 k->intan = k->outtan = Point3(0, 0, 0.01f);
                 k->inLength = k->outLength = Point3(1, 1, 1);
             }
             positionOf(c.top)->Keys() = {a, b};
             // Gets a transform worked out with the old ticksPerFrame. No controller or link
             // changes afterwards, so the scene's setting alone makes it out of date.
             c.bottom->GetNodeTM(400);
             c.scene.ticksPerFrame = 80;
         }},
        {"a controller of another class changed without a word",
         [](Chain& c) {
             auto* wandering = c.scene.create<Wandering>();
             c.top->SetTMController(wandering);
             c.bottom->GetNodeTM(400);
             wandering->at = Point3(0, -6, 0);
         }},
    };
    // Deleted nodes are left out of the probes.
    INode* Chain::*const nodes[] = {&Chain::top, &Chain::middle, &Chain::bottom, &Chain::other, &Chain::below};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene scene;
        ScopedCurrentScene current(scene);
        Chain chain(scene);
        // Kept at one time, asked for at that time and at another.
        std::vector<Matrix3> before, atStart;
        for (INode* Chain::*n : nodes) {
            atStart.push_back((chain.*n)->GetNodeTM(0));
            EXPECT_EQ((chain.*n)->GetNodeTM(400), productOfLocals(chain.*n, 400));
            // The last question before the change is for time 400, which is also the first time
            // probed after it, where a stale answer would surface.
            before.push_back((chain.*n)->GetNodeTM(400));
        }
        k.change(chain);
        bool moved = false;
        for (std::size_t i = 0; i < std::size(nodes); ++i) {
            // Read through the member pointer after the change, so a node that the case cleared is
            // seen as null.
            INode* n = chain.*nodes[i];
            if (n == nullptr)
                continue;
            for (TimeValue t : {400, 1200, 400})
                EXPECT_EQ(n->GetNodeTM(t), productOfLocals(n, t)) << "node " << i << " at " << t;
            // One moved node is enough, since a change low in the chain leaves the nodes above it
            // alone. Cases that keep the place compare at time 0 with a tolerance, as new local
            // transforms bring rounding.
            if (k.moves)
                moved = moved || !(n->GetNodeTM(400) == before[i]);
            else
                EXPECT_TRUE(n->GetNodeTM(0).Equals(atStart[i], 1e-4f)) << "node " << i;
        }
        // For a case that keeps the place, moved is never set and both sides are false.
        EXPECT_EQ(moved, k.moves);
    }
}

}  // namespace
