/*
 * Builds the host's materials, shaders and maps from numbered parameter blocks and plain lists,
 * all made through the current scene. Parameter ids tie the code together: constructors add them
 * in a fixed layout, and the accessors read and write by the same numbers. Colour and number
 * queries go through genericColor and genericFloat, whose codes mean the same in each material:
 * the base answers from its own fields, the standard material from its shader and extended block,
 * the multi material from a sub-material. The last part searches the scene's bitmap folders for a
 * file.
 */
#include "host/sdk/Materials.h"
#include "host/sdk/Scene.h"

#include <cstdio>
#include <filesystem>

#ifndef _WIN32
#include "host/win/FileSystemMap.h"
#endif

// ---------------------------------------------------------------- MtlBase

Animatable* MtlBase::SubAnim(int i)
{
    return GetParamBlock(i);
}

MSTR MtlBase::SubAnimName(int i)
{
    return i >= 0 && i < NumParamBlocks() ? MSTR(u"Parameters") : MSTR();
}

void MtlBase::SetSubTexmap(int i, Texmap* m)
{
    if (i < 0)
        return;
    // Setting slot 3 of an empty list makes four entries, the first three null. A negative slot is
    // ignored.
    if (std::size_t(i) >= maps.size())
        maps.resize(std::size_t(i) + 1, nullptr);
    maps[std::size_t(i)] = m;
}

MSTR MtlBase::GetSubTexmapSlotName(int i)
{
    // The name list can be shorter than the map list; a slot without a name gives empty text.
    return i >= 0 && std::size_t(i) < slotNames.size() ? slotNames[std::size_t(i)] : MSTR();
}

int MtlBase::SubTexmapOn(int i)
{
    if (i < 0 || i >= NumSubTexmaps())
        return 0;
    // A slot that never got a flag counts as on, so slotOn may be shorter than the map list.
    return std::size_t(i) < slotOn.size() ? slotOn[std::size_t(i)] : 1;
}

// Looks for the block's own id, not its place in the list: the extended block of StdMat2 has id 4
// but sits at index 0. Null entries are skipped.
IParamBlock2* MtlBase::GetParamBlockByID(BlockID id)
{
    for (IParamBlock2* b : blocks)
        if (b && b->ID() == id)
            return b;
    return nullptr;
}

// ---------------------------------------------------------------- Mtl

void Mtl::SetSubMtl(int i, Mtl* m)
{
    if (i < 0)
        return;
    if (std::size_t(i) >= subMtls.size())
        subMtls.resize(std::size_t(i) + 1, nullptr);
    subMtls[std::size_t(i)] = m;
}

// SetSubMtl above does not grow the names, so a sub-material may have none; the answer is then
// empty text.
MSTR Mtl::GetSubMtlSlotName(int i)
{
    return i >= 0 && std::size_t(i) < subMtlSlotNames.size() ? subMtlSlotNames[std::size_t(i)] : MSTR();
}

Color Mtl::genericColor(int what, int, BOOL)
{
    // StdMat2 and MultiMtl override this and must keep the same codes. A code above 2 falls
    // through to the self-illumination colour.
    switch (what) {
    case 0: return ambient;
    case 1: return diffuse;
    case 2: return specular;
    default: return selfIllumColor;
    }
}

float Mtl::genericFloat(int what, int, BOOL)
{
    switch (what) {
    case 0: return shininess;
    case 1: return shinStr;
    case 2: return xparency;
    case 3: return selfIllum;
    // The on/off flag travels as 1 or 0 because this query returns floats.
    default: return selfIllumColorOn ? 1.0f : 0.0f;
    }
}

// ---------------------------------------------------------------- Shader

