// SPDX-License-Identifier: MIT
#include "cli/OptionValues.h"

#include "platform/http/HeaderText.h"

namespace ardelon {

std::optional<int> WholeNumberIn(std::string_view text, int min, int max) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int number = std::stoi(std::string(text));
    if (number < min || number > max) return std::nullopt;
    return number;
}

std::optional<std::uint64_t> ParseSize(std::string_view text) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (number > (UINT64_MAX - 9) / 10) return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (i == 0 || i + 1 < text.size()) return std::nullopt;
    int shift = 0;
    if (i < text.size()) {
        const std::string_view units = "kKmMgG";
        const std::size_t unit = units.find(text[i]);
        if (unit == std::string_view::npos) return std::nullopt;
        shift = 10 * static_cast<int>(unit / 2 + 1);
    }
    if (number == 0 || number > (UINT64_MAX >> shift)) return std::nullopt;
    return number << shift;
}

std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto digitsOnly = [](std::string_view digits) {
        return digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if ((whole.empty() && fraction.empty()) || whole.size() > 8 || !digitsOnly(whole) || !digitsOnly(fraction) ||
        (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    long long ms = whole.empty() ? 0 : std::stoll(std::string(whole)) * 1000;
    for (std::size_t i = 0, scale = 100; i < fraction.size() && scale > 0; ++i, scale /= 10) {
        ms += (fraction[i] - '0') * static_cast<long long>(scale);
    }
    if (ms > 366LL * 24 * 3600 * 1000) return std::nullopt;
    return std::chrono::milliseconds(ms);
}

std::optional<std::string> ParseProxy(std::string_view text) {
    if (platform::StartsWithIgnoringCase(text, "http://")) text.remove_prefix(7);
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (text.empty() || text.find_first_of("/@;=?# \t\r\n", 0) != std::string_view::npos ||
        text.find("://") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && text.find(']', colon) == std::string_view::npos) {
        const std::string_view port = text.substr(colon + 1);
        if (colon == 0 || port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(std::string(port)) > 65535) {
            return std::nullopt;
        }
    }
    for (unsigned char c : text) {
        if (c < 0x21 || c > 0x7e) return std::nullopt;
    }
    return std::string(text);
}

}  // namespace ardelon
