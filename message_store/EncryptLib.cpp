#include "message_store/EncryptLib.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define KRV_XOR_SSE2 1
#endif

namespace krv {
namespace {

// Bytes that one step of the wide loop combines.
constexpr std::size_t kStep = 64;
// Below this count the byte loop is as quick as building a pattern.
constexpr std::size_t kWideFrom = 2 * kStep;
// Keys up to this length are repeated into a pattern on the stack; a longer key is its own
// pattern, taken in runs.
constexpr std::size_t kMaxPatternKey = 256;
// The pattern: the key repeated to a period of at least kStep bytes, and kStep bytes more, so
// that kStep bytes of it follow every position inside one period.
constexpr std::size_t kPatternCapacity = (kStep + kMaxPatternKey - 1) + kStep;

// buffer[0, 16) ^= pattern[0, 16); neither needs any alignment.
inline void Xor16(std::uint8_t* buffer, const std::uint8_t* pattern) {
#ifdef KRV_XOR_SSE2
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer));
    const __m128i key = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer), _mm_xor_si128(data, key));
#else
    std::uint64_t data[2];
    std::uint64_t key[2];
    std::memcpy(data, buffer, 16);
    std::memcpy(key, pattern, 16);
    data[0] ^= key[0];
    data[1] ^= key[1];
    std::memcpy(buffer, data, 16);
#endif
}

inline void Xor64(std::uint8_t* buffer, const std::uint8_t* pattern) {
    Xor16(buffer, pattern);
    Xor16(buffer + 16, pattern + 16);
    Xor16(buffer + 32, pattern + 32);
    Xor16(buffer + 48, pattern + 48);
}

// buffer[0, count) ^= pattern[0, count), the two apart.
void XorRun(std::uint8_t* buffer, const std::uint8_t* pattern, std::size_t count) {
    std::size_t i = 0;
    for (; count - i >= kStep; i += kStep) {
        Xor64(buffer + i, pattern + i);
    }
    for (; count - i >= 16; i += 16) {
        Xor16(buffer + i, pattern + i);
    }
    for (; i < count; ++i) {
        buffer[i] ^= pattern[i];
    }
}

// A key short enough to repeat on the stack: the buffer is combined kStep bytes at a time, from
// a 16-byte boundary of its own, with the pattern read from the current key phase on.
void XorWithPattern(std::span<const std::uint8_t> key, std::uint8_t* buffer, std::size_t count) {
    const std::size_t length = key.size();
    const std::size_t period = (kStep + length - 1) / length * length;
    const std::size_t patternLength = period + kStep;
    std::uint8_t pattern[kPatternCapacity];
    std::memcpy(pattern, key.data(), length);
    for (std::size_t filled = length; filled < patternLength;) {
        const std::size_t copy = filled < patternLength - filled ? filled : patternLength - filled;
        std::memcpy(pattern + filled, pattern, copy);
        filled += copy;
    }

    std::size_t phase = 0;  // stays below period, so kStep pattern bytes follow it
    const auto misalignment = reinterpret_cast<std::uintptr_t>(buffer) % 16;
    const std::size_t head = misalignment == 0 ? 0 : 16 - misalignment;
    for (; phase < head; ++phase) {
        buffer[phase] ^= pattern[phase];
    }
    buffer += head;
    count -= head;
    for (; count >= kStep; count -= kStep) {
        Xor64(buffer, pattern + phase);
        buffer += kStep;
        phase += kStep;
        phase -= phase >= period ? period : 0;
    }
    XorRun(buffer, pattern + phase, count);
}

// A long key is its own pattern: the buffer is combined with it in runs up to the key's end.
void XorWithKey(std::span<const std::uint8_t> key, std::uint8_t* buffer, std::size_t count) {
    while (count > 0) {
        const std::size_t run = count < key.size() ? count : key.size();
        XorRun(buffer, key.data(), run);
        buffer += run;
        count -= run;
    }
}

}  // namespace

void XorScramble(std::span<const std::uint8_t> key, std::uint8_t* buffer, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    const auto total = static_cast<std::size_t>(count);
    if (total < kWideFrom) {
        std::size_t j = 0;
        for (std::size_t i = 0; i < total; ++i) {
            buffer[i] ^= key[j];
            if (++j == key.size()) {
                j = 0;
            }
        }
    } else if (key.size() <= kMaxPatternKey) {
        XorWithPattern(key, buffer, total);
    } else {
        XorWithKey(key, buffer, total);
    }
}

}  // namespace krv
