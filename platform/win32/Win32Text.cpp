// GBK <-> UTF-8 for tools that talk UTF-8, both through UTF-16.
#include "base/win32/WideText.h"
#include "platform/Platform.h"

namespace platform {

std::string GbkToUtf8(std::string_view gbk) {
    return base::win32::NarrowUtf8(base::win32::Widen(gbk));
}

std::string Utf8ToGbk(std::string_view utf8) {
    return base::win32::Narrow(base::win32::WidenUtf8(utf8));
}

std::optional<std::string> Utf8ToGbkExactly(std::string_view utf8) {
    return base::win32::NarrowExactly(base::win32::WidenUtf8(utf8));
}

}  // namespace platform
