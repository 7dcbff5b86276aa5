// Documents in single-byte code pages read the same in every build: through iconv on
// Linux, through libxml2's own tables and the module's handlers on Windows.
#include "parser/runtime/LibxmlEncodings.h"
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"

#include <gtest/gtest.h>

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

namespace {

class TextRecorder : public SaxEventHandler {
public:
    bool elementBegin(const char*, const char**&) override { return true; }
    bool elementEnd(const char*) override { return true; }
    bool textData(const char* text, uint64_t length) override {
        text_.append(text, length);
        return true;
    }
    std::string text_;
};

class ErrorList : public ParserErrorHandler {
public:
    bool handleError(const ParseErrorRecord& record) override {
        messages.push_back(record.getFullErrorMessage());
        return false;
    }
    std::vector<std::string> messages;
};

struct Reading {
    bool parsed = false;
    std::string text;
    std::vector<std::string> errors;
};

// The text of <a> in a document declaring `encoding`.
Reading readDocument(const std::string& encoding, const std::string& content) {
    LibxmlSaxAdapter adapter;
    TextRecorder recorder;
    ErrorList errors;
    adapter.handler = &recorder;
    recorder.saxParser = &adapter;
    recorder.errorHandler = &errors;
    const std::string document = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><a>" + content + "</a>";
    Reading reading;
    reading.parsed = adapter.parseBuffer("mem.dae", document.data(), static_cast<int32_t>(document.size()));
    reading.text = recorder.text_;
    reading.errors = errors.messages;
    return reading;
}

TEST(LibxmlEncodings, DocumentsInSingleBytePagesReadAsUtf8) {
    struct Case {
        const char* encoding;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"windows-1252", "caf\xe9 \x80 \x8a\x9f \x93q\x94 \xff", "caf\xc3\xa9 \xe2\x82\xac \xc5\xa0\xc5\xb8 \xe2\x80\x9cq\xe2\x80\x9d \xc3\xbf"},
        {"Windows-1252", "\x99", "\xe2\x84\xa2"},
        {"CP1252", "\x85", "\xe2\x80\xa6"},
        {"ISO-8859-1", "caf\xe9 \x80", "caf\xc3\xa9 \xc2\x80"},
        {"ISO-8859-2", "\xa9\xe8", "\xc5\xa0\xc4\x8d"},
        {"ISO-8859-5", "\xb0\xef", "\xd0\x90\xd1\x8f"},
        {"ISO-8859-7", "\xc1\xe1", "\xce\x91\xce\xb1"},
        {"ISO-8859-15", "\xa4\xbc", "\xe2\x82\xac\xc5\x92"},
    };
    for (const Case& c : cases) {
        const Reading reading = readDocument(c.encoding, c.bytes);
        EXPECT_TRUE(reading.parsed) << c.encoding;
        EXPECT_EQ(reading.text, c.utf8) << c.encoding;
        EXPECT_TRUE(reading.errors.empty()) << c.encoding;
    }
}

TEST(LibxmlEncodings, AByteWindows1252LeavesUnassignedIsAnError) {
    for (const char* byte : {"\x81", "\x8d", "\x8f", "\x90", "\x9d"}) {
        const Reading reading = readDocument("windows-1252", std::string("x") + byte);
        ASSERT_FALSE(reading.errors.empty()) << int(static_cast<unsigned char>(*byte));
        // Not read as the C1 control of the same value, as Windows' own conversion would.
        EXPECT_EQ(reading.text.find('\xc2'), std::string::npos);
    }
}

// The handler reads every byte as iconv does, where the build has iconv.
TEST(LibxmlEncodings, Windows1252ReadsEveryByteAsIconvDoes) {
    xmlCharEncodingHandlerPtr reference = xmlFindCharEncodingHandler("WINDOWS-1252");
    if (reference == nullptr || reference->input == windows1252ToUtf8) {
        GTEST_SKIP() << "no iconv in this build: the handler is the module's own";
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        xmlBufferPtr in = xmlBufferCreate();
        xmlBufferPtr out = xmlBufferCreate();
        xmlBufferAdd(in, &byte, 1);
        const int referenceResult = xmlCharEncInFunc(reference, out, in);
        const std::string expected(reinterpret_cast<const char*>(xmlBufferContent(out)),
                                   static_cast<std::size_t>(xmlBufferLength(out)));
        xmlBufferFree(in);
        xmlBufferFree(out);

        unsigned char utf8[4] = {};
        int outLength = sizeof utf8;
        int inLength = 1;
        const int result = windows1252ToUtf8(utf8, &outLength, &byte, &inLength);
        if (referenceResult < 0) {
            EXPECT_EQ(result, -2) << b;
            EXPECT_EQ(inLength, 0) << b;
            continue;
        }
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(outLength)), expected) << b;

        // And back: every character the page has is written as its byte.
        unsigned char back = 0;
        int backLength = 1;
        int utf8Length = outLength;
        EXPECT_EQ(utf8ToWindows1252(&back, &backLength, utf8, &utf8Length), 1) << b;
        EXPECT_EQ(back, byte) << b;
    }
    xmlCharEncCloseFunc(reference);
}

TEST(LibxmlEncodings, ConversionsStopWhereTheBuffersEnd) {
    // Room for "a" and the first of the euro sign's three bytes only: the euro waits.
    const unsigned char text[] = {'a', 0x80, 'b'};
    unsigned char out[3] = {};
    int outLength = 3;
    int inLength = 3;
    EXPECT_EQ(windows1252ToUtf8(out, &outLength, text, &inLength), 1);
    EXPECT_EQ(inLength, 1);
    EXPECT_EQ(outLength, 1);

    // A character cut at the input's end is left for the next call.
    const unsigned char cut[] = {'x', 0xE2, 0x82};
    unsigned char page[4] = {};
    int pageLength = 4;
    int cutLength = 3;
    EXPECT_EQ(utf8ToWindows1252(page, &pageLength, cut, &cutLength), 1);
    EXPECT_EQ(cutLength, 1);
    EXPECT_EQ(page[0], 'x');

    // A character the page lacks, and a stray continuation byte, stop before them.
    struct Case {
        std::vector<unsigned char> utf8;
        int read;
    };
    const Case refused[] = {
        {{'y', 0xC4, 0x80}, 1},        // U+0100
        {{'y', 'z', 0xE2, 0x82, 0xAD}, 2},  // U+20AD
        {{0x80}, 0},
        {{0xC3, 'a'}, 0},
        {{0xF0, 0x9F, 0x98, 0x80}, 0},  // beyond the BMP
    };
    for (const Case& c : refused) {
        unsigned char bytes[8] = {};
        int written = 8;
        int read = static_cast<int>(c.utf8.size());
        EXPECT_EQ(utf8ToWindows1252(bytes, &written, c.utf8.data(), &read), -2);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(written, c.read);
    }
}

}  // namespace
