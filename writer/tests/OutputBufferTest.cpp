/*
 * Tests the buffering of OutputBuffer against a sink that records its calls, and FileOutputSink
 * against real files. The buffer holds bytes back until a block or number finds too little room,
 * or until it is destroyed, when it writes the rest and flushes the sink. The sink must therefore
 * outlive the buffer, and tests that look at the final output put the buffer in an inner scope.
 * The file tests close their sink in the same way before reading the file back.
 */
#include "writer/OutputBuffer.h"
#ifndef _WIN32
#include "writer/tests/FullDisk.h"
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "writer/OutputSink.h"
#include "writer/tests/WriterTestSupport.h"

namespace {

using Wendric::OutputBuffer;

// Records every call; writes fail on request.
class RecordingSink : public Wendric::OutputSink {
public:
    bool write(const char* data, size_t count) override {
        // Copies the bytes, since the buffer reuses its memory after the call. A write that is
        // about to fail is recorded too, so the lists count attempts and not successes.
        writes.emplace_back(data, count);
        events.push_back("write");
        return !failWrites;
    }
    bool flush() override {
        events.push_back("flush");
        return true;
    }
    void startMark() override {}
    uint32_t lastMarkId() const override { return 0; }
    bool jumpToMark(uint32_t, bool) override { return false; }
    int32_t getError() const override { return 0; }
    int32_t getWriteError() const override { return 0; }

    std::vector<std::string> writes;
    std::vector<std::string> events;
    // Read at each write, so a test can let the sink fail and recover halfway.
    bool failWrites = false;
};

TEST(OutputBuffer, SmallDocumentReachesTheSinkOnceAtDestruction) {
    RecordingSink sink;
    {
        OutputBuffer buffer(sink);
        buffer.copyToBuffer("<a>", 3);
        buffer.copyToBuffer('x');
        buffer.appendDouble(0.5);
        buffer.appendFloat(2.5f);
        buffer.appendUnsigned(4294967295u);
        // Written as a subtraction because 2147483648 does not fit into an int; the smallest int
        // has no positive counterpart to take digits from.
        buffer.appendInt(-2147483647 - 1);
        buffer.appendInt(12);
        buffer.appendBool(true);
        buffer.appendBool(false);
        EXPECT_TRUE(sink.events.empty());
    }
    ASSERT_EQ(sink.writes.size(), 1u);
    // The appends put nothing between values: after 4294967295 come -2147483648, 12, then 1 for
    // true and 0 for false.
    EXPECT_EQ(sink.writes[0], "<a>x0.52.54294967295-21474836481210");
    EXPECT_EQ(sink.events, (std::vector<std::string>{"write", "flush"}));
}

TEST(OutputBuffer, BlockThatDoesNotFitFlushesFirstAndIsNotSplit) {
    RecordingSink sink;
    {
        OutputBuffer buffer(sink);
        const std::string first(OutputBuffer::CAPACITY - 10, 'a');
        buffer.copyToBuffer(first.data(), first.size());
        // Ten bytes are free and sixteen are needed. The old content goes out alone and all
        // sixteen start the emptied buffer; a split would have left only six in it.
        buffer.copyToBuffer("0123456789ABCDEF", 16);
        ASSERT_EQ(sink.writes.size(), 1u);
        EXPECT_EQ(sink.writes[0].size(), first.size());
        EXPECT_EQ(buffer.used(), 16u);
    }
    ASSERT_EQ(sink.writes.size(), 2u);
    EXPECT_EQ(sink.writes[1], "0123456789ABCDEF");
}

TEST(OutputBuffer, BlockOfTheFullCapacityGoesStraightToTheSink) {
    RecordingSink sink;
    OutputBuffer buffer(sink);
    buffer.copyToBuffer("head", 4);
    const std::string large(OutputBuffer::CAPACITY, 'z');
    EXPECT_TRUE(buffer.copyToBuffer(large.data(), large.size()));
    // The held bytes have to leave before the large block, or the document would be out of order.
    ASSERT_EQ(sink.writes.size(), 2u);
    EXPECT_EQ(sink.writes[0], "head");
    EXPECT_EQ(sink.writes[1].size(), OutputBuffer::CAPACITY);
    EXPECT_EQ(buffer.used(), 0u);
    // Also when the buffer is empty.
    EXPECT_TRUE(buffer.copyToBuffer(large.data(), large.size()));
    // One more write, not two: an empty buffer causes no empty write ahead of the block.
    EXPECT_EQ(sink.writes.size(), 3u);
}

TEST(OutputBuffer, NumbersReserveTheirRoomFirst) {
    RecordingSink sink;
    OutputBuffer buffer(sink);
    const std::string fill(OutputBuffer::CAPACITY - 20, 'f');
    buffer.copyToBuffer(fill.data(), fill.size());
    buffer.appendUnsigned(123);  // 11 bytes fit into 20
    EXPECT_TRUE(sink.writes.empty());
    // Room is checked for the longest possible number, not for the actual text, so the buffer is
    // flushed although "1.5" would have fitted into 17 bytes.
    buffer.appendDouble(1.5);  // 30 bytes do not fit into 17
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0], fill + "123");
    EXPECT_EQ(buffer.used(), 3u);
}

