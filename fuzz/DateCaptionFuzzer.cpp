// Feeds arbitrary file names to the date caption and orders the captions of two names. The
// input holds the two names, split at its first "/", a byte that no file name holds. A caption
// is the six fields (at most 14 bytes of the name) around 9 bytes of fixed text; the order is
// the reverse of the captions' byte order, with bytes compared unsigned, as the list sorts them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "message_store/HistoryFolder.h"

namespace {

constexpr std::size_t kFixedText = 9;  // 年, 月, 日, one blank and two colons
constexpr std::size_t kDateDigits = 14;

int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('/');
    const std::string_view firstName = input.substr(0, split);
    const std::string_view secondName =
        split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

    const std::string first = krv::MessageDateCaption(firstName);
    const std::string second = krv::MessageDateCaption(secondName);
    for (const std::string* caption : {&first, &second}) {
        if (caption->size() < kFixedText || caption->size() > kFixedText + kDateDigits) {
            std::abort();
        }
        if (krv::CompareDateCaptions(*caption, *caption) != 0) {
            std::abort();
        }
    }
    // std::string_view compares char as unsigned char, the list's order reversed.
    const int order = Sign(krv::CompareDateCaptions(first, second));
    if (order != Sign(std::string_view(second).compare(first)) ||
        order != -Sign(krv::CompareDateCaptions(second, first))) {
        std::abort();
    }
    return 0;
}
