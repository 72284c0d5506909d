// The threads that the test's own process runs now: a test counts them before and after the work
// that may start threads, to see that none of them stayed.
#pragma once

#include <cstddef>

namespace krv::test {

std::size_t ThreadCount();

}  // namespace krv::test
