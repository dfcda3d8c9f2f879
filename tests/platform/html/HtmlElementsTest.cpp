// SPDX-License-Identifier: MIT
#include "platform/html/HtmlElements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

// The src of every <img>, in document order.
std::vector<std::string> ImageSources(const std::string& html) {
    std::vector<std::string> sources;
    for (const HtmlElement& element : ReadHtmlElements(html)) {
        if (element.name != "img") continue;
        const std::string* src = element.Attribute("src");
        // An image without the attribute still adds an entry, so it shows up in a comparison
        // instead of shortening the list.
        sources.push_back(src ? *src : "(none)");
    }
    return sources;
}

TEST(HtmlElementsTest, OnlyMarkupIsReadAsElements) {
    // What a browser running scripts builds no element from: script and style
    // text, comments, textarea and noscript content, template content.
    const std::string html =
        "<html><head><script>document.write('<img src=\"script.jpg\">'); if (a</b) {}</script>"
        "<style>/* <img src=\"style.jpg\"> */</style></head><body>"
        "<!-- <img src=\"comment.jpg\"> --><img src=\"1.jpg\">"
        "<textarea><img src=\"textarea.jpg\"></textarea><noscript><img src=\"noscript.jpg\"></noscript>"
        "<template><img src=\"template.jpg\"></template><img src=\"2.jpg\"></body></html>";
    // Comparing the whole list checks order and count too: 2.jpg appears only if reading resumes
    // after the textarea, noscript and template content.
    EXPECT_EQ(ImageSources(html), (std::vector<std::string>{"1.jpg", "2.jpg"}));
}

TEST(HtmlElementsTest, AttributesAreDecodedAndNamesLowerCase) {
    const std::vector<HtmlElement> elements =
        ReadHtmlElements("<IMG SRC=\"a.jpg?x=1&amp;y=&#50;\" Data-Src='b&#x2F;c.jpg' alt=unquoted>");
    // Found by name, not by position, because the parser also returns the html and body elements
    // that the input never writes. The pointer refers into elements, so that vector must outlive
    // it.
    const HtmlElement* img = nullptr;
    for (const HtmlElement& element : elements) {
        if (element.name == "img") img = &element;
    }
    ASSERT_NE(img, nullptr);
    ASSERT_NE(img->Attribute("src"), nullptr);
    // &amp;amp; gives "&" and &amp;#50; is decimal 50, the character "2", so y=&amp;#50; reads as
    // y=2.
    EXPECT_EQ(*img->Attribute("src"), "a.jpg?x=1&y=2");
    ASSERT_NE(img->Attribute("data-src"), nullptr);
    EXPECT_EQ(*img->Attribute("data-src"), "b/c.jpg");
    // A missing attribute is a null pointer, which keeps it distinct from one that is present but
    // empty.
    EXPECT_EQ(img->Attribute("srcset"), nullptr);
}

TEST(HtmlElementsTest, ParentsLeadToTheEnclosingElements) {
    const std::vector<HtmlElement> elements =
        ReadHtmlElements("<body><a href=\"full.jpg\"><span><img src=\"thumb.jpg\"></span></a><img src=\"x.jpg\">");
    std::vector<std::string> chains;
    for (const HtmlElement& element : elements) {
        if (element.name != "img") continue;
        std::string chain;
        // parent is an index into the same vector, so the walk climbs from the innermost element
        // outwards until kNoParent.
        for (size_t at = element.parent; at != HtmlElement::kNoParent; at = elements[at].parent) {
            chain += elements[at].name + " ";
        }
        chains.push_back(chain);
    }
    // The second image follows the closing a tag, so its chain must not contain span or a.
    EXPECT_EQ(chains, (std::vector<std::string>{"span a body html ", "body html "}));
}

TEST(HtmlElementsTest, UnicodeSurvivesAndBrokenInputGivesWhatCame) {
    // The last alt value is never closed, so the input ends inside a tag. Only the first image is
    // checked; what becomes of the cut one is left open.
    const std::vector<std::string> sources = ImageSources("<img src=\"图片/一.jpg\"><p><img src=\"cut.jpg\" alt=\"");
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources[0], "图片/一.jpg");
    EXPECT_TRUE(ReadHtmlElements("").empty());
}

TEST(HtmlElementsTest, DeepNestingStaysBounded) {
    // A hostile page nests a hundred thousand elements: the parser stops at
    // its depth limit instead of building (and walking) all of them.
    std::string html;
    for (int i = 0; i < 100000; ++i) html += "<div>";
    html += "<img src=\"deep.jpg\">";
    const std::vector<HtmlElement> elements = ReadHtmlElements(html);
    // The bound is a loose ceiling far below the 100000 divs, not the parser's exact limit, and
    // the test doesn't say whether the innermost image is kept.
    EXPECT_LT(elements.size(), 1000u);
}

}  // namespace
}  // namespace ardelon::platform
