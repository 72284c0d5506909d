// Reads in flight: the reads of a sequence of files run ahead on a small pool of threads while the
// caller takes their results one at a time, in the order in which the files were given. A disk
// answers many reads at once, so a listing waits for the device far less than when it reads one
// file after another; the caller still sees every result, and every error, where one-by-one reads
// would have shown it.
//
// Threads rather than overlapped reads: most of a cold read's wait is in opening the file (the
// folder's and the file's own records), and no system overlaps an open; a thread also runs the
// read's own work (unscrambling, finding the title) beside the caller's.
//
// Use ReadEachInOrder for a search whose items are read as they are found; ReadAhead is the queue
// under it, for callers that give and take items themselves.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace krv {

// How far reads run ahead, and from when.
struct ReadAheadDepth {
    std::size_t threads;  // reads in flight at most: each pool thread reads one file at a time
    std::size_t window;   // items given and not yet taken at most, read or not: what memory holds
    // A read that takes this long has waited for the device. Until several of the first reads
    // have, the owner reads each item itself when it takes it, with no thread; zero reads ahead
    // from the first item.
    std::chrono::microseconds waitedRead{0};
    // Items that one thread reads in a row and hands over together: more than one where a read
    // costs little beside handing it to a thread and back, so that the threads meet seldom. The
    // threads and the window then count runs of items.
    std::size_t run = 1;
};

// The depth for this machine: a thread per core for the work that each read does, a fixed number
// more for the device's queue (those threads wait for the disk rather than work), and a window
// twice as deep, so that every thread finds a file to read while the caller catches up. Reads run
// ahead only once they wait for the disk: a read from the page cache costs less than handing it
// to another thread and back (and under Wine, whose server serialises every open, more threads
// make such reads slower still).
ReadAheadDepth MachineReadAheadDepth();

// The depth for reads whose cost is the work done on what was read rather than the wait for the
// disk, such as finding a text in every message: a thread per core, all started with the first
// items, since that work pays for handing it to a thread even when the files come from the page
// cache (where the rule of MachineReadAheadDepth would keep it on one core), a window twice as
// deep, and runs of 64 items.
ReadAheadDepth MachineWorkDepth();

// The depth for a native listing: the threads and the window of MachineReadAheadDepth, in runs of
// 16 files, ahead from the first run. Natively a read from the page cache is cheap to hand to a
// thread in a run of many, so the listing uses the cores whether reads wait or not; under Wine,
// whose server serialises every open, it is not, and the window keeps MachineReadAheadDepth.
ReadAheadDepth MachineRunsReadAheadDepth();

// Reads the items given to it ahead, on a pool of at most depth.threads threads that it starts
// as items come and that ends with it, and hands the results over in the order given; until
// reads wait (see ReadAheadDepth::waitedRead) the owner reads each item itself. At most
// depth.window items are held at once, given and not yet taken. Give and Take are called from
// one thread, the owner's; read runs on the pool's threads, several at once, and must be safe to
// call so. Ending the object stops the reads not begun, waits for those begun and joins every
// thread: results not taken are dropped.
template <class Item, class Result>
class ReadAhead {
  public:
    using Read = std::function<Result(const Item&)>;

    explicit ReadAhead(Read read, ReadAheadDepth depth = MachineReadAheadDepth())
        : read_(std::move(read)),
          threads_(std::max<std::size_t>(depth.threads, 1)),
          waitedRead_(depth.waitedRead),
          slots_(std::max<std::size_t>(depth.window, 1)),
          ahead_(depth.waitedRead.count() == 0) {
        pool_.reserve(threads_);
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        pool_.clear();
    }

    // True when the window is full: the oldest result must be taken before another item is given.
    bool Full() const { return given_ - taken_ == slots_.size(); }
    // True when every item given has been taken.
    bool Empty() const { return given_ == taken_; }

