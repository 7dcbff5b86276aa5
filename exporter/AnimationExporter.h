// library_animations: every animated value that the other libraries meet,
// registered while they are written and written after the visual scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/sdk/Containers.h"
#include "host/sdk/Maths.h"
#include "writer/Animations.h"

class Control;
class INode;
class IParamBlock;
class IParamBlock2;
class IKeyControl;

namespace Tavrin {

class ConversionFunctor;
class ExportSession;

// The host node's transform at t relative to its parent (the scene root counts as none).
Matrix3 localTransform(INode* node, TimeValue t);

// Seconds per tick of the host, taken once at load: 1 / (frame rate * ticks per frame).
float secondsPerTick();
// Takes the host's frame rate and ticks per frame for secondsPerTick.
void initializeSecondsPerTick();

// One animated value: what it is, where it lives in the document and how it is read.
class Animation {
public:
    enum Kind : int {
        FLOAT = 0,
        POINT3 = 1,
        COLOR = 2,
        MATRIX = 3,
        POSITION_X = 4,
        POSITION_Y = 5,
        POSITION_Z = 6,
        ROTATION_X = 7,
        ROTATION_Y = 8,
        ROTATION_Z = 9,
        SCALE_ROTATION_AXIS = 10,
        INVERSE_SCALE_ROTATION_AXIS = 11,
    };

    // Source bits of writtenSources.
    enum SourceBits : int {
        INPUT_SOURCE = 0x01,
        OUTPUT_SOURCE = 0x02,
        IN_TANGENT_SOURCE = 0x04,
        OUT_TANGENT_SOURCE = 0x08,
        INTERPOLATION_SOURCE = 0x10,
    };

    // `parameterNames` (one per value, not owned) may be null; the functor is cloned.
    Animation(Control* controller, const std::string& id, const std::string& sid,
              const std::string* parameterNames, int kind, const ConversionFunctor* conversion = nullptr);
    Animation(const Animation& other);
    Animation& operator=(const Animation& other);
    virtual ~Animation();

    Control* getController() const { return mController; }
    INode* getNode() const { return mNode; }
    void setNode(INode* node) { mNode = node; }
    const std::string& getId() const { return mId; }
    const std::string& getSid() const { return mSid; }
    const std::string* getParameterNames() const { return mParameterNames; }
    int getIndex() const { return mIndex; }
    void setIndex(int index) { mIndex = index; }
    int getKind() const { return mKind; }
    int getWrittenSources() const { return mWrittenSources; }
    void addWrittenSources(int bits) { mWrittenSources |= bits; }
    const ConversionFunctor* getConversion() const { return mConversion.get(); }
    // The value through the functor, or unchanged without one.
    float convert(float value) const;

    // Values per sample of a kind; 0 for a kind outside the table.
    static int getDimension(int kind);
    int getDimension() const { return getDimension(mKind); }

private:
    Control* mController;
    INode* mNode = nullptr;
    std::string mId;
    std::string mSid;
    const std::string* mParameterNames;
    int mIndex = -1;
    int mKind;
    int mWrittenSources = 0;
    std::unique_ptr<ConversionFunctor> mConversion;
};

// Accessor parameter names that registrations pass: X Y Z, X Y Z ANGLE, TRANSFORM, ANGLE.
const std::string* point3ParameterNames();
const std::string* axisAngleParameterNames();
const std::string* matrixParameterNames();
const std::string* angleParameterNames();

// Collects the animated values of one document and writes them as one animation element.
class AnimationExporter : public Wendric::LibraryAnimations {
public:
    AnimationExporter(Wendric::StreamWriter& streamWriter, ExportSession& session);
    ~AnimationExporter() override;

    // Registrations: each returns true when at least one record was added.
    bool addAnimatedFloat(Control* controller, const std::string& id, const std::string& sid,
                          const std::string* parameterNames, const ConversionFunctor* conversion);
    bool addAnimatedIndexedFloat(Control* controller, const std::string& id, const std::string& sid, int index,
                                 const ConversionFunctor* conversion);
    bool addAnimatedPoint3(Control* controller, const std::string& id, const std::string& sid);
    bool addAnimatedColor(Control* controller, const std::string& id, const std::string& sid,
                          const std::string* parameterNames, const ConversionFunctor* conversion);
    // `kind` is SCALE_ROTATION_AXIS or INVERSE_SCALE_ROTATION_AXIS; without `check` the record is always added.
    bool addAnimatedAngleAxis(Control* controller, const std::string& id, const std::string& sid, int kind,
                              bool check);
    // The node's transform, sampled as a matrix with the sid "matrix".
    bool addAnimatedTransformation(INode* node, const std::string& id);
    // A float, percentage or colour parameter of an index-based block.
    bool addAnimatedParameter(IParamBlock* block, int index, const std::string& id, const std::string& sid,
                              const ConversionFunctor* conversion, const std::string* parameterNames = nullptr);
    // A float, percentage or colour parameter of a ParamID-based block.
    bool addAnimatedParameter2(IParamBlock2* block, int paramId, const std::string& id, const std::string& sid,
                               const std::string* parameterNames, const ConversionFunctor* conversion);
    // Appends a copy of a record built and tested by the caller.
    void addAnimation(const Animation& animation);

    // True when the record's value changes over its keys or samples.
    bool isAnimated(const Animation& animation);
    // True when the controller or one of its parts must be sampled as a matrix.
    static bool containsSpecialController(Control* controller);

    // Writes every record: sources, then samplers, then channels.
    void writeLibrary();

    static std::string getBaseId(const Animation& animation);
    static std::string getTarget(const Animation& animation);

    // Moves `angles` by whole turns, or to the equivalent triple, to lie nearest `previous`.
    static void makeEulerContinuous(const float previous[3], float angles[3]);

    // The sampled ticks [start, end) for the options, clamped to the scene's
    // animation range; false when there is nothing to sample.
    bool sampleRange(std::int64_t& start, std::int64_t& end) const;

    const std::vector<Animation>& getAnimations() const { return mAnimations; }

private:
    bool addIfAnimated(const Animation& animation);
    // A parameter's controller by the parameter's type: float (a percentage
    // included) or colour.
    bool addAnimatedParameterValue(Control* controller, int type, const std::string& id, const std::string& sid,
                                   const std::string* parameterNames, const ConversionFunctor* conversion);
    // Keys of the host key class `keyClassId` (one of the classes the key road reads).
    bool keysChange(const Animation& animation, IKeyControl* keys, const Class_ID* keyClassId);
    bool samplesChange(const Animation& animation);
    void writeSources(Animation& animation);
    void writeKeySources(Animation& animation, IKeyControl* keys, const Class_ID* keyClassId);
    void writeSampledSources(Animation& animation);

    ExportSession& mSession;
    std::vector<Animation> mAnimations;
    std::vector<float> mRotationAngles;
    float mPreviousAngles[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace Tavrin
