/*
 * Turns calls into one forward-only XML stream that passes through the output buffer into the file
 * sink. A stack of open elements decides when a start tag gets its closing bracket, whether an end
 * tag goes on its own line and where a blank separates values. Attributes must directly follow
 * openElement, because text, values or a child element end the start tag. Each element gets a
 * rising id, so a handle can later close its element together with whatever is still open inside
 * it.
 */
#include "writer/StreamWriter.h"

#include <cstring>

#include "base/StringUtils.h"
#include "base/URI.h"
#include "writer/Pelto.h"

namespace Wendric {

namespace {

// Doubles strictly between minus and plus this bound are written as a bare 0, so 1e-17 gives "0"
// while 2^-52 itself still goes to appendDouble.
constexpr double DOUBLE_ZERO_BOUND = 2.220446049250313e-16;  // 2^-52
constexpr float FLOAT_ZERO_BOUND = 1.1920928955078125e-07f;   // 2^-23

// Decides whether appendEscaped calls translateToXML at all. A character missing from this list
// would reach the file as it is whenever the text holds none of the others.
bool needsEscaping(const std::string& text) {
    for (const char c : text) {
        if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return true;
    }
    return false;
}

}  // namespace

StreamWriterException::~StreamWriterException() = default;

std::string errorNumberText(int errorNumber) {
    return "errno_t = " + std::to_string(errorNumber) + " (" + std::strerror(errorNumber) + ")";
}

StreamWriter::StreamWriter(const std::string& fileName) {
    // The module builds the constants at load; this only guards a writer made before that.
    initWriterConstants();
    auto sink = std::make_unique<FileOutputSink>(fileName.c_str());
    const int32_t error = sink->getError();
    if (error != 0) {
        // Throwing here skips the destructor, as construction has not finished; the local
        // unique_ptr releases the sink, and the members are still empty.
        throw StreamWriterException(1, "Could not open file \"" + fileName + "\" for writing. " +
                                           errorNumberText(error));
    }
    mBuffer = std::make_unique<OutputBuffer>(*sink);
    // Moving the pointer hands over ownership but leaves the sink at its address, so the buffer
    // built on it stays valid.
    mSink = std::move(sink);
}

StreamWriter::~StreamWriter() {
    // End tags still go through the buffer, so the elements must be closed before it is released.
    endDocument();
    // The buffer writes its rest into the sink, so it goes first.
    mBuffer.reset();
    mSink.reset();
}

void StreamWriter::startDocument() {
    appendRaw(Pelto::PEL_HEADER_XML_DECLARATION);
    openElement(Pelto::PEL_ELEMENT_COLLADA);
    appendAttribute(Pelto::PEL_ATTRIBUTE_XMLNS, Pelto::PEL_HEADER_NAMESPACE_141);
    appendAttribute(Pelto::PEL_ATTRIBUTE_VERSION, Pelto::PEL_HEADER_VERSION_141);
}

void StreamWriter::endDocument() {
    while (!mStack.empty()) closeElement();
}

bool StreamWriter::finish() {
    endDocument();
    // Bytes waiting in the buffer cannot have failed yet, so the flush must come before the error
    // is read.
    mBuffer->flush();
    return mSink->getWriteError() == 0;
}

OpenElementHandle StreamWriter::openElement(const std::string& name) {
    // Ends the parent's start tag and marks the parent as having contents, so that it later gets a
    // full end tag.
    prepareToAddContents();
    mBuffer->copyToBuffer('\n');
    // The new element is not on the stack yet, so the size counts its ancestors: the root gets 0
    // spaces, its child 2, and an element with 250 ancestors 400.
    appendIndent(indentOf(mStack.size()));
    mBuffer->copyToBuffer('<');
    appendRaw(name);
    const uint32_t id = mNextElementId++;
    mStack.push_back(OpenElementRecord{&name, id, false, false});
    return OpenElementHandle{this, id};
}

// An element without contents ends in the short form, one with text gets its end tag on the same
// line, and one with only child elements gets it on a new line. Added line breaks would otherwise
// become part of the text.
void StreamWriter::closeElement() {
    const OpenElementRecord& top = mStack.back();
    if (top.hasContents) {
        if (!top.hasText) {
            mBuffer->copyToBuffer('\n');
            // The end tag lines up with its start tag, one level out from the contents.
            appendIndent(indentOf(mStack.size() - 1));
        }
        mBuffer->copyToBuffer("</", 2);
        appendRaw(*top.name);
        mBuffer->copyToBuffer('>');
    } else {
        mBuffer->copyToBuffer("/>", 2);
    }
    mStack.pop_back();
}

// Searches from the innermost element outwards and closes only after a match, so the stack does
// not change under the iterator. With ids 0, 3 and 7 open, handle 3 closes 7 and then 3; handle 5
// stops at 3 and closes nothing.
void StreamWriter::closeElements(const OpenElementHandle& handle) {
    size_t passed = 0;
    for (auto record = mStack.rbegin(); record != mStack.rend(); ++record) {
        ++passed;
        if (record->id == handle.id) {
            for (size_t i = 0; i < passed; ++i) closeElement();
            return;
        }
        // Ids rise with depth: a smaller id means the handle's element was closed already.
        if (record->id < handle.id) return;
    }
}

void StreamWriter::appendAttributeStart(const std::string& name) {
    mBuffer->copyToBuffer(' ');
    appendRaw(name);
    mBuffer->copyToBuffer("=\"", 2);
}

void StreamWriter::appendAttribute(const std::string& name, const std::string& value) {
    // Lets callers pass optional ids, names and sids without testing them first.
    if (value.empty()) return;
    appendAttributeStart(name);
    appendEscaped(value);
    mBuffer->copyToBuffer('"');
}

void StreamWriter::appendAttribute(const std::string& name, double value) {
    appendAttributeStart(name);
    appendDoubleValue(value);
    mBuffer->copyToBuffer('"');
}

void StreamWriter::appendAttribute(const std::string& name, uint32_t value) {
    appendAttributeStart(name);
    mBuffer->appendUnsigned(value);
    mBuffer->copyToBuffer('"');
}

void StreamWriter::appendAttribute(const std::string& name, int32_t value) {
    appendAttributeStart(name);
    mBuffer->appendInt(value);
    mBuffer->copyToBuffer('"');
}

void StreamWriter::appendURIAttribute(const std::string& name, const Orvane::URI& uri) {
    appendAttributeStart(name);
    appendEscaped(uri.getURIString());
    mBuffer->copyToBuffer('"');
}

void StreamWriter::appendText(const std::string& text) {
    prepareToAddContents();
    appendEscaped(text);
    // Keeps the end tag on this line and makes a following appendValues start with a blank.
    mStack.back().hasText = true;
}

void StreamWriter::appendTextElement(const std::string& name, const std::string& text) {
    openElement(name);
    appendText(text);
    closeElement();
}

// The lists are their values one call each: from the second on, beginValues puts the
// blank between neighbours, as the element has text by then.
void StreamWriter::appendValues(double first, double second) {
    appendValues(first);
    appendValues(second);
}

void StreamWriter::appendValues(double first, double second, double third) {
    appendValues(first, second);
    appendValues(third);
}

void StreamWriter::appendValues(double first, double second, double third, double fourth) {
    appendValues(first, second, third);
    appendValues(fourth);
}

// The column index runs fastest: matrix[0][3] is the fourth number written and matrix[1][0] the
// fifth.
void StreamWriter::appendValues(const Matrix4& matrix) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            appendValues(matrix[row][column]);
        }
    }
}

