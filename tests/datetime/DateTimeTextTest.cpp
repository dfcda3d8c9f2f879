// SPDX-License-Identifier: MIT
#include "datetime/DateTimeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "tests/support/LocaleEnvironment.h"

namespace ardelon {
namespace {

using test::LocaleEnvironment;
using test::LocaleInstalled;

// T_FMT "%H:%M:%S" and "%H时%M分%S秒" (24-hour), and "%r" (12-hour).
constexpr const char* k24HourLocale = "de_DE.UTF-8";
constexpr const char* kChinaLocale = "zh_CN.UTF-8";
constexpr const char* k12HourLocale = "en_US.UTF-8";

constexpr double At(double day, double secondOfDay) { return day + secondOfDay / 86400.0; }

// 3 January 2021 is OLE day 44199.
constexpr double kMorning = At(44199, 9 * 3600 + 5 * 60 + 7);   // 09:05:07
constexpr double kEvening = At(44199, 21 * 3600 + 5 * 60 + 7);  // 21:05:07

// GBK bytes of the unit characters, from `printf '年月日时分秒' | iconv -t CP936 | xxd`:
// 年 c4ea, 月 d4c2, 日 c8d5, 时 cab1, 分 b7d6, 秒 c3eb. Each escape stands in a
// literal of its own, so the digits after it are not read as more hex digits.
// clang-format off
constexpr const char* kStyle0Morning =
    "2021" "\xc4\xea" "01" "\xd4\xc2" "03" "\xc8\xd5" " 09" "\xca\xb1" "05" "\xb7\xd6" "07" "\xc3\xeb";
// clang-format on

struct StyleCase {
    std::optional<int> style;
    std::optional<int> parts;
    const char* expected;
};

TEST(DateTimeToText, StylesAndPartsIn24HourLocale) {
    ASSERT_TRUE(LocaleInstalled(k24HourLocale));
    LocaleEnvironment environment(k24HourLocale, nullptr, nullptr);

    // clang-format off
    const StyleCase cases[] = {
        {std::nullopt, std::nullopt, kStyle0Morning},
        {0, 0, kStyle0Morning},
        {1, std::nullopt, "2021-01-03 09:05:07"},
        {2, 0, "2021/01/03 09/05/07"},
        {3, 0, "20210103090507"},
        // Styles outside 0 to 3 count as 0.
        {4, 0, kStyle0Morning},
        {5, 0, kStyle0Morning},
        {-1, 0, kStyle0Morning},
        // Date only: the separating space goes.
        {0, 1, "2021" "\xc4\xea" "01" "\xd4\xc2" "03" "\xc8\xd5"},
        {1, 1, "2021-01-03"},
        {3, 1, "20210103"},
        // Month and day.
        {0, 2, "01" "\xd4\xc2" "03" "\xc8\xd5"},
        {1, 2, "01-03"},
        {2, 2, "01/03"},
        {3, 2, "0103"},
        // Time only.
        {0, 3, "09" "\xca\xb1" "05" "\xb7\xd6" "07" "\xc3\xeb"},
        {1, 3, "09:05:07"},
        {3, 3, "090507"},
        // Hour and minute.
        {0, 4, "09" "\xca\xb1" "05" "\xb7\xd6"},
        {2, 4, "09/05"},
        {3, 4, "0905"},
        // Minute and second.
        {0, 5, "05" "\xb7\xd6" "07" "\xc3\xeb"},
        {1, 5, "05:07"},
        {3, 5, "0507"},
        // Parts outside 1 to 5 count as 0.
        {0, 6, kStyle0Morning},
        {0, -1, kStyle0Morning},
        {1, 6, "2021-01-03 09:05:07"},
    };
    // clang-format on
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << (c.style ? std::to_string(*c.style) : "omitted") << ", parts "
                                        << (c.parts ? std::to_string(*c.parts) : "omitted"));
        EXPECT_EQ(DateTimeToText(kMorning, c.style, c.parts), c.expected);
    }
}

