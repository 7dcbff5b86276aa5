// COLLADA 1.4.1 documents whose cost is in their count of animations or nodes, written
// straight to a file:
// - animations: `count` nodes, each with a translate that an animation of its own moves
//   (two keys, one source of times, one of positions, one sampler, one channel);
// - hierarchy: `count` nodes five levels deep (ten children to a node), each a translate
//   and an instance of one cube;
// - empty nodes: `count` nodes "<node/>" side by side;
// - tree: `count` nodes five levels deep (ten children to a node), each a translate, each
//   leaf an instance of one cube;
// - skin joints: a mesh of `count` points, each moved by a joint of its own: one skin of
//   `count` joints, side by side under one root joint;
// - visual scenes: `count` visual scenes, each of its own id and with one node;
// - node libraries: `count` libraries of nodes, each with one node, and one visual scene.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchtext {

enum class SceneShape { ANIMATIONS, HIERARCHY, EMPTY_NODES, TREE, SKIN_JOINTS, VISUAL_SCENES, NODE_LIBRARIES };

namespace scenedetail {

inline void put(std::FILE* file, const std::string& text) { std::fwrite(text.data(), 1, text.size(), file); }

inline const char* head() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><created>2026-01-01T00:00:00</created><modified>2026-01-01T00:00:00</modified></asset>\n";
}

inline const char* cube() {
    return "<library_geometries><geometry id=\"cube\"><mesh>"
           "<source id=\"cube-p\"><float_array id=\"cube-pa\" count=\"24\">"
           "0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</float_array><technique_common>"
           "<accessor source=\"#cube-pa\" count=\"8\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
           "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common>"
           "</source><vertices id=\"cube-v\"><input semantic=\"POSITION\" source=\"#cube-p\"/></vertices>"
           "<triangles count=\"12\"><input semantic=\"VERTEX\" source=\"#cube-v\" offset=\"0\"/>"
           "<p>0 2 1 0 3 2 4 5 6 4 6 7 0 1 5 0 5 4 1 2 6 1 6 5 2 3 7 2 7 6 3 0 4 3 4 7</p></triangles>"
           "</mesh></geometry></library_geometries>\n";
}

// With `sharedSourceIds` every animation names its sources "in" and "out", as in documents
// merged by hand.
inline void animations(std::FILE* file, uint64_t count, bool sharedSourceIds = false) {
    put(file, "<library_animations>\n");
    for (uint64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string in = sharedSourceIds ? "in" : "a" + n + "-in";
        const std::string out = sharedSourceIds ? "out" : "a" + n + "-out";
        put(file, "<animation id=\"a" + n + "\"><source id=\"" + in + "\"><float_array id=\"" + in +
                      "-a\" count=\"2\">0 1</float_array><technique_common><accessor source=\"#" + in +
                      "-a\" count=\"2\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common>"
                      "</source><source id=\"" + out + "\"><float_array id=\"" + out +
                      "-a\" count=\"6\">0 0 0 1 2 3</float_array><technique_common><accessor source=\"#" + out +
                      "-a\" count=\"2\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
                      "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
                      "<sampler id=\"a" + n + "-s\"><input semantic=\"INPUT\" source=\"#" + in +
                      "\"/><input semantic=\"OUTPUT\" source=\"#" + out + "\"/></sampler><channel source=\"#a" +
                      n + "-s\" target=\"n" + n + "/t\"/></animation>\n");
    }
    put(file, "</library_animations>\n<library_visual_scenes><visual_scene id=\"scene\">\n");
    for (uint64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        put(file, "<node id=\"n" + n + "\" name=\"n" + n + "\"><translate sid=\"t\">0 0 0</translate></node>\n");
    }
}

// `count` nodes depth first, ten children to a node and five levels deep (top nodes side by
// side until the count is reached); `leavesOnly` puts the cube in the leaves alone.
inline void nodeTree(std::FILE* file, uint64_t count, bool leavesOnly) {
    put(file, cube());
    put(file, "<library_visual_scenes><visual_scene id=\"scene\">\n");
    constexpr int DEPTH = 5;
    constexpr int FAN_OUT = 10;
    // children[l] counts those of the open node of level l.
    int open = 0;
    int children[DEPTH] = {};
    uint64_t written = 0;
    while (written < count) {
        if (open == 0 || children[open - 1] < FAN_OUT) {
            const std::string n = std::to_string(written++);
            // A node of the last level, or the last node of all, has no children.
            const bool leaf = open == DEPTH - 1 || written == count;
            put(file, "<node id=\"n" + n + "\" name=\"n" + n + "\"><translate>1 2 3</translate>");
            if (leaf || !leavesOnly) {
                put(file, "<instance_geometry url=\"#cube\"/>");
            }
            if (open > 0) {
                ++children[open - 1];
            }
            children[open++] = 0;
            if (open < DEPTH) {
                continue;
            }
        }
        put(file, "</node>\n");
        --open;
    }
    for (; open > 0; --open) {
        put(file, "</node>\n");
    }
}

