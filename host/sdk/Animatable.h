// The base of every host object (class ids, interfaces by id, sub-anims,
// references), the controllers with their keys, and the parameter blocks.
#pragma once

#include "host/sdk/ClassIds.h"
#include "host/sdk/Containers.h"
#include "host/sdk/Maths.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
using BOOL = int;
using DWORD = std::uint32_t;
#endif

class Scene;
class Control;
class RemapDir;

// Base of the interfaces asked for by Interface_ID.
class BaseInterface {
public:
    virtual ~BaseInterface() = default;
    virtual Interface_ID GetID() = 0;
};

// Host object base: identity, interfaces, sub-animatables.
class Animatable {
public:
    Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable() = default;

    virtual Class_ID ClassID() { return Class_ID(0, 0); }
    virtual SClass_ID SuperClassID() { return 0; }
    virtual MSTR ClassName() { return MSTR(); }

    // Interfaces by number (the older form) and by id; null when absent.
    virtual void* GetInterface(ULONG id);
    virtual BaseInterface* GetInterface(Interface_ID id);
    virtual void ReleaseInterface(ULONG /*id*/, void* /*i*/) {}

    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int /*i*/) { return nullptr; }
    virtual MSTR SubAnimName(int /*i*/) { return MSTR(); }
    // Replaces the controller of sub-anim i; false when it cannot.
    virtual BOOL AssignController(Animatable* /*control*/, int /*subAnim*/) { return 0; }
    // True when some key or animated sub-anim exists.
    virtual BOOL IsAnimated();

    // Frees the object: a scene-owned object is released by its scene.
    void DeleteThis();

    // The scene that owns this object (set when the scene adopts it).
    Scene* OwnerScene() const { return owner_; }
    void SetOwnerScene(Scene* s) { owner_ = s; }

private:
    Scene* owner_ = nullptr;
};

// Objects that hold references to others.
class ReferenceMaker : public Animatable {
public:
    virtual int NumRefs() { return int(refs_.size()); }
    virtual class ReferenceTarget* GetReference(int i);
    virtual void SetReference(int i, class ReferenceTarget* target);
    // Replaces reference i; `delOld` is accepted (the scene owns targets).
    int ReplaceReference(int i, class ReferenceTarget* target, BOOL delOld = 1);
    void DeleteMe() { DeleteThis(); }

protected:
    std::vector<class ReferenceTarget*> refs_;
};

class ReferenceTarget : public ReferenceMaker {
};

// Time handling of controller values.
enum GetSetMethod { CTRL_RELATIVE, CTRL_ABSOLUTE };

// Tangent types in the key flags: bits 7..9 in, 10..12 out.
constexpr int BEZKEY_SMOOTH = 0;
constexpr int BEZKEY_LINEAR = 1;
constexpr int BEZKEY_STEP = 2;
constexpr int BEZKEY_FAST = 3;
constexpr int BEZKEY_SLOW = 4;
constexpr int BEZKEY_USER = 5;
constexpr int BEZKEY_FLAT = 6;
constexpr DWORD BEZKEY_INTYPESHIFT = 7;
constexpr DWORD BEZKEY_OUTTYPESHIFT = 10;
constexpr DWORD BEZKEY_TYPEMASK = 7;
// Custom handle lengths are scaled by ticks per frame over the segment.
constexpr DWORD BEZKEY_SCALEDLENGTHS = 1u << 20;
constexpr int GetInTanType(DWORD f) { return int((f >> BEZKEY_INTYPESHIFT) & BEZKEY_TYPEMASK); }
constexpr int GetOutTanType(DWORD f) { return int((f >> BEZKEY_OUTTYPESHIFT) & BEZKEY_TYPEMASK); }
constexpr DWORD SetInTanType(DWORD f, int t)
{
    return (f & ~(BEZKEY_TYPEMASK << BEZKEY_INTYPESHIFT)) | (DWORD(t & 7) << BEZKEY_INTYPESHIFT);
}
constexpr DWORD SetOutTanType(DWORD f, int t)
{
    return (f & ~(BEZKEY_TYPEMASK << BEZKEY_OUTTYPESHIFT)) | (DWORD(t & 7) << BEZKEY_OUTTYPESHIFT);
}

