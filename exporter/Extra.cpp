#include "exporter/Extra.h"

#include "exporter/AnimationExporter.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Animatable.h"

namespace Tavrin {

const std::string Extra::PROFILE = "Vellanor3dsMax";

Extra::Extra(ExportSession& session)
    : mStreamWriter(&session.getWriter()), mAnimationExporter(session.getAnimationExporter()),
      mOptions(&session.getOptions())
{
}

Extra::~Extra() = default;

void Extra::writeParamTable(const std::string& childName, const ExtraParameter* table, int rowCount,
                            IParamBlock* block, const std::string& elementId)
{
    if (!block || !mExtraTechnique)
        return;
    TimeValue t = mOptions->animationStart();
    for (int row = 0; row < rowCount; ++row) {
        const ExtraParameter& parameter = table[row];
        if (parameter.number < 0 || parameter.number >= block->NumParams())
            continue;
        int type = block->GetParameterType(parameter.number);
        if (type == TYPE_BOOL) {
            mExtraTechnique->addExtraTechniqueChildParameter(PROFILE, childName, parameter.name,
                                                             block->GetInt(parameter.number, t) != 0);
            continue;
        }
        if (type != TYPE_FLOAT && type != TYPE_INT)
            continue;
        Control* controller = block->GetController(parameter.number);
        std::string sid;
        if (controller && controller->IsAnimated()) {
            sid = parameter.name;
            if (mAnimationExporter)
                mAnimationExporter->addAnimatedParameter(block, parameter.number, elementId, sid, nullptr);
        }
        if (type == TYPE_FLOAT)
            mExtraTechnique->addExtraTechniqueChildParameter(PROFILE, childName, parameter.name,
                                                             block->GetFloat(parameter.number, t), sid);
        else
            mExtraTechnique->addExtraTechniqueChildParameter(PROFILE, childName, parameter.name,
                                                             static_cast<int32_t>(block->GetInt(parameter.number, t)),
                                                             sid);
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
        ParamID id = static_cast<ParamID>(parameter.number & 0xffff);
        if (block->IDtoIndex(id) < 0)
            continue;
        int type = block->GetParameterType(id);
        if (type == TYPE_BOOL) {
            mExtraTechnique->addExtraTechniqueChildParameter(PROFILE, childName, parameter.name,
                                                             block->GetInt(id, t, 0) != 0);
            continue;
        }
        if (type != TYPE_FLOAT && type != TYPE_INT)
            continue;
        int animNum = block->GetAnimNum(id, 0);
        Control* controller = animNum == -1 ? nullptr : block->GetControllerByAnimNum(animNum);
        std::string sid;
        if (controller && controller->IsAnimated()) {
            sid = parameter.name;
            if (mAnimationExporter)
                mAnimationExporter->addAnimatedParameter2(block, id, elementId, sid, nullptr, nullptr);
        }
        if (type == TYPE_FLOAT)
            mExtraTechnique->addExtraTechniqueChildParameter(PROFILE, childName, parameter.name,
                                                             block->GetFloat(id, t, 0), sid);
        else
            mExtraTechnique->addExtraTechniqueChildParameter(PROFILE, childName, parameter.name,
                                                             static_cast<int32_t>(block->GetInt(id, t, 0)), sid);
    }
}

}  // namespace Tavrin
