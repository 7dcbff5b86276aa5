// The handlers' edge cases through libxml2 and the real parser: what the callbacks
// receive (as call-log lines) and what is reported, per element family.
#include "parser/collada14/Collada14CallLog.h"
#include "parser/collada14/EnumerationUnions.h"
#include "parser/collada14/tests/ParseHelpers.h"
#include "parser/collada14/tests/UnionCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace collada14test;

namespace {

// One row of a table. run() parses the body, looks for the lines in the log and compares the
// reports as a whole, so the two lists follow different rules: the log lines that matter are
// picked out, while a single extra, missing or reordered report fails the row.
struct Case {
    const char* name;
    // Either a fragment, which parseCase wraps through document(), or a whole document whose
    // COLLADA tag stands at the very first character. Cases that need an asset of their own use
    // the second form; a blank in front of the tag would get it wrapped a second time.
    std::string body;
    // Lines the log must hold, in this order (other lines may come between).
    std::vector<std::string> lines;
    // One text per report, in the order they come: a number, the element name, for an attribute an
    // @ and its name, and the quoted text. An empty list is a check of its own, since the body
    // must then parse without a report.
    std::vector<std::string> reports;
};

// Supplies the library, geometry and mesh around the content. Cases may join such builders with +,
// as the integer row does with geometry(), a library_images text and effect(), so that several
// record families are read in one parse.
std::string geometry(const std::string& meshContent) {
    return "<library_geometries><geometry id=\"g\"><mesh>" + meshContent + "</mesh></geometry></library_geometries>";
}
// The attributes are pasted straight after the tag name, so a non-empty text must start with a
// blank; without it the name would run on into the first attribute. Calls may be joined: the type
// and layer row uses three, which repeat the visual scene id vs, and expects no report about that.
std::string node(const std::string& content, const std::string& attributes = "") {
    return "<library_visual_scenes><visual_scene id=\"vs\"><node" + attributes + ">" + content +
           "</node></visual_scene></library_visual_scenes>";
}
// The default supplies an id, because an effect without one is reported. Passing an empty text
// leaves it out: the annotate row does so and expects 6 effect@id with an empty text as its first
// report.
std::string effect(const std::string& content, const std::string& attributes = " id=\"fx\"") {
    return "<library_effects><effect" + attributes + ">" + content + "</effect></library_effects>";
}
// Places the content in a phong of a technique with sid t, so rows about shading values get no
// report for a missing sid. The annotate row writes its own lambert technique without a sid to get
// exactly that report.
std::string common(const std::string& shading) {
    return effect("<profile_COMMON><technique sid=\"t\"><phong>" + shading + "</phong></technique></profile_COMMON>");
}
std::string camera(const std::string& perspective) {
    return "<library_cameras><camera id=\"c\"><optics><technique_common><perspective>" + perspective +
           "</perspective></technique_common></optics></camera></library_cameras>";
}

// Parses `body` (a whole document, or the body of one) into the log; false when the
// parse stopped. `emptied`: every stack of the parser was empty afterwards.
bool parseCase(const std::string& body, Collada14CallLog& log, ParserErrorHandler& errors, bool& emptied) {
    // Declared before the session, which is given its address, so it is destroyed after the
    // session. The log and the errors belong to the caller and outlive the session too.
    RecordingUnknown unknown;
    ParserSession session(&log, &errors, &unknown);
    // A body that is a whole document is taken as it is.
    const bool read = session.parseText(body.rfind("<COLLADA", 0) == 0 ? body : document(body));
    // Read whatever the result of the parse, so a caller can look at it after a stop as well.
    // run() demands true here, while RenderStateStops leaves the value unused.
    emptied = session.stacksEmpty();
    return read;
}

// Checks one row with a log and a report list of its own, so nothing carries over between rows. A
// failed assertion leaves this function but not the calling loop, so the remaining rows still run.
void run(const Case& c) {
    // Adds the row's name to any failure message while this function runs. The rows share the same
    // source lines, which alone would not tell which of them failed.
    SCOPED_TRACE(c.name);
    Collada14CallLog log;
    HandlerReports errors;
    bool emptied = false;
    ASSERT_TRUE(parseCase(c.body, log, errors, emptied));
    EXPECT_TRUE(emptied);
    // The log is split at line feeds, so one callback must stay on one line of text. A line feed
    // inside a value therefore has to arrive escaped: the layer text L1 with a line feed after it
    // is expected as L1\n between quotes.
    std::vector<std::string> lines;
    std::istringstream in(log.text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // The search position in the log. It moves over unmatched lines and one past a match, so a
    // line that is wanted twice needs two log lines. With the translate lists 1 2 3, then 1 2,
    // then 1 2 and a blank, the line F:[1 2] is matched in the first list and again in the third.
    size_t at = 0;
    for (const std::string& wanted : c.lines) {
        // Whole lines are compared, so attribute order and number format count. The order is the
        // log's and not the document's: a clip_plane written with index before value is expected
        // with value first. A meter of 0.0254 is expected as 0.0253999997, the nearest
        // single-precision number in nine digits.
        while (at < lines.size() && lines[at] != wanted) {
            ++at;
        }
        EXPECT_LT(at, lines.size()) << "missing or out of order: " << wanted << "\n" << log.text;
        // After a miss the search starts again at the top, so the next wanted line is not called
        // missing merely because the position had reached the end. From there on, the order
        // relative to the lines before the miss is no longer checked.
        at = at < lines.size() ? at + 1 : 0;
    }
    // Reached even when wanted lines were missing, since those are checked with EXPECT and not
    // ASSERT. One failing row thus shows both what the callbacks got and what was reported.
    EXPECT_EQ(errors.reports, c.reports);
}

// How the attributes of a begin call are read, with absent, empty and unreadable texts told apart.
// An absent accessor count gives a 6 row. The text abc gives a 5 row and then the 6 row too, and
// the begin line shows no count. The text 12xyz with a blank before it is read as 12, without a
// report about count.
TEST(HandlerCases, AttributesOfTheRecords) {
    // Integers are expected to wrap at their width. 18446744073709551617 is 2^64 + 1, so count is
    // 1; -9223372036854775809 lies one below the smallest signed 64-bit value and comes out as
    // 9223372036854775807; mip 4294967297 is 2^32 + 1 and gives 1. None of these is reported. A
    // lone minus sign for slice is reported, and the line shows 0.
    const Case cases[] = {
        {"unknown and prefixed attributes on node", node("", " id=\"n\" xmlns:o=\"urn:o\" o:x=\"1\""),
         {"+node node id=s:\"n\" type=e:NODE"},
         {"4 node@xmlns:o \"urn:o\"", "4 node@o:x \"1\""}},
        {"attributes on a type without any are ignored", node("<instance_geometry url=\"#g\"><bind_material foo=\"1\">"
                                                              "<technique_common/></bind_material></instance_geometry>"),
         {"+bind_material bind_material"}, {}},
        {"accessor: defaults, count absent then letters",
         geometry("<source id=\"s\"><technique_common><accessor source=\"#a\"/></technique_common></source>"
                  "<source id=\"t\"><technique_common><accessor count=\"abc\"/></technique_common></source>"
                  "<source id=\"u\"><technique_common><accessor count=\" 12xyz\" source=\"\"/></technique_common>"
                  "</source>"),
         {"+accessor accessor offset=u:0 source=uri:\"#a\" stride=u:1", "+accessor accessor offset=u:0 stride=u:1",
          "+accessor accessor count=u:12 offset=u:0 source=uri:\"\" stride=u:1"},
         {"6 accessor@count \"\"", "5 accessor@count \"abc\"", "6 accessor@count \"\""}},
        {"float_array: count only stored; int_array bounds stored unchanged",
         geometry("<source id=\"s\"><float_array id=\"f\" count=\"3\" digits=\"0\" magnitude=\"-5\">1 2 3 4 5"
                  "</float_array></source><source id=\"t\"><int_array count=\"1\" minInclusive=\"9\" "
                  "maxInclusive=\"-9\">-7</int_array></source>"),
         {"+float_array float_array id=s:\"f\" count=u:3 digits=i:0 magnitude=i:-5", "=float_array F:[1 2 3 4]",
          "=float_array F:[5]", "+int_array int_array count=u:1 minInclusive=i:9 maxInclusive=i:-9",
          "=int_array I:[-7]"},
         {}},
        {"unit: absent name is the constant meter",
         std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><created>x</created>"
             "<modified>y</modified><unit meter=\"0.0254\"/></asset><asset><created>x</created><modified>y"
             "</modified><unit/></asset><asset><created>x</created><modified>y</modified>"
             "<unit meter=\"m\" name=\"a b\"/></asset></COLLADA>",
         {"+unit unit meter=f:0.0253999997 name=s:\"meter\"", "+unit unit meter=f:1 name=s:\"meter\"",
          "+unit unit meter=f:0 name=s:\"a b\""},
         {"5 unit@meter \"m\"", "22 unit@name \"a b\""}},
        {"integer attributes wrap instead of overflowing",
         geometry("<source id=\"s\"><int_array count=\"18446744073709551617\" minInclusive=\"-9223372036854775809\" "
                  "maxInclusive=\"+12\">1</int_array><technique_common><accessor count=\"1\" "
                  "stride=\"99999999999999999999999\"/></technique_common></source>") +
             "<library_images><image><init_from>a</init_from></image></library_images>" +
             effect("<newparam sid=\"s\"><surface type=\"2D\"><init_from mip=\"4294967297\" slice=\"-\">i"
                    "</init_from></surface></newparam>"),
         {"+int_array int_array count=u:1 minInclusive=i:9223372036854775807 maxInclusive=i:12",
          "+accessor accessor count=u:1 offset=u:0 stride=u:200376420520689663",
          "+init_from init_from____fx_surface_init_from_common mip=u:1 slice=u:0 face=e:POSITIVE_X"},
         {"5 init_from@slice \"-\""}},
        {"source and vertices without id, primitives without count",
         geometry("<source/><vertices><input semantic=\"POSITION\" source=\"#s\"/></vertices>"
                  "<triangles count=\"x\"><p/></triangles><lines material=\"1m\"/>"),
         {"+source source", "+triangles triangles"},
         {"6 source@id \"\"", "6 vertices@id \"\"", "5 triangles@count \"x\"", "6 triangles@count \"\"",
          "22 lines@material \"1m\"", "6 lines@count \"\""}},
        {"input: offset and set, a source without #",
         geometry("<triangles count=\"1\"><input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/>"
                  "<input offset=\"1\" semantic=\"NORMAL\" source=\"n\" set=\"2\"/></triangles>"),
         {"+input input____InputLocalOffset offset=u:0 semantic=s:\"VERTEX\" source=s:\"#v\"",
          "+input input____InputLocalOffset offset=u:1 semantic=s:\"NORMAL\" source=s:\"n\" set=u:2"},
         {"22 input@source \"n\""}},
        {"spline closed: the four accepted texts only",
         "<library_geometries><geometry><spline closed=\"1\"><control_vertices/></spline></geometry>"
         "<geometry><spline closed=\"yes\"><control_vertices/></spline></geometry>"
         "<geometry><convex_mesh/></geometry></library_geometries>",
         {"+spline spline closed=b:true", "+spline spline closed=b:false", "+convex_mesh convex_mesh"},
         {"5 spline@closed \"yes\""}},
        {"morph method and animation clip defaults",
         "<library_controllers><controller><morph source=\"#m\"><targets/></morph></controller>"
         "<controller><morph source=\"#m\" method=\"RELATIVE\"><targets/></morph></controller>"
         "<controller><morph method=\"relative\"><targets/></morph></controller></library_controllers>"
         "<library_animation_clips><animation_clip/><animation_clip end=\"x\"/></library_animation_clips>",
         {"+morph morph method=e:NORMALIZED source=uri:\"#m\"", "+morph morph method=e:RELATIVE source=uri:\"#m\"",
          "+morph morph method=e:!", "+animation_clip animation_clip start=f:0",
          "+animation_clip animation_clip start=f:0"},
         {"5 morph@method \"relative\"", "6 morph@source \"\"", "5 animation_clip@end \"x\""}},
        {"node type and layer", node("", " type=\" JOINT\" layer=\"a  b\tc\"") + node("", " type=\"JOINT\" layer=\"\"") +
                                    node("", " layer=\"a 1b\""),
         {"+node node type=e:! layer=S:[\"a\" \"b\" \"c\"]", "+node node type=e:JOINT layer=S:[]",
          "+node node type=e:NODE layer=S:[\"a\" \"1b\"]"},
         {"5 node@type \" JOINT\"", "22 node@layer \" 1b\""}},
        {"instances: url absent, empty, blank, two tokens",
         node("<instance_camera/><instance_light url=\"\"/><instance_node url=\"  \"/>"
              "<instance_node url=\"#a #b\" sid=\"1s\"/>"),
         {"+instance_camera instance_camera", "+instance_light instance_light url=uri:\"\"",
          "+instance_node instance_node", "+instance_node instance_node url=uri:\"#a\" sid=s:\"1s\""},
         {"6 instance_camera@url \"\"", "5 instance_node@url \"  \"", "6 instance_node@url \"\"",
          "22 instance_node@sid \"1s\""}},
        {"instance_material, bind and bind_vertex_input",
         node("<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material>"
              "<bind/><bind_vertex_input semantic=\"UV\" input_semantic=\"TEXCOORD\" input_set=\"-1\"/>"
              "<bind_vertex_input semantic=\"UV\" input_semantic=\"TEXCOORD\" input_set=\"3x\"/>"
              "</instance_material></technique_common></bind_material></instance_geometry>"),
         {"+instance_material instance_material", "+bind instance_material__bind",
          "+bind_vertex_input bind_vertex_input semantic=s:\"UV\" input_semantic=s:\"TEXCOORD\"",
          "+bind_vertex_input bind_vertex_input semantic=s:\"UV\" input_semantic=s:\"TEXCOORD\" input_set=u:3"},
         {"6 instance_material@symbol \"\"", "6 instance_material@target \"\"", "6 bind@semantic \"\"",
          "6 bind@target \"\"", "5 bind_vertex_input@input_set \"-1\""}},
        {"effect, annotate and the profile_COMMON values",
         effect("<annotate name=\"1abc\" x=\"y\"/>", "") +
             common("<diffuse><texture/></diffuse><transparent opaque=\"X\"><color>0 0 0 1</color></transparent>"
                    "<reflective><param ref=\"1r\"/></reflective>") +
             effect("<profile_COMMON><technique id=\"i\"><lambert/></technique></profile_COMMON>"
                    "<profile_COMMON><technique sid=\"t\"><phong><transparent><color>0 0 0 1</color></transparent>"
                    "</phong></technique></profile_COMMON>"),
         {"+annotate annotate name=s:\"1abc\"", "+transparent transparent opaque=e:!",
          "+technique profile_COMMON__technique id=s:\"i\"", "+transparent transparent opaque=e:A_ONE"},
         {"6 effect@id \"\"", "22 annotate@name \"1abc\"", "4 annotate@x \"y\"", "6 texture@texture \"\"",
          "6 texture@texcoord \"\"", "5 transparent@opaque \"X\"", "22 param@ref \"1r\"",
          "6 technique@sid \"\""}},
        {"image, surface and its init_from",
         "<library_images><image width=\"12px\" height=\"-1\"><init_from>a.png</init_from></image>"
         "<image width=\"256\" height=\"128\"><init_from>b.png</init_from></image></library_images>" +
             effect("<newparam sid=\"s\"><surface><init_from>i</init_from></surface></newparam>"
                    "<newparam sid=\"t\"><surface type=\" 2D\"><init_from face=\"NEGATIVE_Y\" mip=\"2\">i"
                    "</init_from></surface></newparam><newparam sid=\"u\"><surface type=\"24\">"
                    "<init_as_target index=\"0\"/></surface></newparam>"),
         {"+image image width=u:12 depth=u:1", "+image image height=u:128 width=u:256 depth=u:1",
          "+surface surface____fx_surface_common",
          "+init_from init_from____fx_surface_init_from_common mip=u:0 slice=u:0 face=e:POSITIVE_X",
          "+surface surface____fx_surface_common type=e:!",
          "+init_from init_from____fx_surface_init_from_common mip=u:2 slice=u:0 face=e:NEGATIVE_Y",
          "+surface surface____fx_surface_common type=e:1D", "+init_as_target init_as_target index=s:\"0\""},
         {"5 image@height \"-1\"", "6 surface@type \"\"", "5 surface@type \" 2D\""}},
        {"lights, materials and their settings",
         "<library_materials><material><instance_effect url=\"  \"><technique_hint platform=\"PC\"/>"
         "<setparam><float>1</float></setparam></instance_effect></material></library_materials>",
         {"+instance_effect instance_effect", "+technique_hint technique_hint platform=s:\"PC\"",
          "+setparam instance_effect__setparam"},
         {"5 instance_effect@url \"  \"", "6 instance_effect@url \"\"", "6 technique_hint@ref \"\"",
          "6 setparam@ref \"\""}},
        {"scene: render and physics instances",
         "<library_visual_scenes><visual_scene id=\"v\"><node/><evaluate_scene name=\"1pass\">"
         "<render camera_node=\"#cam more\"/><render/></evaluate_scene></visual_scene></library_visual_scenes>"
         "<library_physics_models><physics_model id=\"pm\"><rigid_body><technique_common>"
         "<shape><box><half_extents>1 1 1</half_extents></box></shape></technique_common></rigid_body>"
         "</physics_model></library_physics_models>"
         "<library_physics_scenes><physics_scene id=\"ps\"><instance_physics_model url=\"  \"/>"
         "<technique_common/></physics_scene></library_physics_scenes>",
         {"+evaluate_scene evaluate_scene name=s:\"1pass\"", "+render render camera_node=uri:\"#cam\"",
          "+render render", "+rigid_body rigid_body", "+instance_physics_model instance_physics_model"},
         {"22 evaluate_scene@name \"1pass\"", "6 render@camera_node \"\"", "6 rigid_body@sid \"\"",
          "5 instance_physics_model@url \"  \"", "6 instance_physics_model@url \"\""}},
    };
    // Enumeration attributes are matched on the exact text: JOINT with a blank before it and
    // relative in small letters are both expected as e:! with a report. A URI attribute takes its
    // first token, so #a #b gives #a. An empty url is a value and passes; a blank one is reported
    // twice, in a 5 row and in the 6 row that an absent one gets.
    for (const Case& c : cases) {
        // A default is expected in the begin line although the document does not write it, such as
        // depth 1 on image, stride 1 on accessor or type NODE on node. An attribute without a
        // default is left out when it has no usable text: an image with width 12px and height -1
        // is logged with width 12 and depth 1 alone.
        run(c);
    }
}

// Character data of single values and lists. A token at the very end of the text is held back
// until the end tag, as more of it could follow. Hence 1 2 3 is logged as [1 2] and [3], while 1 2
// with a blank after it comes in one call. A short list with a held token is reported twice:
// float3 with 1 2 gives two 20 rows.
TEST(HandlerCases, TextValuesAndLists) {
    // Values beyond the fixed length are still handed on: seventeen ones with a blank after the
    // last are logged in a single matrix call of seventeen items, and sixteen with a held
    // seventeenth as two calls. Both lists get 21 rows. The first of these rows quotes 20
    // characters, though the text has 34.
    const Case cases[] = {
        {"camera floats: two numbers, blanks, none",
         camera("<yfov> 41.5 7</yfov><aspect_ratio>  </aspect_ratio><znear/><zfar>1e4</zfar>"),
         {"=yfov f:41.5", "+aspect_ratio aspect_ratio", "-aspect_ratio", "+znear znear", "-znear", "=zfar f:10000"},
         {"3 aspect_ratio \"  \"", "3 znear \"\""}},
        {"fixed-length lists: held-back last value, trailing blank, too many",
         node("<translate>1 2 3</translate><translate>1 2</translate><translate>1 2 </translate>"
              "<matrix>" + repeated("1 ", 17) + "</matrix><matrix>" + repeated("1 ", 16) + "1</matrix>"),
         {"=translate F:[1 2]", "=translate F:[3]", "-translate", "=translate F:[1]", "=translate F:[2]",
          "=translate F:[1 2]", "=matrix F:[1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1]", "-matrix",
          "=matrix F:[1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1]", "=matrix F:[1]"},
         {"20 translate \"\"", "20 translate \"\"", "20 translate \"\"", "21 matrix \"1 1 1 1 1 1 1 1 1 1 \"",
          "21 matrix \"\"", "21 matrix \"\"", "21 matrix \"\""}},
        {"skeleton and source_data URIs",
         node("<instance_controller url=\"#c\"><skeleton> #root </skeleton><skeleton/><skeleton>  </skeleton>"
              "</instance_controller>"),
         {"=skeleton uri:\"#root\"", "=skeleton uri:\"\"", "+skeleton skeleton", "-skeleton"},
         {"3 skeleton \"  \""}},
        {"arrays: IDREF at least one, Name items checked",
         geometry("<source id=\"a\"><IDREF_array count=\"0\">  </IDREF_array></source>"
                  "<source id=\"b\"><Name_array count=\"2\">ok 1bad</Name_array></source>"
                  "<source id=\"c\"><bool_array count=\"2\">true 0</bool_array></source>"),
         {"+IDREF_array IDREF_array count=u:0", "-IDREF_array", "=Name_array S:[\"ok\"]", "=Name_array S:[\"1bad\"]",
          "=bool_array B:[true]", "=bool_array B:[false]"},
         {"20 IDREF_array \"\"", "22 Name_array \"\""}},
        {"bind_shape_matrix of 12 values; p blocks of 1000",
         "<library_controllers><controller><skin source=\"#m\"><bind_shape_matrix>" + repeated("0 ", 12) +
             "</bind_shape_matrix><joints/><vertex_weights count=\"0\"/></skin></controller></library_controllers>" +
             geometry("<triangles count=\"1\"><p>" + repeated("7 ", 2500) + "</p></triangles><lines count=\"1\"><p/>"
                      "</lines>"),
         {"=bind_shape_matrix F:[0 0 0 0 0 0 0 0 0 0 0 0]", "-bind_shape_matrix", "+p p", "-p"},
         {"20 bind_shape_matrix \"\""}},
        {"effect parameter values",
         effect("<newparam sid=\"a\"><float3>1 2</float3></newparam><newparam sid=\"b\"><int>5000000000</int>"
                "</newparam><newparam sid=\"c\"><bool>yes</bool></newparam><newparam sid=\"d\"><bool2>true 0</bool2>"
                "</newparam><newparam sid=\"e\"><semantic> A </semantic><modifier>EXTERN STATIC</modifier>"
                "<float2x3>1 2 3 4 5 6 7 </float2x3></newparam><newparam sid=\"f\"><semantic/><modifier>const"
                "</modifier><float/></newparam>"),
         {"=float3____float3 F:[1]", "=float3____float3 F:[2]", "=int____int i:5000000000", "+bool bool____bool",
          "-bool____bool", "=bool2____bool2 B:[true]", "=bool2____bool2 B:[false]", "=semantic t:\" A \"", "=modifier e:EXTERN",
          "=float2x3____float2x3 F:[1 2 3 4 5 6 7]", "=semantic t:\"\""},
         {"20 float3 \"\"", "20 float3 \"\"", "3 bool \"yes\"", "22 semantic \" A \"", "21 float2x3 \"1 2 3 4 5 6 7 \"",
          "21 float2x3 \"\"", "22 semantic \"\"", "3 modifier \"const\"", "3 float \"\""}},
        {"image data, sampler values",
         "<library_images><image><data>00 FF 7f</data></image><image><data>0AFF G1</data></image></library_images>" +
             effect("<newparam sid=\"s\"><sampler2D><source>1tex</source><minfilter>LINEAR_MIPMAP_LINEAR</minfilter>"
                    "<border_color>0 0 0</border_color><mipmap_maxlevel>300</mipmap_maxlevel></sampler2D>"
                    "</newparam><newparam sid=\"v\"><surface type=\"3D\"><init_from>i</init_from><size>512 512 1 "
                    "</size><viewport_ratio>1 0.5 </viewport_ratio></surface>"
                    "</newparam><newparam sid=\"t\"><surface type=\"2D\"><init_from>i</init_from><format_hint>"
                    "<channels>XYZW more</channels><range>FLOAT</range></format_hint><mip_levels>abc</mip_levels>"
                    "</surface></newparam>"),
         {"=data X:[0 255]", "=data X:[127]", "=data X:[10 255]", "=source____NCName t:\"1tex\"",
          "=minfilter e:LINEAR_MIPMAP_LINEAR", "=mipmap_maxlevel u:44", "=size____int3 I:[512 512 1]",
          "=viewport_ratio F:[1 0.5]", "=channels e:XYZW", "=range e:FLOAT"},
         {"3 data \"G1\"", "22 source \"1tex\"", "20 border_color \"\"", "20 border_color \"\"", "3 mip_levels \"abc\""}},
        {"colours and light settings",
         common("<emission><color>0.5 0.5 0.5</color></emission><shininess><float>high</float></shininess>") +
             "<library_lights><light><technique_common><spot><color>1 0.5 0</color>"
             "<falloff_angle> 45deg </falloff_angle><constant_attenuation/></spot></technique_common></light>"
             "</library_lights>",
         {"=common_color_or_texture_type____color F:[0.5 0.5]", "=common_color_or_texture_type____color F:[0.5]",
          "=color____TargetableFloat3 F:[1 0.5]", "=color____TargetableFloat3 F:[0]", "=falloff_angle f:45"},
         {"20 color \"\"", "20 color \"\"", "3 float \"high\"", "3 constant_attenuation \"\""}},
        {"URI texts: empty gives the empty URI, blanks are reported",
         std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><contributor><source_data/>"
             "</contributor><contributor><source_data> </source_data></contributor><created>x</created>"
             "<modified>y</modified></asset><library_images><image><init_from/></image><image><init_from>\t"
             "</init_from></image></library_images></COLLADA>",
         {"=source_data uri:\"\"", "+source_data source_data", "-source_data", "=init_from____anyURI uri:\"\"",
          "+init_from init_from____anyURI", "-init_from____anyURI"},
         {"3 source_data \" \"", "3 init_from \"\t\""}},
        {"URI texts: an image's file is its whole text, blanks at its ends dropped; others their first token",
         std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><contributor>"
             "<source_data> a.max b.max</source_data></contributor><created>x</created><modified>y</modified>"
             "</asset><library_images><image><init_from>\n  my  tex.png \t</init_from></image></library_images>"
             "</COLLADA>",
         {"=source_data uri:\"a.max\"", "=init_from____anyURI uri:\"my  tex.png\""},
         {}},
        {"physics instances and attachments",
         "<library_physics_models><physics_model id=\"m\"><rigid_constraint sid=\"c\"><ref_attachment/>"
         "<attachment rigid_body=\"#b\"/></rigid_constraint></physics_model></library_physics_models>"
         "<library_physics_scenes><physics_scene id=\"p\"><instance_physics_model url=\"#m\" parent=\"#n\">"
         "<instance_rigid_body/><instance_rigid_body body=\"b\" target=\"#n\"><technique_common>"
         "<instance_physics_material url=\"#steel\"/></technique_common></instance_rigid_body>"
         "<instance_rigid_constraint/>"
         "</instance_physics_model><technique_common/></physics_scene></library_physics_scenes>",
         {"+ref_attachment ref_attachment", "+attachment attachment rigid_body=uri:\"#b\"",
          "+instance_physics_model instance_physics_model url=uri:\"#m\" parent=uri:\"#n\"",
          "+instance_rigid_body instance_rigid_body",
          "+instance_rigid_body instance_rigid_body body=s:\"b\" target=uri:\"#n\"",
          "+instance_physics_material instance_physics_material url=uri:\"#steel\"",
          "+instance_rigid_constraint instance_rigid_constraint"},
         {"6 instance_rigid_body@body \"\"", "6 instance_rigid_body@target \"\"",
          "6 instance_rigid_constraint@constraint \"\""}},
        {"rigid body booleans by their prefix; shape lists",
         "<library_physics_models><physics_model id=\"m\"><rigid_body sid=\"a\"><technique_common><dynamic>1.0"
         "</dynamic><shape><hollow> falsehood</hollow><box><half_extents>1 2 3 4 </half_extents></box></shape>"
         "</technique_common></rigid_body><rigid_body sid=\"b\"><technique_common><dynamic>yes</dynamic>"
         "<mass> 0.5 </mass><shape><sphere><radius/></sphere></shape></technique_common></rigid_body>"
         "</physics_model></library_physics_models>",
         {"=rigid_body__technique_common__dynamic b:true", "=rigid_body__technique_common__shape__hollow b:false",
          "=half_extents F:[1 2 3 4]", "=mass f:0.5"},
         {"21 half_extents \"1 2 3 4 \"", "21 half_extents \"\"", "3 dynamic \"yes\"", "3 radius \"\""}},
        {"visual and physics scene values",
         "<library_physics_scenes><physics_scene id=\"p\"><technique_common><gravity>0 -9.8 0 1 </gravity>"
         "<time_step> 0.5s </time_step></technique_common></physics_scene></library_physics_scenes>"
         "<library_visual_scenes><visual_scene id=\"v\"><node/><evaluate_scene><render><layer>L1</layer>"
         "<layer> L1 </layer><layer/><layer>L1\n</layer></render></evaluate_scene></visual_scene>"
         "</library_visual_scenes>",
         {"=gravity F:[0 -9.80000019 0 1]", "=time_step f:0.5", "=layer t:\"L1\"", "=layer t:\" L1 \"",
          "=layer t:\"\"", "=layer t:\"L1\\n\""},
         // The pattern's end also allows a final line feed, as the schema's whitespace rule does.
         {"21 gravity \"0 -9.8 0 1 \"", "21 gravity \"\"", "6 render@camera_node \"\"", "22 layer \" L1 \"",
          "22 layer \"\""}},
    };
    // Narrow integers wrap in text as they do in attributes: mipmap_maxlevel 300 is expected as
    // 300 - 256 = 44, whereas int keeps 5000000000. Hex data is read in pairs of digits, so 0AFF
    // gives 10 and 255; the token G1 is reported and the values before it stay in the log. Rigid
    // body booleans go by their prefix: 1.0 is true and falsehood is false, without a report.
    for (const Case& c : cases) {
        // For a single value that cannot be read, a row lists the begin and end lines and a
        // report, as for znear. An image's init_from keeps its inner blanks and loses those at its
        // ends, while source_data stops at the first token: a.max b.max gives a.max. For both, an
        // empty text is the empty URI and a blank one is reported.
        run(c);
    }
}

}  // namespace

namespace {

// An element whose attribute pairs find no room: one critical "parser stack exhausted"
// record, the parse stops, nothing is written through a null block. The events come
// straight to the parser: the adapter refuses a start tag of this many attributes
// before any parser sees it.
TEST(HandlerCases, StackExhaustionStopsTheParse) {
    // Filled completely before a pointer into it is taken. push_back may move the strings, and a
    // short name usually lies inside its string object, so a c_str() pointer taken earlier could
    // be left dangling.
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        names.push_back("a" + std::to_string(i));
    }
    // Name and value pointers in turn, 20000 of them for the 10000 attributes. They point into
    // names, which must stay unchanged until the last elementBegin call is done.
    std::vector<const char*> pairs;
    for (const std::string& name : names) {
        pairs.push_back(name.c_str());
        pairs.push_back("v");
    }
    // Ends the list with a null pointer, as libxml2's SAX1 attribute arrays end; a reader that
    // walks the pairs has no other sign of where to stop, since no count is passed.
    pairs.push_back(nullptr);
    Collada14CallLog log;
    RecordingErrors errors;
    ParserSession session(&log, &errors, nullptr, 64);
    // The same form as the long list: name, value and a null at the end. Within this test the
    // local array effect hides the function effect().
    const char* root[] = {"xmlns", kNamespace, "version", "1.4.1", nullptr};
    const char* effect[] = {"id", "fx", nullptr};
    const char* newparam[] = {"sid", "s", nullptr};
    const char* surface[] = {"type", "2D", nullptr};
    // The elements that lead down to the parent of init_as_target, in document order. They stay
    // open, except for asset, which the loop ends before library_effects begins. A null pointer
    // stands for a start tag without attributes.
    const struct {
        const char* name;
        const char** attributes;
    } opened[] = {{"COLLADA", root},       {"asset", nullptr},      {"library_effects", nullptr},
                  {"effect", effect},      {"newparam", newparam},  {"surface", surface}};
    // Joined with && ahead of the calls, so after the first refusal no further event is sent and
    // the value stays false.
    bool going = true;
    for (const auto& element : opened) {
        // The table is const, so its pointer cannot be passed as a modifiable variable. The copy
        // can, and the table keeps its entry whatever the call does with it.
        const char** attributes = element.attributes;
        going = going && session.parser.elementBegin(element.name, attributes);
        // The way down has to be free of reports, since exactly one is counted at the end. The
        // schema demands created and modified in an asset, so both are sent with a text before the
        // asset is ended.
        if (std::string(element.name) == "asset") {
            for (const char* inner : {"created", "modified"}) {
                const char** none = nullptr;
                going = going && session.parser.elementBegin(inner, none) && session.parser.textData("x", 1) &&
                        session.parser.elementEnd(inner);
            }
            going = going && session.parser.elementEnd("asset");
        }
    }
    // Separates the set-up from the case: the refusal checked next has to come from init_as_target
    // and not from one of the elements that lead to it.
    ASSERT_TRUE(going) << errors.messages.front();
    const char** attributes = pairs.data();
    // The refusal must be the return value of this very call, as no adapter stands in between that
    // could stop the parse for another reason. No text or end event is sent after it.
    EXPECT_FALSE(session.parser.elementBegin("init_as_target", attributes));
    // Stopped at the element: its begin never ran.
    EXPECT_EQ(log.text.find("+init_as_target"), std::string::npos);
    // One record and no follow-up reports. This is an assertion because the checks below read
    // entry 0 of types and texts.
    ASSERT_EQ(errors.types.size(), 1u) << errors.messages.front();
    EXPECT_EQ(errors.types[0], ERROR_XML_PARSER_ERROR);
    EXPECT_EQ(errors.texts[0], "parser stack exhausted");
    EXPECT_TRUE(session.parser.isStackExhausted());
}

}  // namespace

