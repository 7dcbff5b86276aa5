/*
 * Turns tables of named rows into child parameters of an extra technique, taking the values from
 * either kind of host parameter block. Both table methods find each row's parameter in the block,
 * then hand its type, controller and value readers to one shared row writer, so the type and sid
 * rules are the same for both. An animated row is also registered with the session's animation
 * exporter under the same sid that is written with the value.
 */
#include "exporter/Extra.h"

#include "exporter/AnimationExporter.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Animatable.h"
#include "hostlink/SharedNames.h"

namespace Tavrin {

const std::string Extra::PROFILE = HOST_EXTRA_PROFILE;

// The animation exporter pointer is copied here, and the session has one only while it writes its
// document. An object built outside that time registers no animation.
Extra::Extra(ExportSession& session)
    : mStreamWriter(&session.getWriter()), mAnimationExporter(session.getAnimationExporter()),
      mOptions(&session.getOptions())
{
}

Extra::~Extra() = default;

namespace {

// One row: bools always without sid; floats and ints with the row's name as
// sid when their controller is animated, registered through `animate`.
template <typename ReadFloat, typename ReadInt, typename Animate>
void writeRow(Wendric::BaseExtraTechnique& target, const std::string& childName, const ExtraParameter& parameter,
              int type, Control* controller, ReadFloat readFloat, ReadInt readInt, Animate animate)
{
    // The readers are called only once the type is known, so a block is never asked for a float
    // from an int or bool parameter.
    if (type == TYPE_BOOL) {
        target.addExtraTechniqueChildParameter(Extra::PROFILE, childName, parameter.name, readInt() != 0);
        return;
    }
    // Parameters of other types, such as colours, write nothing.
    if (type != TYPE_FLOAT && type != TYPE_INT)
        return;
    std::string sid;
    if (controller && controller->IsAnimated()) {
        sid = parameter.name;
        animate(sid);
    }
    if (type == TYPE_FLOAT)
        target.addExtraTechniqueChildParameter(Extra::PROFILE, childName, parameter.name, readFloat(), sid);
    else
        target.addExtraTechniqueChildParameter(Extra::PROFILE, childName, parameter.name,
                                               static_cast<int32_t>(readInt()), sid);
}

}  // namespace

void Extra::writeParamTable(const std::string& childName, const ExtraParameter* table, int rowCount,
                            IParamBlock* block, const std::string& elementId)
{
    if (!block || !mExtraTechnique)
        return;
    // Values are sampled at the animation start, also for animated parameters.
    TimeValue t = mOptions->animationStart();
    for (int row = 0; row < rowCount; ++row) {
        const ExtraParameter& parameter = table[row];
        int number = parameter.number;
        // Here the row number is an index: with NumParams() of 5, rows numbered 0 to 4 are written
        // and 5 is skipped.
        if (number < 0 || number >= block->NumParams())
            continue;
        writeRow(
            *mExtraTechnique, childName, parameter, block->GetParameterType(number), block->GetController(number),
            [&] { return block->GetFloat(number, t); }, [&] { return block->GetInt(number, t); },
            [&](const std::string& sid) {
                if (mAnimationExporter)
                    mAnimationExporter->addAnimatedParameter(block, number, elementId, sid, nullptr);
            });
    }
}

void Extra::writeParamList(const std::string& childName, const ExtraParameter* table, int rowCount,
                           IParamBlock2* block, const std::string& elementId)
{
    if (!block || !mExtraTechnique)
        return;
    TimeValue t = mOptions->animationStart();
    for (int row = 0; row < rowCount; ++row) {
        const ExtraParameter& parameter = table[row];
        // Here the row number holds a parameter ID in its low 16 bits, so 65539 (0x10003) gives ID
        // 3. IDs the block lacks are skipped below.
        ParamID id = static_cast<ParamID>(parameter.number & 0xffff);
        if (block->IDtoIndex(id) < 0)
            continue;
        // Controllers are reached by anim number, not by ID; -1 means there is none, and the row
        // is written as unanimated.
        int animNum = block->GetAnimNum(id, 0);
        writeRow(
            *mExtraTechnique, childName, parameter, block->GetParameterType(id),
            animNum == -1 ? nullptr : block->GetControllerByAnimNum(animNum),
            [&] { return block->GetFloat(id, t, 0); }, [&] { return block->GetInt(id, t, 0); },
            [&](const std::string& sid) {
                if (mAnimationExporter)
                    mAnimationExporter->addAnimatedParameter2(block, id, elementId, sid, nullptr, nullptr);
            });
    }
}

}  // namespace Tavrin
