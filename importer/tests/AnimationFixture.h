// Builders of animation curves, animation lists, skin and morph controllers
// as the document loader delivers them.
#pragma once

#include "framework/Animation.h"
#include "importer/tests/ImportFixture.h"

#include "host/sdk/ImportObjects.h"

#include <utility>
#include <vector>

namespace ImportTest {

using Curve = Daskel::AnimationCurve;

inline UniqueId animationId(uint64_t n) { return id(Daskel::ClassIds::ANIMATION, n); }
inline UniqueId listId(uint64_t n) { return id(Daskel::ClassIds::ANIMATION_LIST, n); }

// A curve: key times, key-major values and one physical dimension per value.
inline std::unique_ptr<Curve> curve(uint64_t n, Curve::InterpolationType interpolation, std::vector<float> input,
                                    std::vector<float> output, std::vector<int32_t> dimensions,
                                    Curve::PhysicalDimension inputDimension = Curve::PHYSICAL_DIMENSION_TIME)
{
    auto c = std::make_unique<Curve>(animationId(n));
    c->interpolationType = interpolation;
    c->inPhysicalDimension = inputDimension;
    c->outDimension = dimensions.size();
    c->outPhysicalDimensions.appendValues(dimensions.data(), dimensions.size());
    c->inputValues.appendValues(input.data(), input.size());
    c->outputValues.appendValues(output.data(), output.size());
    return c;
}

// Tangent points (X, Y) per key and value, and per-key interpolations of a mixed curve.
inline void tangents(Curve& c, std::vector<float> in, std::vector<float> out, std::vector<int32_t> perKey = {})
{
    c.inTangentValues.appendValues(in.data(), in.size());
    c.outTangentValues.appendValues(out.data(), out.size());
    c.interpolationTypes.appendValues(perKey.data(), perKey.size());
}

struct Binding {
    uint64_t animation;
    int32_t animationClass;
    uint64_t firstIndex = 0;
};

inline std::unique_ptr<Daskel::AnimationList> animationList(uint64_t n, std::vector<Binding> bindings)
{
    auto list = std::make_unique<Daskel::AnimationList>(listId(n));
    std::vector<Daskel::AnimationBinding> b;
    for (const Binding& x : bindings)
        b.push_back({animationId(x.animation), x.animationClass, x.firstIndex, 0});
    list->bindings.appendValues(b.data(), b.size());
    return list;
}

template <typename Key>
std::vector<Key> keysOf(Control* c)
{
    auto* k = dynamic_cast<KeyControl<Key>*>(c);
    return k ? k->Keys() : std::vector<Key>{};
}

}  // namespace ImportTest

namespace ImportTest {

inline Orvane::Math::Matrix4 translation(double x, double y, double z)
{
    return Orvane::Math::Matrix4({1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1});
}

inline void instanceController(Daskel::Node& n, const UniqueId& target)
{
    n.instanceControllers().append(new Daskel::InstanceController(UniqueId::INVALID, "", target));
}

// A mesh of one triangle over the first three positions.
inline void writeMesh(Daskel::IWriter& w, uint64_t n, const std::string& name, std::vector<float> positions)
{
    MeshBuilder mesh(n, name);
    mesh.positions(positions);
    mesh.primitive(P::TRIANGLES, {0, 1, 2});
    w.writeGeometry(&mesh.mesh());
}

// Fills a fixed-size framework array.
template <typename T, typename V>
void fill(Daskel::Array<T>& array, const V& values)
{
    array.allocMemory(values.size());
    array.setCount(values.size());
    std::size_t i = 0;
    for (const auto& v : values)
        array[i++] = v;
}

}  // namespace ImportTest
