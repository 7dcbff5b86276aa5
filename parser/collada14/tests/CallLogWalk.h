// Reads a generated parser's call log back as a tree and sets it against what an
// independent libxml2 tree walk reads from the same document: the differential tests of
// both versions.
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace collada14test {

// One begun element of the call log: its attributes (kind mark, value text) and its
// data calls (kind mark, payloads in order).
struct LoggedElement {
    std::string localName;
    std::map<std::string, std::pair<std::string, std::string>> attributes;
    std::string dataKind;
    std::vector<std::string> payloads;
    std::vector<size_t> children;
};

inline std::string unquote(const std::string& text, size_t& at) {
    std::string out;
    ++at;  // opening quote
    for (; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\') {
            ++at;
            out += text[at] == 'n' ? '\n' : text[at];
        } else {
            out += text[at];
        }
    }
    ++at;
    return out;
}

// A value as written by the log: a quoted string, a [list] or a bare word.
inline std::string readValue(const std::string& line, size_t& at) {
    if (line[at] == '"') {
        return unquote(line, at);
    }
    const size_t start = at;
    if (line[at] == '[') {
        // Lists keep their brackets; quoted items may hold no blanks or brackets.
        while (at < line.size() && line[at] != ']') {
            if (line[at] == '"') {
                unquote(line, at);
            } else {
                ++at;
            }
        }
        ++at;
        return line.substr(start, at - start);
    }
    while (at < line.size() && line[at] != ' ') {
        ++at;
    }
    return line.substr(start, at - start);
}

inline std::vector<std::string> listItems(const std::string& list) {
    std::vector<std::string> out;
    size_t at = 1;
    while (at < list.size() - 1) {
        if (list[at] == ' ') {
            ++at;
        } else if (list[at] == '"') {
            out.push_back(unquote(list, at));
        } else {
            const size_t start = at;
            while (at < list.size() - 1 && list[at] != ' ') {
                ++at;
            }
            out.push_back(list.substr(start, at - start));
        }
    }
    return out;
}

// The log as a tree of elements; index 0 is a virtual top.
inline std::vector<LoggedElement> readLog(const std::string& log) {
    std::vector<LoggedElement> out(1);
    std::vector<size_t> open{0};
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line[0] == '+') {
            LoggedElement e;
            size_t at = line.find(' ');
            e.localName = line.substr(1, at - 1);
            at = line.find(' ', at + 1);
            while (at != std::string::npos && at < line.size()) {
                ++at;
                const size_t eq = line.find('=', at);
                const size_t colon = line.find(':', eq);
                const std::string name = line.substr(at, eq - at);
                const std::string kind = line.substr(eq + 1, colon - eq - 1);
                at = colon + 1;
                e.attributes[name] = {kind, readValue(line, at)};
            }
            out[open.back()].children.push_back(out.size());
            open.push_back(out.size());
            out.push_back(std::move(e));
        } else if (line[0] == '=') {
            LoggedElement& e = out[open.back()];
            const size_t space = line.find(' ');
            const size_t colon = line.find(':', space);
            e.dataKind = line.substr(space + 1, colon - space - 1);
            size_t at = colon + 1;
            e.payloads.push_back(readValue(line, at));
        } else {
            open.pop_back();
        }
    }
    return out;
}

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at])) {
            ++at;
        }
        const size_t start = at;
        while (at < text.size() && !isBlank(text[at])) {
            ++at;
        }
        if (at > start) {
            out.push_back(text.substr(start, at - start));
        }
    }
    return out;
}

// The walk's own conversions, by the log's kind mark, into a text to compare.
inline std::string convert(const std::string& kind, const std::string& token) {
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (kind == "f" || kind == "F") {
        // The documents' float rule: digits into a double mantissa, then powf(10, e) * m * sign
        // in single precision (not the correctly rounded decimal conversion).
        float sign = 1.0f;
        if (*first == '-' || *first == '+') {
            sign = *first == '-' ? -1.0f : 1.0f;
            ++first;
        }
        double m = 0.0;
        int32_t e = 0;
        for (; first != last && *first >= '0' && *first <= '9'; ++first) {
            m = m * 10.0 + (*first - '0');
        }
        if (first != last && *first == '.') {
            for (++first; first != last && *first >= '0' && *first <= '9'; ++first) {
                m = m * 10.0 + (*first - '0');
                --e;
            }
        }
        if (first != last && (*first == 'e' || *first == 'E')) {
            ++first;
            int32_t x = 0;
            std::from_chars(first + (*first == '+'), last, x);
            e += x;
        }
        const float v = m == 0.0 ? 0.0f * sign : std::pow(10.0f, static_cast<float>(e)) * static_cast<float>(m) * sign;
        char b[32];
        std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
        return b;
    }
    if (kind == "u" || kind == "U") {
        uint64_t v = 0;
        std::from_chars(first, last, v);
        return std::to_string(v);
    }
    if (kind == "i" || kind == "I") {
        int64_t v = 0;
        std::from_chars(first + (*first == '+'), last, v);
        return std::to_string(v);
    }
    if (kind == "b" || kind == "B") {
        return token == "true" || token == "1" ? "true" : "false";
    }
    return token;  // strings, enumeration literals and URI references as written
}

