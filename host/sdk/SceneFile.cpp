/*
 * Moves scenes between JSON text and memory: loading hands parsed JSON to a Loader, and dumping
 * lets a Dumper write into a DumpText. The file versions wrap this with streams, and loadSceneFile
 * passes its text to loadSceneText. Without a sink the dumped text collects in memory, while a
 * file sink lets it go out in parts.
 */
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

// The base is built first, from strings the members then take over. An empty path shows as "/", as
// in "a.json: /: cannot open the file".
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
    // Only text that parsed gets here, so a syntax error leaves the scene as it was.
    scene.clear();
    ScopedCurrentScene current(scene);
    try {
        Loader(scene, name).load(doc);
    } catch (...) {
        // A load that fails midway may have made objects already.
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

std::string dumpScene(Scene& scene)
{
    SceneFileInternal::DumpText text;
    Dumper(scene, text).dump();
    text.text() += '\n';
    return std::move(text.text());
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
    SceneFileInternal::DumpText text(&out);
    Dumper(scene, text).dump();
    text.text() += '\n';
    // Writes what is left: element sends text out only once it has reached the flush size.
    text.flush();
    if (!out)
        throw std::runtime_error(fileName + ": writing failed");
}
