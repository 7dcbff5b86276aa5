// Deterministic mutators for the robustness test: each takes a well-formed document
// and a seeded generator and returns a damaged or stressed variant.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace mutationkit {

// std::mt19937's sequence is fixed by the standard; the distributions are not, so
// every draw goes through below() to stay identical on every library.
class Random {
public:
    explicit Random(uint32_t seed) : mEngine(seed) {}
    // Uniform enough in [0, n); 0 for n == 0.
    uint64_t below(uint64_t n) { return n == 0 ? 0 : static_cast<uint64_t>(mEngine()) % n; }
    bool chance(uint32_t percent) { return below(100) < percent; }

private:
    std::mt19937 mEngine;
};

// One start tag and the extent of its element in the text.
struct ElementSpan {
    std::size_t begin = 0;     // '<' of the start tag
    std::size_t tagEnd = 0;    // one past the '>' of the start tag
    std::size_t end = 0;       // one past the end tag (== tagEnd when empty)
    std::size_t nameEnd = 0;   // one past the qualified name in the start tag
    bool empty = false;        // written as <x/>
};

// Every element of a document whose markup the fixtures use plainly (no '>' in attribute values).
inline std::vector<ElementSpan> elementSpans(const std::string& doc) {
    std::vector<ElementSpan> spans;
    std::vector<std::size_t> open;
    std::size_t pos = 0;
    while ((pos = doc.find('<', pos)) != std::string::npos) {
        const std::size_t close = doc.find('>', pos);
        if (close == std::string::npos) {
            break;
        }
        const char next = pos + 1 < doc.size() ? doc[pos + 1] : '\0';
        if (next == '?' || next == '!') {
            pos = close + 1;
            continue;
        }
        if (next == '/') {
            if (!open.empty()) {
                spans[open.back()].end = close + 1;
                open.pop_back();
            }
            pos = close + 1;
            continue;
        }
        ElementSpan span;
        span.begin = pos;
        span.tagEnd = close + 1;
        span.nameEnd = pos + 1;
        while (span.nameEnd < close && doc[span.nameEnd] != ' ' && doc[span.nameEnd] != '/' &&
               doc[span.nameEnd] != '\n' && doc[span.nameEnd] != '\t' && doc[span.nameEnd] != '\r') {
            ++span.nameEnd;
        }
        span.empty = doc[close - 1] == '/';
        span.end = span.tagEnd;
        spans.push_back(span);
        if (!span.empty) {
            open.push_back(spans.size() - 1);
        }
        pos = close + 1;
    }
    return spans;
}

// Non-root elements; the root is element 0.
inline const ElementSpan* pickElement(const std::vector<ElementSpan>& spans, Random& rng) {
    if (spans.size() < 2) {
        return nullptr;
    }
    return &spans[1 + rng.below(spans.size() - 1)];
}

// Spans of the elements' text content: between a start tag and the next '<'.
inline std::vector<std::pair<std::size_t, std::size_t>> textRuns(const std::string& doc) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const ElementSpan& s : elementSpans(doc)) {
        if (s.empty) {
            continue;
        }
        const std::size_t stop = doc.find('<', s.tagEnd);
        if (stop != std::string::npos && stop > s.tagEnd &&
            doc.find_first_not_of(" \t\r\n", s.tagEnd) < stop) {
            runs.emplace_back(s.tagEnd, stop);
        }
    }
    return runs;
}

inline std::string truncateAt(const std::string& doc, Random& rng) { return doc.substr(0, rng.below(doc.size())); }

inline std::string flipBytes(std::string doc, Random& rng) {
    const uint64_t flips = 1 + rng.below(4);
    for (uint64_t i = 0; i < flips && !doc.empty(); ++i) {
        doc[rng.below(doc.size())] ^= static_cast<char>(1u << rng.below(8));
    }
    return doc;
}

inline std::string deleteBytes(std::string doc, Random& rng) {
    if (doc.empty()) {
        return doc;
    }
    const std::size_t at = rng.below(doc.size());
    doc.erase(at, 1 + rng.below(8));
    return doc;
}

inline std::string duplicateElement(std::string doc, Random& rng) {
    const auto spans = elementSpans(doc);
    if (const ElementSpan* s = pickElement(spans, rng)) {
        doc.insert(s->end, doc.substr(s->begin, s->end - s->begin));
    }
    return doc;
}

