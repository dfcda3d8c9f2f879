// SPDX-License-Identifier: MIT
// The addresses of a page as the terminal keeps them: end to end in one
// buffer, each given back whole and in order, empty ones included; and an
// address the picture pattern found goes out as it is only when nothing in
// it needs escaping and it has no query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "album/AddressList.h"
#include "album/AlbumPage.h"
#include "album/PageAddresses.h"

namespace ardelon {
namespace {

TEST(AddressListTest, EveryAddressComesBackWholeAndInOrder) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"", "a.jpg"},  // an empty first address: the second starts at 0 too
        {"a.jpg", ""},
        {"a.jpg", "", "", "b.jpg"},
        {"http://h.test/1.jpg", "http://h.test/1.jpg"},  // repeats are kept
        {std::string(100000, 'x'), "y"},
    };
    for (const std::vector<std::string>& addresses : cases) {
        SCOPED_TRACE(::testing::PrintToString(addresses.size()) + " addresses");
        AddressList list;
        for (const std::string& address : addresses) list.Add(address);
        ASSERT_EQ(list.Count(), addresses.size());
        // The pictures read them 1-based, after the list gave back its spare room.
        const AlbumPictures pictures(std::move(list));
        ASSERT_EQ(pictures.Count(), static_cast<int>(addresses.size()));
        for (std::size_t k = 0; k < addresses.size(); ++k) {
            EXPECT_EQ(pictures.Listed(static_cast<int>(k + 1)), std::string_view(addresses[k])) << k;
            EXPECT_EQ(pictures.Address(static_cast<int>(k + 1)), WireAddress{addresses[k]}) << k;
        }
        EXPECT_EQ(pictures.Listed(0), std::nullopt);
        EXPECT_EQ(pictures.Listed(static_cast<int>(addresses.size() + 1)), std::nullopt);
    }
}

// Expected addresses from Python's urllib.parse.quote of the same bytes
// (quote('a b') = 'a%20b', quote('名'.encode('gbk')) = '%C3%FB').
TEST(AddressListTest, AnAddressGoesOutAsWrittenOnlyWhenNothingInItChanges) {
    struct Case {
        const char* reference;
        bool asWritten;
        const char* wire;  // WrittenAddress with the page in GBK
    };
    const Case cases[] = {
        {"pic/1.jpg", true, "pic/1.jpg"},
        {"http://h.test/a/b.jpg#top", true, "http://h.test/a/b.jpg#top"},
        {"100%.jpg", true, "100%.jpg"},  // "%" is left as written
        {"a b.jpg", false, "a%20b.jpg"},
        {"a`{}.jpg", false, "a%60%7B%7D.jpg"},
        {"a\".jpg", false, "a%22.jpg"},
        {"\xE5\x90\x8D.jpg", false, "%E5%90%8D.jpg"},       // 名 as UTF-8 in the path
        {"x.jpg?\xE5\x90\x8D=1", false, "x.jpg?%C3%FB=1"},  // and in a query, in the page's GBK
        {"x.jpg?n=1", false, "x.jpg?n=1"},                  // any query takes the long way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(WrittenAsIs(c.reference), c.asWritten);
        EXPECT_EQ(WrittenAddress(c.reference, platform::GbkEncoding()), c.wire);
    }
}

}  // namespace
}  // namespace ardelon
