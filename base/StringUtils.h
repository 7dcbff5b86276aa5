// Text helpers shared by the writer, the exporter, the importer and URI:
// XML escaping, id repair and conversions between the code page, UTF-8 and
// UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Orvane {

// Wide text is UTF-16, whatever the size of wchar_t on the build machine.
using WideChar = char16_t;
using WideString = std::u16string;

// Static text functions; never instantiated.
class StringUtils {
public:
    // Result of the strict range converters.
    enum UtfResult {
        UTF_OK = 0,                // the whole source was converted
        UTF_SOURCE_TRUNCATED = 1,  // the source ends inside a character
        UTF_TARGET_FULL = 2,       // no room in the target for the next character
        UTF_SOURCE_ILLEGAL = 3,    // ill-formed sequence, lone surrogate or code point out of range
    };

    StringUtils() = delete;

    // Replaces the five XML markup characters by their entities; copies every other byte.
    static std::string translateToXML(const std::string& text);
    // Same result as translateToXML.
    static std::string escapeXml(const std::string& text);

    // Repairs a UTF-8 id into an XML name without colons: every character that
    // XML allows in a name stays (letters and digits of every script), each
    // other character, and each byte that is no UTF-8 character, becomes one
    // "_"; a first character that is no letter and no "_" too; "" gives "_".
    static std::string checkNCName(const std::string& ncName);
    // The XML name tests over UTF-8 text, with the character classes checkNCName
    // keeps: letters of every script and "_" may start a name; digits, ".", "-",
    // combining marks and extenders may follow. A byte that is no UTF-8
    // character fails every test.
    // An NCName: a name without colons.
    static bool isNCName(std::string_view text);
    // An XML Name: a name that may also hold colons, the first character too.
    static bool isXmlName(std::string_view text);
    // An NMTOKEN: one or more name characters, colons included, any of them first.
    static bool isNmToken(std::string_view text);
    // A scoped id reference: an NCName or any one character, then one or more
    // "/" and NCName, optionally ending in "." and an NCName or in one or two
    // "(" digits ")".
    static bool isSidRef(std::string_view text);
    // Same result as checkNCName; the conversion function of every IDList.
    static std::string checkID(const std::string& id);
    // Replaces every "." by "_".
    static std::string replaceDotsWithUnderscores(const std::string& text);
    // Replaces every occurrence, left to right; a replacement is not rescanned, and an
    // empty `find` changes nothing.
    static void replaceAll(std::string& text, const std::string& find, const std::string& replacement);

    // Strict UTF-8 to UTF-16 over the whole length (embedded NULs included).
    // Throws Orvane::Exception type 3 on invalid UTF-8.
    static WideString utf8ToWide(const std::string& utf8);
    // Strict UTF-16 to UTF-8. Throws Orvane::Exception type 4 on a lone surrogate.
    static std::string wideToUtf8(const WideString& wide);
    // The same conversions without exceptions: nothing for text that has no
    // lossless form. Every other strict conversion of the module is one of these.
    static std::optional<WideString> tryUtf8ToWide(std::string_view utf8);
    static std::optional<std::string> tryWideToUtf8(std::u16string_view wide);

    // System code page (Windows-1252) to UTF-16, up to the first NUL; never fails.
    static WideString ansiToWide(const std::string& ansi);
    // UTF-16 (up to its first NUL) to the system code page; characters the code
    // page lacks become its default character.
    static std::string wideToAnsi(const WideString& wide);
    // Code page to UTF-8 (wideToUtf8 of ansiToWide).
    static std::string ansiToUtf8(const std::string& ansi);
    // With convert: wideToAnsi of utf8ToWide (throws type 3 on invalid UTF-8);
    // without: a plain copy. A null text gives "".
    static std::string utf8ToAnsi(const char* utf8, bool convert);

    // Converts [sourceStart, sourceEnd) into [targetStart, targetEnd) and
    // advances both pointers. On any result but UTF_OK the source pointer rests
    // on the first byte of the character not converted, of which nothing is written.
    static UtfResult convertUtf8ToUtf16(const unsigned char*& sourceStart, const unsigned char* sourceEnd,
                                        char16_t*& targetStart, char16_t* targetEnd);
    // Converts UTF-16 units to UTF-8 bytes, with the same pointer rules.
    static UtfResult convertUtf16ToUtf8(const char16_t*& sourceStart, const char16_t* sourceEnd,
                                        unsigned char*& targetStart, unsigned char* targetEnd);
    // True when the `length` bytes at `source` are one well-formed UTF-8 sequence (length 1 to 4).
    static bool isLegalUtf8(const unsigned char* source, int length);
};

}  // namespace Orvane
