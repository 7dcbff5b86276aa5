// Documents made to hurt: entities, deep nesting, broken text.
#include "LoaderTestSupport.h"

#include <gtest/gtest.h>

using namespace LoaderTest;

// Two ways for entities to do harm: x names a file on disk, and l9 grows through nine levels of
// nested references. Neither may bring its content into the asset values, yet both documents must
// still load with success.
TEST(HostileDocument, EntitiesDeliverNothingOfTheirContent) {
    const std::string folder = scratchFolder("entities");
    writeTextFile(folder + "/secret.txt", "SECRET-CONTENT");
    std::string laughs = "<!ENTITY l0 \"lol\">";
    // Every entity holds ten references to the one before it. l0 has 3 characters, l1 expands to
    // 30, l2 to 300, l3 to 3000 and l9 to 3,000,000,000.
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "\">";
    }
    const std::string documents[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE COLLADA [<!ENTITY x SYSTEM \"file://" + folder +
            "/secret.txt\">]><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
            "<asset><contributor><author>&x;</author></contributor><created>2014-03-07T09:05:02Z</created>"
            "<modified>2014-03-07T09:05:02Z</modified></asset></COLLADA>",
        "<?xml version=\"1.0\"?><!DOCTYPE COLLADA [" + laughs +
            "]><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
            "<asset><contributor><author>&l9;</author></contributor><created>2014-03-07T09:05:02Z</created>"
            "<modified>2014-03-07T09:05:02Z</modified></asset></COLLADA>",
    };
    // Loader, errors and writer are made anew for each text, so the assets counted belong to that
    // text alone; doc.dae is simply overwritten.
    for (const std::string& text : documents) {
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        const std::string path = folder + "/doc.dae";
        writeTextFile(path, text);
        EXPECT_TRUE(loader.loadDocument(path, &writer));
        uint64_t delivered = 0;
        for (const auto& asset : writer.assets) {
            for (const auto* pair : asset->valuePairs) {
                // The search is for the upper-case content of the file. Its path holds
                // "secret.txt" in lower case, so a value that merely repeats the path does not
                // match.
                EXPECT_EQ(pair->value.find("SECRET"), std::string::npos);
                if (pair->name == "author") {
                    delivered += pair->value.size();
                }
            }
        }
        // The limit lies between l2 with 300 characters and l3 with 3000: small remains of an
        // entity pass, three levels of expansion fail.
        EXPECT_LT(delivered, 1000u);
    }
}

TEST(HostileDocument, DeepNestingEndsWithAnErrorAndNoCrash) {
    std::string nodes;
    std::string ends;
    // Opening and closing tags are equal in number, so the document is well formed and its depth
    // alone is what the loader has to report.
    for (int i = 0; i < 5000; ++i) {
        nodes += "<node>";
        ends += "</node>";
    }
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    EXPECT_TRUE(loadText(loader, writer,
                         document14("<library_visual_scenes><visual_scene id=\"w\">" + nodes + ends +
                                    "</visual_scene></library_visual_scenes>")));
    // The load returns true and still records an error, so a caller who looks only at the result
    // does not learn of the nesting.
    EXPECT_FALSE(errors.errors.empty());
    EXPECT_EQ(writer.events.back(), "finish");
}

TEST(HostileDocument, BrokenDocumentsStopTheirParseButTheLoadGoesOn) {
    const std::string documents[] = {
        "<COLLADA",
        "\xff\xfe<\x00",
        document14("<library_geometries><geometry id=\"g\"><mesh><source id=\"s\"><float_array id=\"a\" "
                   "count=\"3\">1 x 3</float_array></source></mesh></geometry></library_geometries>"),
        document14("<library_visual_scenes><visual_scene><node><instance_geometry url=\"#\"/><matrix>1 2"
                   "</matrix><rotate>1 2 3 4 5 6</rotate></node></visual_scene></library_visual_scenes>"),
    };
    // Success here means that the load ran to its finish event, not that the content was usable.
    // The float array has a word among its numbers, the matrix has two values and the rotate has
    // six.
    for (const std::string& text : documents) {
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        EXPECT_TRUE(loadText(loader, writer, text));
        EXPECT_EQ(writer.events.back(), "finish");
    }
}

TEST(HostileDocument, AnEmptyBufferCannotBeParsed) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    EXPECT_FALSE(loadText(loader, writer, ""));
    // The whole event list is compared: a cancelled load sends finish too, after the cancel, and
    // nothing else reaches the writer.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"cancel:Generic error", "finish"}));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].severity, 1);
}
