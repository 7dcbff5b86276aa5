// Values of host parameter blocks copied into an element's extra technique,
// the animated ones registered with the animation exporter.
#pragma once

#include <string>

#include "writer/LibraryBase.h"

class IParamBlock;
class IParamBlock2;

namespace Tavrin {

class AnimationExporter;
class ExportOptions;
class ExportSession;

// One row of a parameter table: the block's parameter and the element it becomes.
struct ExtraParameter {
    // 0 float, 1 int, 2 colour, 4 bool; the block's own type decides.
    int type;
    // Parameter index, or ParamID (low 16 bits) for ParamID-based blocks.
    int number;
    const char* name;
};

// Base of the exporters that copy parameter blocks into extras.
class Extra {
public:
    // The profile of the host's own extras.
    static const std::string PROFILE;

    explicit Extra(ExportSession& session);
    virtual ~Extra();

    // The element whose extra receives the parameters.
    void setExtraTechnique(Wendric::BaseExtraTechnique* extraTechnique) { mExtraTechnique = extraTechnique; }

    // Float, int and bool parameters of an index-based block under the profile's child element.
    void writeParamTable(const std::string& childName, const ExtraParameter* table, int rowCount, IParamBlock* block,
                         const std::string& elementId);
    // The same for a ParamID-based block.
    void writeParamList(const std::string& childName, const ExtraParameter* table, int rowCount,
                        IParamBlock2* block, const std::string& elementId);

protected:
    Wendric::StreamWriter* mStreamWriter;
    AnimationExporter* mAnimationExporter;
    const ExportOptions* mOptions;
    Wendric::BaseExtraTechnique* mExtraTechnique = nullptr;
};

}  // namespace Tavrin