    // Queues item for reading; the window must not be full. Once reads run ahead, starts a
    // thread when no thread is idle and the pool is not at its size; when that fails the item is
    // not queued.
    void Give(Item item) {
        std::size_t idle = 0;
        {
            const std::lock_guard lock(mutex_);
            idle = idle_ - std::min(idle_, given_ - started_);
        }
        if (ahead_ && idle == 0 && pool_.size() < threads_) {
            pool_.emplace_back([this] { Work(); });
        }
        {
            const std::lock_guard lock(mutex_);
            slots_[given_ % slots_.size()].item.emplace(std::move(item));
            ++given_;
            idle = idle_;
        }
        // Every wake-up costs a switch of threads: only an idle thread is woken.
        if (idle > 0) {
            work_.notify_one();
        }
    }

    // The result of the oldest item not yet taken, once its read has ended; raises what that read
    // raised instead. There must be an item not yet taken.
    Result Take() {
        if (!ahead_) {
            return ReadItself();
        }
        Slot taken;
        {
            std::unique_lock lock(mutex_);
            Slot& slot = slots_[taken_ % slots_.size()];
            if (!slot.done) {
                awaited_ = &slot;
                done_.wait(lock, [&] { return slot.done; });
                awaited_ = nullptr;
            }
            taken = std::exchange(slot, Slot{});
            ++taken_;
        }
        if (taken.error) {
            std::rethrow_exception(taken.error);
        }
        return std::move(*taken.result);
    }

  private:
    using Clock = std::chrono::steady_clock;

    // Of this many reads that the owner does itself, so many must wait before reads run ahead: a
    // read from the page cache waits now and then too, when the system runs another thread.
    static constexpr int kReadsWatched = 16;
    static constexpr int kWaitsToReadAhead = 4;

    struct Slot {
        std::optional<Item> item;
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };

    // Reads the oldest item on the owner's thread while no thread runs, and watches how long it
    // takes.
    Result ReadItself() {
        Slot taken = std::exchange(slots_[taken_ % slots_.size()], Slot{});
        ++taken_;
        ++started_;
        const Clock::time_point start = Clock::now();
        const auto watch = [&] {
            waits_ += Clock::now() - start >= waitedRead_ ? 1 : 0;
            if (waits_ == kWaitsToReadAhead) {
                GoAhead();
            } else if (++watched_ == kReadsWatched) {
                watched_ = 0;
                waits_ = 0;
            }
        };
        try {
            Result result = read_(*taken.item);
            watch();
            return result;
        } catch (...) {
            watch();
            throw;
        }
    }

    // Reads wait for the device: the items given and not yet read go to threads of their own.
    void GoAhead() {
        ahead_ = true;
        // Counted before the first thread starts, which then moves started_ on.
        const std::size_t waiting = std::min(threads_, given_ - started_);
        while (pool_.size() < waiting) {
            pool_.emplace_back([this] { Work(); });
        }
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            work_.wait(lock, [this] { return stopping_ || started_ < given_; });
            --idle_;
            if (stopping_) {
                return;
            }
            // The slot is this thread's until it is done: Give fills only slots already taken.
            Slot& slot = slots_[started_++ % slots_.size()];
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr error;
            try {
                result.emplace(read_(*slot.item));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            slot.result = std::move(result);
            slot.error = std::move(error);
            slot.done = true;
            if (awaited_ == &slot) {
                done_.notify_one();
            }
        }
    }

    const Read read_;
    const std::size_t threads_;
    const std::chrono::microseconds waitedRead_;
    std::mutex mutex_;
    std::condition_variable work_;   // an item to read, or the end
    std::condition_variable done_;   // a read has ended
    std::vector<Slot> slots_;        // a ring: item n lives in slot n % size
    std::size_t given_ = 0;          // items given
    std::size_t started_ = 0;        // items whose read has begun
    std::size_t taken_ = 0;          // items taken; changed by the owner only, under the lock
    std::size_t idle_ = 0;           // pool threads waiting for an item
    const Slot* awaited_ = nullptr;  // the slot whose read the owner waits for
    bool stopping_ = false;
    // Whether reads run ahead; until then no thread runs, and the owner alone counts its reads.
    bool ahead_;
    int watched_ = 0;  // reads of the owner's in the current stretch of kReadsWatched
    int waits_ = 0;    // of those, the ones that waited
    // Last, so that the threads are joined before anything they use goes.
    std::vector<std::jthread> pool_;
};