// Shader profiles: the GLES, GLSL and CG set-up elements, the render-state family and
// the GL enumeration unions.
std::string gles(const std::string& content) {
    return effect("<profile_GLES>" + content + "</profile_GLES>");
}
// The states become direct children of one pass. The technique has a sid, so the report for a
// missing one, which GlesSetUp tests, stays out of the render-state rows.
std::string glesPass(const std::string& states) {
    return gles("<technique sid=\"t\"><pass>" + states + "</pass></technique>");
}
std::string glsl(const std::string& content) {
    return effect("<profile_GLSL>" + content + "</profile_GLSL>");
}
// The same frame as glesPass, so one row can put a state through both profiles and show where the
// record names, accepted values and defaults differ.
std::string glslPass(const std::string& states) {
    return glsl("<technique sid=\"t\"><pass>" + states + "</pass></technique>");
}
std::string cg(const std::string& content) {
    return effect("<profile_CG>" + content + "</profile_CG>");
}
// Differs from glslPass in the profile alone. The CG row of RenderStateFamily builds on this: its
// states come from a CG pass, yet the begin lines name the profile_GLSL records.
std::string cgPass(const std::string& states) {
    return cg("<technique sid=\"t\"><pass>" + states + "</pass></technique>");
}

// Element text and attribute text are matched by different rules here. A wrap_s text of CLAMP with
// blanks round it is accepted, and of MIRRORED_REPEAT REPEAT the first token counts, while clamp
// in small letters is reported. An operator attribute has to match as a whole: add, and DOT3_RGB
// on alpha, become e:! with a report.
TEST(HandlerCases, GlesSetUp) {
    // A constant's value is kept when just its length is wrong: three or five numbers are logged
    // as they are, with a 20 or a 21 row. A bad item empties the list instead. For 1 x 3 4 the
    // first report quotes from the bad item on, x 3 4, the second quotes the whole text, and the
    // begin line shows F:[].
    const Case cases[] = {
        {"profile: platform default and a blank platform", gles("") + effect("<profile_GLES platform=\"P C\"/>"),
         {"+profile_GLES profile_GLES platform=s:\"PC\"", "+profile_GLES profile_GLES platform=s:\"P C\""},
         {"22 profile_GLES@platform \"P C\""}},
        {"sid and ref required on newparam, technique and setparam",
         gles("<newparam/><technique><setparam/></technique>"),
         {"+newparam newparam____gles_newparam", "+technique profile_GLES__technique",
          "+setparam profile_GLES__technique__setparam"},
         {"6 newparam@sid \"\"", "6 technique@sid \"\"", "6 setparam@ref \"\""}},
        {"texture combiner commands and arguments",
         gles("<newparam sid=\"p\"><texture_pipeline><texcombiner><RGB operator=\"ADD\" scale=\"2\"><argument/>"
              "<argument operand=\"ONE_MINUS_SRC_ALPHA\"/></RGB><alpha operator=\"DOT3_RGB\" scale=\"x\">"
              "<argument operand=\"ONE_MINUS_SRC_ALPHA\" unit=\"1u\"/></alpha></texcombiner><texcombiner><RGB/>"
              "<alpha operator=\"add\"/></texcombiner></texture_pipeline></newparam>"),
         {"+RGB texcombiner__RGB operator=e:ADD scale=f:2", "+argument argument____gles_texcombiner_argumentRGB_type "
          "operand=e:SRC_COLOR", "+argument argument____gles_texcombiner_argumentRGB_type operand=e:ONE_MINUS_SRC_ALPHA",
          "+alpha alpha____gles_texcombiner_commandAlpha_type operator=e:!",
          "+argument argument____gles_texcombiner_argumentAlpha_type operand=e:ONE_MINUS_SRC_ALPHA unit=s:\"1u\"",
          "+RGB texcombiner__RGB", "+alpha alpha____gles_texcombiner_commandAlpha_type operator=e:!"},
         {"5 alpha@operator \"DOT3_RGB\"", "5 alpha@scale \"x\"", "22 argument@unit \"1u\"",
          "5 alpha@operator \"add\""}},
        {"texture constant: exactly four floats",
         gles("<newparam sid=\"p\"><texture_pipeline><texenv operator=\"BLEND\"><constant value=\"1 2 3 4\"/>"
              "</texenv><texenv><constant value=\"1 2 3\"/></texenv><texenv><constant value=\"1 2 3 4 5\"/></texenv>"
              "<texenv><constant value=\"1 x 3 4\"/></texenv><texenv><constant param=\"c\"/></texenv>"
              "</texture_pipeline></newparam>"),
         {"+texenv texenv operator=e:BLEND", "+constant constant____gles_texture_constant_type value=F:[1 2 3 4]",
          "+constant constant____gles_texture_constant_type value=F:[1 2 3]",
          "+constant constant____gles_texture_constant_type value=F:[1 2 3 4 5]",
          "+constant constant____gles_texture_constant_type value=F:[]",
          "+constant constant____gles_texture_constant_type param=s:\"c\""},
         {"20 constant@value \"1 2 3\"", "21 constant@value \"1 2 3 4 5\"", "5 constant@value \"x 3 4\"",
          "20 constant@value \"1 x 3 4\""}},
        {"sampler state wraps and the texture unit's texts",
         gles("<newparam sid=\"p\"><sampler_state><wrap_s> CLAMP </wrap_s><wrap_t>MIRRORED_REPEAT REPEAT</wrap_t>"
              "<wrap_s>clamp</wrap_s><wrap_t/></sampler_state></newparam><newparam sid=\"q\"><texture_unit>"
              "<surface> s </surface><sampler_state/><texcoord semantic=\"1t\"/></texture_unit></newparam>"),
         {"=wrap_s____gles_sampler_wrap e:CLAMP", "=wrap_t____gles_sampler_wrap e:MIRRORED_REPEAT",
          "=surface____NCName t:\" s \"", "=sampler_state____NCName t:\"\""},
         {"3 wrap_s \"clamp\"", "3 wrap_t \"\"", "22 surface \" s \"", "22 sampler_state \"\"",
          "22 texcoord@semantic \"1t\""}},
        {"pass targets and clears",
         glesPass("<color_target> c</color_target><depth_clear>0.5abc</depth_clear><depth_clear/>"
                  "<stencil_clear>300</stencil_clear><stencil_clear>200</stencil_clear>"
                  "<stencil_clear>12abc</stencil_clear><stencil_clear>x</stencil_clear>"),
         {"=color_target____gles_rendertarget_common t:\" c\"", "=depth_clear____float f:0.5",
          "=stencil_clear____byte i:44", "=stencil_clear____byte i:-56", "=stencil_clear____byte i:12"},
         {"22 color_target \" c\"", "3 depth_clear \"\"", "3 stencil_clear \"x\""}},
    };
    // stencil_clear is expected as a signed byte: 300 gives 300 - 256 = 44 and 200 gives 200 - 256
    // = -56, both without a report. Letters after a number are dropped, so 12abc gives 12 and
    // 0.5abc gives 0.5. A text without a number, such as x, is reported.
    for (const Case& c : cases) {
        run(c);
    }
}

