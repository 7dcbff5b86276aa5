// Deterministic damage to scene files for the robustness tests: each mutant
// comes from one example, one seed and one kind of change, so a failing case
// can be named and replayed.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace SceneMutations {

using nlohmann::json;

// std::mt19937's sequence is fixed; the standard distributions are not, so
// every draw goes through below().
class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    uint64_t below(uint64_t n) { return n == 0 ? 0 : uint64_t(engine_()) % n; }
    bool chance(uint32_t percent) { return below(100) < percent; }

private:
    std::mt19937 engine_;
};

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The examples shipped with the project, by file name.
inline std::vector<std::pair<std::string, std::string>> examples()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name : {"box.json", "hierarchy.json", "lights-cameras.json", "materials.json", "morph.json",
                             "skinned-cylinder.json"})
        out.emplace_back(name, readText(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples" / name));
    return out;
}

// Every place in a document, as JSON pointers (the root included).
inline void collectPointers(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out)
{
    out.push_back(at);
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            collectPointers(it.value(), at / it.key(), out);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            collectPointers(j[i], at / i, out);
    }
}

// Strings that name things in the document (ids, node names): a reference
// swapped for another one makes cycles, self-references, duplicates and
// references of the wrong kind.
inline void collectNames(const json& j, std::vector<std::string>& out)
{
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if ((it.key() == "id" || it.key() == "name" || it.key() == "node") && it.value().is_string())
                out.push_back(it.value().get<std::string>());
            collectNames(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j)
            collectNames(e, out);
    }
}

// A value of another kind or an extreme one.
inline json oddValue(Random& r, const json& current, const std::vector<std::string>& names)
{
    switch (r.below(24)) {
    case 0: return nullptr;
    case 1: return true;
    case 2: return 0;
    case 3: return -1;
    case 4: return 1e300;
    case 5: return -1e300;
    case 6: return 2147483648LL;
    case 7: return -2147483649LL;
    case 8: return 4294967296LL;
    case 9: return 18446744073709551615ULL;
    case 10: return -9223372036854775807LL - 1;
    case 11: return 0.5;
    case 12: return "nan";
    case 13: return "inf";
    case 14: return "-inf";
    case 15: return "";
    case 16: return json::array();
    case 17: return json::object();
    case 18: return json::array({json::array()});
    case 19: return json::array({1, 2, 3});
    case 20: return json::array({"nan", "inf", "-inf"});
    case 21:
        if (!names.empty())
            return names[r.below(names.size())];
        return "missing";
    case 22:
        // An index just out of range, or far out.
        if (current.is_number_integer())
            return current.get<int64_t>() + int64_t(1 + r.below(3)) * (r.chance(50) ? 1 : 1000000);
        return 65535;
    default:
        if (current.is_number())
            return -current.get<double>();
        return "x";
    }
}

// Nested arrays `levels` deep around a value.
inline json nested(json inner, int levels)
{
    for (int i = 0; i < levels; ++i)
        inner = json::array({std::move(inner)});
    return inner;
}

// One mutant of `text`: parsed, changed at a few places and written back,
// or cut short as text.
inline std::string mutate(const std::string& text, Random& r)
{
    if (r.chance(6)) {
        // Truncated file.
        return text.substr(0, std::size_t(r.below(text.size())));
    }
    json doc = json::parse(text);
    std::vector<std::string> names;
    collectNames(doc, names);
    int changes = 1 + int(r.below(3));
    for (int c = 0; c < changes; ++c) {
        std::vector<json::json_pointer> places;
        collectPointers(doc, json::json_pointer(), places);
        const json::json_pointer at = places[r.below(places.size())];
        json& target = doc[at];
        switch (r.below(10)) {
        case 0:
        case 1:
        case 2:
            target = oddValue(r, target, names);
            break;
        case 3:
            // A missing member or element.
            if (!at.empty()) {
                json& parent = doc[at.parent_pointer()];
                if (parent.is_object())
                    parent.erase(at.back());
                else if (parent.is_array() && !parent.empty())
                    parent.erase(parent.begin() + std::ptrdiff_t(std::stoul(at.back())));
            }
            break;
        case 4:
            // An extra member, or a duplicated element (duplicate names and ids).
            if (target.is_object())
                target["unexpected" + std::to_string(r.below(3))] = oddValue(r, nullptr, names);
            else if (target.is_array() && !target.empty())
                target.push_back(target[r.below(target.size())]);
            break;
        case 5:
            // An empty container.
            if (target.is_array())
                target = json::array();
            else if (target.is_object())
                target = json::object();
            else
                target = json::array();
            break;
        case 6:
            // Deep nesting in place of a value (last, as the places multiply).
            target = nested(target, 1 + int(r.below(r.chance(20) ? 3000 : 8)));
            c = changes;
            break;
        case 7:
            // A swapped reference (cycles, self references, wrong kinds).
            if (target.is_string() && !names.empty())
                target = names[r.below(names.size())];
            else
                target = oddValue(r, target, names);
            break;
        case 8:
            // Non-finite or huge numbers where numbers are.
            if (target.is_number()) {
                static const double extremes[] = {1e39, -1e39, 3.4028235e38, 1e-45, -0.0, 1e308};
                target = extremes[r.below(6)];
            } else if (target.is_array() && !target.empty() && target[0].is_number()) {
                target[r.below(target.size())] = r.chance(50) ? json("nan") : json("-inf");
            }
            break;
        default:
            // An element moved to the front or a shorter array.
            if (target.is_array() && target.size() > 1) {
                if (r.chance(50))
                    target.erase(target.end() - 1);
                else
                    std::swap(target[0], target[target.size() - 1]);
            } else {
                target = oddValue(r, target, names);
            }
            break;
        }
    }
    return doc.dump();
}

}  // namespace SceneMutations
