// Documents whose depth only their references decide: every piece is valid and small,
// but a walk that follows the references one call deeper each time exhausts a stack.
#pragma once

#include <string>

namespace DeepDocuments {

// COLLADA 1.5: formulas f0 ... f(count-1), each calling the next through a csymbol;
// the last one is a constant.
inline std::string chainedFormulas(int count) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">\n"
                       "  <asset>\n    <created>2014-03-07T09:05:02Z</created>\n"
                       "    <modified>2014-03-07T09:05:02Z</modified>\n  </asset>\n"
                       "  <library_formulas>\n";
    for (int i = 0; i < count; ++i) {
        const std::string id = "f" + std::to_string(i);
        const std::string next = "f" + std::to_string(i + 1);
        text += "    <formula id=\"" + id + "\" name=\"" + id + "\">\n"
                "      <target><float>0</float></target>\n"
                "      <technique_common>\n"
                "        <math xmlns=\"http://www.w3.org/1998/Math/MathML\">\n";
        if (i + 1 < count) {
            text += "          <apply><csymbol definitionURL=\"#" + next + "\">" + next + "</csymbol></apply>\n";
        } else {
            text += "          <cn>1</cn>\n";
        }
        text += "        </math>\n      </technique_common>\n    </formula>\n";
    }
    text += "  </library_formulas>\n</COLLADA>\n";
    return text;
}

// The start of a COLLADA 1.4.1 document, up to its library of nodes.
inline const char* const NODES_HEAD =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
    "  <asset>\n    <created>2014-03-07T09:05:02Z</created>\n"
    "    <modified>2014-03-07T09:05:02Z</modified>\n  </asset>\n"
    "  <library_nodes>\n";

// The start tag of library node n`i`, named as its id.
inline std::string nodeStart(int i) {
    const std::string id = "n" + std::to_string(i);
    return "<node id=\"" + id + "\" name=\"" + id + "\">";
}

// The end of the library of nodes, and a visual scene whose node "top" instantiates n0,
// and with `twice` its node "again" too.
inline std::string instancingSceneAfterNodes(bool twice) {
    return "  </library_nodes>\n"
           "  <library_visual_scenes>\n    <visual_scene id=\"scene\">\n"
           "      <node id=\"top\" name=\"top\"><instance_node url=\"#n0\"/></node>\n" +
           std::string(twice ? "      <node id=\"again\" name=\"again\"><instance_node url=\"#n0\"/></node>\n" : "") +
           "    </visual_scene>\n  </library_visual_scenes>\n"
           "  <scene>\n    <instance_visual_scene url=\"#scene\"/>\n  </scene>\n</COLLADA>\n";
}

// COLLADA 1.4.1: library nodes n0 ... n(count-1), each holding an instance_node of the
// next; the visual scene's node "top" instantiates n0, and with `twice` its node "again"
// instantiates n0 once more (a copy of the chain made before).
inline std::string chainedInstanceNodes(int count, bool twice = false) {
    std::string text = NODES_HEAD;
    for (int i = 0; i < count; ++i) {
        text += "    " + nodeStart(i);
        if (i + 1 < count) {
            text += "<instance_node url=\"#n" + std::to_string(i + 1) + "\"/>";
        }
        text += "</node>\n";
    }
    return text + instancingSceneAfterNodes(twice);
}

// COLLADA 1.4.1: library nodes n0 ... n(count-1), each the child of the one before
// (count + 2 elements deep); the visual scene's nodes "top" and "again" instantiate n0,
// so the second copies the nodes the first made.
inline std::string nestedNodes(int count) {
    std::string text = NODES_HEAD;
    for (int i = 0; i < count; ++i) {
        text += nodeStart(i) + "\n";
    }
    for (int i = 0; i < count; ++i) {
        text += "</node>";
    }
    return text + "\n" + instancingSceneAfterNodes(true);
}

}  // namespace DeepDocuments
