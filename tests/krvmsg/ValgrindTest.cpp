// krvmsg show, extract, list and search under valgrind's memcheck, over the reader's fuzz seeds:
// valid messages and damaged ones. Memcheck ends the tool with its own status on any invalid read
// or write, use of an uninitialised value or definite leak, so that status tells a memory error
// from the tool's refusal of a damaged message (status 1, its reason on standard error).
// A seed named "valid-..." is read in view mode; one named "damaged-..." is refused there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "message_store/MessageRecords.h"
#include "tests/krvmsg/ToolProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using krv::test::Result;

constexpr int kMemcheckStatus = 99;

const std::vector<std::string> kMemcheck{VALGRIND_PATH,
                                         "--quiet",
                                         "--error-exitcode=" + std::to_string(kMemcheckStatus),
                                         "--leak-check=full",
                                         "--errors-for-leak-kinds=definite",
                                         "--show-leak-kinds=definite"};

// The seeds are unscrambled content, as the fuzzer takes them.
std::vector<std::string> Seeds() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(SEED_DIR)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsValid(const std::string& seed) {
    return seed.starts_with("valid-");
}

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class KrvmsgUnderMemcheckTest : public ::testing::Test {
  protected:
    // Writes the seed as a message file, scrambled as the client stores it.
    fs::path WriteMessage(const std::string& seed, const fs::path& path) const {
        std::ifstream in(fs::path(SEED_DIR) / seed, std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), {}};
        krv::MessageKey key;
        krv::BuildMessageKey(key);
        krv::ScrambleContent(key, content);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    Result Run(const std::vector<std::string>& args) const {
        return krv::test::RunKrvmsg(args, dir_, kMemcheck);
    }

    // Everything a test writes, removed at its end.
    const krv::test::ScratchFolder scratch_;
    const fs::path dir_ = scratch_.Path();
};

class KrvmsgSeedUnderMemcheckTest : public KrvmsgUnderMemcheckTest,
                                    public ::testing::WithParamInterface<std::string> {
  protected:
    // A valid message reads; a damaged one is refused with the reader's error and nothing else.
    static void ExpectOutcome(const Result& result) {
        ASSERT_NE(result.status, kMemcheckStatus) << result.err;
        if (IsValid(GetParam())) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "krvmsg: Stream read error\n");
        }
    }
};

TEST_P(KrvmsgSeedUnderMemcheckTest, Show) {
    const Result result = Run({"show", WriteMessage(GetParam(), dir_ / "m.msg").string()});
    ExpectOutcome(result);
    if (IsValid(GetParam())) {
        EXPECT_TRUE(result.out.starts_with("link: ")) << result.out;
    }
}

TEST_P(KrvmsgSeedUnderMemcheckTest, Extract) {
    fs::create_directory(dir_ / "out");
    const Result result = Run(
        {"extract", WriteMessage(GetParam(), dir_ / "m.msg").string(), (dir_ / "out").string()});
    ExpectOutcome(result);
    if (IsValid(GetParam())) {
        EXPECT_TRUE(fs::exists(dir_ / "out" / "krvmsg.htm"));
        EXPECT_TRUE(fs::exists(dir_ / "out" / "msgbg.gif"));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, KrvmsgSeedUnderMemcheckTest, ::testing::ValuesIn(Seeds()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every seed in one category of a history folder, "<category>=<3 bytes><yyyyMMddhhmmss>x.msg",
// one second apart.
class KrvmsgSeedHistoryUnderMemcheckTest : public KrvmsgUnderMemcheckTest {
  protected:
    void SetUp() override {
        fs::create_directory(history_);
        for (std::size_t i = 0; i < seeds_.size(); ++i) {
            std::ostringstream name;
            name << "4=abc200506011230" << std::setw(2) << std::setfill('0') << i << "x.msg";
            WriteMessage(seeds_[i], history_ / name.str());
        }
    }

    // Some seeds are damaged in their link or page record, which listings and searches read:
    // each is reported with the reader's error, and the work goes on past it.
    static void ExpectOnlyReadErrors(const Result& result) {
        EXPECT_FALSE(result.err.empty());
        std::istringstream errors(result.err);
        std::string line;
        while (std::getline(errors, line)) {
            EXPECT_TRUE(line.starts_with("krvmsg: 4=abc") &&
                        line.ends_with("x.msg: Stream read error"))
                << line;
        }
    }

    const fs::path history_ = dir_ / "history";
    const std::vector<std::string> seeds_ = Seeds();
};

// Each seed is listed, a damaged one with an empty title.
TEST_F(KrvmsgSeedHistoryUnderMemcheckTest, ListsEverySeed) {
    const Result result = Run({"list", history_.string(), "4"});

    ASSERT_NE(result.status, kMemcheckStatus) << result.err;
    EXPECT_EQ(LineCount(result.out), seeds_.size()) << result.out;
    EXPECT_EQ(result.status, 1) << result.err;
    ExpectOnlyReadErrors(result);
}

// The search reads every seed's text on its threads; the links of the valid seeds hold "http".
TEST_F(KrvmsgSeedHistoryUnderMemcheckTest, SearchesEverySeed) {
    const Result result = Run({"search", history_.string(), "http"});

    ASSERT_NE(result.status, kMemcheckStatus) << result.err;
    EXPECT_GT(LineCount(result.out), 0u) << result.out;
    EXPECT_EQ(result.status, 2) << result.err;
    ExpectOnlyReadErrors(result);
}

}  // namespace
