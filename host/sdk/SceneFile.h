// The stand-in host's scene files: JSON (docs/host.md gives the format).
// Loading checks every member and names the place of a fault; dumping
// writes canonical JSON (sorted members, shortest float text) so whole
// scenes compare as text.
#pragma once

#include <stdexcept>
#include <string>

class Scene;

// A scene file that cannot be loaded: the file, the place in the JSON (a
// JSON pointer such as "/nodes/0/transform") and what was expected.
class SceneFileError : public std::runtime_error {
public:
    SceneFileError(std::string file, std::string path, std::string message);
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    std::string path_;
    std::string message_;
};

// Replaces the contents of `scene` with the scene file's (the scene is
// left empty when the file is bad). Throws SceneFileError.
void loadSceneFile(const std::string& fileName, Scene& scene);
// The same from text; `name` names the text in errors.
void loadSceneText(const std::string& text, const std::string& name, Scene& scene);

// The scene as canonical JSON text (ends with a line feed).
std::string dumpScene(Scene& scene);
// Writes dumpScene to a file; throws std::runtime_error when it cannot.
void dumpSceneFile(Scene& scene, const std::string& fileName);

class Object;

// A new object of `scene` built from one scene-file object description
// (such as {"type": "light", "kind": "omni"}; "id" may be left out), with
// the scene file's defaults for what the description leaves out. Throws
// SceneFileError.
Object* makeSceneObject(Scene& scene, const std::string& description);
