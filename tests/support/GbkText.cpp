#include "tests/support/GbkText.h"

#include "platform/Platform.h"

#include <stdexcept>

namespace krv::test {

std::string Gbk(std::string_view utf8) {
    std::string gbk = platform::Utf8ToGbk(utf8);
    if (platform::GbkToUtf8(gbk) != utf8) {
        throw std::invalid_argument("GBK cannot hold the text \"" + std::string(utf8) + "\"");
    }
    return gbk;
}

}  // namespace krv::test
