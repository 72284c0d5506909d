// The threads that the test's own process runs now: a test counts them before and after the work
// that may start threads, to see that none of them stayed.
#pragma once

#include <cstddef>

namespace krv::test {

std::size_t ThreadCount();

// The count once the threads that have been joined have left the process, for a check that none
// stayed: the system still lists a joined thread for a moment while it ends (on Linux its join
// returns once it has let go of the process's memory, before it leaves the thread list). Waits at
// most a second for the count to come down to expected, and returns the count then.
std::size_t ThreadCountOnceJoinedEnd(std::size_t expected);

}  // namespace krv::test
