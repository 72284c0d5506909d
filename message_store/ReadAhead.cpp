#include "message_store/ReadAhead.h"

namespace krv {
namespace {

// Reads that wait for the device beside those that work: a disk answers 16 reads at once about
// twice as fast as one after another, and more gain little.
constexpr std::size_t kDeviceQueueDepth = 14;

}  // namespace

ReadAheadDepth MachineReadAheadDepth() {
    const std::size_t threads =
        std::max(std::thread::hardware_concurrency(), 1u) + kDeviceQueueDepth;
    return {threads, 2 * threads};
}

}  // namespace krv
