// SPDX-License-Identifier: MIT
#include "album/SizeBounds.h"

namespace ardelon {
namespace {

// Turns a picture's byte count into the reason for skipping it, or an empty string when it may
// stay; an unset bound rejects nothing, and a size equal to a bound passes.
std::string Bytes(std::uint64_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

}  // namespace

std::string SizeBounds::AnnouncedOutside(std::uint64_t size) const {
    if (most && size > *most) return Bytes(size) + " announced, more than the most of " + Bytes(*most);
    if (least && size < *least) return Bytes(size) + " announced, fewer than the least of " + Bytes(*least);
    return {};
}

std::string SizeBounds::ComingOutside(std::uint64_t size) const {
    // The least is not tested here, since a body still arriving may yet reach it; WholeOutside
    // tests it at the end.
    if (most && size > *most) return "more than the most of " + Bytes(*most) + " came";
    return {};
}

std::string SizeBounds::WholeOutside(std::uint64_t size) const {
    if (least && size < *least) return Bytes(size) + " came, fewer than the least of " + Bytes(*least);
    return ComingOutside(size);
}

}  // namespace ardelon