// What the begin line shows for an absent value depends on the record. In the GLES pass cull_face
// falls back to BACK, light_spot_cutoff to 180 and stencil_mask to 4294967295, which is 2^32 - 1,
// while clear_depth, color_mask and scissor show no value. None of this is reported.
TEST(HandlerCases, RenderStateFamily) {
    // A scalar text that is present but unreadable does not bring the default back. The mask -1 is
    // reported and stored as 0, not as the default 255, and depth_mask TRUE is reported and stored
    // as false. A lone minus sign gives clear_stencil 0 without a report, whereas an empty text is
    // reported and leaves the value out.
    const Case cases[] = {
        {"defaults of absent values", glesPass("<cull_face/><stencil_mask/><stencil_func><func/><ref/><mask/>"
                                               "</stencil_func><light_spot_cutoff index=\"0\"/><clear_depth/>"
                                               "<clear_color/><color_mask/><scissor/><clip_plane index=\"0\"/>"),
         {"+cull_face profile_GLES__technique__pass__cull_face value=e:BACK",
          "+stencil_mask profile_GLES__technique__pass__stencil_mask value=i:4294967295",
          "+func profile_GLES__technique__pass__stencil_func__func value=e:ALWAYS",
          "+ref profile_GLES__technique__pass__stencil_func__ref value=u:0",
          "+mask profile_GLES__technique__pass__stencil_func__mask value=u:255",
          "+light_spot_cutoff profile_GLES__technique__pass__light_spot_cutoff value=f:180 index=u:0",
          "+clear_depth profile_GLES__technique__pass__clear_depth",
          "+clear_color profile_GLES__technique__pass__clear_color",
          "+color_mask profile_GLES__technique__pass__color_mask",
          "+scissor profile_GLES__technique__pass__scissor",
          "+clip_plane profile_GLES__technique__pass__clip_plane index=u:0"},
         {}},
        {"scalar conversions store what they read",
         glesPass("<depth_func value=\" LESS\"/><depth_func value=\"LESS\"/><fog_density value=\"x\"/>"
                  "<clear_depth value=\"0.5\"/><stencil_func><func/><ref value=\"300\"/><mask value=\"-1\"/>"
                  "</stencil_func><clear_stencil value=\"-\"/><clear_stencil value=\"12ab\"/><clear_stencil value=\"\"/>"
                  "<depth_mask value=\"TRUE\"/><depth_mask value=\"1\"/>"),
         {"+depth_func profile_GLES__technique__pass__depth_func value=e:!",
          "+depth_func profile_GLES__technique__pass__depth_func value=e:LESS",
          "+fog_density profile_GLES__technique__pass__fog_density value=f:0",
          "+clear_depth profile_GLES__technique__pass__clear_depth value=f:0.5",
          "+ref profile_GLES__technique__pass__stencil_func__ref value=u:44",
          "+mask profile_GLES__technique__pass__stencil_func__mask value=u:0",
          "+clear_stencil profile_GLES__technique__pass__clear_stencil value=i:0",
          "+clear_stencil profile_GLES__technique__pass__clear_stencil value=i:12",
          "+clear_stencil profile_GLES__technique__pass__clear_stencil",
          "+depth_mask profile_GLES__technique__pass__depth_mask value=b:false",
          "+depth_mask profile_GLES__technique__pass__depth_mask value=b:true"},
         {"5 depth_func@value \" LESS\"", "5 fog_density@value \"x\"", "5 mask@value \"-1\"",
          "5 clear_stencil@value \"\"", "5 depth_mask@value \"TRUE\""}},
        {"alpha reference range, NaN passes",
         glesPass("<alpha_func><func/><value value=\"1.5\"/></alpha_func><alpha_func><func/><value value=\"-0.1\"/>"
                  "</alpha_func>") +
             glslPass("<alpha_func><func/><value value=\"NaN\"/></alpha_func>"),
         {"+value profile_GLES__technique__pass__alpha_func__value value=f:1.5",
          "+value profile_GLES__technique__pass__alpha_func__value value=f:-0.100000001",
          "+value profile_GLSL__technique__pass__alpha_func__value value=f:nan"},
         {"16 value@value \"1.5\"", "15 value@value \"-0.1\""}},
        {"list values: default texts, lengths and a bad item",
         glesPass("<depth_range/><depth_range value=\"1\"/><depth_range value=\"1 2 3\"/>"
                  "<depth_range value=\"1 y\"/><fog_color value=\"\"/>"),
         {"+depth_range profile_GLES__technique__pass__depth_range value=F:[0 1]",
          "+depth_range profile_GLES__technique__pass__depth_range value=F:[1]",
          "+depth_range profile_GLES__technique__pass__depth_range value=F:[1 2 3]",
          "+depth_range profile_GLES__technique__pass__depth_range value=F:[]",
          "+fog_color profile_GLES__technique__pass__fog_color value=F:[]"},
         {"20 depth_range@value \"1\"", "21 depth_range@value \"1 2 3\"", "5 depth_range@value \"y\"",
          "20 depth_range@value \"1 y\"", "20 fog_color@value \"\""}},
        {"index: required, bounded in the GLES pass only",
         glesPass("<clip_plane index=\"4\" value=\"1 0 true false\"/><clip_plane index=\"5\"/>"
                  "<light_ambient value=\"1 2 3 4\"/><light_ambient index=\"7\"/><light_ambient index=\"-1\"/>"
                  "<light_enable index=\"6\"/><clip_plane_enable index=\"3x\"/><clip_plane_enable/>") +
             glslPass("<light_spot_cutoff index=\"12\"/><light_enable index=\"99\"/>"),
         {"+clip_plane profile_GLES__technique__pass__clip_plane value=B:[true false true false] index=u:4",
          "+clip_plane profile_GLES__technique__pass__clip_plane index=u:5",
          "+light_ambient profile_GLES__technique__pass__light_ambient value=F:[1 2 3 4]",
          "+light_ambient profile_GLES__technique__pass__light_ambient value=F:[0 0 0 1] index=u:7",
          "+light_ambient profile_GLES__technique__pass__light_ambient value=F:[0 0 0 1]",
          "+light_enable profile_GLES__technique__pass__light_enable value=b:false index=u:6",
          "+clip_plane_enable profile_GLES__technique__pass__clip_plane_enable value=b:false index=u:3",
          "+clip_plane_enable profile_GLES__technique__pass__clip_plane_enable value=b:false",
          "+light_spot_cutoff profile_GLSL__technique__pass__light_spot_cutoff value=f:180 index=u:12",
          "+light_enable profile_GLSL__technique__pass__light_enable value=b:false index=u:99"},
         {"18 clip_plane@index \"5\"", "6 light_ambient@index \"\"", "18 light_ambient@index \"7\"",
          "5 light_ambient@index \"-1\"", "6 light_ambient@index \"\""}},
        {"GLSL namesakes: eight stencil operations, other defaults",
         glesPass("<stencil_op><fail value=\"DECR_WRAP\"/><zfail/><zpass/></stencil_op>"
                  "<light_linear_attenutation index=\"0\"/><color_material_enable/>") +
             glslPass("<stencil_op><fail value=\"DECR_WRAP\"/><zfail/><zpass/></stencil_op><logic_op value=\"SET\"/>"
                      "<logic_op value=\"COPY \"/><light_linear_attenuation index=\"0\"/><depth_mask/>"
                      "<color_mask/><line_stipple/><depth_bounds param=\"b\"/>"),
         {"+fail profile_GLES__technique__pass__stencil_op__fail value=e:!",
          "+light_linear_attenutation light_linear_attenutation value=f:1 index=u:0",
          "+color_material_enable profile_GLES__technique__pass__color_material_enable value=b:true",
          "+fail profile_GLSL__technique__pass__stencil_op__fail value=e:DECR_WRAP",
          "+logic_op profile_GLSL__technique__pass__logic_op value=e:SET",
          "+logic_op profile_GLSL__technique__pass__logic_op value=e:!",
          "+light_linear_attenuation light_linear_attenuation value=f:0 index=u:0",
          "+depth_mask profile_GLSL__technique__pass__depth_mask value=b:true",
          "+color_mask profile_GLSL__technique__pass__color_mask value=B:[true true true true]",
          "+line_stipple line_stipple value=I:[1 65536]", "+depth_bounds depth_bounds param=s:\"b\""},
         {"5 fail@value \"DECR_WRAP\"", "5 logic_op@value \"COPY \""}},
        {"param, unknown attributes and the compound states",
         glesPass("<cull_face param=\"1p\" sid=\"s\"/><alpha_func value=\"x\"><func/><value/></alpha_func>"
                  "<texture_pipeline param=\"p\" value=\"v\"/><texture_pipeline><value sid=\"v\"/></texture_pipeline>") +
             glslPass("<blend_func value=\"x\"><src/><dest/></blend_func><texture_env_mode value=\" any text\"/>"
                      "<blend_equation_separate><rgb value=\"MIN\"/><alpha value=\"MAX\"/></blend_equation_separate>"),
         {"+cull_face profile_GLES__technique__pass__cull_face value=e:BACK param=s:\"1p\"",
          "+alpha_func profile_GLES__technique__pass__alpha_func",
          "+texture_pipeline profile_GLES__technique__pass__texture_pipeline param=s:\"p\"",
          "+value value____gles_texture_pipeline sid=s:\"v\"", "+blend_func profile_GLSL__technique__pass__blend_func",
          "+texture_env_mode texture_env_mode value=s:\" any text\"",
          "+rgb blend_equation_separate__RGB value=e:MIN",
          "+alpha blend_equation_separate__alpha value=e:MAX"},
         {"22 cull_face@param \"1p\"", "4 cull_face@sid \"s\"", "4 texture_pipeline@value \"v\""}},
        {"the CG pass uses the GLSL states", cgPass("<cull_face/><fog_color value=\"1 2 3\"/>"),
         {"+cull_face profile_GLSL__technique__pass__cull_face value=e:BACK",
          "+fog_color profile_GLSL__technique__pass__fog_color value=F:[1 2 3]"},
         {"20 fog_color@value \"1 2 3\""}},
    };
    // Limits report a value but do not alter it: 1.5 and -0.1 are logged as read. NaN passes
    // because an ordered comparison with it is false, whichever bound it is held against. Index
    // limits hold in the GLES pass, where clip_plane takes 4 and reports 5 and light_ambient
    // reports 7; the GLSL pass takes 12 and 99.
    for (const Case& c : cases) {
        // The same state may differ by profile. DECR_WRAP as the fail value is e:! with a report
        // in GLES and accepted in GLSL; color_mask without a value shows nothing in GLES and four
        // trues in GLSL. A param does not suppress the default: cull_face with param 1p is logged
        // with both BACK and the param.
        run(c);
    }
}

