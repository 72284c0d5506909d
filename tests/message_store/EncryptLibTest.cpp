#include "message_store/EncryptLib.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace krv {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kKey = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x03, 0x05, 0x09, 0x11, 0x21};

struct ScrambleCase {
    const char* name;
    friend void PrintTo(const ScrambleCase& c, std::ostream* os) { *os << c.name; }
    Bytes buffer;
    std::int32_t count;
    Bytes expected;
};

class EncryptLibScrambleTest : public ::testing::TestWithParam<ScrambleCase> {};

TEST_P(EncryptLibScrambleTest, CombinesByteIWithKeyByteIModK) {
    Bytes buffer = GetParam().buffer;
    XorScramble(kKey, buffer.data(), GetParam().count);
    EXPECT_EQ(buffer, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EncryptLib, EncryptLibScrambleTest,
    ::testing::Values(ScrambleCase{"ZeroCount", {0xAA, 0xBB}, 0, {0xAA, 0xBB}},
                      ScrambleCase{"NegativeCount", {0xAA, 0xBB}, -5, {0xAA, 0xBB}},
                      ScrambleCase{
                          "CountShorterThanBuffer", {0xFF, 0xFF, 0xFF}, 2, {0xFE, 0xFD, 0xFF}},
                      // the fourteenth byte meets key byte 0 again
                      ScrambleCase{"KeyWrapsAfterThirteen",
                                   Bytes(14, 0x00),
                                   14,
                                   {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x03, 0x05,
                                    0x09, 0x11, 0x21, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncryptLib, SecondCallRestoresBuffer) {
    const Bytes original = {'m', 'e', 's', 's', 'a', 'g', 'e', ' ', 'f', 'i',
                            'l', 'e', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'};
    Bytes buffer = original;
    XorScramble(kKey, buffer.data(), static_cast<std::int32_t>(buffer.size()));
    EXPECT_NE(buffer, original);
    XorScramble(kKey, buffer.data(), static_cast<std::int32_t>(buffer.size()));
    EXPECT_EQ(buffer, original);
}

TEST(EncryptLib, KeyRestartsOnEveryCall) {
    Bytes buffer(4, 0x00);
    XorScramble(kKey, buffer.data(), 2);
    XorScramble(kKey, buffer.data() + 2, 2);
    EXPECT_EQ(buffer, (Bytes{0x01, 0x02, 0x01, 0x02}));
}

TEST(EncryptLib, OneByteKeyCombinesEveryByte) {
    const std::array<std::uint8_t, 1> key = {0x5A};
    Bytes buffer = {0x00, 0x5A, 0xFF};
    XorScramble(key, buffer.data(), 3);
    EXPECT_EQ(buffer, (Bytes{0x5A, 0x00, 0xA5}));
}

// The byte loop of the definition, against which the wide loops are checked.
void PlainScramble(std::span<const std::uint8_t> key, std::uint8_t* buffer, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        buffer[i] ^= key[static_cast<std::size_t>(i) % key.size()];
    }
}

// Counts around the key lengths, the widths of the wide loops and the size where they start,
// keys shorter and longer than the pattern built from them, and every alignment of the buffer:
// the same bytes as the byte loop, and not one byte outside the count.
TEST(EncryptLib, SameBytesAsTheByteLoopForEveryCountKeyAndAlignment) {
    const std::vector<std::int32_t> counts = {0,   1,   2,   12,  13,  14,   15,   16,       17,
                                              31,  63,  64,  65,  127, 128,  129,  191,      192,
                                              193, 255, 256, 257, 319, 1000, 4109, 65536 + 7};
    const std::vector<std::size_t> keyLengths = {1, 2, 3, 13, 16, 17, 64, 65, 255, 256, 257, 1000};
    constexpr std::size_t kGuard = 32;
    for (const std::size_t keyLength : keyLengths) {
        Bytes key(keyLength);
        for (std::size_t i = 0; i < keyLength; ++i) {
            key[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        for (const std::int32_t count : counts) {
            for (std::size_t offset = 0; offset < 18; ++offset) {
                SCOPED_TRACE("key length " + std::to_string(keyLength) + ", count " +
                             std::to_string(count) + ", offset " + std::to_string(offset));
                Bytes buffer(offset + static_cast<std::size_t>(count) + kGuard);
                for (std::size_t i = 0; i < buffer.size(); ++i) {
                    buffer[i] = static_cast<std::uint8_t>(i * 7 + 3);
                }
                Bytes expected = buffer;
                PlainScramble(key, expected.data() + offset, count);
                XorScramble(key, buffer.data() + offset, count);
                ASSERT_EQ(buffer, expected);
            }
        }
    }
}

TEST(EncryptLib, LargeBufferMatchesTheByteLoop) {
    Bytes buffer(3 << 20);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::uint8_t>(i ^ i >> 9);
    }
    for (const std::int32_t count : {1 << 20, (3 << 20) - 5}) {
        Bytes expected = buffer;
        PlainScramble(kKey, expected.data() + 3, count);
        Bytes actual = buffer;
        XorScramble(kKey, actual.data() + 3, count);
        EXPECT_EQ(actual, expected) << count;
    }
}

}  // namespace
}  // namespace krv
