// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "common/Types.h"

namespace ardelon {

// A date-time value as text by one of four picture styles (0 to 3, others
// count as 0); `parts` picks date and time, date only, month-day, time,
// hour-minute or minute-second (1 to 5; others count as 0). An omitted
// dateTime is the current local time to the whole second. A value outside the
// years 100 to 9999 gives the empty text.
Text DateTimeToText(std::optional<DateTimeValue> dateTime = std::nullopt, std::optional<int> style = std::nullopt,
                    std::optional<int> parts = std::nullopt);

// 1 when the user's locale (LC_TIME) uses a 24-hour clock, else 0.
int LocaleIs24Hour();

// The date formatted by `datePicture` followed by the time formatted by
// `timePicture`; a picture shorter than 3 bytes gives no text for its half.
Text FormatWithPictures(DateTimeValue value, const Text& datePicture, const Text& timePicture);

}  // namespace ardelon
