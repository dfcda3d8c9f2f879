// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/regex/UserPattern.h"

#include <pcre2.h>

namespace ardelon::platform {
namespace {

// Bounds of one search, so that a pattern that backtracks without end fails
// instead of eating the machine: the engine's usual step count, and at most
// 256 MiB of backtracking memory (in KiB).
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;

// The length of the UTF-8 character that begins with `lead`.
size_t CharacterLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

struct UserPattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    uint32_t piece = 0;  // the group each match gives
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

UserPattern::UserPattern(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
UserPattern::~UserPattern() = default;
UserPattern::UserPattern(UserPattern&&) noexcept = default;
UserPattern& UserPattern::operator=(UserPattern&&) noexcept = default;

std::optional<UserPattern> UserPattern::Compile(std::string_view utf8, std::string& error) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    auto compiled = std::make_unique<Compiled>();
    compiled->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), PCRE2_UTF, &code, &offset, nullptr);
    if (!compiled->code) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(code, message, sizeof message) < 0) message[0] = 0;
        error = reinterpret_cast<const char*>(message) + std::string(" at offset ") + std::to_string(offset);
        return std::nullopt;
    }
    compiled->context = pcre2_match_context_create(nullptr);
    if (!compiled->context) {
        error = "out of memory";
        return std::nullopt;
    }
    pcre2_set_match_limit(compiled->context, kMatchLimit);
    pcre2_set_heap_limit(compiled->context, kHeapLimitKiB);
    uint32_t groups = 0;
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    const int named = pcre2_substring_number_from_name(compiled->code, reinterpret_cast<PCRE2_SPTR>("url"));
    compiled->piece = named > 0 ? static_cast<uint32_t>(named) : (groups > 0 ? 1 : 0);
    return UserPattern(std::move(compiled));
}

std::vector<std::string> UserPattern::Pieces(std::string_view utf8) const {
    std::vector<std::string> pieces;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    if (!data) return pieces;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(utf8.data());
    size_t start = 0;
    while (start <= utf8.size()) {
        const int found = pcre2_match(compiled_->code, subject, utf8.size(), start, 0, data, compiled_->context);
        if (found < 0) break;  // no further match, an ill-formed subject or a limit reached
        const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(data);
        const PCRE2_SIZE from = spans[2 * compiled_->piece];
        const PCRE2_SIZE to = spans[2 * compiled_->piece + 1];
        if (from != PCRE2_UNSET) pieces.emplace_back(utf8.substr(from, to - from));
        // An empty match moves on by one character, so it never repeats.
        if (spans[1] > spans[0]) {
            start = spans[1];
        } else if (spans[1] < utf8.size()) {
            start = spans[1] + CharacterLength(static_cast<unsigned char>(utf8[spans[1]]));
        } else {
            break;
        }
    }
    pcre2_match_data_free(data);
    return pieces;
}

}  // namespace ardelon::platform
