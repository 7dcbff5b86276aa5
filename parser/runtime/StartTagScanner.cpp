#include "parser/runtime/StartTagScanner.h"

#include "parser/runtime/LibxmlEncodings.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t NEWLINE = '\n';

// No encoding that is read has a longer name; the name is refused there.
constexpr std::size_t MAX_ENCODING_NAME = 40;

std::string mismatch(const std::string& encoding) {
    return "The document is declared in " + encoding + " but does not start in it";
}

constexpr bool isBlank(uint32_t unit) {
    return unit == ' ' || unit == '\t' || unit == '\r' || unit == NEWLINE;
}

// The units of an encoding's name, as libxml2 reads it: a letter, then letters, digits, '.', '_' and '-'.
constexpr bool isNameUnit(uint32_t unit, bool first) {
    const bool letter = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
    return letter || (!first && ((unit >= '0' && unit <= '9') || unit == '.' || unit == '_' || unit == '-'));
}

// Values up to this long are looked for inside the tag's run; a longer one goes on in the
// value state, where the search is by memchr.
constexpr std::size_t SHORT_VALUE = 64;
// Likewise the text between tags, a few bytes short of a block: most of it is nothing or a
// line break, which a byte or two settle.
constexpr std::size_t SHORT_TEXT = 15;

// The bytes of a start tag that change the scan's state or count: quotes, '=', '>' and newlines.
constexpr bool endsNameRun(unsigned char c) {
    return c == '"' || c == '\'' || c == '=' || c == '>' || c == NEWLINE;
}

// Newlines in [begin, end), sixteen bytes at a time where SSE2 is (every x86-64), eight
// elsewhere: most of a document is text, and a byte loop would cost a good part of the parse.
uint64_t countNewlines(const unsigned char* begin, const unsigned char* end) {
    uint64_t count = 0;
    const unsigned char* p = begin;
#if defined(__SSE2__)
    const __m128i newlines = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        // Each byte of `lanes` counts the newlines at its place, at most 255 blocks long.
        __m128i lanes = _mm_setzero_si128();
        for (int blocks = 0; blocks < 255 && end - p >= 16; ++blocks, p += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, newlines));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#else
    constexpr uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t NEWLINES = 0x0A0A0A0A0A0A0A0AULL;
    constexpr uint64_t LOW_OF_PAIRS = 0x00FF00FF00FF00FFULL;
    while (end - p >= 8) {
        // Each byte of `lanes` counts the newlines at its place, at most 255 words long.
        uint64_t lanes = 0;
        for (int words = 0; words < 255 && end - p >= 8; ++words, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const uint64_t x = word ^ NEWLINES;
            // 1 in the low bit of each byte of x that is zero, 0 in every other bit.
            lanes += ~(((x & LOW_SEVEN) + LOW_SEVEN) | x | LOW_SEVEN) >> 7;
        }
        const uint64_t pairs = (lanes & LOW_OF_PAIRS) + ((lanes >> 8) & LOW_OF_PAIRS);
        count += (pairs * 0x0001000100010001ULL) >> 48;
    }
#endif
    for (; p < end; ++p) {
        count += *p == '\n' ? 1 : 0;
    }
    return count;
}

#if defined(__SSE2__)
// Runs inside tags are read sixteen bytes at a time: the bit of each byte of the block at p
// that is `a` or one of `more`. A branch a byte costs more than the run's bytes.
template <typename... More>
unsigned blockMask(const unsigned char* p, unsigned char a, More... more) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(a)));
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(more))))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// The first byte from p on that is `wanted`, or `stop` when none is; the newlines passed are
// added to `line`. Newlines are rare inside tags: a block counts them only when it has one.
inline const unsigned char* findCountingLines(const unsigned char* p, const unsigned char* stop, unsigned char wanted,
                                              uint64_t& line) {
#if defined(__SSE2__)
    for (; stop - p >= 16; p += 16) {
        const unsigned found = blockMask(p, wanted);
        const unsigned newlines = blockMask(p, '\n');
        const unsigned passed = found != 0 ? newlines & ((found & (~found + 1)) - 1) : newlines;
        if (passed != 0) {
            line += static_cast<uint64_t>(std::popcount(passed));
        }
        if (found != 0) {
            return p + std::countr_zero(found);
        }
    }
#endif
    for (; p < stop && *p != wanted; ++p) {
        line += *p == NEWLINE ? 1 : 0;
    }
    return p;
}

