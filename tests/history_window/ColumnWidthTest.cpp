#include "history_window/ColumnWidth.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct WidthCase {
    std::string name;
    std::size_t count;
    int unit;
    int extra;
    int expected;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ColumnWidthTest, IsTheCharactersAndTheRoomUpToTheWidestColumn) {
    const WidthCase& c = GetParam();
    EXPECT_EQ(ColumnWidthFor(c.count, c.unit, c.extra), c.expected);
}

constexpr std::size_t kLongestPage = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    ColumnWidth, ColumnWidthTest,
    ::testing::Values(WidthCase{"DateCaption", 23, 6, 3 * 12, 174},
                      WidthCase{"TenChineseCharacters", 20, 12, 0, 240},
                      WidthCase{"Empty", 0, 12, 0, 0}, WidthCase{"NothingButRoom", 0, 6, 36, 36},
                      WidthCase{"CharactersWithoutWidth", 1000, 0, 36, 36},
                      WidthCase{"JustFits", 2730, 12, 0, 32760},
                      WidthCase{"ExactlyTheWidest", 32767, 1, 0, 32767},
                      WidthCase{"RoomTipsItOver", 2730, 12, 8, kWidestColumn},
                      // Past 16 bits the list would read the width as negative.
                      WidthCase{"PastSixteenBits", 5461, 12, 0, kWidestColumn},
                      // Past 31 bits an int would overflow.
                      WidthCase{"PastThirtyOneBits", 178956971, 12, 0, kWidestColumn},
                      WidthCase{"TheLongestPage", kLongestPage, 12, 36, kWidestColumn},
                      WidthCase{"EveryCount", std::numeric_limits<std::size_t>::max(), 1, 0,
                                kWidestColumn},
                      WidthCase{"RoomAlonePastTheWidest", 1, 12, 40000, kWidestColumn}),
    [](const auto& info) { return info.param.name; });

}  // namespace