namespace {

// Adds ids 0 to 11 with one value each. Each value is paired with a null controller, so the two
// lists of a slot stay the same length.
void addShaderParams(IParamBlock2& b)
{
    auto color = [&](ParamID id, const char16_t* name, Color c) {
        ParamSlot& s = b.AddParam(id, TYPE_RGBA, name);
        CtrlValue v;
        // The colour is stored in both the three- and four-part fields, the latter with 1 as its
        // fourth part.
        v.p = Point3(c);
        v.p4 = Point4(v.p, 1.0f);
        s.values.push_back(v);
        s.controllers.push_back(nullptr);
    };
    auto number = [&](ParamID id, ParamType2 type, const char16_t* name, float f) {
        ParamSlot& s = b.AddParam(id, type, name);
        CtrlValue v;
        v.f = f;
        s.values.push_back(v);
        s.controllers.push_back(nullptr);
    };
    color(0, u"ambient", Color(0.588f, 0.588f, 0.588f));
    color(1, u"diffuse", Color(0.588f, 0.588f, 0.588f));
    color(2, u"specular", Color(0.9f, 0.9f, 0.9f));
    number(3, TYPE_BOOL, u"adTextureLock", 1);
    number(4, TYPE_BOOL, u"adLock", 1);
    number(5, TYPE_BOOL, u"dsLock", 0);
    number(6, TYPE_BOOL, u"useSelfIllumColor", 0);
    number(7, TYPE_PCNT_FRAC, u"selfIllumAmount", 0);
    color(8, u"selfIllumColor", Color(0, 0, 0));
    number(9, TYPE_PCNT_FRAC, u"specularLevel", 0);
    number(10, TYPE_PCNT_FRAC, u"glossiness", 0.1f);
    number(11, TYPE_FLOAT, u"soften", 0.1f);
}

}  // namespace

// The same twelve parameters are added whatever the class id; StdMat2::SwitchShader relies on this
// to copy them slot by slot.
Shader::Shader(Class_ID cid) : cid_(cid)
{
    pblock = CurrentScene().create<IParamBlock2>(BlockID(0));
    addShaderParams(*pblock);
}

MSTR Shader::ClassName()
{
    // Just the first part of the class id decides the name, and an unknown one gives the general
    // name.
    switch (cid_.PartA()) {
    case 0x37: return u"Phong";
    case 0x38: return u"Blinn";
    case 0x39: return u"Metal";
    case 0x2857f460: return u"Anisotropic";
    case 0x2857f470: return u"Multi-Layer";
    case 0x2857f421: return u"Oren-Nayar-Blinn";
    default: return u"Shader";
    }
}

// The numbers in these accessors are the ids from addShaderParams, so a change there must be made
// here too. Glossiness is 10 and specular level 9, the reverse of their order here.
Color Shader::GetAmbientClr(TimeValue t) { return pblock->GetColor(0, t); }
Color Shader::GetDiffuseClr(TimeValue t) { return pblock->GetColor(1, t); }
Color Shader::GetSpecularClr(TimeValue t) { return pblock->GetColor(2, t); }
float Shader::GetGlossiness(TimeValue t) { return pblock->GetFloat(10, t); }
float Shader::GetSpecularLevel(TimeValue t) { return pblock->GetFloat(9, t); }
float Shader::GetSelfIllum(TimeValue t) { return pblock->GetFloat(7, t); }
BOOL Shader::IsSelfIllumClrOn() { return pblock->GetInt(6) != 0; }
Color Shader::GetSelfIllumClr(TimeValue t) { return pblock->GetColor(8, t); }
void Shader::SetAmbientClr(const Color& c, TimeValue t) { pblock->SetValue(0, t, c); }
void Shader::SetDiffuseClr(const Color& c, TimeValue t) { pblock->SetValue(1, t, c); }
void Shader::SetSpecularClr(const Color& c, TimeValue t) { pblock->SetValue(2, t, c); }
void Shader::SetGlossiness(float v, TimeValue t) { pblock->SetValue(10, t, v); }
void Shader::SetSpecularLevel(float v, TimeValue t) { pblock->SetValue(9, t, v); }
void Shader::SetSelfIllum(float v, TimeValue t) { pblock->SetValue(7, t, v); }
// Flags are written at time 0 as 1 or 0, so any nonzero BOOL is stored as 1.
void Shader::SetSelfIllumClrOn(BOOL on) { pblock->SetValue(6, 0, on ? 1 : 0); }
void Shader::SetSelfIllumClr(const Color& c, TimeValue t) { pblock->SetValue(8, t, c); }
void Shader::SetLockAD(BOOL on) { pblock->SetValue(4, 0, on ? 1 : 0); }
void Shader::SetLockADTex(BOOL on) { pblock->SetValue(3, 0, on ? 1 : 0); }

