// Looks at a document's bytes before libxml2 does, for start tags past the adapter's
// bounds. libxml2 compares a start tag's attributes pair by pair and builds a value whole
// before any callback sees it, so such a tag must be refused from the bytes alone.
// It reads one-byte units and UTF-16 ones, and a document is read only in the encodings of
// declaredUnits, whose tags it sees: one that starts as UTF-32 or EBCDIC does, or whose
// XML declaration names another encoding or one of other units than it starts in, is
// refused by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class StartTagScanner {
public:
    // No element of the schemas has more than a handful of attributes.
    static constexpr uint64_t MAX_ATTRIBUTES = 1000;
    // Room for the longest attribute value the adapter takes, written with references.
    static constexpr uint64_t MAX_LENGTH = 20000000;

    // Scans the next bytes of the document; answers how many of them come before the
    // byte at which a start tag passes a bound or the document shows an encoding that is
    // not read (all of them while none does). Once refused, nothing more is scanned.
    std::size_t scan(const char* bytes, std::size_t length);

    bool passed() const { return !refusal.empty(); }
    // What the refused tag passes, and the line it starts on (from 1); or the encoding
    // not read, and the line that shows it.
    std::string refusal;
    uint64_t refusedLine = 0;

private:
    enum class State : uint8_t {
        TEXT,
        OPEN,       // after "<"
        START_TAG,  // in a start tag, outside a value
        VALUE,      // in a start tag's quoted value
        END_TAG,
        PI,         // after "<?", to "?>"
        BANG,       // after "<!": a comment, a CDATA section or a declaration
        COMMENT,    // to "-->"
        CDATA,      // to "]]>"
        DECLARATION // to its ">", past quoted text and an internal subset
    };

    bool step(uint32_t unit);
    // Reads the one-byte units from i on, 64 bytes a block, while they hold only plain start
    // tags, end tags, values and text; answers where the steps must take over (at the latest
    // where fewer than 64 bytes are left).
    std::size_t runBlocks(const unsigned char* data, std::size_t i, std::size_t length);
    enum class Bound : uint8_t { LENGTH, ATTRIBUTES };
    // Records the refusal of the tag under way; false.
    bool refuse(Bound bound);
    // Records the refusal of the document's encoding, in these words; false.
    bool refuseEncoding(const std::string& text);
    // Decides the units on the document's first four bytes; false when they are none the
    // scanner reads.
    bool decideWidth();
    // Follows the XML declaration to the encoding it names; false when that is not read.
    bool followDeclaration(uint32_t unit);

    // Units of two bytes when the document starts as UTF-16 does; decided on its first four bytes.
    enum class Width : uint8_t { UNDECIDED, ONE, TWO_LITTLE, TWO_BIG };
    Width width = Width::UNDECIDED;
    unsigned char head[4] = {};
    std::size_t headSize = 0;
    bool haveHalfUnit = false;
    unsigned char halfUnit = 0;
    uint64_t unitBytes = 1;

    // Where the scan stands in the XML declaration, which only the document's first units
    // can open. Any encoding it names counts, as libxml2 switches to one even in a
    // declaration it then finds at fault.
    enum class XmlDeclaration : uint8_t {
        OPENING,   // the units of "<?xml", after a byte-order mark, then a blank
        INSIDE,    // looking for "encoding", to the declaration's '>'
        EQUALS,    // after "encoding": blanks, '=', blanks, a quote
        NAME,      // the encoding's name
        DONE
    };
    XmlDeclaration xmlDeclaration = XmlDeclaration::OPENING;
    // Units of the opening, of the mark before it and of "encoding" matched so far.
    unsigned declarationMatched = 0;
    unsigned markMatched = 0;
    bool equalsSeen = false;
    std::string encoding;

    State state = State::TEXT;
    // Inside the declaration's internal subset, comments and processing instructions
    // return there.
    bool inSubset = false;
    uint32_t quote = 0;
    // How much of an opening ("--", "[CDATA[") or a closing ("-->", "]]>", "?>") has been seen.
    unsigned matched = 0;
    const char* opening = nullptr;
    uint64_t subsetDepth = 0;
    uint64_t line = 1;
    uint64_t tagLine = 0;
    uint64_t tagLength = 0;
    uint64_t attributes = 0;
};
