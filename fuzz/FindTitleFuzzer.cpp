// Feeds arbitrary pages to the title search. A title is one line with its two tags taken out:
// it holds no line end and no NUL, it is shorter than the page by at least "<title>", and only
// the first line that holds "<title>" counts, so lines added before it (without the tag) or
// after it leave it as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "message_store/ProcessMsg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const std::string title = krv::FindTitle(page);
    if (title.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        std::abort();
    }
    if (!title.empty() && title.size() + 7 > page.size()) {
        std::abort();
    }
    if (krv::FindTitle("<html>\r\n" + page) != title) {
        std::abort();
    }
    if (!title.empty() && krv::FindTitle(page + "\r\n<title>later</title>") != title) {
        std::abort();
    }
    return 0;
}