// ---------------------------------------------------------------- StdMat2

namespace {

// The position is the slot number used for maps, flags and amounts. Specular Level at 3 and
// Glossiness at 4 must agree with StdIDToChannel.
const char16_t* const kStdSlotNames[NTEXMAPS] = {
    u"Ambient Color", u"Diffuse Color", u"Specular Color", u"Specular Level", u"Glossiness", u"Self-Illumination",
    u"Opacity",       u"Filter Color",  u"Bump",           u"Reflection",     u"Refraction", u"Displacement",
};

}  // namespace

StdMat2::StdMat2(Class_ID cid) : Mtl(cid)
{
    // The shader must exist before any colour query, as the accessors use it without a null test.
    shader = CurrentScene().create<Shader>(BLINNShaderClassID);
    extended = CurrentScene().create<IParamBlock2>(BlockID(4));
    auto number = [&](ParamID id, ParamType2 type, const char16_t* name, float f) {
        ParamSlot& s = extended->AddParam(id, type, name);
        CtrlValue v;
        v.f = f;
        // Filling the point as well lets the same helper add a colour: filterColor with 0.5
        // becomes the grey (0.5, 0.5, 0.5).
        v.p = Point3(f, f, f);
        s.values.push_back(v);
        s.controllers.push_back(nullptr);
    };
    number(0, TYPE_INT, u"opacityType", 0);
    number(1, TYPE_PCNT_FRAC, u"opacity", 1);
    number(2, TYPE_RGBA, u"filterColor", 0.5f);
    // A map parameter keeps its entry in refs instead of values, here one empty reference.
    extended->AddParam(3, TYPE_TEXMAP, u"filterMap").refs.push_back(nullptr);
    number(4, TYPE_INT, u"falloffType", 0);
    number(5, TYPE_PCNT_FRAC, u"falloff", 0);
    number(6, TYPE_FLOAT, u"ior", 1.5f);
    number(7, TYPE_FLOAT, u"wireSize", 1);
    number(8, TYPE_INT, u"wireUnits", 0);
    number(9, TYPE_BOOL, u"applyReflectionDimming", 0);
    number(10, TYPE_FLOAT, u"dimLevel", 0);
    number(11, TYPE_FLOAT, u"reflectionLevel", 3);
    // The shader's own block is not listed here; it is reached through the shader.
    blocks.push_back(extended);
    // Each slot starts without a map, switched on and at full amount, so a map set later takes
    // effect without an EnableMap call.
    maps.assign(NTEXMAPS, nullptr);
    slotOn.assign(NTEXMAPS, 1);
    amounts.assign(NTEXMAPS, 1.0f);
    for (const char16_t* n : kStdSlotNames)
        slotNames.push_back(n);
}

int StdMat2::NumSubs()
{
    return 2;
}

// Replaces the base's list of blocks: 0 is the shader, 1 the extended block, in step with NumSubs.
// The cast gives both branches of the condition a common type.
Animatable* StdMat2::SubAnim(int i)
{
    return i == 0 ? static_cast<Animatable*>(shader) : (i == 1 ? extended : nullptr);
}