// Key records; the controller's class decides which one a key interface
// reads and writes. Key values are absolute (not relative to the previous
// key). Tangents are values per tick, lengths fractions of the segment.
class IKey {
public:
    TimeValue time = 0;
    DWORD flags = 0;
};
class ILinFloatKey : public IKey {
public:
    float val = 0;
};
class ILinPoint3Key : public IKey {
public:
    Point3 val;
};
class ILinRotKey : public IKey {
public:
    Quat val;
};
class ILinScaleKey : public IKey {
public:
    ScaleValue val;
};
class IBezFloatKey : public IKey {
public:
    float intan = 0, outtan = 0, val = 0, inLength = 1.0f / 3, outLength = 1.0f / 3;
};
class IBezPoint3Key : public IKey {
public:
    Point3 intan, outtan, val;
    Point3 inLength{1.0f / 3, 1.0f / 3, 1.0f / 3}, outLength{1.0f / 3, 1.0f / 3, 1.0f / 3};
};
class IBezQuatKey : public IKey {
public:
    Quat val;
};
class IBezScaleKey : public IKey {
public:
    Point3 intan, outtan;
    ScaleValue val;
    Point3 inLength{1.0f / 3, 1.0f / 3, 1.0f / 3}, outLength{1.0f / 3, 1.0f / 3, 1.0f / 3};
};
class IBezPoint4Key : public IKey {
public:
    Point4 intan, outtan, val;
    Point4 inLength{1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3}, outLength{1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3};
};

// The key interface (asked for with I_KEYCONTROL). The IKey pointer must
// point at the record type of the controller's class.
class IKeyControl {
public:
    virtual ~IKeyControl() = default;
    virtual int GetNumKeys() = 0;
    virtual void SetNumKeys(int n) = 0;
    virtual void GetKey(int i, IKey* key) = 0;
    virtual void SetKey(int i, IKey* key) = 0;
    // Appends and returns the new key's index.
    virtual int AppendKey(IKey* key) = 0;
    virtual void SortKeys() = 0;
    virtual int GetKeySize() = 0;
};
inline IKeyControl* GetKeyControlInterface(Animatable* a)
{
    return a ? static_cast<IKeyControl*>(a->GetInterface(I_KEYCONTROL)) : nullptr;
}

// The stand-in keeps each node's world transform, as the host does. What a kept
// transform was worked out from is marked with the current count; a change to anything
// so marked starts a new count, and only transforms kept in the current count are used.
namespace KeptTransforms {
std::uint64_t current();
// Before a change to something last marked `marked`.
void changing(std::uint64_t marked);
}  // namespace KeptTransforms

// A controller's value at a time, in the form its super class gives.
struct CtrlValue {
    float f = 0;
    Point3 p;
    Point4 p4;
    Quat q;
    ScaleValue s;
    Matrix3 m;
};

// The member of a CtrlValue that holds each value type of a controller.
constexpr float CtrlValue::*ctrlValuePart(float) { return &CtrlValue::f; }
constexpr Point3 CtrlValue::*ctrlValuePart(const Point3&) { return &CtrlValue::p; }
constexpr Point4 CtrlValue::*ctrlValuePart(const Point4&) { return &CtrlValue::p4; }
constexpr Quat CtrlValue::*ctrlValuePart(const Quat&) { return &CtrlValue::q; }
constexpr ScaleValue CtrlValue::*ctrlValuePart(const ScaleValue&) { return &CtrlValue::s; }

// A controller's own value as a CtrlValue (the other forms at their defaults), and the part
// of a CtrlValue that a value type takes.
template <typename T>
CtrlValue ctrlValue(const T& value)
{
    CtrlValue v;
    v.*ctrlValuePart(value) = value;
    return v;
}
template <typename T>
void takeCtrlValue(const CtrlValue& v, T& out)
{
    out = v.*ctrlValuePart(out);
}

// Base of every controller.
class Control : public ReferenceTarget {
public:
    // The value at t. The controller converts its own value to the asked
    // type: float (first component), Point3, Point4, Quat, AngAxis,
    // ScaleValue. For transform controllers the Matrix3 form with
    // CTRL_RELATIVE multiplies the local transform onto *val (the parent).
    void GetValue(TimeValue t, float* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);
    void GetValue(TimeValue t, Point3* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);
    void GetValue(TimeValue t, Point4* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);
    void GetValue(TimeValue t, Quat* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);
    void GetValue(TimeValue t, AngAxis* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);
    void GetValue(TimeValue t, ScaleValue* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);
    void GetValue(TimeValue t, Matrix3* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);

