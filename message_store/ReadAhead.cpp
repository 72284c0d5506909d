#include "message_store/ReadAhead.h"

namespace krv {
namespace {

// Reads that wait for the device beside those that work: a disk answers 16 reads at once about
// twice as fast as one after another, and more gain little.
constexpr std::size_t kDeviceQueueDepth = 14;

// A read of a message's first bytes from the page cache takes some ten microseconds natively and
// under a hundred under Wine; from a solid-state disk most take a few hundred.
constexpr std::chrono::microseconds kWaitedRead{250};

std::size_t Cores() {
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace

ReadAheadDepth MachineReadAheadDepth() {
    const std::size_t threads = Cores() + kDeviceQueueDepth;
    return {threads, 2 * threads, kWaitedRead};
}

// Runs of this many page-cache reads cost several times a hand-over from one thread to another.
constexpr std::size_t kRun = 16;

// The owner is woken for each run of work handed over, at the cost of a switch of threads on a
// core that the work wants: runs four times as long wake it a quarter as often, and a window of
// them still holds only a few hundred results.
constexpr std::size_t kWorkRun = 4 * kRun;

ReadAheadDepth MachineWorkDepth() {
    return {Cores(), 2 * Cores(), std::chrono::microseconds(0), kWorkRun};
}

ReadAheadDepth MachineRunsReadAheadDepth() {
    ReadAheadDepth depth = MachineReadAheadDepth();
    depth.waitedRead = std::chrono::microseconds(0);
    depth.run = kRun;
    return depth;
}

}  // namespace krv
