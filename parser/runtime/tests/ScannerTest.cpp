// The start-tag scanner reads a document alike however its bytes come: whole (by blocks
// and runs), a byte at a time (by its steps) and in pieces cut anywhere, refusing at the
// same byte and line.
#include "parser/runtime/StartTagScanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct Outcome {
    // Bytes scanned before the refused one (all of them when none is).
    uint64_t before = 0;
    std::string refusal;
    uint64_t line = 0;

    bool operator==(const Outcome&) const = default;
};

Outcome scanInPieces(const std::string& document, const std::vector<std::size_t>& cuts) {
    StartTagScanner scanner;
    Outcome outcome;
    std::size_t from = 0;
    for (std::size_t p = 0; p <= cuts.size() && !scanner.passed(); ++p) {
        const std::size_t to = p < cuts.size() ? cuts[p] : document.size();
        outcome.before += scanner.scan(document.data() + from, to - from);
        from = to;
    }
    outcome.refusal = scanner.refusal;
    outcome.line = scanner.refusedLine;
    return outcome;
}

// A document of the pieces the scanner tells apart, some spanning lines, in random order,
// with sometimes a tag of one attribute too many.
std::string randomDocument(std::mt19937& random) {
    const std::vector<std::string> pieces = {
        "<node id=\"n1\" name=\"n1\">", "</node>", "\n", "<translate>1 2 3</translate>",
        "<instance_geometry url=\"#cube\"/>", "<p v='a\"b>c=d'\n w=\"x'y\">", "text = \"with' > signs\n",
        "<!-- a=\"b\" > -->", "<![CDATA[ <a b=\"c\"> ]]>", "<?pi a=\"<b\" ?>", "<a\n\nb = \"1\"\n>",
        "<", ">", "=", "\"", "'", "<b/>", "</b\n>", "<<c>", "<!DOCTYPE d [<!ENTITY e '<f g=\"h\">'>]>",
        std::string(70, ' '), std::string(130, 'x'), "<q v=\"" + std::string(200, 'v') + "\"/>",
    };
    std::string document;
    const int count = static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
        document += pieces[random() % pieces.size()];
        if (random() % 150 == 0) {
            const int attributes = 998 + static_cast<int>(random() % 4);
            document += "<many";
            for (int a = 0; a < attributes; ++a) {
                const char* quote = random() % 2 == 0 ? "\"" : "'";
                document += std::string(random() % 7 == 0 ? "\n a=" : " a=") + quote + "1" + quote;
            }
            document += ">";
        }
    }
    return document;
}

TEST(StartTagScanner, ReadsADocumentAlikeInAnyPieces) {
    std::mt19937 random(20261228);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string document = randomDocument(random);
        const Outcome whole = scanInPieces(document, {});
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < document.size(); ++i) {
            everyByte.push_back(i);
        }
        EXPECT_EQ(scanInPieces(document, everyByte), whole) << document;
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < document.size();) {
            at += 1 + random() % 150;
            if (at < document.size()) {
                cuts.push_back(at);
            }
        }
        EXPECT_EQ(scanInPieces(document, cuts), whole) << document;
        refused += whole.refusal.empty() ? 0 : 1;
    }
    // The table reaches both sides of the attribute bound.
    EXPECT_GT(refused, 10);
    EXPECT_LT(refused, 390);
}

// The XML declaration names the encoding libxml2 switches to: one that is not read is
// refused just before the unit that ends its name, however the bytes come.
TEST(StartTagScanner, FollowsTheDeclarationToItsEncodingInAnyPieces) {
    const std::string longName(50, 'A');
    const struct {
        std::string document;
        // Empty: read on.
        std::string encoding;
        uint64_t line;
        // Refused as one of other units than the document starts in.
        bool otherUnits = false;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?><a/>", "UTF-7", 1},
        {"<?xml version='1.0' encoding='ibm037' standalone='yes'?>", "ibm037", 1},
        {"<?xml encoding = \"Shift_JIS\"?>", "Shift_JIS", 1},
        {"<?xml version=\"1.0\"\n\tencoding\r\n=\n'KOI8-R'?>", "KOI8-R", 4},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "windows-1251", 1},
        {"<?xml version=\"1.0\" eencoding=\"latin1\"?>", "latin1", 1},
        {"<?xml version=\"1.0\" encoding=\"" + longName + "\"?>", longName.substr(0, 40), 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>", "UTF-16LE", 1, true},
        {"<?xml version=\"1.0\" encoding='utf-16be'?>", "utf-16be", 1, true},
        // What libxml2 reads as no declaration, or as no encoding's name.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a encoding=\"UTF-7\"/>", "", 0},
        {"<?xml version=\"1.0\" encoding='utf-16'?>", "", 0},
        {"<?xml version=\"1.0\" encoding='UTF8'?>", "", 0},
        {"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>", "", 0},
        {"<?xml version=\"1.0\"?><?pi encoding=\"UTF-7\"?>", "", 0},
        {"<?xml-model encoding=\"UTF-7\"?>", "", 0},
        {" <?xml version=\"1.0\" encoding=\"UTF-7\"?>", "", 0},
        {"\xEF\xBB<?xml version=\"1.0\" encoding=\"UTF-7\"?>", "", 0},
        {"<?xml version=\"1.0\" encoding=\"7bit\"?>", "", 0},
        {"<?xml version=\"1.0\" encoding=UTF-7?>", "", 0},
    };
    for (const auto& c : cases) {
        const Outcome whole = scanInPieces(c.document, {});
        Outcome expected;
        expected.before = c.document.size();
        if (!c.encoding.empty()) {
            const std::size_t name = c.document.find(c.encoding);
            expected = {name + c.encoding.size(),
                        c.otherUnits ? "The document is declared in " + c.encoding + " but does not start in it"
                                     : "Unsupported encoding " + c.encoding,
                        c.line};
        }
        EXPECT_EQ(whole, expected) << c.document;
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < c.document.size(); ++i) {
            everyByte.push_back(i);
        }
        EXPECT_EQ(scanInPieces(c.document, everyByte), whole) << c.document;
    }
}

} // namespace
