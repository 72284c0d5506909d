#include "bench/BenchHistory.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/Platform.h"

namespace krv::bench {

MessageParts RealisticMessage(int number) {
    // 病毒预警：第 … 号 (virus alert number …)
    std::string page = "<html>\r\n<head><title>\xb2\xa1\xb6\xbe\xd4\xa4\xbe\xaf\xa3\xba\xb5\xda" +
                       std::to_string(number) + "\xba\xc5</title></head>\r\n<body>\r\n";
    // 信息管理器的正文。 (the body of the message)
    const std::string line =
        "<p>\xd0\xc5\xcf\xa2\xb9\xdc\xc0\xed\xc6\xf7\xb5\xc4\xd5\xfd\xce\xc4"
        "\xa1\xa3 Lorem ipsum dolor sit amet.</p>\r\n";
    while (page.size() < 17 * 1024) {
        page += line;
    }
    page += "</body>\r\n</html>\r\n";
    return {"http://news.example.com/item?id=" + std::to_string(number),
            page,
            {std::string(3 * 1024, '\x5a')}};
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