// One attribute can bring up to three reports. A newparam array length of x gives a 5 row and a 15
// row for the text and then the 6 row of an absent attribute, and the begin line shows no length.
// A length of 0 gives the 15 row alone and is still logged, and 3ab is read as 3.
TEST(HandlerCases, GlslAndCgSetUp) {
    // A bad attribute leaves its neighbours alone: a color_target with face UP is logged with e:!
    // beside the defaults 0 for index, mip and slice. The shader stage is matched with its blanks,
    // so one before VERTEXPROGRAM makes it e:!. Names of the wrong form, such as the
    // compiler_target a b, are reported and kept.
    const Case cases[] = {
        {"include, surface type and arrays",
         glsl("<include sid=\"i\" url=\"  \"/><include url=\"\"/><newparam sid=\"p\"><surface/></newparam>"
              "<newparam sid=\"q\"><array length=\"0\"/></newparam><newparam sid=\"r\"><array length=\"x\"/>"
              "</newparam><newparam sid=\"s\"><array length=\"3ab\"/></newparam><newparam sid=\"t\"><array/>"
              "</newparam><technique sid=\"t\"><setparam ref=\"r\"><array/></setparam></technique>"),
         {"+include include sid=s:\"i\"", "+include include url=uri:\"\"",
          "+surface surface____glsl_surface_type", "+array array____glsl_newarray_type length=u:0",
          "+array array____glsl_newarray_type", "+array array____glsl_newarray_type length=u:3",
          "+array array____glsl_newarray_type", "+array array____glsl_setarray_type"},
         {"5 include@url \"  \"", "6 include@url \"\"", "6 include@sid \"\"", "6 surface@type \"\"",
          "15 array@length \"0\"", "5 array@length \"x\"", "15 array@length \"x\"", "6 array@length \"\"",
          "6 array@length \"\""}},
        {"render targets and clears of a GLSL pass",
         glslPass("<color_target face=\"UP\">t</color_target><depth_target/><stencil_clear index=\"2\">300"
                  "</stencil_clear>"),
         {"+color_target color_target____fx_colortarget_common index=u:0 face=e:! mip=u:0 slice=u:0",
          "=color_target____fx_colortarget_common t:\"t\"",
          "+depth_target depth_target____fx_depthtarget_common index=u:0 face=e:POSITIVE_X mip=u:0 slice=u:0",
          "=depth_target____fx_depthtarget_common t:\"\"",
          "+stencil_clear stencil_clear____fx_clearstencil_common index=u:2", "=stencil_clear____fx_clearstencil_common i:44"},
         {"5 color_target@face \"UP\"", "22 depth_target \"\""}},
        {"sampler states, shader, binding and the texts",
         glslPass("<texture2D><param>s</param></texture2D><texture3D index=\"2x\"><param/></texture3D>"
                  "<shader stage=\" VERTEXPROGRAM\"><compiler_target>a b</compiler_target><name source=\"1\">main"
                  "</name><bind><param ref=\"p\"/></bind></shader><shader stage=\"FRAGMENTPROGRAM\"/>"
                  "<shader/>"),
         {"+texture2D texture2D", "=param____NCName t:\"s\"", "+texture3D texture3D index=u:2",
          "=param____NCName t:\"\"", "+shader profile_GLSL__technique__pass__shader stage=e:!",
          "=profile_GLSL__technique__pass__shader__compiler_target t:\"a b\"",
          "+name profile_GLSL__technique__pass__shader__name source=s:\"1\"",
          "=profile_GLSL__technique__pass__shader__name t:\"main\"",
          "+param profile_GLSL__technique__pass__shader__bind__param ref=s:\"p\"",
          "+shader profile_GLSL__technique__pass__shader stage=e:FRAGMENTPROGRAM",
          "+shader profile_GLSL__technique__pass__shader"},
         {"6 texture2D@index \"\"", "22 param \"\"", "5 shader@stage \" VERTEXPROGRAM\"",
          "22 compiler_target \"a b\"", "22 name@source \"1\"", "6 bind@symbol \"\""}},
        {"the CG profile's records",
         cg("<newparam><surface type=\"CUBE\"/><usertype/><array length=\"0\"/></newparam>"
            "<technique sid=\"t\"><setparam program=\"1p\"><connect_param/></setparam><pass sid=\"1\">"
            "<shader stage=\"FRAGMENT\"><bind symbol=\"b\"><param ref=\"1\"/></bind></shader></pass></technique>") +
             effect("<profile_CG platform=\"x y\" id=\"c\"/>"),
         {"+profile_CG profile_CG platform=s:\"PC\"", "+surface surface____cg_surface_type type=e:CUBE",
          "+usertype usertype", "+array array____cg_newarray_type length=u:0",
          "+setparam setparam____cg_setparam program=s:\"1p\"", "+connect_param connect_param",
          "+pass profile_CG__technique__pass sid=s:\"1\"", "+shader profile_CG__technique__pass__shader stage=e:FRAGMENT",
          "+bind profile_CG__technique__pass__shader__bind symbol=s:\"b\"",
          "+param profile_CG__technique__pass__shader__bind__param ref=s:\"1\"",
          "+profile_CG profile_CG id=s:\"c\" platform=s:\"x y\""},
         {"6 newparam@sid \"\"", "6 usertype@name \"\"", "6 usertype@source \"\"", "15 array@length \"0\"",
          "22 setparam@program \"1p\"", "6 setparam@ref \"\"", "6 connect_param@ref \"\"", "22 pass@sid \"1\"",
          "22 param@ref \"1\"", "22 profile_CG@platform \"x y\""}},
        {"enumeration unions in parameters",
         gles("<newparam sid=\"a\"><enum>ZERO</enum></newparam><newparam sid=\"b\"><enum> FLAT x</enum></newparam>"
              "<newparam sid=\"c\"><enum>FUNC_ADD</enum></newparam><newparam sid=\"d\"><enum>INVERT</enum>"
              "</newparam>") +
             glsl("<newparam sid=\"a\"><enum>FUNC_ADD</enum></newparam><newparam sid=\"b\"><enum>INVERT</enum>"
                  "</newparam><newparam sid=\"c\"><enum/></newparam>"),
         {"=enum____gles_enumeration n:0.0", "=enum____gles_enumeration n:10.0", "=enum____gles_enumeration n:3.5",
          "=enum____gl_enumeration n:2.0", "=enum____gl_enumeration n:4.5"},
         {"3 enum \"FUNC_ADD\"", "3 enum \"\""}},
    };
    // The n values are a member and a value within it. FUNC_ADD is 2.0 in the GL union and is
    // reported in the GLES one, which lacks the blend equations. Their absence moves later members
    // down, so INVERT is 4.5 in GL and 3.5 in GLES. It is also a logic operation, but the earlier
    // member, the stencil operations, wins.
    for (const Case& c : cases) {
        run(c);
    }
}