void StdMat2::SwitchShader(const Class_ID& id)
{
    Shader* next = CurrentScene().create<Shader>(id);
    if (shader) {
        // Copies whole slots, so values and controllers carry over and the look survives the
        // change of shader. The target slot is used without a test because each Shader is built
        // with ids 0 to 11.
        for (ParamID p = 0; p <= 11; ++p)
            if (ParamSlot* from = shader->pblock->Slot(p))
                *next->pblock->Slot(p) = *from;
    }
    shader = next;
}

float StdMat2::GetOpacity(TimeValue t)
{
    return extended->GetFloat(1, t);
}

void StdMat2::SetOpacity(float v, TimeValue t)
{
    extended->SetValue(1, t, v);
}

int StdMat2::GetMapState(int slot)
{
    // 0 means no map, 1 a map that is switched off, 2 a map in use.
    if (!GetSubTexmap(slot))
        return 0;
    return SubTexmapOn(slot) ? 2 : 1;
}

void StdMat2::EnableMap(int slot, BOOL on)
{
    if (slot < 0)
        return;
    // New flags in between are filled with 1, which matches SubTexmapOn, where a missing flag
    // means on. Enabling or disabling slot 14 thus leaves 12 and 13 on.
    if (std::size_t(slot) >= slotOn.size())
        slotOn.resize(std::size_t(slot) + 1, 1);
    slotOn[std::size_t(slot)] = on ? 1 : 0;
}

float StdMat2::GetTexmapAmt(int slot, TimeValue)
{
    // A slot without a stored amount counts as full, the same value SetTexmapAmt fills gaps with.
    // The time is ignored: amounts are not animated here.
    return slot >= 0 && std::size_t(slot) < amounts.size() ? amounts[std::size_t(slot)] : 1.0f;
}

void StdMat2::SetTexmapAmt(int slot, float amount, TimeValue)
{
    if (slot < 0)
        return;
    if (std::size_t(slot) >= amounts.size())
        amounts.resize(std::size_t(slot) + 1, 1.0f);
    amounts[std::size_t(slot)] = amount;
}

int StdMat2::StdIDToChannel(long stdID)
{
    // The standard shaders put glossiness before specular level.
    if (stdID < 0 || stdID >= NTEXMAPS)
        return -1;
    // ID_SH goes to the slot named Glossiness and ID_SS to Specular Level; without the swap each
    // map would land in the other's slot. Other ids in range are already slot numbers.
    if (stdID == ID_SH)
        return 4;
    if (stdID == ID_SS)
        return 3;
    return int(stdID);
}

// Reads the shader at time 0 and leaves the colour fields of the base unused, so changes must go
// through the shader.
Color StdMat2::genericColor(int what, int, BOOL)
{
    switch (what) {
    case 0: return shader->GetAmbientClr(0);
    case 1: return shader->GetDiffuseClr(0);
    case 2: return shader->GetSpecularClr(0);
    default: return shader->GetSelfIllumClr(0);
    }
}

float StdMat2::genericFloat(int what, int, BOOL)
{
    switch (what) {
    case 0: return shader->GetGlossiness(0);
    case 1: return shader->GetSpecularLevel(0);
    // The query wants transparency while the block stores opacity: 0.75 gives 0.25.
    case 2: return 1.0f - GetOpacity(0);
    case 3: return shader->GetSelfIllum(0);
    default: return shader->IsSelfIllumClrOn() ? 1.0f : 0.0f;
    }
}

// ---------------------------------------------------------------- MultiMtl

MultiMtl::MultiMtl() : Mtl(MULTI_CLASS_ID)
{
    // The id list has to be parameter 3 of the first block, where SetNumSubMtls and GetMatID look
    // for it. It starts empty, like the list of sub-materials.
    IParamBlock2* b = CurrentScene().create<IParamBlock2>(BlockID(0));
    b->AddParam(3, TYPE_INT, u"materialIDList");
    blocks.push_back(b);
}