    // Evaluation behind GetValue.
    virtual CtrlValue Evaluate(TimeValue t) = 0;
    // Sets the value at t (a key while animating); `val` points at the
    // super class's value type, a SetXFormPacket for transform controllers.
    void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE);
    // A copy owned by the current scene, with copies of its parts.
    Control* Clone(RemapDir& remap);

    // Compound controllers' parts; null when the controller has none.
    virtual Control* GetPositionController() { return nullptr; }
    virtual Control* GetRotationController() { return nullptr; }
    virtual Control* GetScaleController() { return nullptr; }
    virtual BOOL SetPositionController(Control*) { return 0; }
    virtual BOOL SetRotationController(Control*) { return 0; }
    virtual BOOL SetScaleController(Control*) { return 0; }
    virtual Control* GetXController() { return nullptr; }
    virtual Control* GetYController() { return nullptr; }
    virtual Control* GetZController() { return nullptr; }
    virtual Control* GetWController() { return nullptr; }

protected:
    // Before a change to the value: transforms kept from it are out of date.
    void Changing() { KeptTransforms::changing(keptAt_); }

private:
    friend class INode;
    // The count in which a kept transform last took this controller's value.
    std::uint64_t keptAt_ = 0;
};

// Controller with a key list of one record type.
template <typename Key>
class KeyControl : public Control, public IKeyControl {
public:
    KeyControl(Class_ID cid, SClass_ID sid) : cid_(cid), reported_(cid), sid_(sid) {}
    Class_ID ClassID() override { return reported_; }
    // The key class the controller was made with (ClassID may report another).
    Class_ID KeyClassID() const { return cid_; }
    // Reports another class: a controller of a kind the stand-in does not
    // build (a constraint, an expression, a list) evaluated from these keys.
    void SetReportedClassID(Class_ID cid) { reported_ = cid; }
    SClass_ID SuperClassID() override { return sid_; }
    void* GetInterface(ULONG id) override
    {
        return id == I_KEYCONTROL ? static_cast<IKeyControl*>(this) : Control::GetInterface(id);
    }
    BaseInterface* GetInterface(Interface_ID id) override { return Control::GetInterface(id); }
    BOOL IsAnimated() override { return keys_.empty() ? 0 : 1; }

    int GetNumKeys() override { return int(keys_.size()); }
    void SetNumKeys(int n) override
    {
        Changing();
        keys_.resize(n < 0 ? 0 : std::size_t(n));
    }
    void GetKey(int i, IKey* key) override;
    void SetKey(int i, IKey* key) override
    {
        Changing();
        keys_.at(std::size_t(i)) = *static_cast<Key*>(key);
    }
    int AppendKey(IKey* key) override
    {
        Changing();
        keys_.push_back(*static_cast<Key*>(key));
        return int(keys_.size()) - 1;
    }
    void SortKeys() override;
    int GetKeySize() override { return int(sizeof(Key)); }

    // The keys and the value when there are none, to change before the next transform
    // is asked for.
    std::vector<Key>& Keys()
    {
        Changing();
        return keys_;
    }
    // The value type of the keys: a controller keeps only its own form at rest.
    using Value = decltype(Key::val);
    Value& Default()
    {
        Changing();
        return default_;
    }
    const std::vector<Key>& Keys() const { return keys_; }
    const Value& Default() const { return default_; }
    CtrlValue Evaluate(TimeValue t) override;

private:
    Class_ID cid_;
    Class_ID reported_;
    SClass_ID sid_;
    std::vector<Key> keys_;
    Value default_{};
};

using LinearFloatControl = KeyControl<ILinFloatKey>;
using LinearPoint3Control = KeyControl<ILinPoint3Key>;
using LinearRotationControl = KeyControl<ILinRotKey>;
using LinearScaleControl = KeyControl<ILinScaleKey>;
using BezierFloatControl = KeyControl<IBezFloatKey>;
using BezierPoint3Control = KeyControl<IBezPoint3Key>;
using BezierRotationControl = KeyControl<IBezQuatKey>;
using BezierScaleControl = KeyControl<IBezScaleKey>;
using BezierPoint4Control = KeyControl<IBezPoint4Key>;

