// Materials (standard, multi/sub-object and others by class id), shaders,
// texture maps, bitmap textures and UV generators.
#pragma once

#include "host/sdk/Animatable.h"

#include <string>
#include <vector>

class Texmap;
class INode;

// Sub-texture-map access shared by materials and maps.
class ISubMap {
public:
    virtual ~ISubMap() = default;
    virtual int NumSubTexmaps() = 0;
    virtual Texmap* GetSubTexmap(int i) = 0;
    virtual void SetSubTexmap(int i, Texmap* m) = 0;
    virtual MSTR GetSubTexmapSlotName(int i) = 0;
    // Whether slot i is switched on.
    virtual int SubTexmapOn(int i) = 0;
};

constexpr ULONG MTL_TEX_DISPLAY_ENABLED = 1 << 3;

// Base of materials and maps: name, sub-maps and parameter blocks.
class MtlBase : public ReferenceTarget, public ISubMap {
public:
    explicit MtlBase(Class_ID cid) : cid_(cid) {}
    Class_ID ClassID() override { return cid_; }
    MSTR ClassName() override { return className; }
    int NumSubs() override { return int(blocks.size()); }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;

    MSTR& GetName() { return name_; }
    void SetName(const MSTR& n) { name_ = n; }
    void SetMtlFlag(ULONG f, BOOL on = 1) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }
    ULONG TestMtlFlag(ULONG f) { return flags_ & f; }

    int NumSubTexmaps() override { return int(maps.size()); }
    Texmap* GetSubTexmap(int i) override { return i >= 0 && i < NumSubTexmaps() ? maps[std::size_t(i)] : nullptr; }
    void SetSubTexmap(int i, Texmap* m) override;
    MSTR GetSubTexmapSlotName(int i) override;
    int SubTexmapOn(int i) override;

    int NumParamBlocks() { return int(blocks.size()); }
    IParamBlock2* GetParamBlock(int i) { return i >= 0 && i < NumParamBlocks() ? blocks[std::size_t(i)] : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id);

    std::vector<Texmap*> maps;
    std::vector<MSTR> slotNames;
    std::vector<int> slotOn;
    std::vector<IParamBlock2*> blocks;
    MSTR className;

private:
    Class_ID cid_;
    MSTR name_;
    ULONG flags_ = 0;
};

// A material. The generic queries answer for sub-material 0, front face.
class Mtl : public MtlBase {
public:
    explicit Mtl(Class_ID cid) : MtlBase(cid) {}
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    virtual BOOL IsMultiMtl() { return 0; }
    virtual int NumSubMtls() { return int(subMtls.size()); }
    virtual Mtl* GetSubMtl(int i) { return i >= 0 && i < NumSubMtls() ? subMtls[std::size_t(i)] : nullptr; }
    virtual void SetSubMtl(int i, Mtl* m);
    virtual MSTR GetSubMtlSlotName(int i);

    // Generic queries; a multi-material answers for sub-material mtlNum.
    Color GetAmbient(int mtlNum = 0, BOOL backFace = 0) { return genericColor(0, mtlNum, backFace); }
    Color GetDiffuse(int mtlNum = 0, BOOL backFace = 0) { return genericColor(1, mtlNum, backFace); }
    Color GetSpecular(int mtlNum = 0, BOOL backFace = 0) { return genericColor(2, mtlNum, backFace); }
    Color GetSelfIllumColor(int mtlNum = 0, BOOL backFace = 0) { return genericColor(3, mtlNum, backFace); }
    float GetShininess(int mtlNum = 0, BOOL backFace = 0) { return genericFloat(0, mtlNum, backFace); }
    float GetShinStr(int mtlNum = 0, BOOL backFace = 0) { return genericFloat(1, mtlNum, backFace); }
    float GetXParency(int mtlNum = 0, BOOL backFace = 0) { return genericFloat(2, mtlNum, backFace); }
    float GetSelfIllum(int mtlNum = 0, BOOL backFace = 0) { return genericFloat(3, mtlNum, backFace); }
    BOOL GetSelfIllumColorOn(int mtlNum = 0, BOOL backFace = 0) { return genericFloat(4, mtlNum, backFace) != 0; }
    virtual void SetActiveTexmap(Texmap* m) { activeTexmap = m; }