// Swaps two disjoint elements (anywhere in the tree, so parents and orders break too).
inline std::string swapElements(std::string doc, Random& rng) {
    const auto spans = elementSpans(doc);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ElementSpan* a = pickElement(spans, rng);
        const ElementSpan* b = pickElement(spans, rng);
        if (a == nullptr || b == nullptr) {
            break;
        }
        if (a->begin > b->begin) {
            std::swap(a, b);
        }
        if (a->end > b->begin) {
            continue;
        }
        const std::string first = doc.substr(a->begin, a->end - a->begin);
        const std::string second = doc.substr(b->begin, b->end - b->begin);
        doc.replace(b->begin, second.size(), first);
        doc.replace(a->begin, first.size(), second);
        break;
    }
    return doc;
}

inline std::string insertAfterStartTag(std::string doc, Random& rng, const std::string& text) {
    const auto spans = elementSpans(doc);
    if (spans.empty()) {
        return doc;
    }
    const ElementSpan& s = spans[rng.below(spans.size())];
    if (s.empty) {
        doc.replace(s.tagEnd - 2, 2, ">" + text + "</" + doc.substr(s.begin + 1, s.nameEnd - s.begin - 1) + ">");
    } else {
        doc.insert(s.tagEnd, text);
    }
    return doc;
}

inline std::string unknownElement(std::string doc, Random& rng) {
    static const char* const kinds[] = {
        "<zzunknown/>",
        "<zzunknown a=\"1\"><inner b=\"2\">text</inner><asset/></zzunknown>",
        "<node/>",  // a known name in the wrong place
        "<float_array count=\"2\">1 2</float_array>",
    };
    return insertAfterStartTag(std::move(doc), rng, kinds[rng.below(4)]);
}

inline std::string insertAttribute(std::string doc, Random& rng, const std::string& attribute) {
    const auto spans = elementSpans(doc);
    if (spans.empty()) {
        return doc;
    }
    doc.insert(spans[rng.below(spans.size())].nameEnd, " " + attribute);
    return doc;
}

inline std::string unknownAttribute(std::string doc, Random& rng) {
    static const char* const kinds[] = {"zzattr=\"v\"", "id=\"dup\" id2=\"x\"", "count=\"-1\"", "count=\"abc\"",
                                        "sid=\"\"", "version=\"9.9\"", "count=\"99999999999999999999999\"",
                                        "xml:lang=\"en\"", "q:attr=\"1\""};
    return insertAttribute(std::move(doc), rng, kinds[rng.below(9)]);
}

// Foreign default namespaces, foreign and COLLADA prefixes, undeclared prefixes.
inline std::string foreignNamespace(std::string doc, Random& rng) {
    switch (rng.below(5)) {
    case 0:
        return insertAttribute(std::move(doc), rng, "xmlns=\"urn:foreign\"");
    case 1:
        return insertAttribute(std::move(doc), rng, "xmlns:c=\"http://www.collada.org/2005/11/COLLADASchema\"");
    case 2:
        return insertAfterStartTag(std::move(doc), rng,
                                   "<f:thing xmlns:f=\"urn:foreign\"><f:node/><asset/></f:thing>");
    case 3:
        return insertAfterStartTag(std::move(doc), rng,
                                   "<c:asset xmlns:c=\"http://www.collada.org/2005/11/COLLADASchema\"/>");
    default: {
        // Renames one element to an undeclared prefix, both tags.
        const auto spans = elementSpans(doc);
        if (const ElementSpan* s = pickElement(spans, rng)) {
            const std::size_t nameLength = s->nameEnd - s->begin - 1;
            if (!s->empty) {
                doc.insert(s->end - nameLength - 1, "u:");
            }
            doc.insert(s->begin + 1, "u:");
        }
        return doc;
    }
    }
}

// `depth` nested elements inside the first visual scene (or the root); `element` is the
// qualified name, `attributes` goes into every start tag.
inline std::string deepNesting(const std::string& doc, uint64_t depth, const char* element = "node",
                               const char* attributes = "") {
    std::size_t at = doc.find("<visual_scene");
    at = at != std::string::npos ? doc.find('>', at) + 1 : doc.find('>', doc.find("<COLLADA")) + 1;
    std::string open;
    std::string close;
    const std::string tag = element;
    open.reserve(depth * (tag.size() + 2));
    for (uint64_t i = 0; i < depth; ++i) {
        open += "<" + tag + attributes + ">";
        close += "</" + tag + ">";
    }
    return doc.substr(0, at) + open + close + doc.substr(at);
}

