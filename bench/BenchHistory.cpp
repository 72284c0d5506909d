#include "bench/BenchHistory.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/Platform.h"

namespace krv::bench {

MessageParts RealisticMessage(int number) {
    // The page is GBK, as the client writes it.
    std::string page = "<html>\r\n<head><title>" +
                       platform::Utf8ToGbk("病毒预警：第" + std::to_string(number) + "号") +
                       "</title></head>\r\n<body>\r\n";
    static const std::string line =
        "<p>" + platform::Utf8ToGbk("信息管理器的正文。") + " Lorem ipsum dolor sit amet.</p>\r\n";
    while (page.size() < 17 * 1024) {
        page += line;
    }
    page += "</body>\r\n</html>\r\n";
    return {"http://news.example.com/item?id=" + std::to_string(number),
            page,
            {std::string(3 * 1024, 'Z')}};
}

std::size_t WriteHistory(const std::string& historyDir, int count) {
    // A fixed seed: every run lists the same names in the same folder order.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> day(1, 28);
    std::uniform_int_distribution<int> second(0, 86399);
    std::size_t largest = 0;
    for (int number = 0; number < count; ++number) {
        char stamp[32];
        const int s = second(random);
        std::snprintf(stamp, sizeof stamp, "2005%02d%02d%02d%02d%02d", 1 + number % 12, day(random),
                      s / 3600, s / 60 % 60, s % 60);
        const std::string name =
            std::to_string(kCategory) + "=xyz" + stamp + "n" + std::to_string(number) + ".msg";
        const std::string bytes = PackMessage(RealisticMessage(number));
        platform::WriteWholeFile(historyDir + name, bytes);
        largest = std::max(largest, bytes.size());
    }
    return largest;
}

}  // namespace krv::bench
