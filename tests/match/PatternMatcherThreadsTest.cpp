// SPDX-License-Identifier: MIT
// A download worker reads the picture matcher while the window thread runs
// Create on it again. Every read must see one whole run: its count, texts and
// positions all from the same Create. Run this under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "match/PatternMatcher.h"

namespace ardelon {
namespace {

const Text kPicturePattern = "<img class='detail_std detail_clickable' src='(.*?)' />";

// One page and what each of its matches must read as.
struct Page {
    Text subject;
    std::vector<Text> matchTexts;  // [i - 1] for match i
    std::vector<Text> addresses;
    std::vector<int> positions;
};

// The two pages differ in their number of pictures, in their addresses and in
// where the pictures lie (two double-byte characters, 中文 D6 D0 CE C4, before
// each in one of them), so a read that mixes two runs shows.
Page MakePage(const Text& name, int pictures, const Text& before) {
    Page page;
    for (int i = 1; i <= pictures; ++i) {
        page.subject += before;
        const Text address = name + "-" + std::to_string(i) + ".jpg";
        const Text element = "<img class='detail_std detail_clickable' src='" + address + "' />";
        page.positions.push_back(static_cast<int>(page.subject.size()));
        page.subject += element;
        page.matchTexts.push_back(element);
        page.addresses.push_back(address);
    }
    return page;
}

// Which page a match text belongs to, or null when it belongs to none at index i.
const Page* PageOf(const Text& text, int i, const Page& a, const Page& b) {
    for (const Page* page : {&a, &b}) {
        if (i <= static_cast<int>(page->matchTexts.size()) && page->matchTexts[i - 1] == text) return page;
    }
    return nullptr;
}

TEST(PatternMatcherThreadsTest, ReaderSeesWholeRunsWhileCreateRuns) {
    const Page a = MakePage("a", 30, "\xD6\xD0\xCE\xC4");
    const Page b = MakePage("b", 50, "xy");
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.Create(kPicturePattern, a.subject));

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> mixedReads{0};
    std::atomic<int> badCounts{0};

    auto reader = [&] {
        while (!done.load()) {
            const int count = matcher.MatchCount();
            if (count != 30 && count != 50) ++badCounts;
            const int subCount = matcher.SubMatchCount();
            if (subCount != 1) ++badCounts;
            for (int i = 1; i <= count; ++i) {
                int position = -1;
                const Text text = matcher.MatchText(i, &position);
                ++reads;
                if (text.empty()) continue;  // a run with fewer matches came in between
                const Page* page = PageOf(text, i, a, b);
                if (!page || page->positions[i - 1] != position) ++mixedReads;

                const Text address = matcher.SubMatchText(i, 1, &position);
                if (address.empty()) continue;
                const Page* addressPage =
                    PageOf("<img class='detail_std detail_clickable' src='" + address + "' />", i, a, b);
                const int offset = static_cast<int>(std::string_view(kPicturePattern).find('('));
                if (!addressPage || addressPage->positions[i - 1] + offset != position) ++mixedReads;
            }
        }
    };
    std::thread worker1(reader);
    std::thread worker2(reader);

    // At least 300 rounds, and on until the workers have read a fair amount.
    for (int round = 0; round < 300 || reads.load() < 2000; ++round) {
        EXPECT_TRUE(matcher.Create(kPicturePattern, round % 2 ? a.subject : b.subject));
    }
    ASSERT_TRUE(matcher.Create(kPicturePattern, b.subject));
    done = true;
    worker1.join();
    worker2.join();

    EXPECT_EQ(badCounts.load(), 0);
    EXPECT_EQ(mixedReads.load(), 0);
    EXPECT_EQ(matcher.MatchCount(), 50);
}

}  // namespace
}  // namespace ardelon