// Hands both converters to the shared expectations directly, without a document or a call log. The
// order matters for a literal that two members hold: ZERO is a blend factor and a stencil
// operation, and the GLES row above expects it as 0.0, the blend factor.
TEST(EnumerationUnions, MembersAreTriedInUnionOrder) {
    expectUnionConversions(parseGlEnumeration14, parseGlesEnumeration14);
}

// The held last token, seen on colours of four values. The text 1 2 3 4 is logged as [1 2 3] and
// [4]. With 1 2 3 the calls are [1 2] and [3] and the missing value is reported twice; a blank
// after the 3 completes the token in time, which leaves one call and one report.
TEST(HandlerCases, ShaderValueLists) {
    // The fixed types have a range besides the float rules: 2.5 and -3 are logged as read, with a
    // 16 and a 15 row, and NaN has no report. A single-value type takes its first token, so int1
    // with 12 34 gives 12 and says nothing of the rest.
    const Case cases[] = {
        {"clear colours: four floats, a last token held back",
         glesPass("<color_clear>1 2 3 4</color_clear><color_clear>1 2 3</color_clear><color_clear>1 2 3 </color_clear>"
                  "<color_clear>1 x 3 4</color_clear>"),
         {"=color_clear____fx_color_common F:[1 2 3]", "=color_clear____fx_color_common F:[4]",
          "=color_clear____fx_color_common F:[1 2]", "=color_clear____fx_color_common F:[3]",
          "=color_clear____fx_color_common F:[1 2 3]"},
         // The finisher's report carries the text after the held token (none), as every list's does.
         {"20 color_clear \"\"", "20 color_clear \"\"", "20 color_clear \"\"", "3 color_clear \"x 3 4\"",
          "20 color_clear \"\""}},
        {"GLSL and CG vectors and matrices",
         glsl("<newparam sid=\"a\"><float3>1 2</float3></newparam><newparam sid=\"b\"><int2>7 -7 </int2></newparam>"
              "<newparam sid=\"c\"><float4>1 2 3 4 5 </float4></newparam>") +
             cg("<newparam sid=\"a\"><float3>1 2 3</float3></newparam><newparam sid=\"b\"><int1>12 34</int1>"
                "</newparam><newparam sid=\"c\"><bool> true</bool></newparam><newparam sid=\"d\"><half2x3>1 2 3 4 5 6 "
                "</half2x3></newparam><newparam sid=\"e\"><fixed4x4>1</fixed4x4></newparam><newparam sid=\"f\">"
                "<fixed1> 2.5</fixed1></newparam><newparam sid=\"g\"><fixed2>-3 2 </fixed2></newparam>"
                "<newparam sid=\"h\"><fixed>NaN</fixed></newparam>"),
         {"=float3____glsl_float3 F:[1]", "=float3____glsl_float3 F:[2]", "=int2____glsl_int2 I:[7 -7]",
          "=float4____glsl_float4 F:[1 2 3 4 5]", "=float3____cg_float3 F:[1 2]", "=float3____cg_float3 F:[3]",
          "=int1 i:12", "=bool____cg_bool b:true", "=half2x3 F:[1 2 3 4 5 6]", "=fixed4x4 F:[1]", "=fixed1 f:2.5",
          "=fixed2 F:[-3 2]", "=fixed f:nan"},
         {"20 float3 \"\"", "20 float3 \"\"", "21 float4 \"1 2 3 4 5 \"", "21 float4 \"\"", "20 fixed4x4 \"\"",
          "20 fixed4x4 \"\"", "16 fixed1 \" 2.5\"", "15 fixed2 \"-3 2 \""}},
    };
    // In the colour 1 x 3 4 the bad item is reported with the text from it on, x 3 4. A 20 row
    // follows, the one a short list gets, although four tokens were written.
    for (const Case& c : cases) {
        run(c);
    }
}