// A logged value in the same canonical form (floats re-read, lists item by item).
inline std::string canonical(const std::string& kind, const std::string& logged) {
    if (kind != "f" && kind != "F") {
        return logged;
    }
    // Nine significant digits read back exactly under correct rounding.
    float v = 0;
    std::from_chars(logged.data(), logged.data() + logged.size(), v);
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}

inline std::string directText(const xmlNode* node) {
    std::string out;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            out += reinterpret_cast<const char*>(c->content);
        }
    }
    return out;
}

// "member.value" of a state enumeration literal, from the published unions' member lists:
// GL holds blend factors, faces, blend equations, compare functions, stencil operations,
// material modes, fog modes, fog coordinate sources, front faces, light model colour
// controls, logic operations, polygon modes and shade models; GLES the same without the
// blend equations and fog coordinate sources. A literal of two members is the earlier's.
inline std::string unionMember(const std::string& literal, bool gles) {
    static const std::vector<std::vector<std::string>> members = {
        {"ZERO", "ONE", "SRC_COLOR", "ONE_MINUS_SRC_COLOR", "DEST_COLOR", "ONE_MINUS_DEST_COLOR", "SRC_ALPHA",
         "ONE_MINUS_SRC_ALPHA", "DST_ALPHA", "ONE_MINUS_DST_ALPHA", "CONSTANT_COLOR", "ONE_MINUS_CONSTANT_COLOR",
         "CONSTANT_ALPHA", "ONE_MINUS_CONSTANT_ALPHA", "SRC_ALPHA_SATURATE"},
        {"FRONT", "BACK", "FRONT_AND_BACK"},
        {"FUNC_ADD", "FUNC_SUBTRACT", "FUNC_REVERSE_SUBTRACT", "MIN", "MAX"},
        {"NEVER", "LESS", "LEQUAL", "EQUAL", "GREATER", "NOTEQUAL", "GEQUAL", "ALWAYS"},
        {"KEEP", "ZERO", "REPLACE", "INCR", "DECR", "INVERT", "INCR_WRAP", "DECR_WRAP"},
        {"EMISSION", "AMBIENT", "DIFFUSE", "SPECULAR", "AMBIENT_AND_DIFFUSE"},
        {"LINEAR", "EXP", "EXP2"},
        {"FOG_COORDINATE", "FRAGMENT_DEPTH"},
        {"CW", "CCW"},
        {"SINGLE_COLOR", "SEPARATE_SPECULAR_COLOR"},
        {"CLEAR", "AND", "AND_REVERSE", "COPY", "AND_INVERTED", "NOOP", "XOR", "OR", "NOR", "EQUIV", "INVERT",
         "OR_REVERSE", "COPY_INVERTED", "NAND", "SET"},
        {"POINT", "LINE", "FILL"},
        {"FLAT", "SMOOTH"},
    };
    size_t index = 0;
    for (size_t m = 0; m < members.size(); ++m) {
        if (gles && (m == 2 || m == 7)) {
            continue;
        }
        for (size_t v = 0; v < members[m].size(); ++v) {
            if (members[m][v] == literal) {
                return std::to_string(index) + "." + std::to_string(v);
            }
        }
        ++index;
    }
    return "no member";
}

// Compares a call log, element by element, with a libxml2 tree; `isOpenContent` names the
// elements whose content is handed on unparsed.
class Walk {
public:
    using OpenContent = bool (*)(const xmlNode*);
    Walk(const std::vector<LoggedElement>& log, OpenContent isOpenContent) : log(log), isOpenContent(isOpenContent) {}

    void compare(const xmlNode* node, size_t index, const std::string& path, bool glesProfile = false) {
        const LoggedElement& e = log[index];
        const char* name = reinterpret_cast<const char*>(node->name);
        const std::string here = path + "/" + name;
        glesProfile = glesProfile || std::strcmp(name, "profile_GLES") == 0;
        EXPECT_EQ(e.localName, name) << here;
        compareAttributes(node, e, here);
        if (!isOpenContent(node)) {
            compareText(directText(node), e, here, glesProfile);
        }
        std::vector<const xmlNode*> children;
        if (!isOpenContent(node)) {
            for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
                if (c->type == XML_ELEMENT_NODE) {
                    children.push_back(c);
                }
            }
        }
        ASSERT_EQ(children.size(), e.children.size()) << here;
        for (size_t k = 0; k < children.size(); ++k) {
            compare(children[k], e.children[k], here, glesProfile);
        }
        ++compared;
    }

    uint64_t compared = 0;
    uint64_t values = 0;

