// Reads in flight hand over exactly what reading each item as the search finds it hands over:
// the same results in the same order, and the same error at the same place, whether a read, the
// search or the handler raises it. Reads here are stand-ins that take varied times, so that they
// end out of order; the listing's own reads of real folders are tested in HistoryFolderTest.
#include "message_store/ReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ThreadCount.h"

namespace {

// What the search finds and what raises where; positions count items in the order found.
struct Script {
    const char* name;
    int items;
    std::optional<int> readRaisesAt;
    std::optional<int> searchRaisesAfter;  // the search raises once it has found this many
    std::optional<int> handlerRaisesAt;
};

void PrintTo(const Script& script, std::ostream* out) {
    *out << script.name;
}

// What the caller saw: the results handed over, in order, and the error that ended it.
struct Outcome {
    std::vector<std::string> results;
    std::optional<std::string> error;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << outcome.results.size() << " results";
    for (const auto& result : outcome.results) {
        *out << " [" << result << "]";
    }
    *out << ", error: " << outcome.error.value_or("none");
}

void Search(const Script& script, const std::function<void(int)>& found) {
    for (int item = 0; item < script.items; ++item) {
        if (script.searchRaisesAfter == item) {
            throw std::runtime_error("the folder is gone");
        }
        found(item);
    }
    if (script.searchRaisesAfter == script.items) {
        throw std::runtime_error("the folder is gone");
    }
}

// A read that takes a time of its own, so that later items often end first.
std::string Read(const Script& script, int item) {
    std::this_thread::sleep_for(std::chrono::microseconds((item * 7919) % 5 * 150));
    if (script.readRaisesAt == item) {
        throw std::runtime_error("read of " + std::to_string(item) + " failed");
    }
    return "item " + std::to_string(item);
}

void Handle(const Script& script, Outcome& outcome, const std::string& result) {
    if (script.handlerRaisesAt == static_cast<int>(outcome.results.size())) {
        throw std::runtime_error("handler failed at " + result);
    }
    outcome.results.push_back(result);
}

template <class Work>
Outcome Observe(Outcome outcome, Work&& work) {
    try {
        work(outcome);
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}

// The same work read one item at a time, each as the search finds it.
Outcome OneByOne(const Script& script) {
    return Observe({}, [&](Outcome& outcome) {
        Search(script, [&](int item) { Handle(script, outcome, Read(script, item)); });
    });
}

// Three reads at once and four held, ahead from the first item or once reads wait; and the same
// in runs of five items.
const krv::ReadAheadDepth kSmallDepth{3, 4};
const krv::ReadAheadDepth kSmallDepthOnceReadsWait{3, 4, std::chrono::microseconds(200)};
const krv::ReadAheadDepth kSmallRuns{3, 4, std::chrono::microseconds(0), 5};
const krv::ReadAheadDepth kSmallRunsOnceReadsWait{3, 4, std::chrono::microseconds(200), 5};

class ReadAheadTest : public ::testing::TestWithParam<Script> {};

TEST_P(ReadAheadTest, HandsOverWhatOneByOneReadsHandOver) {
    const Script& script = GetParam();
    const Outcome expected = OneByOne(script);
    for (const krv::ReadAheadDepth depth :
         {kSmallDepth, kSmallDepthOnceReadsWait, kSmallRuns, kSmallRunsOnceReadsWait,
          krv::MachineReadAheadDepth(), krv::MachineWorkDepth(),
          krv::MachineRunsReadAheadDepth()}) {
        SCOPED_TRACE(std::to_string(depth.threads) + " threads, window " +
                     std::to_string(depth.window) + ", runs of " + std::to_string(depth.run));
        const std::size_t threadsBefore = krv::test::ThreadCount();
        std::atomic<int> begun{0};
        std::atomic<int> handed{0};
        std::atomic<int> inFlight{0};
        std::atomic<int> mostInFlight{0};
        std::atomic<int> mostHeld{0};
        const Outcome outcome = Observe({}, [&](Outcome& out) {
            krv::ReadEachInOrder<int, std::string>(
                [&](const auto& found) { Search(script, found); },
                [&](const int& item) {
                    // Items begun and not yet handed over are what memory holds.
                    const int held = ++begun - handed;
                    mostHeld = std::max(mostHeld.load(), held);
                    const int reading = ++inFlight;
                    mostInFlight = std::max(mostInFlight.load(), reading);
                    std::string result;
                    try {
                        result = Read(script, item);
                    } catch (...) {
                        --inFlight;
                        throw;
                    }
                    --inFlight;
                    return result;
                },
                [&](const std::string& result) {
                    Handle(script, out, result);
                    ++handed;
                },
                depth);
        });

        EXPECT_EQ(outcome, expected);
        EXPECT_EQ(krv::test::ThreadCountOnceJoinedEnd(threadsBefore), threadsBefore);
        EXPECT_EQ(inFlight, 0);
        EXPECT_LE(mostInFlight, static_cast<int>(depth.threads));
        EXPECT_LE(mostHeld, static_cast<int>(depth.window * depth.run));
    }
}

// The small depth reads 3 at once and holds 4; the machine's depth is at least 16 and 32.
INSTANTIATE_TEST_SUITE_P(
    ReadAhead, ReadAheadTest,
    ::testing::Values(Script{"Nothing", 0, {}, {}, {}}, Script{"OneItem", 1, {}, {}, {}},
                      Script{"MoreThanTheWindow", 70, {}, {}, {}},
                      Script{"ReadRaisesAtTheStart", 40, 0, {}, {}},
                      Script{"ReadRaisesInTheMiddle", 40, 21, {}, {}},
                      Script{"ReadRaisesAtTheEnd", 40, 39, {}, {}},
                      Script{"SearchRaisesAtOnce", 40, {}, 0, {}},
                      Script{"SearchRaisesInTheMiddle", 40, {}, 21, {}},
                      Script{"SearchRaisesAfterTheLast", 40, {}, 40, {}},
                      Script{"ReadRaisesBeforeTheSearchDoes", 40, 10, 30, {}},
                      Script{"SearchRaisesBeforeTheReadWould", 40, 30, 10, {}},
                      Script{"HandlerRaisesInTheMiddle", 40, {}, {}, 17},
                      Script{"HandlerRaisesAtTheLast", 40, {}, {}, 39},
                      Script{"HandlerRaisesWhileTheSearchFails", 40, {}, 38, 36}),
    [](const auto& info) { return std::string(info.param.name); });

// A search that finds the items 0 to count - 1.
auto FindsItems(int count) {
    return [count](const auto& found) {
        for (int item = 0; item < count; ++item) {
            found(item);
        }
    };
}

// Reads overlap: with four threads, a read that waits for another to begin is not left alone.
TEST(ReadAhead, KeepsSeveralReadsInFlight) {
    std::mutex mutex;
    std::condition_variable changed;
    int reading = 0;
    int mostReading = 0;
    std::vector<int> results;
    krv::ReadEachInOrder<int, int>(
        FindsItems(8),
        [&](const int& item) {
            std::unique_lock lock(mutex);
            mostReading = std::max(mostReading, ++reading);
            changed.notify_all();
            // A read of one item at a time waits here its whole time, and the test fails.
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return mostReading > 1; });
            --reading;
            return item;
        },
        [&](int result) { results.push_back(result); }, krv::ReadAheadDepth{4, 8});

