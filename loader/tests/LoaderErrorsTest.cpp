// The texts and answers of loader and parser errors.
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"
#include "loader/LoaderErrors.h"

#include <gtest/gtest.h>

TEST(LoaderErrors, FullMessages) {
    struct Case {
        Morrask::LoaderErrorType type;
        int32_t severity;
        uint64_t line;
        uint64_t column;
        const char* text;
    };
    const Case cases[] = {
        {Morrask::ERROR_UNRESOLVED_REFERENCE, 0, 0, 0, "Error: ERROR_UNRESOLVED_REFERENCE: m"},
        {Morrask::ERROR_KINEMATICS_SCENE, 0, 0, 0, "Error: m"},
        {Morrask::ERROR_CONTROLLER_SOURCE, 0, 4, 2, "Error: Line: 4, Column: 2: m"},
        {Morrask::ERROR_DATA_NOT_VALID, 1, 7, 9, "Critical error: ERROR_DATA_NOT_VALID: Line: 7, Column: 9: m"},
        {Morrask::ERROR_PARAMETER_COUNT_DOESNOT_MATCH, 0, 3, 0,
         "Error: ERROR_PARAMETER_COUNT_DOESNOT_MATCH: Line: 3: m"},
        {Morrask::ERROR_DATA_NOT_VALID, 0, 0, 5, "Error: ERROR_DATA_NOT_VALID: Column: 5: m"},
    };
    for (const Case& c : cases) {
        const Morrask::LoaderError error(c.type, c.severity, "m", c.line, c.column);
        EXPECT_EQ(error.getFullErrorMessage(), c.text);
        // Loader errors answer class 1 and parser errors class 0 (see the next test), so a handler
        // can tell them apart without knowing their types.
        EXPECT_EQ(error.getErrorClass(), 1);
    }
}

TEST(LoaderErrors, ParserRecordsKeepClassAndSeverity) {
    for (int32_t severity : {0, 1, 2}) {
        const ParseErrorRecord record(severity, ERROR_UNKNOWN_ELEMENT, "node", nullptr, 1, 2, "x");
        const Morrask::SaxParserError error(record);
        EXPECT_EQ(error.getErrorClass(), 0);
        // Severity 1 stays 1, while 0 and 2 both arrive as 0.
        EXPECT_EQ(error.getSeverity(), severity == 1 ? 1 : 0);
        EXPECT_EQ(error.getFullErrorMessage(), record.getFullErrorMessage());
    }
    const ParseErrorRecord record(0, ERROR_UNKNOWN_ELEMENT, "node", nullptr, 1, 2, "x");
    // Without a client the adapter answers false; with one it passes on the client's answer, here
    // true.
    Morrask::SaxParserErrorHandler withoutClient(nullptr);
    EXPECT_FALSE(withoutClient.handleError(record));
    LoaderTest::RecordingErrors client;
    client.stop = true;
    Morrask::SaxParserErrorHandler adapter(&client);
    EXPECT_TRUE(adapter.handleError(record));
}

TEST(LoaderErrors, ACriticalLoaderErrorStopsWhateverTheClientAnswers) {
    LoaderTest::RecordingErrors client;
    Morrask::DocumentLoader loader(&client);
    Morrask::SaxParserErrorHandler errorAdapter(&client);
    Morrask::DocumentPostProcessor post(loader, errorAdapter, Morrask::ObjectKinds::ALL, loader.loadedKinds());
    // The client still answers false here, so the true comes from severity 1 alone. With severity
    // 0 the client's answer decides: first false, then true once stop is set.
    EXPECT_TRUE(post.handleLoaderError(Morrask::ERROR_DATA_NOT_VALID, "x", 1));
    EXPECT_FALSE(post.handleLoaderError(Morrask::ERROR_DATA_NOT_VALID, "x", 0));
    client.stop = true;
    EXPECT_TRUE(post.handleLoaderError(Morrask::ERROR_DATA_NOT_VALID, "x", 0));
    // Raised outside a parse: no position.
    EXPECT_EQ(client.errors[0].message, "Critical error: ERROR_DATA_NOT_VALID: x");
}