private:
    void compareAttributes(const xmlNode* node, const LoggedElement& e, const std::string& here) {
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            std::string name = reinterpret_cast<const char*>(a->name);
            if (a->ns != nullptr && a->ns->prefix != nullptr) {
                name = std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + name;
            }
            xmlChar* raw = xmlNodeListGetString(node->doc, a->children, 1);
            const std::string value = raw != nullptr ? reinterpret_cast<const char*>(raw) : "";
            xmlFree(raw);
            const auto found = e.attributes.find(name);
            ASSERT_NE(found, e.attributes.end()) << here << " @" << name;
            const auto& [kind, logged] = found->second;
            if (kind == "F" || kind == "B" || kind == "I" || kind == "S") {
                const auto items = listItems(logged);
                const auto expected = tokens(value);
                ASSERT_EQ(items.size(), expected.size()) << here << " @" << name;
                for (size_t k = 0; k < items.size(); ++k) {
                    EXPECT_EQ(canonical(kind, items[k]), convert(kind, expected[k])) << here << " @" << name;
                }
            } else if (kind == "uri") {
                const auto expected = tokens(value);
                EXPECT_EQ(logged, expected.empty() ? "" : expected[0]) << here << " @" << name;
            } else if (kind == "s" || kind == "e") {
                EXPECT_EQ(logged, value) << here << " @" << name;
            } else {
                EXPECT_EQ(canonical(kind, logged), convert(kind, tokens(value).at(0))) << here << " @" << name;
            }
            ++values;
        }
    }

    void compareText(const std::string& text, const LoggedElement& e, const std::string& here, bool glesProfile) {
        const auto expected = tokens(text);
        const std::string& kind = e.dataKind;
        if (kind.empty()) {
            EXPECT_TRUE(expected.empty()) << here << " text without a data call";
            return;
        }
        if (kind == "t") {
            std::string joined;
            for (const auto& p : e.payloads) {
                joined += p;
            }
            EXPECT_EQ(joined, text) << here;
            ++values;
            return;
        }
        if (kind == "F" || kind == "I" || kind == "U" || kind == "B" || kind == "S" || kind == "X") {
            // Blocks joined: their boundaries fall anywhere.
            std::vector<std::string> items;
            for (const auto& p : e.payloads) {
                const auto block = listItems(p);
                EXPECT_LE(block.size(), 1000u) << here;
                items.insert(items.end(), block.begin(), block.end());
            }
            std::vector<std::string> wanted;
            for (const auto& t : expected) {
                if (kind != "X") {
                    wanted.push_back(convert(kind, t));
                    continue;
                }
                for (size_t k = 0; k + 1 < t.size(); k += 2) {
                    wanted.push_back(std::to_string(std::stoul(t.substr(k, 2), nullptr, 16)));
                }
            }
            ASSERT_EQ(items.size(), wanted.size()) << here;
            for (size_t k = 0; k < items.size(); ++k) {
                EXPECT_EQ(canonical(kind, items[k]), wanted[k]) << here << " item " << k;
            }
            values += items.size();
            return;
        }
        // One value converted at the end: the first token.
        ASSERT_EQ(e.payloads.size(), 1u) << here;
        if (kind == "n") {
            EXPECT_EQ(e.payloads[0], unionMember(expected.at(0), glesProfile)) << here;
            ++values;
            return;
        }
        EXPECT_EQ(canonical(kind, e.payloads[0]), expected.empty() ? "" : convert(kind, expected[0])) << here;
        ++values;
    }

    const std::vector<LoggedElement>& log;
    OpenContent isOpenContent;
};

// The call log of a parse of the document at `path`, `begins` begin calls, against the tree.
inline void expectLogMatchesTree(const std::string& path, const std::string& logText, uint64_t begins,
                                 Walk::OpenContent isOpenContent) {
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    const auto logged = readLog(logText);
    ASSERT_EQ(logged[0].children.size(), 1u);
    Walk walk(logged, isOpenContent);
    walk.compare(xmlDocGetRootElement(doc), logged[0].children[0], "");
    xmlFreeDoc(doc);
    EXPECT_EQ(walk.compared, begins);
    EXPECT_GT(walk.values, 0u);
}

}  // namespace collada14test
