// SPDX-License-Identifier: MIT
#pragma once

#include "common/Types.h"

namespace ardelon::platform {

// The current local date and time, to the whole second, as an OLE Automation
// date (days since 30 December 1899 00:00, the time of day as the fraction).
// Not a number when the system clock cannot be read as local time. Safe on
// any thread.
DateTimeValue LocalNowAsOleDate();

}  // namespace ardelon::platform