// The hour follows the user's clock: 00 to 23 in a 24-hour locale, 01 to 12
// (without a marker) otherwise, so the evening reads like the morning there.
TEST(DateTimeToText, HourFollowsTheLocaleClock) {
    for (const char* locale : {k24HourLocale, kChinaLocale, k12HourLocale}) {
        ASSERT_TRUE(LocaleInstalled(locale));
    }

    // clang-format off
    const struct {
        const char* locale;
        double value;
        std::optional<int> style;
        std::optional<int> parts;
        const char* expected;
    } cases[] = {
        {k24HourLocale, kEvening, 0, 3, "21" "\xca\xb1" "05" "\xb7\xd6" "07" "\xc3\xeb"},
        {kChinaLocale, kEvening, 1, 0, "2021-01-03 21:05:07"},
        {kChinaLocale, kEvening, 3, 4, "2105"},
        {k12HourLocale, kEvening, 0, 3, "09" "\xca\xb1" "05" "\xb7\xd6" "07" "\xc3\xeb"},
        {k12HourLocale, kEvening, std::nullopt, std::nullopt, kStyle0Morning},
        {k12HourLocale, kMorning, 0, 0, kStyle0Morning},
        {k12HourLocale, kEvening, 3, 4, "0905"},
        {k12HourLocale, kEvening, 1, 5, "05:07"},
        // Half past midnight and half past noon.
        {k24HourLocale, At(44199, 1800), 1, 3, "00:30:00"},
        {k12HourLocale, At(44199, 1800), 1, 3, "12:30:00"},
        {k24HourLocale, At(44199, 45000), 1, 3, "12:30:00"},
        {k12HourLocale, At(44199, 45000), 1, 3, "12:30:00"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.value);
        LocaleEnvironment environment(c.locale, nullptr, nullptr);
        EXPECT_EQ(DateTimeToText(c.value, c.style, c.parts), c.expected);
    }
}

TEST(DateTimeToText, EmptyOutsideTheYears100To9999) {
    ASSERT_TRUE(LocaleInstalled(k24HourLocale));
    LocaleEnvironment environment(k24HourLocale, nullptr, nullptr);

    // 31 December 99 and 1 January 10000, in every style and part.
    for (double value : {-657435.0, -657435.5, 2958466.0}) {
        for (int style = 0; style <= 3; ++style) {
            for (int parts = 0; parts <= 5; ++parts) {
                SCOPED_TRACE(testing::Message() << value << " style " << style << " parts " << parts);
                EXPECT_EQ(DateTimeToText(value, style, parts), "");
            }
        }
    }
    EXPECT_EQ(DateTimeToText(-657434.0, 1), "0100-01-01 00:00:00");
    EXPECT_EQ(DateTimeToText(At(2958465, 86399), 3), "99991231235959");
}

TEST(FormatWithPictures, PictureShorterThanThreeBytesGivesNothing) {
    // clang-format off
    const struct {
        const char* datePicture;
        const char* timePicture;
        const char* expected;
    } cases[] = {
        {"MM", "mm", ""},
        {"MM-", "mm", "01-"},
        {"MM", ":mm", ":05"},
        {"dd.", "ss.", "03.07."},
        {"", "HH:mm", "21:05"},
        {"yyyy", "", "2021"},
        {"", "", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.datePicture << "\" \"" << c.timePicture << '"');
        EXPECT_EQ(FormatWithPictures(kEvening, c.datePicture, c.timePicture), c.expected);
    }
}

// GBK trail bytes may be ASCII letters: 昲 is 95 68 ('h'), 媘 8b 6d ('m'),
// 怣 90 4d ('M'), 儁 83 79 ('y'), 坉 88 64 ('d'), 宻 8c 73 ('s') (from
// `printf '\x95\x68' | iconv -f CP936`). A formatter that reads bytes one by
// one takes such a trail byte and the letter after it for a picture letter.
TEST(FormatWithPictures, TrailBytesAreNeverPictureLetters) {
    // clang-format off
    const struct {
        const char* picture;
        const char* expected;
    } cases[] = {
        {"\x95\x68" "h:mm", "\x95\x68" "h:05"},
        {"\x8b\x6d" "m-ss", "\x8b\x6d" "m-07"},
        {"\x90\x4d" "M/dd", "\x90\x4d" "M/03"},
        {"\x83\x79" "yyy-MM", "\x83\x79" "yyy-01"},
        {"\x88\x64" "d HH", "\x88\x64" "d 21"},
        {"\x8c\x73" "s" "\x95\x68" "hh", "\x8c\x73" "s" "\x95\x68" "09"},
        // A lead byte at the very end has no trail byte: it is copied alone.
        {"ss\x95", "07\x95"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatWithPictures(kEvening, c.picture, ""), c.expected);
        EXPECT_EQ(FormatWithPictures(kEvening, "", c.picture), c.expected);
    }
}

