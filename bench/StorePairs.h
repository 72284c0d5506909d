// The store's work, each beside its floor: the same unavoidable work done with plain calls.
// Both runners (Google Benchmark natively, a timing loop of our own on Windows) time these
// pairs and report each work as a ratio of its floor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/PlainCalls.h"
#include "message_store/MessageRecords.h"
#include "message_store/MessageWriter.h"
#include "tests/support/ScratchFolder.h"

namespace krv::bench {

// How many times a runner times each work and its floor, keeping the fastest, unless the command
// line says otherwise.
inline constexpr int kDefaultRounds = 7;

struct BenchPair {
    std::string work;
    std::string floor;
    std::function<void()> runWork;
    std::function<void()> runFloor;
    std::optional<double> target;  // the highest ratio allowed, where the work has one
};

// View mode's floor: reads the message file at path whole, then writes its pictures, the
// background and its page into folder under the page set's names. The record bytes stay
// scrambled: unscrambling is timed by XorScramble's own pairs.
void WritePageSetFloor(const NativeString& path, const NativeString& folder,
                       std::span<const char> background, std::vector<char>& buffer,
                       const MessageKey& key);

// Makes every fixture in a scratch folder (messages, a history folder of many messages, the
// buffers) and checks once that each work and its floor do what they claim, so that no pair
// times a failure. The pairs point into the suite and live as long as it does.
class StorePairs {
  public:
    explicit StorePairs(int historyMessages);
    ~StorePairs();
    StorePairs(const StorePairs&) = delete;
    StorePairs& operator=(const StorePairs&) = delete;

    const std::vector<BenchPair>& Pairs() const { return pairs_; }

    const std::filesystem::path& HistoryFolder() const { return historyFolder_; }
    std::size_t LargestHistoryMessage() const { return largestHistoryMessage_; }

  private:
    struct ScrambleBuffers;

    void AddScramblePairs();
    void AddTitlePair(const std::string& what, const std::string& bareName,
                      const MessageParts& parts);
    void AddViewPair(const std::string& what, const std::string& bareName,
                     const MessageParts& parts);
    void AddListingPair(int messages);

    // Holds everything generated; the temporary directory points into it while it lives.
    test::ScratchFolder scratch_;
    std::filesystem::path tempFolder_;
    std::filesystem::path messageFolder_;
    std::filesystem::path historyFolder_;
    std::size_t largestHistoryMessage_ = 0;
    std::vector<std::unique_ptr<ScrambleBuffers>> scrambleBuffers_;
    std::vector<BenchPair> pairs_;
};

}  // namespace krv::bench
