// The profile_CG profile of a material that carries a DirectX effect file.
#pragma once

#include <cstdint>
#include <string>

#include "host/sdk/Materials.h"
#include "writer/Effects.h"

namespace Tavrin {

class EffectExporter;
class ExportNode;
class ExportSession;

// Writes the include, the shader's parameters as newparams, and the surfaces
// and samplers of its bitmaps; registers its animated floats.
class HwShaderExporter {
public:
    HwShaderExporter(ExportSession& session, EffectExporter& effects);
    virtual ~HwShaderExporter();

    void writeShader(const std::string& effectId, Wendric::EffectProfile& profile, ExportNode& node, Mtl* material);
    void registerAnimatedParameters(const std::string& effectId, Mtl* material);
    void writeProfile(Mtl* material);
    void writeParameters(Mtl* material);

    void writeStringParameter(const std::string& name, const std::string& text);
    void writeSamplerParameter(const std::string& name, PBBitmap* bitmap);
    void addSamplerImage(PBBitmap* bitmap, Wendric::Sampler& sampler);
    void writeFloatValues(const std::string& name, int32_t valueType, const float* values, int count);
    void writeIntValue(const std::string& name, int32_t valueType, int value);

private:
    void logWarning(const std::string& text) const;

    ExportSession& mSession;
    EffectExporter& mEffects;
    Wendric::EffectProfile* mProfile = nullptr;
};

}  // namespace Tavrin