// Creates a key controller of one of the key classes; null for other ids.
Control* CreateKeyController(const Class_ID& cid);

// Position, rotation and scale controller: scale, then rotation, then
// translation.
class PRSControl : public Control {
public:
    Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
    int NumSubs() override { return 3; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;
    BOOL AssignController(Animatable* control, int subAnim) override;
    BOOL IsAnimated() override;
    Control* GetPositionController() override { return pos_; }
    Control* GetRotationController() override { return rot_; }
    Control* GetScaleController() override { return scl_; }
    BOOL SetPositionController(Control* c) override { Changing(); pos_ = c; return 1; }
    BOOL SetRotationController(Control* c) override { Changing(); rot_ = c; return 1; }
    BOOL SetScaleController(Control* c) override { Changing(); scl_ = c; return 1; }
    CtrlValue Evaluate(TimeValue t) override;

private:
    Control* pos_ = nullptr;
    Control* rot_ = nullptr;
    Control* scl_ = nullptr;
};

// A transform controller that is not PRS: it reports its own class (e.g.
// a constraint or a biped part) and evaluates its keys as a PRS would.
class OtherTMControl : public PRSControl {
public:
    explicit OtherTMControl(Class_ID cid) : cid_(cid) {}
    Class_ID ClassID() override { return cid_; }

private:
    Class_ID cid_;
};

// Three (or four) float controllers combined: Euler XYZ rotation, position
// XYZ, point3 XYZ / colour RGB, scale XYZ.
class XYZControl : public Control {
public:
    // Three or four parts, held in the controller itself.
    XYZControl(Class_ID cid, SClass_ID sid, int count)
        : cid_(cid), sid_(sid), count_(count < 0 ? 0 : (count > 4 ? 4 : count)) {}
    Class_ID ClassID() override { return cid_; }
    SClass_ID SuperClassID() override { return sid_; }
    int NumSubs() override { return count_; }
    Animatable* SubAnim(int i) override { return i >= 0 && i < NumSubs() ? subs_[std::size_t(i)] : nullptr; }
    MSTR SubAnimName(int i) override;
    BOOL AssignController(Animatable* control, int subAnim) override;
    BOOL IsAnimated() override;
    Control* GetXController() override { return sub(0); }
    Control* GetYController() override { return sub(1); }
    Control* GetZController() override { return sub(2); }
    Control* GetWController() override { return sub(3); }
    CtrlValue Evaluate(TimeValue t) override;

private:
    Control* sub(int i) { return i < NumSubs() ? subs_[std::size_t(i)] : nullptr; }
    Class_ID cid_;
    SClass_ID sid_;
    int count_;
    Control* subs_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Parameter types of the blocks.
enum ParamType2 {
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_RGBA = 2,
    TYPE_POINT3 = 3,
    TYPE_BOOL = 4,
    TYPE_ANGLE = 5,
    TYPE_PCNT_FRAC = 6,
    TYPE_WORLD = 7,
    TYPE_STRING = 8,
    TYPE_FILENAME = 9,
    TYPE_TIMEVALUE = 12,
    TYPE_MTL = 14,
    TYPE_TEXMAP = 15,
    TYPE_BITMAP = 16,
    TYPE_INODE = 17,
    TYPE_MATRIX3 = 20,
    TYPE_POINT4 = 22,
    TYPE_FRGBA = 23,
    TYPE_COLOR = 42,
};
using ParamType = ParamType2;
using ParamID = short;
using BlockID = short;

class Texmap;
class INode;
class Mtl;

// A bitmap parameter: the file it names.
class PBBitmap {
public:
    MSTR name;
};

// One parameter: its type, values (a table of one or more entries) and an
// optional controller per entry.
struct ParamSlot {
    ParamID id = 0;
    ParamType2 type = TYPE_FLOAT;
    std::u16string internalName;
    std::vector<CtrlValue> values;
    std::vector<std::u16string> strings;
    std::vector<Animatable*> refs;
    std::vector<Control*> controllers;
    PBBitmap bitmap;
};

// The definition of a block parameter.
struct ParamDef {
    ParamID ID = 0;
    const MCHAR* int_name = u"";
    ParamType2 type = TYPE_FLOAT;
};

class IParamBlock;

// The older parameter access: what Object::GetParamBlock returns.
class IParamArray {
public:
    virtual ~IParamArray() = default;
    virtual IParamBlock* GetParamBlock() = 0;
};

// Index-based parameter block.
class IParamBlock : public ReferenceTarget, public IParamArray {
public:
    IParamBlock* GetParamBlock() override { return this; }
    SClass_ID SuperClassID() override { return PARAMETER_BLOCK_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(PARAMETER_BLOCK_CLASS_ID, 0); }
    int NumSubs() override { return NumParams(); }
    Animatable* SubAnim(int i) override { return GetController(i); }
    // The parameter's name as the host shows it ("Color"); empty when it has none.
    MSTR SubAnimName(int i) override;
    BOOL AssignController(Animatable* control, int subAnim) override;
    BOOL IsAnimated() override;

