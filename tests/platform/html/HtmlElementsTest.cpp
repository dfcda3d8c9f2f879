// SPDX-License-Identifier: MIT
#include "platform/html/HtmlElements.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

// One element as a reading told it: its attributes, and for an <img> the
// names of the elements open around it, innermost first.
struct ReadElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string enclosing;
};

// Records every element, and checks that each end closes what was opened.
class Recorder : public HtmlElementVisitor {
public:
    void Open(const HtmlElement& element) override {
        ReadElement read{std::string(element.name), {}, {}};
        for (const char* const* at = element.attributes; at[0]; at += 2) {
            if (const std::optional<std::string_view> value = element.Attribute(at[0])) {
                read.attributes[at[0]] = std::string(*value);
            }
        }
        if (element.name == "img") {
            for (auto open = open_.rbegin(); open != open_.rend(); ++open) read.enclosing += *open + " ";
        }
        elements.push_back(std::move(read));
        open_.emplace_back(element.name);
    }
    void Close(std::string_view name) override {
        ASSERT_FALSE(open_.empty());
        EXPECT_EQ(open_.back(), name);
        open_.pop_back();
    }
    size_t StillOpen() const { return open_.size(); }

    std::vector<ReadElement> elements;

private:
    std::vector<std::string> open_;
};

std::vector<ReadElement> Elements(const std::string& html, HtmlReadEnd expectedEnd = HtmlReadEnd::Whole) {
    Recorder recorder;
    EXPECT_EQ(ReadHtmlElements(html, recorder), expectedEnd);
    EXPECT_EQ(recorder.StillOpen(), 0u);
    return recorder.elements;
}

// The src of every <img>, in document order.
std::vector<std::string> ImageSources(const std::string& html, HtmlReadEnd expectedEnd = HtmlReadEnd::Whole) {
    std::vector<std::string> sources;
    for (const ReadElement& element : Elements(html, expectedEnd)) {
        if (element.name != "img") continue;
        const auto src = element.attributes.find("src");
        sources.push_back(src != element.attributes.end() ? src->second : "(none)");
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
    const std::vector<ReadElement> elements =
        Elements("<IMG SRC=\"a.jpg?x=1&amp;y=&#50;\" Data-Src='b&#x2F;c.jpg' alt=unquoted ISMAP>");
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.back().name, "img");
    EXPECT_EQ(elements.back().attributes,
              (std::map<std::string, std::string>{
                  {"src", "a.jpg?x=1&y=2"}, {"data-src", "b/c.jpg"}, {"alt", "unquoted"}, {"ismap", ""}}));
}

TEST(HtmlElementsTest, ParentsLeadToTheEnclosingElements) {
    std::vector<std::string> chains;
    for (const ReadElement& element :
         Elements("<body><a href=\"full.jpg\"><span><img src=\"thumb.jpg\"></span></a><img src=\"x.jpg\">")) {
        if (element.name == "img") chains.push_back(element.enclosing);
    }
    EXPECT_EQ(chains, (std::vector<std::string>{"span a body html ", "body html "}));
}

TEST(HtmlElementsTest, UnicodeSurvivesAndBrokenInputGivesWhatCame) {
    const std::vector<std::string> sources = ImageSources("<img src=\"图片/一.jpg\"><p><img src=\"cut.jpg\" alt=\"");
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources[0], "图片/一.jpg");
    EXPECT_TRUE(Elements("").empty());
}

TEST(HtmlElementsTest, UnclosedElementsOfOrdinaryPagesAreAllRead) {
    // A gallery whose every item leaves a <div> open nests 400 deep: every
    // picture is read, in page order (libxml2's tree stops at 256).
    std::string html = "<body>";
    std::vector<std::string> expected;
    for (int i = 1; i <= 400; ++i) {
        html += "<div class=item><img src=\"" + std::to_string(i) + ".jpg\">";
        expected.push_back(std::to_string(i) + ".jpg");
    }
    EXPECT_EQ(ImageSources(html), expected);
}

TEST(HtmlElementsTest, HostileNestingEndsTheReadingWhereItsBoundIsPassed) {
    // Each row: a page built to make the parser's work grow with the square of
    // its length, how the reading ends, and that the pictures before the point
    // where it ended are read. Every element opened is closed all the same.
    const std::string before = "<body><img src=\"first.jpg\">";
    std::string deep = before;
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    deep += "<img src=\"deep.jpg\">";
    // A stack of open elements, then stray end tags that libxml2 looks for
    // through the whole stack, each.
    std::string strayEnds = before;
    for (int i = 0; i < 30000; ++i) strayEnds += "<span>";
    for (int i = 0; i < 300000; ++i) strayEnds += "</b>";
    strayEnds += "<img src=\"late.jpg\">";
    const std::vector<std::pair<std::string, HtmlReadEnd>> cases = {
        {deep, HtmlReadEnd::TooDeep},
        {strayEnds, HtmlReadEnd::TooMuchWork},
    };
    for (const auto& [html, end] : cases) {
        Recorder recorder;
        EXPECT_EQ(ReadHtmlElements(html, recorder), end);
        EXPECT_EQ(recorder.StillOpen(), 0u);
        ASSERT_GE(recorder.elements.size(), 3u);
        EXPECT_EQ(recorder.elements[2].attributes["src"], "first.jpg");
        EXPECT_LE(recorder.elements.size(), kMostOpenElements + 3);
    }
}

TEST(HtmlElementsTest, StopEndsTheReading) {
    std::string html;
    for (int i = 0; i < 100000; ++i) html += "<p><img src=x.jpg>";
    Recorder recorder;
    int asked = 0;
    EXPECT_EQ(ReadHtmlElements(html, recorder, [&asked] { return ++asked == 2; }), HtmlReadEnd::Stopped);
    EXPECT_EQ(recorder.StillOpen(), 0u);
    EXPECT_LT(recorder.elements.size(), 100000u);
}

}  // namespace
}  // namespace ardelon::platform