// Reports answered with stop at the given positions (counting from 0).
struct StoppingReports : HandlerReports {
    // The base class records the report first, and its own answer is dropped. The report is then
    // in the list, so reports.size() - 1 is its position, 0 for the first one. Taken before
    // recording, the first position would wrap round to the largest size_t.
    bool handleError(const ParseErrorRecord& r) override {
        HandlerReports::handleError(r);
        // True asks the parser to stop and false to go on. A position that is not listed is
        // answered with false, so a row has to name just its stops.
        return std::find(stopAt.begin(), stopAt.end(), reports.size() - 1) != stopAt.end();
    }
    // Empty unless a row fills it, and then no report is answered with stop, as in the last row of
    // RenderStateStops.
    std::vector<size_t> stopAt;
};

// Follows light_ambient through its checks: the value, then unknown attributes, then the missing
// index. Left to go on, the value 1 2 with a sid and without an index gives three reports in that
// order; stopped at the first, it gives that one and no begin line. run() does not fit here, since
// it asserts that the parse finishes.
TEST(HandlerCases, RenderStateStops) {
    struct Row {
        const char* name;
        std::string states;
        // Positions count reports, not attributes or items. One bad item can take two of them,
        // which is why the second row needs both 0 and 1 to end the walk, while the third lists 0
        // alone and goes on.
        std::vector<size_t> stopAt;
        std::vector<std::string> reports;
        // The state's begin line, or empty when the walk stopped before it.
        std::string begin;
    };
    // The start of the begin line, common to the rows that go on; they append the attributes they
    // expect. The rows that stop leave the line empty.
    const std::string ambient = "+light_ambient profile_GLES__technique__pass__light_ambient";
    // The text 1 x is reported at the item x and, if that is answered with stop, once more as a
    // whole. A second stop ends the walk. If the second answer is go on, the value counts as
    // absent: a 20 row follows and the default 0 0 0 1 is logged. A list that is merely short,
    // such as 1 2, is kept as read.
    const Row rows[] = {
        {"a stop ends the walk: no default, no missing index", "<light_ambient value=\"1 2\" sid=\"s\"/>", {0},
         {"20 light_ambient@value \"1 2\""}, ""},
        {"a bad item answered stop is reported once more as a whole", "<light_ambient value=\"1 x\" index=\"0\"/>",
         {0, 1}, {"5 light_ambient@value \"x\"", "5 light_ambient@value \"1 x\""}, ""},
        {"the second report answered go on: absent, so the default text applies",
         "<light_ambient value=\"1 x\" index=\"0\"/>", {0},
         {"5 light_ambient@value \"x\"", "5 light_ambient@value \"1 x\"", "20 light_ambient@value \"1 x\""},
         ambient + " value=F:[0 0 0 1] index=u:0"},
        {"no stop: every report", "<light_ambient value=\"1 2\" sid=\"s\"/>", {},
         {"20 light_ambient@value \"1 2\"", "4 light_ambient@sid \"s\"", "6 light_ambient@index \"\""},
         ambient + " value=F:[1 2]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Collada14CallLog log;
        StoppingReports errors;
        // Set before the parse, because the handler is asked for its answers while the parse runs.
        errors.stopAt = row.stopAt;
        bool emptied = false;
        // The result is not used, since the rows hold both stopped and finished parses; the end
        // line of the root element tells them apart in the next check.
        parseCase(glesPass(row.states), log, errors, emptied);
        // Only a stopped walk leaves the document unfinished.
        EXPECT_EQ(log.text.find("-COLLADA") != std::string::npos, !row.begin.empty()) << log.text;
        EXPECT_EQ(errors.reports, row.reports);
        // A row writes one light_ambient, so the first match is its begin line. The plus sign
        // keeps an end line from matching.
        const size_t at = log.text.find("+light_ambient");
        // The position is tested first because substr() throws std::out_of_range for npos.
        // Otherwise the text runs up to the line feed, whose position less the start is the
        // length. A row that expects no begin line thus fails if one was logged despite the stop.
        EXPECT_EQ(at == std::string::npos ? "" : log.text.substr(at, log.text.find('\n', at) - at), row.begin);
    }
}
