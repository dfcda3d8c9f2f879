// SPDX-License-Identifier: MIT
// The pictures of a page's markup and how their addresses are read; no server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "album/PageAddresses.h"
#include "album/PageMarkup.h"

namespace ardelon {
namespace {

// The first choice of each picture of `html`.
std::vector<std::string> FirstChoices(const std::string& html) {
    std::vector<std::string> firsts;
    // front() needs a non-empty list, so this relies on ReadPageMarkup leaving out a picture that
    // has no address instead of adding an empty entry. The loop binds to a member of the returned
    // object, which keeps that object alive until the loop ends.
    for (const std::vector<std::string>& choices : ReadPageMarkup(html).pictures) firsts.push_back(choices.front());
    return firsts;
}

// An address runs up to white space, which is why the comma in "w=1,2" survives, while after a
// descriptor a comma separates even without a space, as in "1x,b.jpg". A candidate without a
// descriptor still takes part: a plain a.jpg loses to 2x, and of two plain ones the first stays.
TEST(PageMarkupTest, LargestSrcsetCandidate) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.jpg 480w, b.jpg 1600w, c.jpg 800w", "b.jpg"},
        {"a.jpg, b.jpg 2x, c.jpg 1.5x", "b.jpg"},
        {"a.jpg 1x,b.jpg 3x", "b.jpg"},
        // Widths win over densities; equals keep the first.
        {"a.jpg 3x, b.jpg 100w", "b.jpg"},
        {"a.jpg 2x, b.jpg 2x", "a.jpg"},
        // Commas inside an address stay; a trailing comma ends it.
        {"https://h/i.jpg?w=1,2 1w, https://h/j.jpg?w=3,4 2w", "https://h/j.jpg?w=3,4"},
        {"a.jpg, b.jpg", "a.jpg"},
        {"  \n a.jpg 10w ,  ", "a.jpg"},
    };
    for (const auto& [srcset, largest] : cases) EXPECT_EQ(LargestCandidate(srcset), largest) << srcset;
    // A list of nothing but separators gives no value, which callers can tell apart from an empty
    // address.
    EXPECT_EQ(LargestCandidate(" , ,"), std::nullopt);
}

// The last extension of the path decides, in any letter case, once query and fragment are cut off.
// So "b.png?size=large" passes, while "x?f=a.jpg" fails because its picture name is only in the
// query. A bare ".jpg" has no name before the extension and fails too.
TEST(PageMarkupTest, PictureFilesAreJudgedByTheirExtension) {
    for (const char* address : {"a.jpg", "/x/A.JPEG", "b.png?size=large", "c.GIF#top", "d.webp", "e.avif", "f.Bmp"}) {
        EXPECT_TRUE(NamesPictureFile(address)) << address;
    }
    for (const char* address : {"page.html", "a.jpg.html", "/jpg", "x?f=a.jpg", ".jpg", "photo"}) {
        EXPECT_FALSE(NamesPictureFile(address)) << address;
    }
}

TEST(PageMarkupTest, OneAddressPerPictureTheOneABrowserLoadsAtFullSize) {
    // Each row sets sources against each other. A link to a picture file beats the thumbnail
    // inside it, but a link to a page does not. For picture 4 the 1200w candidate of data-srcset
    // beats both data-src and the blank src. In the picture element, 1600w from the first source
    // beats 1200w from the second and the img's own src.
    const std::string html = R"(<html><head>
<meta property="og:image" content="https://h/cover.jpg"><meta name="description" content="x.jpg">
</head><body>
<a href="/full/1.JPG"><img src="/thumb/1.jpg" srcset="/thumb/1@2x.jpg 2x"></a>
<a href="/page/2.html"><img src="/thumb/2.jpg"></a>
<img src="data:image/gif;base64,R0lGOD" data-src="/lazy/3.jpg">
<img src="/blank.gif" data-srcset="/lazy/4-400.jpg 400w, /lazy/4-1200.jpg 1200w" data-src="/lazy/4.jpg">
<img src="/s/5.jpg" srcset="/s/5-1x.jpg 1x, /s/5-2x.jpg 2x">
<picture><source type="image/avif" srcset="/p/6-800.avif 800w, /p/6-1600.avif 1600w">
<source srcset="/p/6-1200.jpg 1200w"><img src="/p/6.jpg"></picture>
<img data-lazy-src="/lazy/7.jpg"><img data-original="/lazy/8.jpg"><img alt="none">
</body></html>)";
    // The order is that of the document, so index 3 below is the lazy picture 3, after the cover,
    // 1 and 2. The description meta and the img with only an alt add no entry.
    EXPECT_EQ(FirstChoices(html), (std::vector<std::string>{"https://h/cover.jpg", "/full/1.JPG", "/thumb/2.jpg",
                                                            "/lazy/3.jpg", "/lazy/4-1200.jpg", "/s/5-2x.jpg",
                                                            "/p/6-1600.avif", "/lazy/7.jpg", "/lazy/8.jpg"}));
    // A placeholder stays behind as the last choice.
    EXPECT_EQ(ReadPageMarkup(html).pictures[3],
              (std::vector<std::string>{"/lazy/3.jpg", "data:image/gif;base64,R0lGOD"}));
}

