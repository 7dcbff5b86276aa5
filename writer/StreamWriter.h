// Forward-only XML writer of one COLLADA 1.4.1 document.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Exception.h"
#include "writer/OutputBuffer.h"
#include "writer/OutputSink.h"

namespace Orvane {
class URI;
}

namespace Wendric {

class StreamWriter;

// Raised (type 1) when the output file cannot be opened.
class StreamWriterException : public Orvane::Exception {
public:
    using Orvane::Exception::Exception;
    ~StreamWriterException() override;
};

// "errno_t = N (the system's text for N)", as the writer's messages give an error number.
std::string errorNumberText(int errorNumber);

// One open element. The name is not copied: it must stay unchanged until the element is closed.
struct OpenElementRecord {
    const std::string* name;
    uint32_t id;
    bool hasContents;
    bool hasText;
};

// What openElement returns: lets the opener close its element, and everything
// opened inside it, later. Owns nothing; copy freely.
struct OpenElementHandle {
    StreamWriter* writer = nullptr;
    uint32_t id = 0;
};

// A 4x4 matrix of doubles, row by row.
using Matrix4 = double[4][4];

// Writes one XML document front to back: declaration, root element, nested
// elements with 2-space indentation, attributes, text and number lists.
class StreamWriter {
public:
    // 1000 spaces, the source of all indentation.
    static const std::string& INDENT_CHUNK;
    // Elements nested deeper than this are indented as this depth: indentation by depth
    // alone would make a deep hierarchy's document grow with the square of its depth.
    static constexpr uint64_t INDENTED_DEPTH = 200;

    // Creates or truncates the output file at once; throws StreamWriterException when it cannot be opened.
    explicit StreamWriter(const std::string& fileName);
    // Closes every open element, writes what is left and closes the file.
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Writes the XML declaration and opens the COLLADA root with its namespace and version.
    void startDocument();
    // Closes every element still open.
    void endDocument();
    // Closes every open element and pushes all output to the file; true when nothing was lost so far.
    bool finish();
    // Error code of the first failed write to the file (0: none). Lets an exporter tell a short file from a good one.
    int32_t getWriteError() const { return mSink->getWriteError(); }

    // Opens an element on a new line; its start tag stays open for attributes.
    OpenElementHandle openElement(const std::string& name);
    // A copy of `name` that lives as long as the writer. Element writers that keep their element open
    // across calls open it under this copy, so an export cut short (the writer closing what is left)
    // never reads the name of an object already destroyed.
    const std::string& keepName(const std::string& name) { return *mKeptNames.insert(name).first; }
    // Closes the innermost open element; an element must be open.
    void closeElement();
    // Closes the element of the handle and every element opened inside it; nothing when it is closed already.
    void closeElements(const OpenElementHandle& handle);
    // Closes the open start tag of the innermost element with ">".
    void prepareToAddContents() {
        if (!mStack.empty() && !mStack.back().hasContents) {
            mBuffer->copyToBuffer('>');
            mStack.back().hasContents = true;
        }
    }

    // name="value" with the value XML-escaped; an empty value writes nothing.
    void appendAttribute(const std::string& name, const std::string& value);
    // name="value" by the double rule; always written.
    void appendAttribute(const std::string& name, double value);
    // name="value" in decimal; always written.
    void appendAttribute(const std::string& name, uint32_t value);
    // name="value" in decimal; always written.
    void appendAttribute(const std::string& name, int32_t value);
    // name="uri" with the URI's text XML-escaped; always written.
    void appendURIAttribute(const std::string& name, const Orvane::URI& uri);

    // The text XML-escaped, without separator.
    void appendText(const std::string& text);
    // A whole element on one line holding the XML-escaped text.
    void appendTextElement(const std::string& name, const std::string& text);

    // Values of the innermost element; each call puts one blank before its values when the element has text.
    void appendValues(double value) {
        beginValues();
        appendDoubleValue(value);
    }
    // Two to four doubles, one blank between neighbours.
    void appendValues(double first, double second);
    void appendValues(double first, double second, double third);
    void appendValues(double first, double second, double third, double fourth);
    // Sixteen values row by row.
    void appendValues(const Matrix4& matrix);
    // One float by the float rule.
    void appendValues(float value) {
        beginValues();
        appendFloatValue(value);
    }
    // Four floats, one blank between neighbours.
    void appendValues(float first, float second, float third, float fourth);
    // Every value followed by one blank; an empty list writes nothing but still counts as text.
    void appendValues(std::span<const uint32_t> values);
    // Decimal, "-" before a negative value.
    void appendValues(int32_t value) {
        beginValues();
        mBuffer->appendInt(value);
    }
    // Decimal.
    void appendValues(uint32_t value) {
        beginValues();
        mBuffer->appendUnsigned(value);
    }
    // "1" or "0".
    void appendValues(bool value) {
        beginValues();
        mBuffer->appendBool(value);
    }
    // The text XML-escaped, after the separator.
    void appendValues(const std::string& text);
    // Keeps a literal from being taken for a boolean.
    void appendValues(const char* text) { appendValues(std::string(text != nullptr ? text : "")); }

    // Writes `count` spaces from INDENT_CHUNK.
    void appendIndent(uint64_t count);

    // Number of open elements.
    uint64_t level() const { return mStack.size(); }

private:
    void beginValues() {
        prepareToAddContents();
        OpenElementRecord& top = mStack.back();
        if (top.hasText) mBuffer->copyToBuffer(' ');
        top.hasText = true;
    }
    void appendDoubleValue(double value);
    void appendFloatValue(float value);
    void appendEscaped(const std::string& text);
    void appendRaw(const std::string& text) { mBuffer->copyToBuffer(text.data(), text.size()); }
    void appendAttributeStart(const std::string& name);

    // Spaces per open element.
    static constexpr uint64_t INDENT_WIDTH = 2;
    // The indentation of a line at `depth`.
    static uint64_t indentOf(uint64_t depth) { return INDENT_WIDTH * (depth < INDENTED_DEPTH ? depth : INDENTED_DEPTH); }

    std::unique_ptr<OutputSink> mSink;
    std::unique_ptr<OutputBuffer> mBuffer;
    std::vector<OpenElementRecord> mStack;
    uint32_t mNextElementId = 0;
    // Node-based, so references handed out by keepName stay valid.
    std::unordered_set<std::string> mKeptNames;
};

}  // namespace Wendric
