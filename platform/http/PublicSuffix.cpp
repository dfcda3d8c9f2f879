// SPDX-License-Identifier: MIT
#include "platform/http/PublicSuffix.h"

#include <libpsl.h>

#include <string>

namespace ardelon::platform {
namespace {

// Loaded once and kept for the life of the process: a worker may still ask
// while the program ends.
const psl_ctx_t* List() {
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

}  // namespace

bool IsPublicSuffix(std::string_view domain) {
    const psl_ctx_t* list = List();
    if (!list) return true;
    const std::string name(domain);
    return psl_is_public_suffix(list, name.c_str()) != 0;
}

}  // namespace ardelon::platform
