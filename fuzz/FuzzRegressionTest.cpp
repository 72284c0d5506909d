// Every input kept in regressions/load_message goes through the reader in both modes, and must
// come out as load_message.outcomes says: read, or refused with the store's error. A crash, a
// read outside the file, another error or the other outcome fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "message_store/MessageRecords.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(REGRESSION_DIR) / "load_message";
const fs::path kOutcomes = fs::path(REGRESSION_DIR) / "load_message.outcomes";

struct Expected {
    std::string title;  // "reads" or "raises"
    std::string view;
};

// The manifest's rows: input name, title-mode outcome, view-mode outcome; "#" starts a comment.
std::map<std::string, Expected> ReadOutcomes() {
    std::map<std::string, Expected> outcomes;
    std::ifstream in(kOutcomes);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string name;
        Expected expected;
        if (fields >> name >> expected.title >> expected.view) {
            outcomes.emplace(name, expected);
        }
    }
    return outcomes;
}

std::string ReadInput(const std::string& name) {
    std::ifstream in(kInputs / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "reads", or "raises" for the store's "Stream read error"; any other error's text as it is.
std::string Outcome(const std::string& content, bool titleMode) {
    krv::test::ScratchFolder scratch;
    scratch.PointTempAt(scratch.Path());
    std::string file = content;
    krv::MessageKey key;
    krv::BuildMessageKey(key);
    krv::ScrambleContent(key, file);
    const std::string message = scratch.StorePath() + "input.msg";
    platform::WriteWholeFile(message, file);
    std::vector<std::string> pictures;
    std::string link;
    std::string title;
    try {
        krv::LoadMessage(message, &pictures, link, nullptr, titleMode, title);
    } catch (const platform::Error& error) {
        return error.what() == std::string("Stream read error") ? "raises" : error.what();
    }
    return "reads";
}

TEST(FuzzRegressions, EveryKeptInputHasItsOutcome) {
    const std::map<std::string, Expected> outcomes = ReadOutcomes();
    ASSERT_FALSE(outcomes.empty()) << "no rows in " << kOutcomes;
    std::set<std::string> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(kInputs)) {
        inputs.insert(entry.path().filename().string());
    }
    for (const std::string& input : inputs) {
        EXPECT_TRUE(outcomes.contains(input)) << input << " has no row in " << kOutcomes;
    }
    for (const auto& [name, expected] : outcomes) {
        EXPECT_TRUE(inputs.contains(name)) << name << " is not in " << kInputs;
    }
}

TEST(FuzzRegressions, EachInputReadsOrRaisesAsItsRowSays) {
    for (const auto& [name, expected] : ReadOutcomes()) {
        if (!fs::exists(kInputs / name)) {
            continue;  // reported by EveryKeptInputHasItsOutcome
        }
        const std::string content = ReadInput(name);
        EXPECT_EQ(Outcome(content, true), expected.title) << name << " in title mode";
        EXPECT_EQ(Outcome(content, false), expected.view) << name << " in view mode";
    }
}

}  // namespace
