// The channel through which the document loader hands finished objects to its client.
#pragma once

#include <string>

namespace Daskel {

class AnimationList;
class Animation;
class Camera;
class Controller;
class Effect;
class FileInfo;
class Formulas;
class Geometry;
class Image;
class KinematicsScene;
class LibraryNodes;
class Light;
class Material;
class Scene;
class SkinControllerData;
class VisualScene;

// Implemented by the loader's client. Every object handed to a write belongs to the loader and is
// valid only during the call; a client that needs it later copies it. The node trees are the
// exception when the client gave the loader a store of its own (NodeTrees): the trees written
// are then that store's, and the client may keep reading them. A false result asks the loader to stop.
class IWriter {
public:
    virtual ~IWriter() = default;

    // A document of the load failed; finish follows.
    virtual void cancel(const std::string& errorMessage) = 0;
    // Once, before the first document is opened.
    virtual void start() = 0;
    // Once, at the end of the load, also after cancel.
    virtual void finish() = 0;

    // End of each document's asset element.
    virtual bool writeGlobalAsset(const FileInfo* asset) = 0;
    // End of each document's scene element.
    virtual bool writeScene(const Scene* scene) = 0;
    // After parsing, once per visual scene.
    virtual bool writeVisualScene(const VisualScene* visualScene) = 0;
    // After parsing, once per library of nodes.
    virtual bool writeLibraryNodes(const LibraryNodes* libraryNodes) = 0;
    // End of each geometry element (a mesh or a spline).
    virtual bool writeGeometry(const Geometry* geometry) = 0;
    // End of each material element.
    virtual bool writeMaterial(const Material* material) = 0;
    // After parsing, once per effect.
    virtual bool writeEffect(const Effect* effect) = 0;
    // After parsing, once per camera.
    virtual bool writeCamera(const Camera* camera) = 0;
    // End of each image element.
    virtual bool writeImage(const Image* image) = 0;
    // After parsing, once per light.
    virtual bool writeLight(const Light* light) = 0;
    // End of each animation sampler whose curve passes the curve check.
    virtual bool writeAnimation(const Animation* animation) = 0;
    // After parsing, once per animated value.
    virtual bool writeAnimationList(const AnimationList* animationList) = 0;
    // End of each skin element whose data passes the skin check.
    virtual bool writeSkinControllerData(const SkinControllerData* skinControllerData) = 0;
    // After parsing, once per controller (a skin or a morph controller).
    virtual bool writeController(const Controller* controller) = 0;
    // After parsing, once, with every formula.
    virtual bool writeFormulas(const Formulas* formulas) = 0;
    // After parsing, once.
    virtual bool writeKinematicsScene(const KinematicsScene* kinematicsScene) = 0;

protected:
    IWriter() = default;
    IWriter(const IWriter&) = default;
    IWriter& operator=(const IWriter&) = default;
};

}  // namespace Daskel
