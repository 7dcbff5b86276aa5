// Reads back what the exporter writes into extras of the profile
// "Vellanor3dsMax": skylight parameters of lights, bump maps of effects and
// the channel names of morphs.
#pragma once

#include "framework/UniqueId.h"
#include "importer/ImporterBase.h"
#include "importer/LoaderInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Tavrin {

// Skylight parameters of one light; a new skylight element starts from these.
struct SkyLightParameters {
    float colorMapAmount = 100.0f;
    bool colorMapOn = true;
    int32_t raysPerSample = 20;
    float mode = 1.0f;
    float multiplier = 1.0f;
    // Bits 0x3BA3D700, as the exporter's own default.
    float rayBias = 0.0049999952f;
    bool castShadows = false;
    bool intensityOn = true;
};

// Bump-map parameters of one effect.
struct BumpParameters {
    // 1 for a height field.
    int32_t bumpType = 0;
    // Position of the bump's texture among the effect's extra texture records.
    std::optional<uint64_t> textureIndex;
};

class ExtraDataHandler : public Morrask::IExtraDataCallbackHandler, public ImporterBase {
public:
    explicit ExtraDataHandler(DocumentImporter* documentImporter) : ImporterBase(documentImporter) {}
    ~ExtraDataHandler() override = default;

    bool elementBegin(const char* elementName, const char** attributes) override;
    bool elementEnd(const char* elementName) override;
    bool textData(const char* text, uint64_t length) override;
    bool parseElement(const char* profileName, const uint32_t& elementHash, const Daskel::UniqueId& uniqueId,
                      Daskel::Object* object) override;

    // Hashes of the elements whose extras hold those techniques: a light and an effect's technique.
    static constexpr uint32_t LIGHT_HASH = 0x72FDF4;
    static constexpr uint32_t TECHNIQUE_HASH = 0x9F57205;
    // A morph's own extra.
    static constexpr uint32_t MORPH_HASH = 0x746968;

private:
    enum State : int32_t { OUTSIDE = 0, IN_SKYLIGHT = 1, IN_BUMP = 2, IN_CHANNEL_NAME = 3 };

    std::string text;
    int32_t state = OUTSIDE;
    // The hash of the element whose technique is being read.
    uint32_t holderHash = 0;
    Daskel::UniqueId objectId;
    Daskel::Object* object = nullptr;
    SkyLightParameters skyLight;
    BumpParameters bump;
};

// rays_per_sample: blanks skipped, an optional sign, then decimal digits; empty when
// nothing is stored. Accumulates in unsigned 32-bit arithmetic (wrapping).
std::optional<int32_t> parseRaysPerSample(const std::string& text);

}  // namespace Tavrin
