// Super class ids, class ids and interface ids the host's objects report.
#pragma once

#include "host/sdk/Containers.h"

// Super classes.
constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x2;
constexpr SClass_ID DERIVOB_CLASS_ID = 0x3;
constexpr SClass_ID WSM_DERIVOB_CLASS_ID = 0x4;
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
constexpr SClass_ID CAMERA_CLASS_ID = 0x20;
constexpr SClass_ID LIGHT_CLASS_ID = 0x30;
constexpr SClass_ID SHAPE_CLASS_ID = 0x40;
constexpr SClass_ID HELPER_CLASS_ID = 0x50;
constexpr SClass_ID BASENODE_CLASS_ID = 0x1;
constexpr SClass_ID OSM_CLASS_ID = 0x810;
constexpr SClass_ID MATERIAL_CLASS_ID = 0xC00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID UVGEN_CLASS_ID = 0x0000C20;
constexpr SClass_ID SHADER_CLASS_ID = 0x00000C30;
constexpr SClass_ID SCENE_IMPORT_CLASS_ID = 0xA10;
constexpr SClass_ID SCENE_EXPORT_CLASS_ID = 0xA20;
constexpr SClass_ID GUP_CLASS_ID = 0x10E0;
constexpr SClass_ID PARAMETER_BLOCK_CLASS_ID = 0x8;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x82;
// The super class of a controller fixes what the untyped pointer given to Control::SetValue must
// point at: a float here, a Point3 for CTRL_POSITION_CLASS_ID and CTRL_POINT3_CLASS_ID, and a
// Point4, Quat or ScaleValue for the point4, rotation and scale ones. A controller that reported
// the wrong super class would have its value read as the wrong type.
constexpr SClass_ID CTRL_FLOAT_CLASS_ID = 0x9003;
constexpr SClass_ID CTRL_POINT3_CLASS_ID = 0x9005;
// The value of such a controller is a SetXFormPacket, which Control::SetValue splits among its
// position, rotation and scale controllers.
constexpr SClass_ID CTRL_MATRIX3_CLASS_ID = 0x9008;
constexpr SClass_ID CTRL_POSITION_CLASS_ID = 0x900B;
constexpr SClass_ID CTRL_ROTATION_CLASS_ID = 0x900C;
constexpr SClass_ID CTRL_SCALE_CLASS_ID = 0x900D;
constexpr SClass_ID CTRL_POINT4_CLASS_ID = 0x9012;

// Objects.
inline const Class_ID TRIOBJ_CLASS_ID(0x0009, 0);
// Class_ID has no constexpr constructor, so these ids can't be case labels; code that chooses by
// class id compares with ==, as CreateImportObject does.
inline const Class_ID EPOLYOBJ_CLASS_ID(0x1bf8338d, 0x192f6098);
inline const Class_ID POLYOBJ_CLASS_ID(0x5d21369a, 0);
inline const Class_ID SPLINESHAPE_CLASS_ID(0x0000000a, 0);
inline const Class_ID LINE_CLASS_ID(0x76a11646, 0x12a822fb);
inline const Class_ID BONE_OBJ_CLASSID(0x28bf6e8d, 0x2ecca840);
inline const Class_ID DUMMY_CLASS_ID(0x876234, 0);
inline const Class_ID POINTHELP_CLASS_ID(0x2ec43e2a, 0);
// The suffix is needed because DERIVOB_CLASS_ID already names the super class constant in the same
// scope.
inline const Class_ID DERIVOB_CLASS_ID_VALUE(0xe2ac3f05, 0);
inline const Class_ID XREFOBJ_CLASS_ID(0x92aab38c, 0);
// Parametric primitives (their creation parameters go into extras).
inline const Class_ID BOXOBJ_CLASS_ID(0x00000010, 0);
inline const Class_ID SPHERE_CLASS_ID(0x00000011, 0);
inline const Class_ID CYLINDER_CLASS_ID(0x00000012, 0);
inline const Class_ID TORUS_CLASS_ID(0x00000020, 0);
inline const Class_ID TEAPOT_CLASS_ID(0xacad13d3, 0xacad26d9);
inline const Class_ID CONE_CLASS_ID(0xa86c23dd, 0);
inline const Class_ID TUBE_CLASS_ID(0x7b21, 0);
// The first word is zero here, so PartB() has to be compared as well to recognise this class.
inline const Class_ID GSPHERE_CLASS_ID(0, 0x7f9e);
inline const Class_ID PYRAMID_CLASS_ID(0x76bf318a, 0x4bf37b10);
inline const Class_ID PLANE_CLASS_ID(0x081f1dfc, 0x77566f65);

// Cameras and lights.
inline const Class_ID SIMPLE_CAM_CLASS_ID(0x1001, 0);
inline const Class_ID LOOKAT_CAM_CLASS_ID(0x1002, 0);
inline const Class_ID OMNI_LIGHT_CLASS_ID(0x1011, 0);
inline const Class_ID SPOT_LIGHT_CLASS_ID(0x1012, 0);
inline const Class_ID DIR_LIGHT_CLASS_ID(0x1013, 0);
inline const Class_ID FSPOT_LIGHT_CLASS_ID(0x1014, 0);
inline const Class_ID TDIR_LIGHT_CLASS_ID(0x1015, 0);
// Made through SceneImpInterface::Create, since the kinds known to CreateLightObject include no
// skylight.
inline const Class_ID SKY_LIGHT_CLASS_ID(0x7bf61478, 0x522e4705);
inline const Class_ID MOTION_BLUR_CLASS_ID(0xd481518, 0x687d7c99);
// Differs from MOTION_BLUR_CLASS_ID by swapped digits in both words (0xd481815 here against
// 0xd481518), so the two are easily mistaken for each other.
inline const Class_ID DEPTH_OF_FIELD_CLASS_ID(0xd481815, 0x687d799c);