    std::vector<Mtl*> subMtls;
    std::vector<MSTR> subMtlSlotNames;
    // Generic values (materials other than the standard one).
    Color ambient{0.5f, 0.5f, 0.5f}, diffuse{0.5f, 0.5f, 0.5f}, specular{0.9f, 0.9f, 0.9f};
    float shininess = 0.25f, shinStr = 0.05f, xparency = 0, selfIllum = 0;
    BOOL selfIllumColorOn = 0;
    Color selfIllumColor;
    Texmap* activeTexmap = nullptr;

protected:
    // 0 ambient, 1 diffuse, 2 specular, 3 self-illumination colour.
    virtual Color genericColor(int what, int mtlNum, BOOL backFace);
    // 0 shininess, 1 strength, 2 transparency, 3 self-illumination, 4 its
    // colour switch.
    virtual float genericFloat(int what, int mtlNum, BOOL backFace);
};

// Standard map ids (the fixed slots of a standard material).
constexpr int ID_AM = 0;
constexpr int ID_DI = 1;
constexpr int ID_SP = 2;
constexpr int ID_SH = 3;
constexpr int ID_SS = 4;
constexpr int ID_SI = 5;
constexpr int ID_OP = 6;
constexpr int ID_FI = 7;
constexpr int ID_BU = 8;
constexpr int ID_RL = 9;
constexpr int ID_RR = 10;
constexpr int ID_DP = 11;
constexpr int NTEXMAPS = 12;

// A shading model of the standard material. Its block 0 (ParamIDs): 0
// ambient, 1 diffuse, 2 specular, 3 ambient/diffuse texture lock, 4
// ambient/diffuse lock, 5 diffuse/specular lock, 6 use self-illumination
// colour, 7 self-illumination amount, 8 self-illumination colour, 9
// specular level, 10 glossiness, 11 soften.
class Shader : public ReferenceTarget {
public:
    explicit Shader(Class_ID cid);
    Class_ID ClassID() override { return cid_; }
    SClass_ID SuperClassID() override { return SHADER_CLASS_ID; }
    MSTR ClassName() override;
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pblock : nullptr; }
    int NumParamBlocks() { return 1; }
    IParamBlock2* GetParamBlock(int i) { return i == 0 ? pblock : nullptr; }

    Color GetAmbientClr(TimeValue t);
    Color GetDiffuseClr(TimeValue t);
    Color GetSpecularClr(TimeValue t);
    float GetGlossiness(TimeValue t);
    float GetSpecularLevel(TimeValue t);
    float GetSelfIllum(TimeValue t);
    BOOL IsSelfIllumClrOn();
    Color GetSelfIllumClr(TimeValue t);
    void SetAmbientClr(const Color& c, TimeValue t);
    void SetDiffuseClr(const Color& c, TimeValue t);
    void SetSpecularClr(const Color& c, TimeValue t);
    void SetGlossiness(float v, TimeValue t);
    void SetSpecularLevel(float v, TimeValue t);
    void SetSelfIllum(float v, TimeValue t);
    void SetSelfIllumClrOn(BOOL on);
    void SetSelfIllumClr(const Color& c, TimeValue t);
    void SetLockAD(BOOL on);
    void SetLockADTex(BOOL on);
    // Sub-anim number of a ParamID in block 0.
    int ParamIDToSubAnim(ParamID id) { return pblock ? pblock->GetAnimNum(id) : -1; }

    // Owned by the scene.
    IParamBlock2* pblock = nullptr;

private:
    Class_ID cid_;
};

// The standard material: colours come from its shader; block id 4 is the
// extended block (0 opacity type, 1 opacity, 2 filter colour, 3 filter
// map, 4 falloff type, 5 falloff, 6 index of refraction, 7 wire size, 8
// wire units, 9 apply reflection dimming, 10 dim level, 11 reflection
// level).
class StdMat2 : public Mtl {
public:
    explicit StdMat2(Class_ID cid = DMTL_CLASS_ID);
    MSTR ClassName() override { return u"Standard"; }
    int NumSubs() override;
    Animatable* SubAnim(int i) override;