// One token for a numeric or list text: huge, malformed, non-finite or endless.
inline std::string badToken(Random& rng) {
    static const char* const fixed[] = {"NaN", "nan", "INF", "-INF", "inf", "1e99999", "-1e-99999", "1.2.3",
                                        "--1", "0x10", "1e", ".", "-", "+", "e5", "1,5", "true", "2147483648",
                                        "-9223372036854775809", "18446744073709551616", "\xC3\xA9", "1\xC2\xA0" "2"};
    const uint64_t pick = rng.below(26);
    if (pick < 22) {
        return fixed[pick];
    }
    // Long tokens: thousands of digits, with or without a point and exponent.
    std::string token(1000 + rng.below(9000), static_cast<char>('0' + rng.below(10)));
    if (pick == 23) {
        token.insert(token.size() / 2, ".");
    } else if (pick == 24) {
        token += "e-" + std::string(200, '9');
    } else if (pick == 25) {
        token = "1." + token + "e5";
    }
    return token;
}

// Replaces one text run with bad tokens, a long list, or a list cut by character
// references and CDATA so tokens arrive in several pieces.
inline std::string badNumbers(std::string doc, Random& rng) {
    const auto runs = textRuns(doc);
    if (runs.empty()) {
        return doc;
    }
    const auto [from, to] = runs[rng.below(runs.size())];
    std::string text;
    switch (rng.below(5)) {
    case 0:
        text = badToken(rng);
        break;
    case 1: {
        const uint64_t items = 1000 + rng.below(4000);
        for (uint64_t i = 0; i < items; ++i) {
            text += std::to_string(static_cast<int64_t>(rng.below(2000000)) - 1000000);
            text += i % 7 == 3 ? ".25 " : " ";
        }
        if (rng.chance(30)) {
            text += badToken(rng);
        }
        break;
    }
    case 2:
        for (int i = 0; i < 20; ++i) {
            text += "1.5" + badToken(rng) + " ";
        }
        break;
    case 3:
        // One token of 150000 digits and more, arriving in pieces cut by character references.
        text = "1 ";
        for (uint64_t i = 0, pieces = 50 + rng.below(30); i < pieces; ++i) {
            text += std::string(3000, static_cast<char>('1' + rng.below(9))) + "&#x35;";
        }
        text += rng.chance(50) ? " 2" : "e5 2";
        break;
    default:
        // Pieces: a character reference and a CDATA section inside tokens.
        for (int i = 0; i < 50; ++i) {
            text += i % 2 == 0 ? "12&#x33;4.5 " : "6<![CDATA[7.8]]>9 true<![CDATA[ ]]>0 ";
        }
        break;
    }
    doc.replace(from, to - from, text);
    return doc;
}

// A huge value on an attribute the parser reads (or an unknown one).
inline std::string hugeAttribute(std::string doc, Random& rng) {
    static const char* const names[] = {"id", "count", "sid", "url", "zz", "name", "offset", "stride"};
    const std::string name = names[rng.below(8)];
    std::string value(50000 + rng.below(200000), static_cast<char>(rng.chance(50) ? '7' : 'a'));
    if (rng.chance(30)) {
        value = std::string(30000, '9') + " " + value;
    }
    return insertAttribute(std::move(doc), rng, name + "=\"" + value + "\"");
}

// One element with hundreds of distinct unknown (or namespace) attributes.
inline std::string attributeFlood(std::string doc, Random& rng) {
    std::string attributes;
    const uint64_t count = 200 + rng.below(1000);
    const bool namespaces = rng.chance(30);
    for (uint64_t i = 0; i < count; ++i) {
        attributes += (namespaces ? "xmlns:p" : "a") + std::to_string(i) + "=\"" + std::to_string(i) + "\" ";
    }
    attributes.pop_back();
    return insertAttribute(std::move(doc), rng, attributes);
}

// Entity and character references, CDATA sections and an internal subset.
inline std::string entities(std::string doc, Random& rng) {
    static const char* const texts[] = {"&amp;&lt;&gt;&quot;&apos;", "&undefined;", "&#0;", "&#x110000;",
                                        "&#1234567890123;", "&#xD800;", "&#65;&#x42;", "&", "&amp",
                                        "<![CDATA[<not>&markup;]]>", "<![CDATA[", "]]>", "&e;", "&ext;"};
    const std::string text = texts[rng.below(14)];
    if (rng.chance(40)) {
        const std::size_t root = doc.find("<COLLADA");
        if (root != std::string::npos) {
            doc.insert(root, "<!DOCTYPE COLLADA [<!ENTITY e \"1 2 &#x33;\"><!ENTITY ext SYSTEM \"asset_only.dae\">"
                             "<!ENTITY a \"&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>");
        }
    }
    const auto runs = textRuns(doc);
    if (!runs.empty() && rng.chance(70)) {
        doc.insert(runs[rng.below(runs.size())].first + rng.below(3), text);
        return doc;
    }
    return insertAfterStartTag(std::move(doc), rng, text);
}

} // namespace mutationkit