    EXPECT_GT(mostReading, 1);
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Reads that do not wait are read by the owner itself, with no thread; once several of them wait,
// the rest run ahead on threads. The depths for work and for runs read ahead from the first item,
// whether reads wait or not.
struct WaitCase {
    const char* name;
    std::chrono::microseconds read;
    krv::ReadAheadDepth depth;
    bool threads;
};

const krv::ReadAheadDepth kOnceReadsWait{3, 6, std::chrono::microseconds(500)};

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadAheadWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ReadAheadWaitTest, StartsThreadsOnlyOnceReadsWait) {
    const std::size_t threadsBefore = krv::test::ThreadCount();
    std::size_t mostThreads = 0;
    std::vector<int> results;
    krv::ReadEachInOrder<int, int>(
        FindsItems(40),
        [&](const int& item) {
            std::this_thread::sleep_for(GetParam().read);
            return item;
        },
        [&](int result) {
            results.push_back(result);
            mostThreads = std::max(mostThreads, krv::test::ThreadCount());
        },
        GetParam().depth);

    EXPECT_EQ(results.size(), 40u);
    EXPECT_TRUE(std::is_sorted(results.begin(), results.end()));
    EXPECT_EQ(mostThreads > threadsBefore, GetParam().threads);
    EXPECT_EQ(krv::test::ThreadCountOnceJoinedEnd(threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    ReadAhead, ReadAheadWaitTest,
    ::testing::Values(
        WaitCase{"FromTheCache", std::chrono::microseconds(0), kOnceReadsWait, false},
        WaitCase{"FromTheDisk", std::chrono::microseconds(2000), kOnceReadsWait, true},
        WaitCase{"WorkFromTheCache", std::chrono::microseconds(0), krv::MachineWorkDepth(), true},
        WaitCase{"RunsFromTheCache", std::chrono::microseconds(0), krv::MachineRunsReadAheadDepth(),
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// The pool's threads end with the reads, also when results were never taken.
TEST(ReadAhead, EndingDropsResultsNotTakenAndJoinsItsThreads) {
    const std::size_t threadsBefore = krv::test::ThreadCount();
    std::atomic<int> reads{0};
    {
        krv::ReadAhead<int, int> ahead(
            [&](const int& item) {
                ++reads;
                return item;
            },
            krv::ReadAheadDepth{3, 6});
        for (int item = 0; item < 6; ++item) {
            ahead.Give(item);
        }
        EXPECT_TRUE(ahead.Full());
        EXPECT_EQ(ahead.Take(), 0);
        EXPECT_FALSE(ahead.Full());
        EXPECT_GT(krv::test::ThreadCount(), threadsBefore);
    }
    EXPECT_EQ(krv::test::ThreadCountOnceJoinedEnd(threadsBefore), threadsBefore);
    EXPECT_LE(reads, 6);
}

}  // namespace
