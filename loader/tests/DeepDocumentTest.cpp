// Documents whose depth their references decide: chains of formula calls and of
// instances that a recursive walk would follow one call deeper per link. Each runs on a
// thread with a small stack, so that a large default stack hides no regression.
#include "LoaderTestSupport.h"
#include "loader/tests/DeepDocuments.h"

#include "loader/DocumentProcessor.h"
#include "loader/KinematicsRecords.h"
#include "loader/KinematicsSceneCreator.h"

#include "base/testing/SmallStack.h"
#include "mathml/FormulaNodes.h"

#include <gtest/gtest.h>

using namespace LoaderTest;
using Morrask::SidAddress;
using Morrask::SidTreeNode;
using VellanorTesting::runOnSmallStack;

namespace {

// The formulas of every write: for each, the length of the chain of fragments its
// expression starts, and what ends it.
class ChainWriter : public RecordingWriter {
public:
    bool writeFormulas(const Daskel::Formulas* formulas) override {
        for (const Daskel::Formula* formula : *formulas) {
            if (formula->name != "f0" || formula->expressions.getCount() != 1) {
                continue;
            }
            const FormulaNode* node = formula->expressions[0];
            chain = 0;
            while (node != nullptr && node->getType() == FormulaNode::FRAGMENT) {
                ++chain;
                node = static_cast<const FragmentNode*>(node)->getRoot();
            }
            endsInConstant = node != nullptr && node->getType() == FormulaNode::CONSTANT;
        }
        count += formulas->getCount();
        return RecordingWriter::writeFormulas(formulas);
    }
    uint64_t count = 0;
    int chain = -1;
    bool endsInConstant = false;
};

TEST(DeepDocumentTest, LongChainOfFormulaCallsIsLinkedWhole) {
    // 20,000 calls exhausted the stack of a linker that recursed once per call.
    static constexpr int COUNT = 20000;
    const std::string text = DeepDocuments::chainedFormulas(COUNT);
    runOnSmallStack([&] {
        RecordingErrors errors;
        ChainWriter writer;
        Morrask::DocumentLoader loader(&errors);
        EXPECT_TRUE(loadText(loader, writer, text));
        EXPECT_TRUE(errors.errors.empty()) << (errors.errors.empty() ? std::string() : errors.errors[0].message);
        EXPECT_EQ(writer.count, uint64_t{COUNT});
        EXPECT_EQ(writer.chain, COUNT - 1);
        EXPECT_TRUE(writer.endsInConstant);
    });
}

TEST(DeepDocumentTest, FormulasCalledAlongManyPathsAreLinkedOnce) {
    // Each formula calls the next twice: walking the called expression again from every
    // caller took time doubling with each formula.
    std::string body = "<library_formulas>";
    static constexpr int COUNT = 64;
    for (int i = 0; i < COUNT; ++i) {
        const std::string next = "g" + std::to_string(i + 1);
        const std::string call = "<apply><csymbol definitionURL=\"#" + next + "\">" + next + "</csymbol></apply>";
        body += "<formula id=\"g" + std::to_string(i) + "\"><target><float>0</float></target><technique_common>"
                "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" +
                (i + 1 < COUNT ? "<apply><plus/>" + call + call + "</apply>" : std::string("<cn>1</cn>")) +
                "</math></technique_common></formula>";
    }
    body += "</library_formulas>";
    runOnSmallStack([&] {
        RecordingErrors errors;
        RecordingWriter writer;
        Morrask::DocumentLoader loader(&errors);
        EXPECT_TRUE(loadText(loader, writer, document15(body)));
        EXPECT_TRUE(errors.errors.empty()) << (errors.errors.empty() ? std::string() : errors.errors[0].message);
        EXPECT_EQ(writer.formulaWrites, 1);
    });
}

// A SID tree of models m0 ... m(count-1), each holding an instance "i" of the next; the
// last one holds "x".
struct InstanceChain {
    explicit InstanceChain(int count)
        : file(loader, Orvane::URI("file:///d.dae"), errorAdapter, Morrask::ObjectKinds::ALL, loader.loadedKinds()) {
        for (int k = 0; k < count; ++k) {
            file.addToSidTree(("m" + std::to_string(k)).c_str(), nullptr);
            if (k + 1 < count) {
                SidTreeNode* instance = file.addToSidTree(nullptr, "i");
                records.push_back(std::make_unique<Morrask::IntermediateInstance>(
                    Orvane::URI("#m" + std::to_string(k + 1)), Daskel::UniqueId()));
                instance->setTarget(records.back().get(), Morrask::SID_TARGET_INTERMEDIATE);
            } else {
                last = file.addToSidTree(nullptr, "x");
            }
            file.moveUpInSidTree();
            file.moveUpInSidTree();
        }
    }
    SidTreeNode* instanceTo(const char* id, const std::string& url) {
        SidTreeNode* node = file.addToSidTree(id, nullptr);
        records.push_back(std::make_unique<Morrask::IntermediateInstance>(Orvane::URI(url), Daskel::UniqueId()));
        node->setTarget(records.back().get(), Morrask::SID_TARGET_INTERMEDIATE);
        file.moveUpInSidTree();
        return node;
    }
    Morrask::DocumentLoader loader{nullptr};
    Morrask::SaxParserErrorHandler errorAdapter{nullptr};
    Morrask::FileLoader file;
    std::vector<std::unique_ptr<Morrask::IntermediateInstance>> records;
    SidTreeNode* last = nullptr;
};

TEST(DeepDocumentTest, AddressesFollowLongChainsOfInstancesAndStopAtLoops) {
    static constexpr int COUNT = 4000;
    runOnSmallStack([] {
        InstanceChain chain(COUNT);
        std::vector<std::string> sids(COUNT - 1, "i");
        sids.push_back("x");
        const SidAddress through("m0", sids, SidAddress::MEMBER_SELECTION_NONE, std::string(), 0, 0, true);
        EXPECT_EQ(chain.file.resolveSid(through), chain.last);
        sids.back() = "y";
        const SidAddress missing("m0", sids, SidAddress::MEMBER_SELECTION_NONE, std::string(), 0, 0, true);
        EXPECT_EQ(chain.file.resolveSid(missing), nullptr);
        // Instances that lead back to themselves, at once or through another, resolve nothing.
        chain.instanceTo("self", "#self");
        chain.instanceTo("ping", "#pong");
        chain.instanceTo("pong", "#ping");
        for (const char* text : {"self/y", "ping/y", "ping/i/y"}) {
            EXPECT_EQ(chain.file.resolveSid(SidAddress(text)), nullptr) << text;
        }
    });
}

TEST(DeepDocumentTest, LongChainOfAttachedLinksIsPlacedAndFreed) {
    // A model whose links each hang on the one before through a joint: one placement for
    // every attachment and one for every attached link, in document order.
    static constexpr int COUNT = 20000;
    runOnSmallStack([] {
        Morrask::DocumentLoader loader(nullptr);
        Morrask::SaxParserErrorHandler errorAdapter(nullptr);
        Morrask::FileLoader file(loader, Orvane::URI("file:///d.dae"), errorAdapter, Morrask::ObjectKinds::ALL,
                                 loader.loadedKinds());
        Daskel::Joint joint(Daskel::UniqueId(Daskel::ClassIds::JOINT, 1, 0));
        file.addToSidTree("j", "j")->setTarget(&joint, Morrask::SID_TARGET_OBJECT);
        file.moveUpInSidTree();
        {
            auto model = std::make_unique<Morrask::KinematicsModelData>();
            model->url = Orvane::URI("file:///d.dae#model");
            auto root = std::make_unique<Morrask::KinematicsLinkData>();
            Morrask::KinematicsLinkData* link = root.get();
            for (int i = 0; i < COUNT; ++i) {
                auto attachment = std::make_unique<Morrask::KinematicsAttachmentData>();
                attachment->joint = SidAddress("j");
                Morrask::KinematicsLinkData* next = &attachment->link;
                link->attachments.push_back(std::move(attachment));
                link = next;
            }
            model->components.push_back(std::move(root));
            loader.kinematicsData().kinematicsModels.emplace("file:///d.dae#model", std::move(model));
            std::unique_ptr<Daskel::KinematicsScene> scene =
                Morrask::KinematicsSceneCreator(file, loader.kinematicsData()).createKinematicsScene();
            ASSERT_EQ(scene->kinematicsModels.getCount(), 1u);
            const Daskel::KinematicsModel& built = *scene->kinematicsModels[0];
            ASSERT_EQ(built.jointPlacements.getCount(), uint64_t{2 * COUNT});
            EXPECT_EQ(built.joints.getCount(), 1u);
            for (uint64_t i = 0; i < built.jointPlacements.getCount(); ++i) {
                // The attachment sits on link k, the link it carries is k + 1.
                ASSERT_EQ(built.jointPlacements[i]->linkNumber, (i + 1) / 2) << i;
            }
            loader.kinematicsData().kinematicsModels.clear();
        }
    });
}

}  // namespace