void MultiMtl::SetNumSubMtls(int n)
{
    if (n < 0)
        n = 0;
    ParamSlot* ids = blocks[0]->Slot(3);
    // Sub-materials, names, ids and id controllers are resized together so one index fits all
    // four. Shrinking drops the pointers without deleting the materials.
    std::size_t old = subMtls.size();
    subMtls.resize(std::size_t(n), nullptr);
    subMtlSlotNames.resize(std::size_t(n));
    ids->values.resize(std::size_t(n));
    ids->controllers.resize(std::size_t(n), nullptr);
    // Just the new entries get their index as id: growing from 2 to 4 adds ids 2 and 3 and leaves
    // the first two as they were.
    for (std::size_t i = old; i < std::size_t(n); ++i)
        ids->values[i].f = float(i);
}

void MultiMtl::SetSubMtl(int i, Mtl* m)
{
    // Setting an entry past the end grows the list to hold it.
    if (i < 0)
        return;
    // Goes through SetNumSubMtls rather than the base's resize, so names and ids grow along with
    // the materials.
    if (i >= NumSubMtls())
        SetNumSubMtls(i + 1);
    subMtls[std::size_t(i)] = m;
}

void MultiMtl::SetSubMtlAndName(int i, Mtl* m, const MSTR& name)
{
    SetSubMtl(i, m);
    // SetSubMtl has already grown the name list to hold i; a negative index was ignored there and
    // is skipped here too.
    if (i >= 0)
        subMtlSlotNames[std::size_t(i)] = name;
}

int MultiMtl::GetMatID(int i)
{
    return blocks[0]->GetInt(3, 0, i);
}

Color MultiMtl::genericColor(int what, int mtlNum, BOOL backFace)
{
    // mtlNum is used as a list index, not looked up among the material ids. An empty entry falls
    // back to this material's own fields.
    Mtl* m = GetSubMtl(mtlNum);
    if (!m)
        return Mtl::genericColor(what, mtlNum, backFace);
    switch (what) {
    case 0: return m->GetAmbient(0, backFace);
    case 1: return m->GetDiffuse(0, backFace);
    case 2: return m->GetSpecular(0, backFace);
    default: return m->GetSelfIllumColor(0, backFace);
    }
}

float MultiMtl::genericFloat(int what, int mtlNum, BOOL backFace)
{
    Mtl* m = GetSubMtl(mtlNum);
    if (!m)
        return Mtl::genericFloat(what, mtlNum, backFace);
    // The codes map to the same quantities as in Mtl::genericFloat, with the flag again turned
    // into 1 or 0.
    switch (what) {
    case 0: return m->GetShininess(0, backFace);
    case 1: return m->GetShinStr(0, backFace);
    case 2: return m->GetXParency(0, backFace);
    case 3: return m->GetSelfIllum(0, backFace);
    default: return m->GetSelfIllumColorOn(0, backFace) ? 1.0f : 0.0f;
    }
}

// ---------------------------------------------------------------- maps

void StdUVGen::GetUVTransform(Matrix3& m)
{
    // Applied from left to right: the centre (0.5, 0.5) moves to the origin, tiling and rotation
    // act around it, then it moves back with the offset added. With a tiling of 2 and no angle or
    // offset, u = 0.75 becomes 0.25, then 0.5, then 1.0.
    m = TransMatrix(Point3(-0.5f, -0.5f, 0.0f)) * ScaleMatrix(Point3(uTiling, vTiling, 1.0f)) *
        RotateZMatrix(wAngle) * TransMatrix(Point3(0.5f + uOffset, 0.5f + vOffset, 0.0f));
    // Round the no-op case to the identity, as the host reports it.
    if (uOffset == 0 && vOffset == 0 && uTiling == 1 && vTiling == 1 && wAngle == 0)
        m.IdentityMatrix();
    m.ValidateFlags();
}

void Texmap::GetUVTransform(Matrix3& uvtrans)
{
    // A map without a generator still fills the result, so the caller gets the identity rather
    // than leftover values.
    if (uvGen)
        uvGen->GetUVTransform(uvtrans);
    else
        uvtrans.IdentityMatrix();
}

