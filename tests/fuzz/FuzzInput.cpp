// SPDX-License-Identifier: MIT
#include "tests/fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace ardelon::fuzz {

FuzzInput::FuzzInput(const uint8_t* data, size_t size) : left_(reinterpret_cast<const char*>(data), size) {}

uint8_t FuzzInput::Byte() {
    if (left_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(left_.front());
    left_.remove_prefix(1);
    return byte;
}

// Bytes from 0x80 up turn negative: 0xFF gives -1.
int FuzzInput::SignedByte() { return static_cast<int8_t>(Byte()); }

Text FuzzInput::Field() {
    const size_t zero = left_.find('\0');
    const Text field(left_.substr(0, zero));
    // Unlike substr, remove_prefix does not clip npos, so a field that runs to the end needs the
    // real size; from "ab\0c" three bytes go and "c" stays.
    left_.remove_prefix(zero == std::string_view::npos ? left_.size() : zero + 1);
    return field;
}

std::string_view FuzzInput::Rest() {
    // Still points into the caller's buffer, so it must not outlive that.
    const std::string_view rest = left_;
    left_ = {};
    return rest;
}

void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    // Flushed first because abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace ardelon::fuzz