void StreamWriter::appendValues(float first, float second, float third, float fourth) {
    appendValues(first);
    appendValues(second);
    appendValues(third);
    appendValues(fourth);
}

void StreamWriter::appendValues(std::span<const uint32_t> values) {
    // Runs even for an empty list, so the element then gets a separate end tag instead of the
    // short form.
    beginValues();
    for (const uint32_t value : values) {
        mBuffer->appendUnsigned(value);
        mBuffer->copyToBuffer(' ');
    }
}

void StreamWriter::appendValues(const std::string& text) {
    beginValues();
    appendEscaped(text);
}

void StreamWriter::appendIndent(uint64_t count) {
    const std::string& chunk = INDENT_CHUNK;
    // Whole chunks first, then the remainder: 2500 spaces are two copies of 1000 and one of 500.
    // Element indentation stays at 400 or less because of the depth limit, so it needs only the
    // last copy.
    for (uint64_t i = 0; i < count / 1000; ++i) mBuffer->copyToBuffer(chunk.data(), 1000);
    mBuffer->copyToBuffer(chunk.data(), static_cast<size_t>(count % 1000));
}

void StreamWriter::appendDoubleValue(double value) {
    // Also turns -0.0 and tiny negative values into "0" without a sign. NaN fails both comparisons
    // and goes to appendDouble.
    if (value > -DOUBLE_ZERO_BOUND && value < DOUBLE_ZERO_BOUND) {
        mBuffer->copyToBuffer('0');
    } else {
        mBuffer->appendDouble(value);
    }
}

void StreamWriter::appendFloatValue(float value) {
    // The bound is wider than for doubles: 1e-8 is written as "0" here but kept by
    // appendDoubleValue.
    if (value > -FLOAT_ZERO_BOUND && value < FLOAT_ZERO_BOUND) {
        mBuffer->copyToBuffer('0');
    } else {
        mBuffer->appendFloat(value);
    }
}

void StreamWriter::appendEscaped(const std::string& text) {
    // Most texts hold no markup character; they are copied without a temporary.
    if (needsEscaping(text)) {
        appendRaw(Orvane::StringUtils::translateToXML(text));
    } else {
        appendRaw(text);
    }
}

}  // namespace Wendric