    Shader* GetShader() { return shader; }
    // Replaces the shader by a new one of that class (colours are kept).
    void SwitchShader(const Class_ID& id);
    Color GetAmbient(TimeValue t) { return shader->GetAmbientClr(t); }
    Color GetDiffuse(TimeValue t) { return shader->GetDiffuseClr(t); }
    Color GetSpecular(TimeValue t) { return shader->GetSpecularClr(t); }
    float GetShininess(TimeValue t) { return shader->GetGlossiness(t); }
    float GetShinStr(TimeValue t) { return shader->GetSpecularLevel(t); }
    float GetSelfIllum(TimeValue t) { return shader->GetSelfIllum(t); }
    BOOL GetSelfIllumColorOn() { return shader->IsSelfIllumClrOn(); }
    Color GetSelfIllumColor(TimeValue t) { return shader->GetSelfIllumClr(t); }
    float GetOpacity(TimeValue t);
    void SetOpacity(float v, TimeValue t);
    void SetAmbient(const Color& c, TimeValue t) { shader->SetAmbientClr(c, t); }
    void SetDiffuse(const Color& c, TimeValue t) { shader->SetDiffuseClr(c, t); }
    void SetSpecular(const Color& c, TimeValue t) { shader->SetSpecularClr(c, t); }
    void SetShininess(float v, TimeValue t) { shader->SetGlossiness(v, t); }
    void SetShinStr(float v, TimeValue t) { shader->SetSpecularLevel(v, t); }
    void SetSelfIllum(float v, TimeValue t) { shader->SetSelfIllum(v, t); }
    void SetSelfIllumColorOn(BOOL on) { shader->SetSelfIllumClrOn(on); }
    void SetSelfIllumColor(const Color& c, TimeValue t) { shader->SetSelfIllumClr(c, t); }
    void SetFaceted(BOOL on) { faceted = on; }
    BOOL GetFaceted() { return faceted; }
    BOOL GetTwoSided() { return twoSided; }
    void SetTwoSided(BOOL on) { twoSided = on; }
    void LockAmbDiffTex(BOOL on) { shader->SetLockADTex(on); }
    void SyncADTexLock(BOOL /*on*/) {}

    // Slot states: 0 no map, 1 a map that is switched off, 2 on.
    int GetMapState(int slot);
    BOOL MapEnabled(int slot) { return SubTexmapOn(slot); }
    void EnableMap(int slot, BOOL on);
    float GetTexmapAmt(int slot, TimeValue t);
    void SetTexmapAmt(int slot, float amount, TimeValue t);
    // Slot of a standard map id in this material's shader; -1 when none.
    int StdIDToChannel(long stdID);

    Shader* shader = nullptr;
    IParamBlock2* extended = nullptr;
    std::vector<float> amounts;
    BOOL faceted = 0;
    BOOL twoSided = 0;

protected:
    Color genericColor(int what, int mtlNum, BOOL backFace) override;
    float genericFloat(int what, int mtlNum, BOOL backFace) override;
};

// Multi/sub-object material: block 0 holds the material ids (int
// parameter 3, one entry per sub-material).
class MultiMtl : public Mtl {
public:
    MultiMtl();
    MSTR ClassName() override { return u"Multi/Sub-Object"; }
    BOOL IsMultiMtl() override { return 1; }
    // Grows the list (material ids 1..n for new entries).
    void SetNumSubMtls(int n);
    void SetSubMtl(int i, Mtl* m) override;
    void SetSubMtlAndName(int i, Mtl* m, const MSTR& name);
    // The material id of entry i.
    int GetMatID(int i);

protected:
    Color genericColor(int what, int mtlNum, BOOL backFace) override;
    float genericFloat(int what, int mtlNum, BOOL backFace) override;
};

// UV generator of a map.
constexpr int U_WRAP = 1 << 0;
constexpr int V_WRAP = 1 << 1;
constexpr int U_MIRROR = 1 << 2;
constexpr int V_MIRROR = 1 << 3;

class UVGen : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return UVGEN_CLASS_ID; }
};

class StdUVGen : public UVGen {
public:
    Class_ID ClassID() override { return STDUV_CLASS_ID; }
    int GetTextureTiling() { return tiling; }
    void SetTextureTiling(int t) { tiling = t; }
    int GetMapChannel() { return mapChannel; }
    void SetMapChannel(int c) { mapChannel = c; }
    // Translate to the centre, tile, rotate by w, move back and offset.
    void GetUVTransform(Matrix3& uvtrans);
    int tiling = U_WRAP | V_WRAP;
    int mapChannel = 1;
    float uOffset = 0, vOffset = 0, uTiling = 1, vTiling = 1, wAngle = 0;
};

