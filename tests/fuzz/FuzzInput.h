// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/Types.h"

namespace ardelon::fuzz {

// Cuts one fuzzer input into the values a run needs: single bytes from the
// front for flags and small numbers, then texts separated by zero bytes. A
// program text never holds a zero byte, so the separator costs nothing and
// seed files stay readable: printf '\x01\x02abc\0b\0X' > seed.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size);

    // The next byte; 0 once the input is used up.
    uint8_t Byte();
    // The next byte read as a signed number, -128..127.
    int SignedByte();
    // The bytes up to the next zero byte (which is dropped), or to the end.
    Text Field();
    // Everything not taken yet, zero bytes included.
    std::string_view Rest();

private:
    std::string_view left_;
};

// Reports a broken property with the place it was checked, then aborts so
// that libFuzzer keeps the input as a crash artifact.
[[noreturn]] void Fail(const char* condition, const char* file, int line);

}  // namespace ardelon::fuzz

// A property every input must keep.
#define FUZZ_REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : ::ardelon::fuzz::Fail(#condition, __FILE__, __LINE__))
