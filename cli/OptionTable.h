// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Options.h"

namespace ardelon {

// How an option takes its value.
enum class OptionValue {
    None,         // a flag
    Required,     // the next argument, or the text after "="
    AfterEquals,  // only the text after "="; the option may stand alone
};

// What the bash completion offers for an option's value.
enum class ValueCompletion {
    None,    // a flag: nothing to complete
    File,    // file names
    Folder,  // folder names
    Words,   // exactly the option's words
    Text,    // free text: nothing, or the option's words as suggestions
};

struct OptionRow;

// Puts an option's value into the arguments; false with `error` (the whole
// message) for a value it cannot take. A flag's value is empty.
using OptionSetter = bool (*)(const OptionRow& row, Arguments& into, const std::string& value, std::string& error);

// One option of ardelon-get, declared once: the parser, --help, the manual
// page's OPTIONS section and the bash completion are all made from it.
struct OptionRow {
    std::string_view name{};       // long name, without "--"
    std::string_view shortName{};  // "", one letter, or two as wget's "nc"
    OptionValue value = OptionValue::None;
    std::string_view valueName{};           // FILE, N, ...; empty for words, which are shown joined by "|"
    bool shownWithEquals = false;           // written --name=VALUE in the help and the manual
    std::vector<std::string_view> words{};  // the values taken (Words) or suggested (Text)
    ValueCompletion completion = ValueCompletion::None;
    bool inConfigFile = true;  // may stand in the configuration file
    struct Range {
        int min, max;
    };
    std::optional<Range> range{};  // of a whole number
    std::string defaultText{};     // the value without the option; empty: none worth telling
    std::string help{};            // one paragraph for --help
    std::string manual{};          // the manual page's entry, roff
    OptionSetter set = nullptr;

    // "--name" as the messages name it.
    std::string LongForm() const { return "--" + std::string(name); }
    // The value's name as the help and the manual show it.
    std::string ShownValueName() const;
};

// Every option, in the order --help and the manual list them.
const std::vector<OptionRow>& OptionTable();

}  // namespace ardelon