    int NumParams() { return int(slots_.size()); }
    ParamType GetParameterType(int i);
    Control* GetController(int i);
    void SetController(int i, Control* c);
    BOOL SetValue(int i, TimeValue t, float v);
    BOOL GetValue(int i, TimeValue t, float& v, Interval& ivalid);
    BOOL GetValue(int i, TimeValue t, int& v, Interval& ivalid);
    BOOL GetValue(int i, TimeValue t, Point3& v, Interval& ivalid);
    BOOL GetValue(int i, TimeValue t, Color& v, Interval& ivalid);
    float GetFloat(int i, TimeValue t = 0);
    int GetInt(int i, TimeValue t = 0);
    Color GetColor(int i, TimeValue t = 0);
    Point3 GetPoint3(int i, TimeValue t = 0);
    Texmap* GetTexmap(int i, TimeValue t = 0);

    // Builder: appends parameter i (returns its index).
    int AddParam(ParamType2 type, const CtrlValue& value, std::u16string name = std::u16string());
    ParamSlot* Slot(int i);

private:
    std::vector<ParamSlot> slots_;
};

// ParamID-based parameter block.
class IParamBlock2 : public ReferenceTarget {
public:
    explicit IParamBlock2(BlockID id = 0) : blockId_(id) {}
    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(PARAMETER_BLOCK2_CLASS_ID, 0); }
    int NumSubs() override;
    Animatable* SubAnim(int i) override { return GetControllerByAnimNum(i); }
    MSTR SubAnimName(int i) override;
    BOOL AssignController(Animatable* control, int subAnim) override;
    BOOL IsAnimated() override;

    BlockID ID() { return blockId_; }
    int NumParams() { return int(slots_.size()); }
    // Index of a ParamID; -1 when absent.
    int IDtoIndex(ParamID id);
    ParamID IndextoID(int i);
    ParamDef& GetParamDef(ParamID id);
    ParamType2 GetParameterType(ParamID id);
    int Count(ParamID id);
    // Animation number of a ParamID's entry (tab index); -1 when none.
    int GetAnimNum(ParamID id, int tabIndex = 0);
    Control* GetControllerByAnimNum(int animNum);
    Control* GetController(ParamID id, int tabIndex = 0);
    void SetController(ParamID id, int tabIndex, Control* c);

    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Point4& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, AColor& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Texmap*& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, INode*& v, Interval& ivalid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& ivalid, int tabIndex = 0);
    float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
    int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
    AColor GetAColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Point4 GetPoint4(ParamID id, TimeValue t = 0, int tabIndex = 0);
    const MCHAR* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Texmap* GetTexmap(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Mtl* GetMtl(ParamID id, TimeValue t = 0, int tabIndex = 0);
    INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0);
    PBBitmap* GetBitmap(ParamID id, TimeValue t = 0, int tabIndex = 0);

    BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0);

    // Builder: adds a parameter (replacing one of the same id).
    ParamSlot& AddParam(ParamID id, ParamType2 type, std::u16string internalName);
    ParamSlot* Slot(ParamID id);

private:
    CtrlValue valueAt(ParamID id, TimeValue t, int tabIndex, bool& ok);
    BlockID blockId_;
    std::vector<ParamSlot> slots_;
    ParamDef def_;
};