// A map's output settings; block 0 (index-based): 0 output amount (also
// read as parameter 2 and 3 by some callers), see TextureOutput::pblock.
class TextureOutput : public ReferenceTarget {
public:
    int NumParamBlocks() { return pblock ? 1 : 0; }
    IParamBlock2* GetParamBlock(int i) { return i == 0 ? pblock : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) { return pblock && pblock->ID() == id ? pblock : nullptr; }
    IParamBlock2* pblock = nullptr;
};

// A texture map.
class Texmap : public MtlBase {
public:
    explicit Texmap(Class_ID cid) : MtlBase(cid) {}
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    virtual void GetUVTransform(Matrix3& uvtrans);
    virtual int GetMapChannel() { return uvGen ? uvGen->GetMapChannel() : mapChannel; }
    virtual UVGen* GetTheUVGen() { return uvGen; }
    StdUVGen* uvGen = nullptr;
    int mapChannel = 1;
};

// The bitmap description of a bitmap texture.
class BitmapInfo {
public:
    BitmapInfo() = default;
    explicit BitmapInfo(const MCHAR* n) : name_(n ? n : u"") {}
    const MCHAR* Name() const { return name_.c_str(); }
    void SetName(const MCHAR* n) { name_ = n ? n : u""; }

private:
    std::u16string name_;
};

// The host's bitmap path search: the full file name of a bitmap, found in
// the scene's bitmap folders; the name itself when nothing else is found.
bool BMMGetFullFilename(BitmapInfo* bi);

class IBitmapTex : public BaseInterface {
public:
    Interface_ID GetID() override { return BITMAPTEX_INTERFACE; }
};

// The bitmap texture.
class BitmapTex : public Texmap, public IBitmapTex {
public:
    BitmapTex();
    MSTR ClassName() override { return u"Bitmap"; }
    BaseInterface* GetInterface(Interface_ID id) override;
    void* GetInterface(ULONG id) override { return Texmap::GetInterface(id); }

    const MCHAR* GetMapName() { return mapName.data(); }
    void SetMapName(const MCHAR* name, bool /*isUIAction*/ = false) { mapName = WStr(name); }
    // Whether the single-channel output comes from the alpha channel.
    BOOL GetAlphaAsMono(BOOL /*enable*/) { return alphaAsMono; }
    void SetAlphaAsMono(BOOL on) { alphaAsMono = on; }
    TextureOutput* GetTexout() { return texout; }
    void LoadMapFiles(TimeValue /*t*/) {}
    void SetMapChannel(int c)
    {
        if (uvGen)
            uvGen->SetMapChannel(c);
        mapChannel = c;
    }

    WStr mapName;
    BOOL alphaAsMono = 0;
    TextureOutput* texout = nullptr;
};

// An XRef material: the material of another scene file.
class IXRefMaterial : public BaseInterface {
public:
    Interface_ID GetID() override { return IID_XREF_MATERIAL; }
    virtual Mtl* GetSourceMaterial(bool resolveNested = false) = 0;
};

class XRefMaterial : public Mtl, public IXRefMaterial {
public:
    XRefMaterial() : Mtl(XREFMATERIAL_CLASS_ID) {}
    MSTR ClassName() override { return u"XRef Material"; }
    BaseInterface* GetInterface(Interface_ID id) override;
    void* GetInterface(ULONG id) override { return Mtl::GetInterface(id); }
    Mtl* GetSourceMaterial(bool resolveNested = false) override;
    Mtl* source = nullptr;
};

// The DirectX-shader material: an effect file and the shader's parameters
// in its block 0.
class IDxMaterial : public BaseInterface {
public:
    Interface_ID GetID() override { return IDXMATERIAL_INTERFACE; }
    virtual const MSTR& GetEffectFileName() = 0;
};

class DxMaterial : public Mtl, public IDxMaterial {
public:
    DxMaterial() : Mtl(DXMATERIAL_CLASS_ID) {}
    MSTR ClassName() override { return u"DirectX Shader"; }
    BaseInterface* GetInterface(Interface_ID id) override
    {
        return id == IDXMATERIAL_INTERFACE ? static_cast<IDxMaterial*>(this) : Mtl::GetInterface(id);
    }
    void* GetInterface(ULONG id) override { return Mtl::GetInterface(id); }
    const MSTR& GetEffectFileName() override { return effectFile; }
    // The effect file as the host's asset.
    MSTR GetEffectFile() { return effectFile; }
    MSTR effectFile;
};