#if defined(__SSE2__)
// The bits of the 64 bytes at p that are one of the bytes a block run reads.
uint64_t runMask(const unsigned char* p) {
    uint64_t mask = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const uint64_t bits = blockMask(p + 16 * part, '<', '>', '"', '\'', '=', NEWLINE);
        mask |= bits << (16 * part);
    }
    return mask;
}
#endif

} // namespace

bool StartTagScanner::refuse(Bound bound) {
    refusal = bound == Bound::LENGTH ? "A start tag is longer than " + std::to_string(MAX_LENGTH) + " bytes"
                                     : "A start tag holds more than " + std::to_string(MAX_ATTRIBUTES) + " attributes";
    refusedLine = tagLine;
    return false;
}

bool StartTagScanner::refuseEncoding(const std::string& text) {
    refusal = text;
    refusedLine = line;
    return false;
}

bool StartTagScanner::decideWidth() {
    const auto startsWith = [this](unsigned a, unsigned b, unsigned c, unsigned d) {
        return head[0] == a && head[1] == b && head[2] == c && head[3] == d;
    };
    // UTF-32 with its mark, and the four orders of '<' in which libxml2 takes a document for it.
    if (startsWith(0, 0, 0xFE, 0xFF) || startsWith(0xFF, 0xFE, 0, 0) || startsWith(0, 0, 0, '<') ||
        startsWith('<', 0, 0, 0) || startsWith(0, 0, '<', 0) || startsWith(0, '<', 0, 0)) {
        return refuseEncoding("Unsupported encoding UTF-32");
    }
    // "<?xm" in EBCDIC, which libxml2 then reads in the code page the declaration names.
    if (startsWith(0x4C, 0x6F, 0xA7, 0x94)) {
        return refuseEncoding("Unsupported encoding EBCDIC");
    }
    if ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == '<' && head[1] == 0)) {
        width = Width::TWO_LITTLE;
    } else if ((head[0] == 0xFE && head[1] == 0xFF) || (head[0] == 0 && head[1] == '<')) {
        width = Width::TWO_BIG;
    } else {
        width = Width::ONE;
    }
    unitBytes = width == Width::ONE ? 1 : 2;
    return true;
}