BitmapTex::BitmapTex() : Texmap(BMTEX_CLASS_ID)
{
    uvGen = CurrentScene().create<StdUVGen>();
    texout = CurrentScene().create<TextureOutput>();
    texout->pblock = CurrentScene().create<IParamBlock2>(BlockID(0));
    // 0 invert, 1 clamp, 2 output amount, 3 bump amount.
    const char16_t* names[] = {u"invert", u"clamp", u"outputAmount", u"bumpAmount"};
    // The three arrays run in parallel, and the index is also the parameter id, so an entry added
    // to one needs a partner in the others and a higher loop bound.
    const float values[] = {0, 0, 1, 1};
    const ParamType2 types[] = {TYPE_BOOL, TYPE_BOOL, TYPE_FLOAT, TYPE_FLOAT};
    for (ParamID i = 0; i < 4; ++i) {
        ParamSlot& s = texout->pblock->AddParam(i, types[i], names[i]);
        CtrlValue v;
        v.f = values[i];
        s.values.push_back(v);
        s.controllers.push_back(nullptr);
    }
}

BaseInterface* BitmapTex::GetInterface(Interface_ID id)
{
    if (id == BITMAPTEX_INTERFACE)
        return static_cast<IBitmapTex*>(this);
    return Texmap::GetInterface(id);
}

BaseInterface* XRefMaterial::GetInterface(Interface_ID id)
{
    if (id == IID_XREF_MATERIAL)
        return static_cast<IXRefMaterial*>(this);
    return Mtl::GetInterface(id);
}

Mtl* XRefMaterial::GetSourceMaterial(bool resolveNested)
{
    Mtl* m = source;
    // For a reference to a reference to a standard material, false gives the inner reference and
    // true the standard material. A null source anywhere in the chain gives null.
    while (resolveNested && m) {
        auto* x = dynamic_cast<XRefMaterial*>(m);
        if (!x)
            break;
        m = x->source;
    }
    return m;
}

namespace {

// Whether a native Windows path names something: Windows' answer there, the
// stand-in's map of the path here.
bool fileExists(const std::u16string& name)
{
#ifdef _WIN32
    return GetFileAttributesW(Orvane::Win::winText(name.c_str())) != INVALID_FILE_ATTRIBUTES;
#else
    std::string local;
    std::error_code ec;
    // The path must be mapped first, as that fills local. The error code keeps exists from
    // throwing; a failed check counts as not found.
    return WinStandIn::toLocalPath(name, local) && std::filesystem::exists(local, ec);
#endif
}

}  // namespace

bool BMMGetFullFilename(BitmapInfo* bi)
{
    if (!bi)
        return false;
    std::u16string name = bi->Name();
    if (name.empty())
        return false;
    // The name as given, when it exists; else the first bitmap folder that
    // holds its file name.
    if (fileExists(name))
        return true;
    // Either kind of slash ends the folder part, and a name without one is used whole.
    std::size_t cut = name.find_last_of(u"/\\");
    std::u16string file = cut == std::u16string::npos ? name : name.substr(cut + 1);
    // Folders are tried in list order and the first match wins: D:\tex\wood.png with the folder
    // E:\lib is looked up as E:\lib\wood.png.
    for (const MSTR& dir : CurrentScene().bitmapPaths) {
        std::u16string candidate = dir.str();
        // A separator is added just where the folder lacks one; an empty folder entry leaves the
        // bare file name.
        if (!candidate.empty() && candidate.back() != u'\\' && candidate.back() != u'/')
            candidate += u'\\';
        candidate += file;
        if (fileExists(candidate)) {
            // The path found is written back into the caller's bitmap info; a name that already
            // exists is left unchanged.
            bi->SetName(candidate.c_str());
            return true;
        }
    }
    return true;
}