inline void skinJoints(std::FILE* file, uint64_t count) {
    // Points along a line, in triangles of three neighbours.
    std::string numbers;
    for (uint64_t i = 0; i < count; ++i) {
        numbers += std::to_string(i) + " 0 0 ";
    }
    const uint64_t triangles = count / 3;
    put(file, "<library_geometries><geometry id=\"line\"><mesh><source id=\"line-p\"><float_array id=\"line-pa\" "
              "count=\"" + std::to_string(3 * count) + "\">" + numbers + "</float_array><technique_common>"
              "<accessor source=\"#line-pa\" count=\"" + std::to_string(count) + "\" stride=\"3\"><param name=\"X\" "
              "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
              "</technique_common></source><vertices id=\"line-v\"><input semantic=\"POSITION\" source=\"#line-p\"/>"
              "</vertices><triangles count=\"" + std::to_string(triangles) + "\"><input semantic=\"VERTEX\" "
              "source=\"#line-v\" offset=\"0\"/><p>");
    numbers.clear();
    for (uint64_t i = 0; i < 3 * triangles; ++i) {
        numbers += std::to_string(i) + " ";
    }
    put(file, numbers + "</p></triangles></mesh></geometry></library_geometries>\n");
    put(file, "<library_controllers><controller id=\"skin\"><skin source=\"#line\"><bind_shape_matrix>"
              "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix><source id=\"skin-j\"><Name_array id=\"skin-ja\" "
              "count=\"" + std::to_string(count) + "\">");
    numbers.clear();
    for (uint64_t i = 0; i < count; ++i) {
        numbers += "j" + std::to_string(i) + " ";
    }
    put(file, numbers + "</Name_array><technique_common><accessor source=\"#skin-ja\" count=\"" +
                  std::to_string(count) + "\" stride=\"1\"><param name=\"JOINT\" type=\"name\"/></accessor>"
                  "</technique_common></source><source id=\"skin-b\"><float_array id=\"skin-ba\" count=\"" +
                  std::to_string(16 * count) + "\">");
    numbers.clear();
    for (uint64_t i = 0; i < count; ++i) {
        numbers += "1 0 0 -" + std::to_string(i) + " 0 1 0 0 0 0 1 0 0 0 0 1 ";
    }
    put(file, numbers + "</float_array><technique_common><accessor source=\"#skin-ba\" count=\"" +
                  std::to_string(count) + "\" stride=\"16\"><param name=\"TRANSFORM\" type=\"float4x4\"/>"
                  "</accessor></technique_common></source><source id=\"skin-w\"><float_array id=\"skin-wa\" "
                  "count=\"1\">1</float_array><technique_common><accessor source=\"#skin-wa\" count=\"1\" "
                  "stride=\"1\"><param name=\"WEIGHT\" type=\"float\"/></accessor></technique_common></source>"
                  "<joints><input semantic=\"JOINT\" source=\"#skin-j\"/><input semantic=\"INV_BIND_MATRIX\" "
                  "source=\"#skin-b\"/></joints><vertex_weights count=\"" + std::to_string(count) + "\"><input "
                  "semantic=\"JOINT\" source=\"#skin-j\" offset=\"0\"/><input semantic=\"WEIGHT\" "
                  "source=\"#skin-w\" offset=\"1\"/><vcount>");
    numbers.clear();
    for (uint64_t i = 0; i < count; ++i) {
        numbers += "1 ";
    }
    put(file, numbers + "</vcount><v>");
    numbers.clear();
    for (uint64_t i = 0; i < count; ++i) {
        numbers += std::to_string(i) + " 0 ";
    }
    put(file, numbers + "</v></vertex_weights></skin></controller></library_controllers>\n");
    put(file, "<library_visual_scenes><visual_scene id=\"scene\">\n<node id=\"body\" name=\"body\">"
              "<instance_controller url=\"#skin\"><skeleton>#root</skeleton></instance_controller></node>\n"
              "<node id=\"root\" name=\"root\" sid=\"root\" type=\"JOINT\">\n");
    for (uint64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        put(file, "<node id=\"j" + n + "\" name=\"j" + n + "\" sid=\"j" + n + "\" type=\"JOINT\"><translate>" + n +
                      " 0 0</translate></node>\n");
    }
    put(file, "</node>");
}

// The last visual scene is left open, for the node after it and the document's end.
inline void visualScenes(std::FILE* file, uint64_t count) {
    put(file, "<library_visual_scenes>\n");
    for (uint64_t i = 0; i + 1 < count; ++i) {
        const std::string n = std::to_string(i);
        put(file, "<visual_scene id=\"s" + n + "\"><node id=\"n" + n + "\"/></visual_scene>\n");
    }
    put(file, "<visual_scene id=\"scene\">\n");
}

inline void nodeLibraries(std::FILE* file, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        put(file, "<library_nodes id=\"l" + n + "\"><node id=\"n" + n + "\"/></library_nodes>\n");
    }
    put(file, "<library_visual_scenes><visual_scene id=\"scene\">\n");
}

}  // namespace scenedetail

// Writes the document to `path`; its size in bytes. Exits when it cannot be written.
inline uint64_t writeSceneDocument(const std::string& path, SceneShape shape, uint64_t count) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    scenedetail::put(file, scenedetail::head());
    switch (shape) {
    case SceneShape::ANIMATIONS:
        scenedetail::animations(file, count);
        break;
    case SceneShape::HIERARCHY:
        scenedetail::nodeTree(file, count, false);
        break;
    case SceneShape::TREE:
        scenedetail::nodeTree(file, count, true);
        break;
    case SceneShape::SKIN_JOINTS:
        scenedetail::skinJoints(file, count);
        break;
    case SceneShape::VISUAL_SCENES:
        scenedetail::visualScenes(file, count);
        break;
    case SceneShape::NODE_LIBRARIES:
        scenedetail::nodeLibraries(file, count);
        break;
    case SceneShape::EMPTY_NODES:
        scenedetail::put(file, "<library_visual_scenes><visual_scene id=\"scene\">\n");
        for (uint64_t i = 0; i < count; ++i) {
            scenedetail::put(file, "<node/>");
        }
        break;
    }
    scenedetail::put(file, "\n</visual_scene></library_visual_scenes>\n"
                           "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n");
    const long size = std::ftell(file);
    std::fclose(file);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

}  // namespace benchtext