TEST(OutputBuffer, FailedWriteAtDestructionSkipsTheFlush) {
    RecordingSink sink;
    sink.failWrites = true;
    {
        OutputBuffer buffer(sink);
        buffer.copyToBuffer('x');
    }
    EXPECT_EQ(sink.events, (std::vector<std::string>{"write"}));
}

TEST(OutputBuffer, FailedFlushDropsTheBytesAndReportsFalse) {
    RecordingSink sink;
    OutputBuffer buffer(sink);
    const std::string fill(OutputBuffer::CAPACITY - 1, 'f');
    buffer.copyToBuffer(fill.data(), fill.size());
    sink.failWrites = true;
    // One byte is free, so "ab" forces a flush. When that fails, both the held bytes and "ab" are
    // lost, and the buffer is empty and usable again.
    EXPECT_FALSE(buffer.copyToBuffer("ab", 2));
    EXPECT_EQ(buffer.used(), 0u);
    sink.failWrites = false;
    EXPECT_TRUE(buffer.copyToBuffer("cd", 2));
    EXPECT_EQ(buffer.used(), 2u);
}

TEST(FileOutputSink, WritesFlushesAndJumpsToMarks) {
    const std::string path = WriterTest::scratchPath("sink");
    {
        Wendric::FileOutputSink sink(path.c_str());
        ASSERT_EQ(sink.getError(), 0);
        EXPECT_EQ(sink.lastMarkId(), 0u);
        EXPECT_TRUE(sink.write("abc", 3));
        // Mark 1 stands at offset 3. After the jump back, X overwrites only the d of "abcdef"; the
        // rest stays, and the jump to 0 puts the "!" behind it.
        sink.startMark();
        EXPECT_EQ(sink.lastMarkId(), 1u);
        EXPECT_TRUE(sink.write("def", 3));
        EXPECT_FALSE(sink.jumpToMark(7, false));  // never started
        EXPECT_TRUE(sink.jumpToMark(1, false));
        EXPECT_TRUE(sink.write("X", 1));
        EXPECT_FALSE(sink.jumpToMark(1, false));  // forgotten after the jump
        EXPECT_TRUE(sink.jumpToMark(0, false));   // the end of the file
        EXPECT_TRUE(sink.write("!", 1));
        EXPECT_TRUE(sink.flush());
        EXPECT_EQ(sink.getWriteError(), 0);
    }
    EXPECT_EQ(WriterTest::readFile(path), "abcXef!");
    std::filesystem::remove(path);
}

TEST(FileOutputSink, KeptMarkCanBeUsedAgain) {
    const std::string path = WriterTest::scratchPath("sink");
    {
        Wendric::FileOutputSink sink(path.c_str());
        sink.write("0123", 4);
        sink.startMark();
        sink.write("45", 2);
        // Passing true keeps the mark, so the second jump succeeds too. Mark 1 is offset 4, where
        // x replaces the 4 and leaves the 5.
        EXPECT_TRUE(sink.jumpToMark(1, true));
        EXPECT_TRUE(sink.jumpToMark(1, true));
        sink.write("x", 1);
    }
    EXPECT_EQ(WriterTest::readFile(path), "0123x5");
    std::filesystem::remove(path);
}

TEST(FileOutputSink, FailedOpenKeepsTheErrorAndRefusesWrites) {
    Wendric::FileOutputSink sink("/nonexistent-folder-of-the-writer-tests/out.dae");
    EXPECT_EQ(sink.getError(), ENOENT);
    EXPECT_FALSE(sink.write("a", 1));
    EXPECT_FALSE(sink.flush());
    EXPECT_FALSE(sink.jumpToMark(0, false));
    // The failed open is reported by getError alone; refused writes do not count as write errors.
    EXPECT_EQ(sink.getWriteError(), 0);
}

#ifndef _WIN32
// A full disk is made with this machine's file size limit.
TEST(FileOutputSink, FirstWriteFailureIsKept) {
    // A disk with no room: a file that may not grow at all.
    VellanorTesting::FullDisk full;
    const std::string path = (std::filesystem::temp_directory_path() / "vellanor-full-sink.dae").string();
    // Declared after the limit and so destroyed before it: the file is closed while it still may
    // not grow. Opening succeeds because an empty file needs no room.
    Wendric::FileOutputSink sink(path.c_str());
    ASSERT_EQ(sink.getError(), 0);
    // The 64 KiB stdio buffer takes this; the file refuses it at the flush.
    EXPECT_TRUE(sink.write("abc", 3));
    EXPECT_FALSE(sink.flush());
    EXPECT_EQ(sink.getWriteError(), EFBIG);
    // More than the stdio buffer holds, so the bytes cannot just wait there and write itself has
    // to report the failure.
    const std::string large(200000, 'x');
    EXPECT_FALSE(sink.write(large.data(), large.size()));
    EXPECT_EQ(sink.getWriteError(), EFBIG);
    std::filesystem::remove(path);
}
#endif

}  // namespace