TEST(PageMarkupTest, BaseAndNextPages) {
    // Of two base elements the first counts. rel is read as a list of words in any letter case, so
    // "Next Prefetch" names a next page while "prev" and "nofollow" do not. The link inside the
    // script is text, not markup, and must not show up.
    const PageMarkup markup = ReadPageMarkup(
        R"(<head><base href="/b/"><base href="/second/"><link rel="prev" href="0.html">
<LINK REL="Next Prefetch" href="2.html"></head><body><a rel="nofollow" href="x.html"></a>
<a class="n" rel="next" href="2b.html">more</a><script>var s = '<a rel="next" href="s.html">';</script></body>)");
    EXPECT_EQ(markup.base, "/b/");
    // Addresses are kept as written, not yet resolved against the base.
    EXPECT_EQ(markup.next, (std::vector<std::string>{"2.html", "2b.html"}));
    EXPECT_EQ(ReadPageMarkup("<p>none</p>").base, std::nullopt);
}

TEST(PageAddressesTest, RelativeAddressesAsABrowserReadsThem) {
    // Expected values from Python's urllib.parse.urljoin(base, reference)
    // (the fragment row without its fragment, which no request sends).
    const std::vector<std::vector<std::string>> cases = {
        {"http://h.test/g/a/page.html", "pic.jpg", "http://h.test/g/a/pic.jpg"},
        {"http://h.test/g/a/page.html", "../up.jpg", "http://h.test/g/up.jpg"},
        {"http://h.test/g/a/page.html", "/root.jpg", "http://h.test/root.jpg"},
        {"https://h.test/g/page.html", "//cdn.test/x.jpg", "https://cdn.test/x.jpg"},
        {"http://h.test/g/page.html?p=2", "?p=3", "http://h.test/g/page.html?p=3"},
        {"http://h.test/base/dir/", "img/1.jpg", "http://h.test/base/dir/img/1.jpg"},
        {"http://h.test/a/b/c", "../../../../x.jpg", "http://h.test/x.jpg"},
        {"http://h.test/g/", "pic.jpg#frag", "http://h.test/g/pic.jpg"},
    };
    for (const std::vector<std::string>& c : cases) {
        // No base href is given, so the page's own address serves as the base.
        const std::optional<platform::Url> base = PageBase(c[0], std::nullopt);
        // The base is dereferenced below, so a missing one has to end the test here; EXPECT_TRUE
        // would carry on into an empty optional.
        ASSERT_TRUE(base) << c[0];
        EXPECT_EQ(RequestAddress(*base, c[1]), c[2]) << c[0] << " + " << c[1];
    }
    const std::optional<platform::Url> base = PageBase("http://h.test/g/page.html", std::nullopt);
    ASSERT_TRUE(base);
    // These carry a scheme of their own that is not http or https, so they are refused instead of
    // being joined to the page's path.
    for (const char* other : {"data:image/png;base64,AAAA", "javascript:void(0)", "mailto:a@h.test", "ftp://h/x.jpg"}) {
        EXPECT_EQ(RequestAddress(*base, other), std::nullopt) << other;
    }
    // Choices are tried in order and one that cannot be requested is passed over: "data:,x" gives
    // nothing, so "a.jpg" is resolved instead.
    EXPECT_EQ(FirstRequestAddress(*base, {"data:,x", "a.jpg"}), "http://h.test/g/a.jpg");
}

// One picture written with and without its scheme's own port is one address,
// so it is fetched once and noted once (the addresses as node's
// `new URL(reference, base).href` writes them).
TEST(PageAddressesTest, TheSchemesOwnPortMakesNoSecondAddress) {
    // A port is dropped only where it is the default of the scheme finally used: 80 for http, 443
    // for https. In the third row the reference takes https from the base before its 443 is
    // judged. Port 80 under https stays, since leaving it out would mean 443.
    const std::vector<std::vector<std::string>> cases = {
        {"http://h.test/g/", "http://h.test:80/a.jpg", "http://h.test/a.jpg"},
        {"http://h.test:80/g/", "a.jpg", "http://h.test/g/a.jpg"},
        {"https://h.test:443/g/", "//h.test:443/a.jpg", "https://h.test/a.jpg"},
        {"http://h.test:8080/g/", "a.jpg", "http://h.test:8080/g/a.jpg"},
        {"https://h.test/g/", "https://h.test:80/a.jpg", "https://h.test:80/a.jpg"},
    };
    for (const std::vector<std::string>& c : cases) {
        const std::optional<platform::Url> base = PageBase(c[0], std::nullopt);
        ASSERT_TRUE(base) << c[0];
        EXPECT_EQ(RequestAddress(*base, c[1]), c[2]) << c[0] << " + " << c[1];
    }
}

TEST(PageAddressesTest, BaseHrefIsReadAgainstThePage) {
    // urljoin("http://h.test/g/page.html", "/other/") is "http://h.test/other/",
    // and urljoin of that with "b.jpg" is "http://h.test/other/b.jpg".
    const std::optional<platform::Url> base = PageBase("http://h.test/g/page.html", std::string("/other/"));
    ASSERT_TRUE(base);
    EXPECT_EQ(RequestAddress(*base, "b.jpg"), "http://h.test/other/b.jpg");
    // A base that does not resolve leaves the page's own address.
    const std::optional<platform::Url> kept = PageBase("http://h.test/g/page.html", std::string("javascript:x"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(RequestAddress(*kept, "b.jpg"), "http://h.test/g/b.jpg");
    // A bad base href can fall back on the page's address, but when that address itself cannot be
    // read there is nothing to resolve against, so no base comes back.
    EXPECT_EQ(PageBase("not an address", std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ardelon
