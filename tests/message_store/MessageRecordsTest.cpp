#include "message_store/MessageRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "tests/message_store/RawRecords.h"
#include "tests/support/ScratchFolder.h"

namespace krv {
namespace {

using test::Le32;

struct ReadCase {
    const char* name;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
    std::string content;
    std::size_t recordsToRead;
    std::vector<std::string> expected;  // the records read before the end or the error
    bool raises;
};

// The records read straight from a scrambled message file by the record reader, through scratch
// buffers too small, just large enough and none at all: the bytes each states, and a damaged
// record where the decoder raises.
class MessageRecordsFileReadTest : public ::testing::TestWithParam<ReadCase> {};

// Writes content scrambled as a message file is.
void WriteScrambled(const std::string& path, std::string content) {
    MessageKey key;
    BuildMessageKey(key);
    ScrambleContent(key, content);
    platform::WriteWholeFile(path, content);
}

// The decoder over the same records as a message's link and page: the bytes each states, and
// "Stream read error" with the link emptied where one is damaged.
class MessageRecordsDecodeTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MessageRecordsDecodeTest, ReadsExactlyTheStatedBytes) {
    const ReadCase& c = GetParam();
    const test::ScratchFolder scratch;
    const std::string path = scratch.StorePath() + "records.msg";
    WriteScrambled(path, c.content);
    platform::InputFile input(path);
    MessageKey key;
    BuildMessageKey(key);
    MessageFileReader reader(input, key);
    std::string link = "old link";
    std::vector<std::string> records;
    if (c.raises) {
        try {
            DecodeMessage(reader, input.Size(), link, [](std::string_view) {});
            FAIL() << "no error raised";
        } catch (const platform::Error& error) {
            EXPECT_STREQ(error.what(), "Stream read error");
        }
        if (!link.empty()) {
            records.push_back(link);
        }
    } else {
        const std::string_view page =
            DecodeMessage(reader, input.Size(), link, [](std::string_view) {});
        records = {link, std::string(page)};
        EXPECT_TRUE(reader.AtEnd());
    }
    EXPECT_EQ(records, c.expected);
}

TEST_P(MessageRecordsFileReadTest, ReadsTheStatedRecords) {
    const ReadCase& c = GetParam();
    const test::ScratchFolder scratch;
    const std::string path = scratch.StorePath() + "records.msg";
    WriteScrambled(path, c.content);
    MessageKey key;
    BuildMessageKey(key);

    for (const std::size_t scratchSize : {std::size_t{0}, std::size_t{3}, std::size_t{4096}}) {
        for (const bool whole : {false, true}) {
            SCOPED_TRACE("scratch " + std::to_string(scratchSize) + (whole ? ", read whole" : ""));
            platform::InputFile input(path);
            std::vector<char> buffer(scratchSize);
            MessageFileReader reader(input, key, buffer);
            if (whole) {
                reader.ReadWholeFile(input.Size());
            }
            std::vector<std::string> records;
            bool damaged = false;
            for (std::size_t i = 0; i < c.recordsToRead && !damaged; ++i) {
                const std::optional<std::string_view> record = reader.ReadRecord();
                damaged = !record;
                if (record) {
                    records.emplace_back(*record);
                }
            }
            EXPECT_EQ(records, c.expected);
            EXPECT_EQ(damaged, c.raises);
            if (!c.raises) {
                EXPECT_TRUE(reader.AtEnd());
            }
        }
    }
}

const auto kReadCases = ::testing::Values(
    ReadCase{"TwoRecords", Le32(2) + "ab" + Le32(3) + "cde", 2, {"ab", "cde"}, false},
    ReadCase{"ZeroLength", Le32(0) + Le32(1) + "x", 2, {"", "x"}, false},
    ReadCase{"LengthFieldAtEndReadsZero", Le32(2) + "ab", 2, {"ab", ""}, false},
    ReadCase{"EmptyContentReadsZero", "", 2, {"", ""}, false},
    ReadCase{"LengthBeyondEnd", Le32(5) + "abcd", 1, {}, true},
    ReadCase{"NegativeLength", Le32(-1) + "abcd", 1, {}, true},
    ReadCase{"MostNegativeLength", Le32(INT32_MIN) + "abcd", 1, {}, true},
    ReadCase{"LargestLength", Le32(INT32_MAX) + "abcd", 1, {}, true},
    ReadCase{"LengthFieldOneByte", Le32(1) + "a" + "\x01", 2, {"a"}, true},
    ReadCase{"LengthFieldThreeBytes", std::string("\x01\x00\x00", 3), 1, {}, true},
    ReadCase{"SecondRecordBeyondEnd", Le32(1) + "a" + Le32(2) + "b", 2, {"a"}, true},
    ReadCase{"RecordsAcrossTheKeyPeriod",
             Le32(20) + std::string(20, 'x') + Le32(9) + "123456789",
             2,
             {std::string(20, 'x'), "123456789"},
             false});

auto CaseName(const ::testing::TestParamInfo<ReadCase>& info) {
    return std::string(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(MessageRecords, MessageRecordsDecodeTest, kReadCases, CaseName);
INSTANTIATE_TEST_SUITE_P(MessageRecords, MessageRecordsFileReadTest, kReadCases, CaseName);

// A length that the file cannot hold is found out before any room is made for it: the reader
// makes room for no more than the file holds, and a length field beyond it.
TEST(MessageRecords, FileReaderMakesRoomOnlyForWhatTheFileHolds) {
    const test::ScratchFolder scratch;
    const std::string path = scratch.StorePath() + "lying.msg";
    MessageKey key;
    BuildMessageKey(key);
    const std::vector<std::string> contents = {
        Le32(INT32_MAX) + std::string(26, 'l'),
        Le32(2) + "ab" + Le32(INT32_MAX) + std::string(22, 'p'),
        Le32(2) + "ab" + Le32(0) + Le32(INT32_MAX - 9) + std::string(18, 'j'),
    };
    for (const std::string& content : contents) {
        std::string file = content;
        ScrambleContent(key, file);
        platform::WriteWholeFile(path, file);
        platform::InputFile input(path);
        MessageFileReader reader(input, key);
        bool damaged = false;
        while (!damaged && !reader.AtEnd()) {
            damaged = !reader.ReadRecord();
        }
        EXPECT_TRUE(damaged);
        EXPECT_LE(reader.Capacity(), content.size() + 4);
    }
}

// A piece unscrambled on its own, from any offset of the file, gets the bytes that a pass over
// the whole file gives it.
TEST(MessageRecords, PieceTakesTheKeyPhaseOfItsOffset) {
    MessageKey key;
    BuildMessageKey(key);
    std::string content(700, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 31 + 7);
    }
    std::string whole = content;
    ScrambleContent(key, whole);
    for (std::size_t offset = 0; offset < 30; ++offset) {
        for (const std::size_t count : {0, 1, 12, 13, 14, 200, 600}) {
            std::string piece = content.substr(offset, count);
            ScramblePiece(key, piece.data(), piece.size(), offset);
            EXPECT_EQ(piece, whole.substr(offset, count)) << offset << " " << count;
        }
    }
}

TEST(MessageRecords, ScrambleUsesTheMessageKeyFromTheFirstByte) {
    const std::uint8_t expectedKey[] = {0x5A, 0xC3, 0x17, 0x9E, 0x44, 0xB8, 0x02,
                                        0x6D, 0xF1, 0x39, 0x8A, 0xE5, 0x70};
    MessageKey key;
    BuildMessageKey(key);
    std::string bytes(30, '\x0F');
    ScrambleContent(key, bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[i]), expectedKey[i % 13] ^ 0x0F) << "byte " << i;
    }
}

}  // namespace
}  // namespace krv