bool StartTagScanner::followDeclaration(uint32_t unit) {
    static constexpr char OPENING[] = "<?xml";
    static constexpr char KEY[] = "encoding";
    static constexpr unsigned char UTF8_MARK[] = {0xEF, 0xBB, 0xBF};
    switch (xmlDeclaration) {
    case XmlDeclaration::OPENING:
        if (declarationMatched == 0 && unitBytes == 1 && markMatched < 3) {
            if (unit == UTF8_MARK[markMatched]) {
                ++markMatched;
                return true;
            }
            if (markMatched != 0) {
                // Part of a mark: libxml2 reads no declaration after it.
                xmlDeclaration = XmlDeclaration::DONE;
                return true;
            }
        }
        if (declarationMatched == 0 && unitBytes == 2 && markMatched == 0 && unit == 0xFEFF) {
            markMatched = 1;
            return true;
        }
        if (declarationMatched < 5) {
            if (unit == static_cast<unsigned char>(OPENING[declarationMatched])) {
                ++declarationMatched;
            } else {
                xmlDeclaration = XmlDeclaration::DONE;
            }
            return true;
        }
        xmlDeclaration = isBlank(unit) ? XmlDeclaration::INSIDE : XmlDeclaration::DONE;
        declarationMatched = 0;
        return true;
    case XmlDeclaration::INSIDE:
        if (unit == '>') {
            xmlDeclaration = XmlDeclaration::DONE;
            return true;
        }
        if (unit == static_cast<unsigned char>(KEY[declarationMatched])) {
            ++declarationMatched;
        } else {
            declarationMatched = unit == 'e' ? 1 : 0;
        }
        if (KEY[declarationMatched] == '\0') {
            xmlDeclaration = XmlDeclaration::EQUALS;
            equalsSeen = false;
        }
        return true;
    case XmlDeclaration::EQUALS:
        if (isBlank(unit)) {
            return true;
        }
        if (unit == '=' && !equalsSeen) {
            equalsSeen = true;
            return true;
        }
        if ((unit == '"' || unit == '\'') && equalsSeen) {
            xmlDeclaration = XmlDeclaration::NAME;
            encoding.clear();
            return true;
        }
        xmlDeclaration = unit == '>' ? XmlDeclaration::DONE : XmlDeclaration::INSIDE;
        declarationMatched = unit == 'e' ? 1 : 0;
        return true;
    case XmlDeclaration::NAME:
        if (isNameUnit(unit, encoding.empty()) && encoding.size() < MAX_ENCODING_NAME) {
            encoding += static_cast<char>(unit);
            return true;
        }
        // Refused before the unit that ends the name, so libxml2 never switches to it. It
        // reads no name that starts with anything but a letter.
        xmlDeclaration = XmlDeclaration::DONE;
        if (encoding.empty()) {
            return true;
        }
        switch (declaredUnits(encoding)) {
        case DeclaredUnits::NOT_READ:
            return refuseEncoding("Unsupported encoding " + encoding);
        case DeclaredUnits::AS_STARTED:
            return true;
        // libxml2 would read on in other units than the scanner, from a place only its
        // buffers decide where the document started in UTF-16.
        case DeclaredUnits::BYTES:
            return width == Width::ONE || refuseEncoding(mismatch(encoding));
        case DeclaredUnits::UTF16_LITTLE:
            return width == Width::TWO_LITTLE || refuseEncoding(mismatch(encoding));
        case DeclaredUnits::UTF16_BIG:
            return width == Width::TWO_BIG || refuseEncoding(mismatch(encoding));
        }
        return true;
    case XmlDeclaration::DONE:
        break;
    }
    return true;
}

