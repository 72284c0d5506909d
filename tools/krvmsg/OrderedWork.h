// Work over a list of items on the machine's cores, its results handed over in the list's
// order on the calling thread, with a bounded number of results waiting.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace krvmsg {

// Calls work(i) for each i in [0, count) on a few threads, and deliver(i, result) on the calling
// thread for i = 0, 1, 2, ... as the results come in. The threads take the items in runs of
// kRun, so that they meet seldom, and run at most kAhead runs beyond the one being delivered,
// so that memory stays bounded whatever count is. An error that work raises reaches the caller
// when its item's turn comes; one that deliver raises ends the threads first. Every thread has
// ended when this returns.
template <typename Result>
void RunInOrder(std::size_t count, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& deliver) {
    constexpr std::size_t kRun = 16;
    constexpr std::size_t kAhead = 8;
    const std::size_t runs = (count + kRun - 1) / kRun;
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), runs);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            Result result = work(i);
            deliver(i, result);
        }
        return;
    }
    // The results of one run, and the error that ended it early.
    struct Slot {
        std::vector<Result> results;
        std::exception_ptr error;
        bool filled = false;
    };
    std::vector<Slot> slots(kAhead);
    std::mutex mutex;
    std::condition_variable done;  // a slot was filled
    std::condition_variable room;  // a slot was emptied, or the work ends
    std::size_t next = 0;
    std::size_t delivered = 0;
    bool stop = false;
    const auto worker = [&] {
        for (;;) {
            std::unique_lock lock(mutex);
            room.wait(lock, [&] { return stop || next == runs || next < delivered + kAhead; });
            if (stop || next == runs) {
                return;
            }
            const std::size_t run = next++;
            lock.unlock();
            Slot slot;
            try {
                for (std::size_t item = run * kRun; item < std::min(count, (run + 1) * kRun);
                     ++item) {
                    slot.results.push_back(work(item));
                }
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.filled = true;
            lock.lock();
            slots[run % kAhead] = std::move(slot);
            if (run == delivered) {
                done.notify_one();
            }
        }
    };
    // Declared after what the threads use, so that they are joined before it goes; the stopper
    // below lets them end first, also when an error leaves the loop early.
    std::vector<std::jthread> pool;
    struct Stopper {
        std::mutex& mutex;
        bool& stop;
        std::condition_variable& room;
        ~Stopper() {
            const std::lock_guard lock(mutex);
            stop = true;
            room.notify_all();
        }
    };
    for (std::size_t i = 0; i < threads; ++i) {
        pool.emplace_back(worker);
    }
    const Stopper stopper{mutex, stop, room};
    for (std::size_t run = 0; run < runs; ++run) {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            Slot& waiting = slots[run % kAhead];
            done.wait(lock, [&] { return waiting.filled; });
            slot = std::move(waiting);
            waiting = Slot();
            ++delivered;
            room.notify_all();
        }
        for (std::size_t at = 0; at < slot.results.size(); ++at) {
            deliver(run * kRun + at, slot.results[at]);
        }
        if (slot.error) {
            std::rethrow_exception(slot.error);
        }
    }
}

}  // namespace krvmsg
