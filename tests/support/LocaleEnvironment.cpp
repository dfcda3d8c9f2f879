// SPDX-License-Identifier: MIT
#include "tests/support/LocaleEnvironment.h"

#include <locale.h>
#include <stdlib.h>
#include <time.h>

namespace ardelon::test {
namespace {

// Swaps process-wide environment variables for the life of an object and checks whether a locale
// can be loaded. The constructors read the old values in their initializer lists, before the
// bodies overwrite them, and the destructors write them back. An unset variable is kept apart from
// an empty one throughout.
std::optional<std::string> Read(const char* name) {
    const char* value = getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void Write(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

void Restore(const char* name, const std::optional<std::string>& value) {
    Write(name, value ? value->c_str() : nullptr);
}

}  // namespace

LocaleEnvironment::LocaleEnvironment(const char* lcAll, const char* lcTime, const char* lang)
    : savedLcAll_(Read("LC_ALL")), savedLcTime_(Read("LC_TIME")), savedLang_(Read("LANG")) {
    Write("LC_ALL", lcAll);
    Write("LC_TIME", lcTime);
    Write("LANG", lang);
}

LocaleEnvironment::~LocaleEnvironment() {
    Restore("LC_ALL", savedLcAll_);
    Restore("LC_TIME", savedLcTime_);
    Restore("LANG", savedLang_);
}

TimeZoneEnvironment::TimeZoneEnvironment(const char* tz) : savedTz_(Read("TZ")) {
    Write("TZ", tz);
    // The C library keeps the zone it has worked out from TZ, so it is told to read the variable
    // again, here and after the restore.
    tzset();
}

TimeZoneEnvironment::~TimeZoneEnvironment() {
    Restore("TZ", savedTz_);
    tzset();
}

testing::AssertionResult LocaleInstalled(const char* name) {
    // Loads a separate locale object, so the process's current locale stays as it is.
    locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return testing::AssertionFailure() << "locale " << name << " is not installed (Debian package locales-all)";
    }
    freelocale(locale);
    return testing::AssertionSuccess() << "locale " << name << " is installed";
}

}  // namespace ardelon::test