// Modifiers.
inline const Class_ID SKIN_CLASSID(9815843, 87654);
inline const Class_ID PHYSIQUE_CLASS_ID(0x00100, 0);
inline const Class_ID MORPHER_CLASS_ID(0x4b9937e0, 0x3a1c3da4);

// Materials and maps.
inline const Class_ID DMTL_CLASS_ID(0x00000002, 0);
inline const Class_ID DMTL2_CLASS_ID(0x00000003, 0);
inline const Class_ID MULTI_CLASS_ID(0x00000200, 0);
inline const Class_ID BAKE_SHELL_CLASS_ID(0x255, 0);
inline const Class_ID XREFMATERIAL_CLASS_ID(0x272c0d4b, 0x432a414b);
inline const Class_ID LAYERED_MTL_CLASS_ID(0x61dc0cd7, 0x13640af6);
inline const Class_ID DXMATERIAL_CLASS_ID(0x0ed995e4, 0x6133daf2);
inline const Class_ID BMTEX_CLASS_ID(0x00000240, 0);
inline const Class_ID MIX_CLASS_ID(0x00000230, 0);
// Equal to PHYSIQUE_CLASS_ID, both being (0x100, 0). A class id identifies a class just within its
// super class, which is why ClassDirectory::FindClassEntry matches on the pair.
inline const Class_ID STDUV_CLASS_ID(0x00000100, 0);
inline const Class_ID PHONGShaderClassID(0x00000037, 0);
inline const Class_ID BLINNShaderClassID(0x00000038, 0);
inline const Class_ID METALShaderClassID(0x00000039, 0);
inline const Class_ID ANISOShaderClassID(0x2857f460, 0);
inline const Class_ID MULTILAYERShaderClassID(0x2857f470, 0);
inline const Class_ID ONBShaderClassID(0x2857f421, 0);

// Controllers.
inline const Class_ID LININTERP_FLOAT_CLASS_ID(0x2001, 0);
inline const Class_ID LININTERP_POSITION_CLASS_ID(0x2002, 0);
inline const Class_ID LININTERP_ROTATION_CLASS_ID(0x2003, 0);
inline const Class_ID LININTERP_SCALE_CLASS_ID(0x2004, 0);
inline const Class_ID PRS_CONTROL_CLASS_ID(0x2005, 0);
// CreateImportObject also uses this id for the float controller it puts on each axis of an XYZ
// compound.
inline const Class_ID HYBRIDINTERP_FLOAT_CLASS_ID(0x2007, 0);
inline const Class_ID HYBRIDINTERP_POSITION_CLASS_ID(0x2008, 0);
inline const Class_ID HYBRIDINTERP_ROTATION_CLASS_ID(0x2009, 0);
inline const Class_ID HYBRIDINTERP_POINT3_CLASS_ID(0x200A, 0);
inline const Class_ID HYBRIDINTERP_SCALE_CLASS_ID(0x2010, 0);
inline const Class_ID HYBRIDINTERP_COLOR_CLASS_ID(0x2011, 0);
inline const Class_ID HYBRIDINTERP_POINT4_CLASS_ID(0x2012, 0);
inline const Class_ID HYBRIDINTERP_FRGBA_CLASS_ID(0x2013, 0);
// The stand-in's own compound controllers.
inline const Class_ID EULER_CONTROL_CLASS_ID(0x2016, 0);
inline const Class_ID IPOS_CONTROL_CLASS_ID(0x118f7e02, 0xffee238a);
inline const Class_ID POINT3_XYZ_CLASS_ID(0x118f7c01, 0xfeee238a);
// Shares its first word with POINT3_XYZ_CLASS_ID and differs in the last digit of the second, so a
// test of PartA() alone would confuse the two.
inline const Class_ID SCALE_XYZ_CLASS_ID(0x118f7c01, 0xfeee238b);

// Interfaces asked for by number or by id.
constexpr ULONG I_KEYCONTROL = 0x1100;
constexpr ULONG I_SKIN = 0x10000;
// SkinImportModifier::GetInterface answers this number itself and passes others, such as I_SKIN,
// on to SkinModifier.
constexpr ULONG I_SKINIMPORTDATA = 0x20000;
constexpr ULONG I_PHYINTERFACE = 0x100100;
constexpr ULONG I_BIPINTERFACE = 0x100101;
constexpr ULONG I_BIPFOOTSTEP = 0x1060;
// From here on the ids are two-word Interface_ID values, which don't convert to the ULONG that the
// numbered interfaces use.
inline const Interface_ID IID_XREF_OBJECT(0x5fa551f4, 0x442f057c);
inline const Interface_ID IID_XREF_MATERIAL(0x2edc624a, 0x3de347b);
inline const Interface_ID IDXMATERIAL_INTERFACE(0x55b3201d, 0x29ab7fc3);
inline const Interface_ID BITMAPTEX_INTERFACE(0x55b4400e, 0x29ff7cc9);
inline const Interface_ID INSTANCE_MGR_INTERFACE(0x5ecd70b5, 0x59092257);
