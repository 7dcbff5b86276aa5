#include "host/sdk/SceneFile.h"
#include "host/sdk/SceneFileInternal.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using json = nlohmann::json;
using SceneFileInternal::Dumper;
using SceneFileInternal::Loader;

SceneFileError::SceneFileError(std::string file, std::string path, std::string message)
    : std::runtime_error(file + ": " + (path.empty() ? std::string("/") : path) + ": " + message),
      file_(std::move(file)), path_(std::move(path)), message_(std::move(message))
{
}

void loadSceneText(const std::string& text, const std::string& name, Scene& scene)
{
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        auto cut = what.find("] ");
        throw SceneFileError(name, "", "not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
    }
    scene.clear();
    ScopedCurrentScene current(scene);
    try {
        Loader(scene, name).load(doc);
    } catch (...) {
        scene.clear();
        throw;
    }
}

void loadSceneFile(const std::string& fileName, Scene& scene)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw SceneFileError(fileName, "", "cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    loadSceneText(text.str(), fileName, scene);
}

namespace {

// Past this depth a value is written on one line: indentation would make a
// deep chain of nodes grow with the square of its depth.
constexpr int kIndentedDepth = 200;

// Two-space indentation with members in sorted order; arrays of plain
// values (points, indices) stay on one line so dumps read and diff well.
void print(const json& top, int topDepth, std::string& out)
{
    auto plain = [](const json& a) {
        for (const json& e : a)
            if (e.is_structured())
                return false;
        return true;
    };
    // What is left to write, last first: a value at a depth, or text. A list of its
    // own, so a deeply nested dump takes no call per level.
    struct Piece {
        const json* value;
        int depth;
        std::string text;
    };
    std::vector<Piece> pending;
    pending.push_back(Piece{&top, topDepth, std::string()});
    std::vector<Piece> parts;
    while (!pending.empty()) {
        Piece piece = std::move(pending.back());
        pending.pop_back();
        if (piece.value == nullptr) {
            out += piece.text;
            continue;
        }
        const json& j = *piece.value;
        const int depth = piece.depth;
        const bool oneLine = depth >= kIndentedDepth;
        const std::string newLine = oneLine ? "" : "\n";
        const std::string pad = oneLine ? "" : std::string(std::size_t(depth + 1) * 2, ' ');
        const std::string close = oneLine ? "" : std::string(std::size_t(depth) * 2, ' ');
        parts.clear();
        if (j.is_object()) {
            if (j.empty()) {
                out += "{}";
                continue;
            }
            out += "{" + newLine;
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                parts.push_back(Piece{nullptr, 0, (first ? std::string() : "," + newLine) + pad + json(it.key()).dump() + ": "});
                first = false;
                parts.push_back(Piece{&*it, depth + 1, std::string()});
            }
            parts.push_back(Piece{nullptr, 0, newLine + close + "}"});
        } else if (j.is_array()) {
            if (j.empty() || plain(j)) {
                out += "[";
                for (std::size_t i = 0; i < j.size(); ++i)
                    out += (i ? ", " : "") + j[i].dump(-1, ' ', false, json::error_handler_t::replace);
                out += "]";
                continue;
            }
            out += "[" + newLine;
            for (std::size_t i = 0; i < j.size(); ++i) {
                parts.push_back(Piece{nullptr, 0, (i ? "," + newLine : std::string()) + pad});
                parts.push_back(Piece{&j[i], depth + 1, std::string()});
            }
            parts.push_back(Piece{nullptr, 0, newLine + close + "]"});
        } else {
            out += j.dump(-1, ' ', false, json::error_handler_t::replace);
            continue;
        }
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}

}  // namespace

std::string dumpScene(Scene& scene)
{
    std::string out;
    print(Dumper(scene).dump(), 0, out);
    return out + "\n";
}

Object* makeSceneObject(Scene& scene, const std::string& description)
{
    static const std::string kName = "<object description>";
    json j = json::parse(description, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw SceneFileError(kName, "", "expected a JSON object");
    if (!j.contains("id"))
        j["id"] = "object";
    return Loader(scene, kName).object(j);
}

void dumpSceneFile(Scene& scene, const std::string& fileName)
{
    std::ofstream out(fileName, std::ios::binary);
    if (!out)
        throw std::runtime_error(fileName + ": cannot write the file");
    out << dumpScene(scene);
    if (!out)
        throw std::runtime_error(fileName + ": writing failed");
}