TEST(FormatWithPictures, PictureLettersAndOtherCharacters) {
    ASSERT_TRUE(LocaleInstalled(k24HourLocale));
    LocaleEnvironment environment(k24HourLocale, nullptr, nullptr);

    const struct {
        const char* picture;
        const char* expected;
    } cases[] = {
        // The picture is taken as written: "hh" stays a 12-hour field even in a
        // 24-hour locale; only DateTimeToText adapts its pictures.
        {"hh HH", "09 21"},
        {"yyyy MM dd mm ss", "2021 01 03 05 07"},
        // Only the listed letter groups are fields.
        {"y yy yyy", "y yy yyy"},
        {"yyyyy", "2021y"},
        {"M d h H m s", "M d h H m s"},
        {"MMM", "01M"},
        {"Hh hH", "Hh hH"},
        {"YYYY mM Dd SS", "YYYY mM Dd SS"},
        {"[-/: ,.]", "[-/: ,.]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(FormatWithPictures(kEvening, "", c.picture), c.expected);
    }
    EXPECT_EQ(FormatWithPictures(-657435.0, "yyyy-MM-dd ", "HH:mm:ss"), "");
}

// Reads the two-digit (or four-digit) number at `offset`; -1 when any byte
// there is not a digit.
int DigitsAt(const std::string& text, size_t offset, size_t count) {
    int value = 0;
    for (size_t i = offset; i < offset + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// With dateTime omitted the text is the current local time in the style-0
// shape. A zone eight hours east of UTC, with no daylight saving, tells
// local time from UTC.
TEST(DateTimeToText, OmittedDateTimeIsTheCurrentLocalTime) {
    ASSERT_TRUE(LocaleInstalled(k24HourLocale));
    LocaleEnvironment environment(k24HourLocale, nullptr, nullptr);
    test::TimeZoneEnvironment zone("XYZ-8");

    const std::time_t before = std::time(nullptr);
    const Text text = DateTimeToText();
    const std::time_t after = std::time(nullptr);

    // yyyy年MM月dd日 HH时mm分ss秒: 27 bytes.
    ASSERT_EQ(text.size(), 27u) << text;
    EXPECT_EQ(text.substr(4, 2), "\xc4\xea");
    EXPECT_EQ(text.substr(8, 2), "\xd4\xc2");
    EXPECT_EQ(text.substr(12, 3),
              "\xc8\xd5"
              " ");
    EXPECT_EQ(text.substr(17, 2), "\xca\xb1");
    EXPECT_EQ(text.substr(21, 2), "\xb7\xd6");
    EXPECT_EQ(text.substr(25, 2), "\xc3\xeb");
    const int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 6, 2), day = DigitsAt(text, 10, 2);
    const int hour = DigitsAt(text, 15, 2), minute = DigitsAt(text, 19, 2), second = DigitsAt(text, 23, 2);
    ASSERT_TRUE(year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0) << text;

    bool matched = false;
    for (std::time_t t = before - 2; t <= after + 2 && !matched; ++t) {
        std::tm local{};
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        matched = local.tm_year + 1900 == year && local.tm_mon + 1 == month && local.tm_mday == day &&
                  local.tm_hour == hour && local.tm_min == minute && local.tm_sec == second;
    }
    EXPECT_TRUE(matched) << "not within two seconds of the local clock: " << text.substr(15, 2) << ":"
                         << text.substr(19, 2) << ":" << text.substr(23, 2);

    // The other arguments still apply when the time is omitted.
    const Text compact = DateTimeToText(std::nullopt, 3);
    ASSERT_EQ(compact.size(), 14u) << compact;
    EXPECT_GE(DigitsAt(compact, 0, 8), 0);
    EXPECT_GE(DigitsAt(compact, 8, 6), 0);
}

}  // namespace
}  // namespace ardelon
