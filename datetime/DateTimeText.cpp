// SPDX-License-Identifier: MIT
#include "datetime/DateTimeText.h"

#include <string_view>

#include "common/TextOps.h"
#include "datetime/OleDate.h"
#include "platform/system/LocalClock.h"
#include "platform/system/TimeLocale.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// The pictures of one style, in UTF-8 source; they become GBK when used.
struct StylePictures {
    std::string_view date;
    std::string_view monthDay;
    std::string_view time;
    std::string_view hourMinute;
    std::string_view minuteSecond;
};

// The date pictures of styles 0 to 2 end with the space that separates date
// and time in the joined text; style 3 joins them directly.
constexpr StylePictures kStyles[] = {
    {"yyyy年MM月dd日 ", "MM月dd日", "hh时mm分ss秒", "hh时mm分", "mm分ss秒"},
    {"yyyy-MM-dd ", "MM-dd", "hh:mm:ss", "hh:mm", "mm:ss"},
    {"yyyy/MM/dd ", "MM/dd", "hh/mm/ss", "hh/mm", "mm/ss"},
    {"yyyyMMdd", "MMdd", "hhmmss", "hhmm", "mmss"},
};

// A picture shorter than this gives no text for its half.
constexpr size_t kShortestPicture = 3;

void AppendDigits(Text& out, int value, int width) {
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<size_t>(width));
}

// Replaces the picture letters yyyy MM dd HH hh mm ss by their fields and
// copies every other byte. A double-byte character is copied whole, so its
// trail byte (which may be a letter such as 'h' or 'm') is never read as a
// picture letter.
Text FormatPicture(const Text& picture, const CalendarTime& time) {
    Text out;
    size_t i = 0;
    const auto startsWith = [&](std::string_view letters) { return picture.compare(i, letters.size(), letters) == 0; };
    while (i < picture.size()) {
        if (IsLeadByte(static_cast<unsigned char>(picture[i])) && i + 1 < picture.size()) {
            out.append(picture, i, 2);
            i += 2;
        } else if (startsWith("yyyy")) {
            AppendDigits(out, time.year, 4);
            i += 4;
        } else if (startsWith("MM")) {
            AppendDigits(out, time.month, 2);
            i += 2;
        } else if (startsWith("dd")) {
            AppendDigits(out, time.day, 2);
            i += 2;
        } else if (startsWith("HH")) {
            AppendDigits(out, time.hour, 2);
            i += 2;
        } else if (startsWith("hh")) {
            // 01 to 12 without any AM/PM marker.
            const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
            AppendDigits(out, hour12, 2);
            i += 2;
        } else if (startsWith("mm")) {
            AppendDigits(out, time.minute, 2);
            i += 2;
        } else if (startsWith("ss")) {
            AppendDigits(out, time.second, 2);
            i += 2;
        } else {
            out += picture[i];
            ++i;
        }
    }
    return out;
}

}  // namespace

Text DateTimeToText(std::optional<DateTimeValue> dateTime, std::optional<int> style, std::optional<int> parts) {
    const DateTimeValue value = dateTime ? *dateTime : platform::LocalNowAsOleDate();
    int row = style.value_or(0);
    if (row < 0 || row > 3) row = 0;
    const StylePictures& pictures = kStyles[row];

    Text datePicture = platform::Gbk(pictures.date);
    Text timePicture = platform::Gbk(pictures.time);
    switch (parts.value_or(0)) {
        case 1:
            datePicture = TrimSpaces(datePicture);
            timePicture.clear();
            break;
        case 2:
            datePicture = platform::Gbk(pictures.monthDay);
            timePicture.clear();
            break;
        case 3:
            datePicture.clear();
            break;
        case 4:
            datePicture.clear();
            timePicture = platform::Gbk(pictures.hourMinute);
            break;
        case 5:
            datePicture.clear();
            timePicture = platform::Gbk(pictures.minuteSecond);
            break;
        default:  // 0 and every value outside 1 to 5: date and time
            break;
    }

    // A 24-hour locale shows 00 to 23; otherwise the hour stays 01 to 12.
    if (LocaleIs24Hour() == 1) timePicture = ReplaceText(timePicture, "hh", "HH", true);
    return FormatWithPictures(value, datePicture, timePicture);
}

int LocaleIs24Hour() { return platform::UserHourClock() == platform::HourClock::TwentyFourHour ? 1 : 0; }

Text FormatWithPictures(DateTimeValue value, const Text& datePicture, const Text& timePicture) {
    const std::optional<CalendarTime> time = OleDateToCalendar(value);
    if (!time) return {};
    Text result;
    if (datePicture.size() >= kShortestPicture) result = FormatPicture(datePicture, *time);
    if (timePicture.size() >= kShortestPicture) result += FormatPicture(timePicture, *time);
    return result;
}

}  // namespace ardelon
