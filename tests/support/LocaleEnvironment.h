// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ardelon::test {

// Sets LC_ALL, LC_TIME and LANG for the life of the object (nullptr unsets a
// variable) and puts back what was there before. The locale queries read the
// environment on every call, so this is all a test needs to choose a locale.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* lcAll, const char* lcTime, const char* lang);
    ~LocaleEnvironment();
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    std::optional<std::string> savedLcAll_;
    std::optional<std::string> savedLcTime_;
    std::optional<std::string> savedLang_;
};

// Sets TZ to a fixed rule for the life of the object and puts back the old one.
class TimeZoneEnvironment {
public:
    explicit TimeZoneEnvironment(const char* tz);
    ~TimeZoneEnvironment();
    TimeZoneEnvironment(const TimeZoneEnvironment&) = delete;
    TimeZoneEnvironment& operator=(const TimeZoneEnvironment&) = delete;

private:
    std::optional<std::string> savedTz_;
};

// Success when the named locale can be loaded. Tests that depend on a locale
// assert this first, so a missing locale fails loudly instead of passing or
// failing by chance.
testing::AssertionResult LocaleInstalled(const char* name);

}  // namespace ardelon::test
