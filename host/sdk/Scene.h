// The stand-in host's scene: it owns every host object (the host's heap),
// holds the root node and the scene settings, and names objects for the
// scene file.
#pragma once

#include "host/sdk/Animatable.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Materials.h"
#include "host/sdk/Node.h"
#include "host/sdk/Objects.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Makes an object owned by the scene.
    template <typename T, typename... Args>
    T* create(Args&&... args)
    {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = p.get();
        adopt(std::unique_ptr<Animatable>(std::move(p)));
        return raw;
    }
    // Takes over an object made elsewhere (plug-in code, conversions).
    void adopt(std::unique_ptr<Animatable> object);
    // Frees a scene-owned object; false when the scene does not own it.
    bool release(Animatable* object);
    bool owns(Animatable* object) const;
    std::size_t objectCount() const { return pool_.size(); }

    // Frees every object and restores the settings of a new scene.
    void clear();

    INode* root() { return root_; }
    // A node under `parent` (the root when null) with a PRS controller of
    // Bezier position, Euler XYZ rotation and Bezier scale, all at rest.
    INode* createNode(const std::u16string& name, INode* parent = nullptr);
    // A PRS controller at rest (the default of new nodes).
    PRSControl* createDefaultPRS();
    // Nodes in depth-first order (the root first).
    std::vector<INode*> allNodes();
    INode* findNode(const std::u16string& name);
    // Unlinks and frees a node; its children move to its parent.
    void deleteNode(INode* node);

    // Ids that the scene file gives objects, materials and maps.
    void setId(Animatable* a, std::string id) { ids_[a] = std::move(id); }
    std::string idOf(Animatable* a) const;

    // Settings.
    int frameRate = 30;
    int ticksPerFrame = 160;
    Interval animRange{0, 100 * 160};
    int unitType = UNITS_INCHES;
    float unitScale = 1.0f;
    Point3 ambient{0.0f, 0.0f, 0.0f};
    Control* ambientControl = nullptr;
    MSTR filePath;
    MSTR fileName;
    MSTR pluginConfigDir;
    // Folders the bitmap path search looks in (native paths).
    std::vector<MSTR> bitmapPaths;

private:
    std::vector<std::unique_ptr<Animatable>> pool_;
    std::map<Animatable*, std::string> ids_;
    INode* root_ = nullptr;
};

// The scene the core interface shows (GetCOREInterface()->GetScene()).
Scene& CurrentScene();

// Makes a scene the current one for a while (objects that make parts of
// their own, such as materials, make them in the current scene).
class ScopedCurrentScene {
public:
    explicit ScopedCurrentScene(Scene& s) : previous_(&CurrentScene()) { GetCOREInterface()->SetScene(s); }
    ~ScopedCurrentScene() { GetCOREInterface()->SetScene(*previous_); }
    ScopedCurrentScene(const ScopedCurrentScene&) = delete;
    ScopedCurrentScene& operator=(const ScopedCurrentScene&) = delete;

private:
    Scene* previous_;
};
