// SPDX-License-Identifier: MIT
// The SHA-256 digest, given its bytes in pieces of any size: the examples of
// FIPS 180-2 (appendix B) and of `printf ... | sha256sum`.
#include "platform/digest/Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

TEST(Sha256, DigestsOfKnownTextsInAnyPieces) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{100000}}) {
            Sha256 digest;
            for (std::size_t at = 0; at < c.text.size(); at += piece) {
                const std::string part = c.text.substr(at, piece);
                digest.Add(reinterpret_cast<const unsigned char*>(part.data()), part.size());
            }
            EXPECT_EQ(digest.Hex(), c.digest) << c.text.substr(0, 10) << " in pieces of " << piece;
            // Asked again, the same digest.
            EXPECT_EQ(digest.Hex(), c.digest);
        }
    }
}

}  // namespace
}  // namespace ardelon::platform
