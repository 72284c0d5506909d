// Work over a list of items on the machine's cores, its results handed over in the list's
// order on the calling thread, with a bounded number of results waiting.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace krvmsg {

// Calls work(i) for each i in [0, count) on a few threads, and deliver(i, result) on the calling
// thread for i = 0, 1, 2, ... as each result comes in. The threads run at most `ahead` items
// beyond the last one delivered, so that memory stays bounded whatever count is. An error that
// work raises reaches the caller when its item's turn comes; one that deliver raises ends the
// threads first. Every thread has ended when this returns.
template <typename Result>
void RunInOrder(std::size_t count, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& deliver, std::size_t ahead = 64) {
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            Result result = work(i);
            deliver(i, result);
        }
        return;
    }
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
    };
    std::vector<Slot> slots(ahead);
    std::mutex mutex;
    std::condition_variable done;  // a slot was filled
    std::condition_variable room;  // a slot was emptied, or the work ends
    std::size_t next = 0;
    std::size_t delivered = 0;
    bool stop = false;
    const auto worker = [&] {
        for (;;) {
            std::unique_lock lock(mutex);
            room.wait(lock, [&] { return stop || next == count || next < delivered + ahead; });
            if (stop || next == count) {
                return;
            }
            const std::size_t item = next++;
            lock.unlock();
            Slot slot;
            try {
                slot.result.emplace(work(item));
            } catch (...) {
                slot.error = std::current_exception();
            }
            lock.lock();
            slots[item % ahead] = std::move(slot);
            done.notify_all();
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
    {
        const Stopper stopper{mutex, stop, room};
        for (std::size_t item = 0; item < count; ++item) {
            Slot slot;
            {
                std::unique_lock lock(mutex);
                Slot& waiting = slots[item % ahead];
                done.wait(lock, [&] { return waiting.result || waiting.error; });
                slot = std::move(waiting);
                waiting = Slot();
                ++delivered;
                room.notify_all();
            }
            if (slot.error) {
                std::rethrow_exception(slot.error);
            }
            deliver(item, *slot.result);
        }
    }
}

}  // namespace krvmsg
