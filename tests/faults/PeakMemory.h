// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>

#include <cstddef>

namespace ardelon::test {

// The peak memory of the largest child process this test process has waited
// for, in bytes.
inline std::size_t PeakChildMemory() {
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return static_cast<std::size_t>(children.ru_maxrss) * 1024;  // ru_maxrss is in KiB
}

// A memory bound for a program of this build: AddressSanitizer's shadow
// memory takes about as much again, and its quarantine keeps up to 256 MiB
// of freed memory (its default) from being used again.
inline constexpr std::size_t MemoryBound(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    return 2 * bytes + (std::size_t{256} << 20);
#else
    return bytes;
#endif
}

}  // namespace ardelon::test