// One unit of the document (a byte, or a UTF-16 unit); false when it passes a bound.
bool StartTagScanner::step(uint32_t unit) {
    if (unit == NEWLINE) {
        ++line;
    }
    if (xmlDeclaration != XmlDeclaration::DONE && !followDeclaration(unit)) {
        return false;
    }
    switch (state) {
    case State::TEXT:
        if (unit == '<') {
            state = State::OPEN;
            tagLine = line;
            tagLength = unitBytes;
        }
        return true;
    case State::OPEN:
        if (unit == '/') {
            state = State::END_TAG;
        } else if (unit == '?') {
            state = State::PI;
            matched = 0;
        } else if (unit == '!') {
            state = State::BANG;
            matched = 0;
        } else {
            state = State::START_TAG;
            attributes = 0;
            return step(unit == NEWLINE ? ' ' : unit);
        }
        return true;
    case State::START_TAG:
        tagLength += unitBytes;
        if (tagLength > MAX_LENGTH) {
            return refuse(Bound::LENGTH);
        }
        if (unit == '"' || unit == '\'') {
            quote = unit;
            state = State::VALUE;
        } else if (unit == '=') {
            if (++attributes > MAX_ATTRIBUTES) {
                return refuse(Bound::ATTRIBUTES);
            }
        } else if (unit == '>') {
            state = State::TEXT;
        }
        return true;
    case State::VALUE:
        tagLength += unitBytes;
        if (tagLength > MAX_LENGTH) {
            return refuse(Bound::LENGTH);
        }
        if (unit == quote) {
            state = State::START_TAG;
        }
        return true;
    case State::END_TAG:
        if (unit == '>') {
            state = State::TEXT;
        }
        return true;
    case State::PI:
        if (unit == '>' && matched == 1) {
            state = inSubset ? State::DECLARATION : State::TEXT;
        } else {
            matched = unit == '?' ? 1 : 0;
        }
        return true;
    case State::BANG:
        // "<!--" opens a comment and "<![CDATA[" a CDATA section; anything else is a
        // declaration (in the internal subset, one of its markup declarations).
        if (matched == 0) {
            opening = unit == '-' ? "--" : (unit == '[' && !inSubset ? "[CDATA[" : nullptr);
        }
        if (opening != nullptr && unit == static_cast<unsigned char>(opening[matched])) {
            if (opening[++matched] == '\0') {
                state = opening[0] == '-' ? State::COMMENT : State::CDATA;
                matched = 0;
            }
            return true;
        }
        state = State::DECLARATION;
        quote = 0;
        return step(unit == NEWLINE ? ' ' : unit);
    case State::COMMENT:
        if (unit == '-') {
            matched = matched < 2 ? matched + 1 : 2;
        } else if (unit == '>' && matched == 2) {
            state = inSubset ? State::DECLARATION : State::TEXT;
        } else {
            matched = 0;
        }
        return true;
    case State::CDATA:
        if (unit == ']') {
            matched = matched < 2 ? matched + 1 : 2;
        } else if (unit == '>' && matched == 2) {
            state = State::TEXT;
        } else {
            matched = 0;
        }
        return true;
    case State::DECLARATION:
        if (quote != 0) {
            if (unit == quote) {
                quote = 0;
            }
        } else if (unit == '"' || unit == '\'') {
            quote = unit;
        } else if (unit == '[') {
            ++subsetDepth;
            inSubset = true;
        } else if (unit == ']') {
            if (subsetDepth > 0 && --subsetDepth == 0) {
                inSubset = false;
            }
        } else if (unit == '<' && inSubset) {
            state = State::OPEN;
        } else if (unit == '>' && subsetDepth == 0) {
            state = State::TEXT;
        }
        return true;
    }
    return true;
}

// The steps' states for tags and text, read a block at a time from one mask of the bytes
// they look at: each state reads its bits up to the one that ends it. Anything else, and a
// tag that could pass its length within the block, goes back to the steps at its byte.
std::size_t StartTagScanner::runBlocks(const unsigned char* data, std::size_t i, std::size_t length) {
#if defined(__SSE2__)
    constexpr std::size_t BLOCK = 64;
    // Kept in locals while the run reads: the bytes it reads could be any of the members.
    State now = state;
    uint64_t lines = line;
    uint64_t count = attributes;
    auto quoted = static_cast<unsigned char>(quote);
    // The tag's length before the byte at p is lengthBase + p.
    auto lengthBase = static_cast<int64_t>(tagLength) - static_cast<int64_t>(i);
    const auto leave = [&](std::size_t at) {
        state = now;
        line = lines;
        attributes = count;
        quote = quoted;
        if (now == State::START_TAG || now == State::VALUE) {
            tagLength = static_cast<uint64_t>(lengthBase + static_cast<int64_t>(at));
        }
        return at;
    };
    for (; length - i >= BLOCK; i += BLOCK) {
        const bool inTag = now == State::START_TAG || now == State::VALUE;
        if (inTag && lengthBase + static_cast<int64_t>(i + BLOCK) > static_cast<int64_t>(MAX_LENGTH)) {
            break;
        }
        bool moved = false;
        uint64_t mask = runMask(data + i);
        const auto byteAt = [&](uint64_t bits) { return data[i + static_cast<std::size_t>(std::countr_zero(bits))]; };
        // Drops the bits before the first that is `ends`, counting the newlines among them;
        // false when the block has none.
        const auto skipTo = [&](unsigned char ends) {
            for (unsigned char c; mask != 0 && (c = byteAt(mask)) != ends; mask &= mask - 1) {
                lines += c == NEWLINE ? 1 : 0;
            }
            return mask != 0;
        };
        while (mask != 0) {
            if (now == State::START_TAG) {
                unsigned char c = 0;
                for (; mask != 0; mask &= mask - 1) {
                    c = byteAt(mask);
                    if (c == '>' || c == '"' || c == '\'') {
                        break;
                    }
                    if (c == '=') {
                        if (count == MAX_ATTRIBUTES) {
                            // The steps refuse at this '='.
                            return leave(i + static_cast<std::size_t>(std::countr_zero(mask)));
                        }
                        ++count;
                    } else {
                        lines += c == NEWLINE ? 1 : 0;
                    }
                }
                if (mask == 0) {
                    break;
                }
                if (c == '>') {
                    now = State::TEXT;
                } else {
                    now = State::VALUE;
                    quoted = c;
                }
            } else {
                // Text, a value or an end tag: one byte ends each.
                const unsigned char ends = now == State::TEXT ? '<' : (now == State::VALUE ? quoted : '>');
                if (!skipTo(ends)) {
                    break;
                }
                if (now != State::TEXT) {
                    now = now == State::VALUE ? State::START_TAG : State::TEXT;
                } else {
                    const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(mask));
                    const unsigned char next = at + 1 < length ? data[at + 1] : '?';
                    if (next == '/') {
                        now = State::END_TAG;
                    } else if (next == '?' || next == '!' || endsNameRun(next)) {
                        return leave(at);
                    } else {
                        now = State::START_TAG;
                        tagLine = lines;
                        count = 0;
                        lengthBase = -static_cast<int64_t>(at);
                    }
                }
            }
            mask &= mask - 1;
            moved = true;
        }
        // Text or a value that fills a block is likely long: memchr searches on, as the steps do.
        if (!moved && (now == State::TEXT || now == State::VALUE)) {
            i += BLOCK;
            break;
        }
    }
    return leave(i);
