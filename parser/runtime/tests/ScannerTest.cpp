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

} // namespace