// ReadEachInOrder one item at a time.
template <class Item, class Result, class Search, class OnResult>
void ReadItemsInOrder(Search&& search, typename ReadAhead<Item, Result>::Read read,
                      OnResult&& onResult, ReadAheadDepth depth) {
    ReadAhead<Item, Result> reads(std::move(read), depth);
    bool handingOver = false;
    const auto handOver = [&] {
        handingOver = true;
        onResult(reads.Take());
        handingOver = false;
    };
    try {
        search([&](Item item) {
            if (reads.Full()) {
                handOver();
            }
            reads.Give(std::move(item));
        });
    } catch (...) {
        if (handingOver) {
            throw;
        }
        // One-by-one reads would have handed these over before the search went on and failed.
        while (!reads.Empty()) {
            handOver();
        }
        throw;
    }
    while (!reads.Empty()) {
        handOver();
    }
}

// The results of a run of items read in a row, from its first, and the error of the read that
// ended it early.
template <class Result>
struct ReadRun {
    std::vector<Result> results;
    std::exception_ptr error;
};

// ReadEachInOrder over runs of depth.run items: each run read in a row by one thread and handed
// over whole, its results one at a time and a read's error after the results before it; the last
// run, and the run that a failing search leaves, may be shorter.
template <class Item, class Result, class Search, class OnResult>
void ReadRunsInOrder(Search& search, const std::function<Result(const Item&)>& read,
                     OnResult& onResult, ReadAheadDepth depth) {
    const std::size_t size = std::exchange(depth.run, 1);
    ReadItemsInOrder<std::vector<Item>, ReadRun<Result>>(
        [&](const auto& found) {
            std::vector<Item> run;
            try {
                search([&](Item item) {
                    run.push_back(std::move(item));
                    if (run.size() == size) {
                        found(std::exchange(run, {}));
                    }
                });
            } catch (...) {
                // One-by-one reads would have read the items found before the search failed.
                if (!run.empty()) {
                    found(std::exchange(run, {}));
                }
                throw;
            }
            if (!run.empty()) {
                found(std::exchange(run, {}));
            }
        },
        [&read](const std::vector<Item>& items) {
            ReadRun<Result> done;
            try {
                for (const Item& item : items) {
                    done.results.push_back(read(item));
                }
            } catch (...) {
                done.error = std::current_exception();
            }
            return done;
        },
        [&](ReadRun<Result> done) {
            for (Result& result : done.results) {
                onResult(std::move(result));
            }
            if (done.error) {
                std::rethrow_exception(done.error);
            }
        },
        depth);
}

// Reads the items that search finds ahead, and hands each result to onResult on the caller's
// thread, in the order found: exactly what a loop that reads each item as the search finds it
// hands over, errors included. search(found) calls found(item) for each item in turn. A read's
// error reaches the caller once the results before it have been handed over; the search's own
// error once the results of the items found before it have; an error of onResult at once. Every
// read has ended and every thread of the pool been joined when this returns or raises. With
// depth.run above one, the items are read in runs (ReadRunsInOrder).
template <class Item, class Result, class Search, class OnResult>
void ReadEachInOrder(Search&& search, typename ReadAhead<Item, Result>::Read read,
                     OnResult&& onResult, ReadAheadDepth depth = MachineReadAheadDepth()) {
    if (depth.run > 1) {
        ReadRunsInOrder<Item, Result>(search, read, onResult, depth);
    } else {
        ReadItemsInOrder<Item, Result>(search, std::move(read), onResult, depth);
    }
}

}  // namespace krv