#else
    return i;
#endif
}

std::size_t StartTagScanner::scan(const char* bytes, std::size_t length) {
    if (passed()) {
        return 0;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    if (width == Width::UNDECIDED) {
        // The first four bytes decide how the rest is read; they are stepped once they have.
        while (headSize < sizeof head && i < length) {
            head[headSize++] = data[i++];
        }
        if (headSize < sizeof head) {
            return length;
        }
        if (!decideWidth()) {
            return 0;
        }
        for (std::size_t h = 0; h < sizeof head; h += unitBytes) {
            const uint32_t unit = width == Width::ONE         ? head[h]
                                  : width == Width::TWO_LITTLE ? (head[h] | (head[h + 1] << 8))
                                                               : ((head[h] << 8) | head[h + 1]);
            if (!step(unit)) {
                return 0;
            }
        }
    }
    if (width == Width::ONE) {
        while (i < length) {
            if (state == State::TEXT || state == State::START_TAG || state == State::VALUE ||
                state == State::END_TAG) {
                i = runBlocks(data, i, length);
            }
            // Most of a document is text and values: skip to the next unit that counts.
            if (state == State::TEXT) {
                // Between tags there is mostly nothing or a line break: a few bytes are looked
                // at in place before the search by blocks.
                const std::size_t near = length - i > SHORT_TEXT ? i + SHORT_TEXT : length;
                std::size_t end = static_cast<std::size_t>(findCountingLines(data + i, data + near, '<', line) - data);
                if (end == near && near < length) {
                    const auto* found = static_cast<const unsigned char*>(std::memchr(data + end, '<', length - end));
                    const std::size_t far = found != nullptr ? static_cast<std::size_t>(found - data) : length;
                    line += countNewlines(data + end, data + far);
                    end = far;
                }
                i = end;
                if (i == length) {
                    break;
                }
                // Start and end tags are read in place; anything else takes the steps.
                if (i + 1 < length) {
                    const unsigned char next = data[i + 1];
                    if (next == '/') {
                        tagLine = line;
                        tagLength = 1;
                        state = State::END_TAG;
                        i += 2;
                        continue;
                    }
                    if (next != '?' && next != '!' && !endsNameRun(next)) {
                        tagLine = line;
                        tagLength = 2;
                        attributes = 0;
                        state = State::START_TAG;
                        i += 2;
                        continue;
                    }
                }
            } else if (state == State::VALUE) {
                const auto* found = static_cast<const unsigned char*>(
                    std::memchr(data + i, static_cast<unsigned char>(quote), length - i));
                const std::size_t end = found != nullptr ? static_cast<std::size_t>(found - data) : length;
                if (tagLength + (end - i) > MAX_LENGTH) {
                    const std::size_t allowed = static_cast<std::size_t>(MAX_LENGTH - tagLength);
                    line += countNewlines(data + i, data + i + allowed);
                    tagLength = MAX_LENGTH;
                    i += allowed;
                    step(data[i]);
                    return i;
                }
                line += countNewlines(data + i, data + end);
                tagLength += end - i;
                i = end;
                if (i == length) {
                    break;
                }
            } else if (state == State::START_TAG) {
                // Names, blanks and short values, read in place up to where the tag would
                // pass its length, so that the step there refuses. A value left open at
                // its run's end goes on in the value state.
                const std::size_t room = static_cast<std::size_t>(MAX_LENGTH - tagLength);
                const std::size_t stop = length - i > room ? i + room : length;
                std::size_t end = i;
                bool closed = false;
                while (end < stop) {
#if defined(__SSE2__)
                    if (stop - end >= 16) {
                        const unsigned ends = blockMask(data + end, '"', '\'', '=', '>', NEWLINE);
                        if (ends == 0) {
                            end += 16;
                            continue;
                        }
                        end += static_cast<std::size_t>(std::countr_zero(ends));
                    }
#endif
                    const unsigned char c = data[end];
                    if (!endsNameRun(c)) {
                        ++end;
                    } else if (c == NEWLINE) {
                        ++line;
                        ++end;
                    } else if (c == '>') {
                        closed = true;
                        break;
                    } else if (c == '=') {
                        if (++attributes > MAX_ATTRIBUTES) {
                            tagLength += end + 1 - i;
                            refuse(Bound::ATTRIBUTES);
                            return end;
                        }
                        ++end;
                    } else {
                        // A quote: most values are short and close soon after.
                        const std::size_t shortEnd = stop - end > SHORT_VALUE ? end + SHORT_VALUE : stop;
                        const std::size_t v =
                            static_cast<std::size_t>(findCountingLines(data + end + 1, data + shortEnd, c, line) - data);
                        // Kept as the steps keep it: a declaration reached later reads it.
                        quote = c;
                        if (v == shortEnd) {
                            tagLength += v - i;
                            state = State::VALUE;
                            i = v;
                            break;
                        }
                        end = v + 1;
                    }
                }
                if (state == State::VALUE) {
                    continue;
                }
                if (closed) {
                    tagLength += end + 1 - i;
                    state = State::TEXT;
                    i = end + 1;
                    continue;
                }
                tagLength += end - i;
                i = end;
                if (i == length) {
                    break;
                }
            } else if (state == State::END_TAG) {
                // An end tag is a name and perhaps blanks: a few bytes, read in place.
                const std::size_t end =
                    static_cast<std::size_t>(findCountingLines(data + i, data + length, '>', line) - data);
                if (end < length) {
                    state = State::TEXT;
                    i = end + 1;
                    continue;
                }
                i = end;
                break;
            }
            if (!step(data[i])) {
                return i;
            }
            ++i;
        }
        return length;
    }
    for (; i < length; ++i) {
        if (!haveHalfUnit) {
            halfUnit = data[i];
            haveHalfUnit = true;
            continue;
        }
        haveHalfUnit = false;
        const uint32_t unit = width == Width::TWO_LITTLE ? (halfUnit | (data[i] << 8)) : ((halfUnit << 8) | data[i]);
        if (!step(unit)) {
            return i - 1;
        }
    }
    return length;
}
