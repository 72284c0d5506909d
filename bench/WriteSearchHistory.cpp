// Writes a history folder for the archive's search at scale: messages of about a given number of
// Chinese characters each (GB2312's first level), spread over the categories and a few years,
// made the same way on every run. "words" draws words of one to four characters, the common
// ones often, as running text has them; "uniform" draws every character alike, the index's
// worst case (every pair of characters rare).
// Usage: write_search_history FOLDER COUNT CHARACTERS words|uniform
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/PlainCalls.h"
#include "message_store/MessageWriter.h"
#include "platform/Platform.h"

namespace {

// The 3755 characters of GB2312's first level, as GBK pairs.
std::vector<std::string> CommonCharacters() {
    std::vector<std::string> characters;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE && !(lead == 0xD7 && trail > 0xF9); ++trail) {
            characters.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    return characters;
}

// Ranks 0..n-1 drawn with the weight 1 / (rank + 1), as word frequencies fall.
std::discrete_distribution<std::size_t> Zipf(std::size_t n) {
    std::vector<double> weights(n);
    for (std::size_t rank = 0; rank < n; ++rank) {
        weights[rank] = 1.0 / static_cast<double>(rank + 1);
    }
    return {weights.begin(), weights.end()};
}

class TextMaker {
  public:
    explicit TextMaker(bool words) : words_(words) {
        std::uniform_int_distribution<int> length(1, 4);
        auto character = Zipf(characters_.size());
        for (int n = 0; n < 20000; ++n) {
            std::string word;
            for (int i = length(random_); i > 0; --i) {
                word += characters_[character(random_)];
            }
            vocabulary_.push_back(word);
        }
    }

    // About count characters, GBK, with a comma or full stop now and then.
    std::string Text(std::size_t count) {
        std::string text;
        std::size_t characters = 0;
        std::uniform_int_distribution<std::size_t> uniform(0, characters_.size() - 1);
        std::uniform_int_distribution<int> pause(0, 15);
        while (characters < count) {
            const std::string& piece =
                words_ ? vocabulary_[wordRank_(random_)] : characters_[uniform(random_)];
            text += piece;
            characters += piece.size() / 2;
            if (words_ && pause(random_) == 0) {
                text += pause(random_) < 8 ? "\xA3\xAC" : "\xA1\xA3";  // ， 。
                ++characters;
            }
        }
        return text;
    }

  private:
    bool words_;
    std::mt19937 random_{23};
    std::vector<std::string> characters_ = CommonCharacters();
    std::vector<std::string> vocabulary_;
    std::discrete_distribution<std::size_t> wordRank_ = Zipf(20000);
};

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 5 ? argv[4] : "";
    if (argc != 5 || std::atoi(argv[2]) <= 0 || std::atoi(argv[3]) <= 0 ||
        (mode != "words" && mode != "uniform")) {
        std::fprintf(stderr,
                     "usage: write_search_history FOLDER COUNT CHARACTERS words|uniform\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        const std::string folder = krv::bench::StoreFolder(argv[1]);
        TextMaker maker(mode == "words");
        const auto characters = static_cast<std::size_t>(std::atoi(argv[3]));
        std::mt19937 random(7);
        std::uniform_int_distribution<int> second(0, 86399);
        for (int number = 0; number < std::atoi(argv[2]); ++number) {
            char name[64];
            const int s = second(random);
            std::snprintf(name, sizeof name, "%d=xyz%04d%02d%02d%02d%02d%02dn%d.msg",
                          1 + number % 7, 2000 + number % 7, 1 + number % 12, 1 + number % 28,
                          s / 3600, s / 60 % 60, s % 60, number);
            // The title is a few characters of the text's kind, the body paragraphs of it.
            std::string page = "<html>\r\n<head>\r\n<title>" + maker.Text(12) +
                               "</title>\r\n</head>\r\n<body>\r\n";
            for (std::size_t done = 12; done < characters; done += 500) {
                page += "<p>" + maker.Text(std::min<std::size_t>(500, characters - done)) +
                        "</p>\r\n";
            }
            page += "</body>\r\n</html>\r\n";
            platform::WriteWholeFile(
                folder + name,
                krv::PackMessage({"http://news.example.com/item?id=" + std::to_string(number),
                                  page,
                                  {}}));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_search_history: %s\n", error.what());
        return 1;
    }
    return 0;
}
