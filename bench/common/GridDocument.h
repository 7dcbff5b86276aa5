// A COLLADA 1.4.1 document of one mesh over a grid of quads, two triangles each, whose
// inputs are indexed separately as most tools write them: POSITION (through VERTEX) at
// offset 0 and TEXCOORD at offset 1, or with NORMAL and COLOR added at four offsets.
#pragma once

#include "bench/common/DocumentText.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace benchtext {

struct GridShape {
    uint64_t columns = 1000;
    uint64_t rows = 1000;
    // False: POSITION 0, TEXCOORD 1. True: POSITION 0, NORMAL 1, TEXCOORD 2, COLOR 3.
    bool fourOffsets = false;

    uint64_t vertices() const { return (columns + 1) * (rows + 1); }
    uint64_t triangles() const { return columns * rows * 2; }
    uint64_t offsets() const { return fourOffsets ? 4 : 2; }
    // Float values of all sources: positions 3, normals 3, texture coordinates 2, colours 3 per vertex.
    uint64_t floatValues() const { return vertices() * (fourOffsets ? 11 : 5); }
    // Indices of the p element, one per input and corner.
    uint64_t indexValues() const { return triangles() * 3 * offsets(); }
};

// Writes the document to `path`; its size in bytes.
inline uint64_t writeGridDocument(const std::string& path, const GridShape& shape) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    std::mt19937 random(7);
    const uint64_t vertices = shape.vertices();
    std::fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
               "<asset><created>2014-03-07T09:05:02Z</created><modified>2014-03-07T09:05:02Z</modified></asset>\n"
               "<library_geometries><geometry id=\"g\"><mesh>\n",
               file);
    auto source = [&](const char* id, uint64_t stride) {
        std::fprintf(file, "<source id=\"%s\"><float_array id=\"%s-a\" count=\"%llu\">", id, id,
                     static_cast<unsigned long long>(vertices * stride));
        writeCoordinates(file, vertices * stride, random);
        std::fprintf(file, "</float_array><technique_common><accessor source=\"#%s-a\" count=\"%llu\" stride=\"%llu\">",
                     id, static_cast<unsigned long long>(vertices), static_cast<unsigned long long>(stride));
        for (uint64_t c = 0; c < stride; ++c) {
            std::fputs("<param type=\"float\"/>", file);
        }
        std::fputs("</accessor></technique_common></source>\n", file);
    };
    source("pos", 3);
    if (shape.fourOffsets) {
        source("nrm", 3);
    }
    source("uv", 2);
    if (shape.fourOffsets) {
        source("col", 3);
    }
    std::fprintf(file,
                 "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n"
                 "<triangles count=\"%llu\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>",
                 static_cast<unsigned long long>(shape.triangles()));
    if (shape.fourOffsets) {
        std::fputs("<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
                   "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>"
                   "<input semantic=\"COLOR\" source=\"#col\" offset=\"3\" set=\"0\"/><p>",
                   file);
    } else {
        std::fputs("<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\" set=\"0\"/><p>", file);
    }
    // Every input of a corner takes the corner's grid vertex, one line per triangle.
    std::string text;
    const uint64_t width = shape.columns + 1;
    auto corner = [&](uint64_t index) {
        const std::string number = std::to_string(index);
        for (uint64_t k = 0; k < shape.offsets(); ++k) {
            text += number;
            text += ' ';
        }
    };
    for (uint64_t r = 0; r < shape.rows; ++r) {
        for (uint64_t c = 0; c < shape.columns; ++c) {
            const uint64_t a = r * width + c;
            const uint64_t b = a + 1;
            const uint64_t d = a + width;
            const uint64_t e = d + 1;
            corner(a);
            corner(b);
            corner(e);
            text.back() = '\n';
            corner(a);
            corner(e);
            corner(d);
            text.back() = '\n';
            if (text.size() > 60000) {
                std::fwrite(text.data(), 1, text.size(), file);
                text.clear();
            }
        }
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputs("</p></triangles></mesh></geometry></library_geometries>\n"
               "<library_visual_scenes><visual_scene id=\"w\"><node id=\"n\"><instance_geometry url=\"#g\"/>"
               "</node></visual_scene></library_visual_scenes>\n"
               "<scene><instance_visual_scene url=\"#w\"/></scene>\n</COLLADA>\n",
               file);
    const uint64_t size = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
    return size;
}

}  // namespace benchtext
