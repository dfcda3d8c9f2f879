// SPDX-License-Identifier: MIT
// The command line read by glibc's getopt_long, with the option table as its
// long and short options: bundled flags, unambiguous prefixes, "--opt value"
// and "--opt=value", options anywhere, as wget, curl and every GNU program
// read theirs. getopt_long keeps its place in globals, so this runs on one
// thread at a time (the program's main thread).
#include "cli/Options.h"

#include <getopt.h>

#include <map>

#include "cli/OptionTable.h"
#include "cli/ShownText.h"

namespace ardelon {
namespace {

// getopt_long's code for an option without a one-letter name: past every letter.
constexpr int kLongOnly = 256;

// The option table as getopt_long takes it.
struct GetoptTables {
    std::vector<std::string> names;  // the long names, kept for `longOptions`
    std::vector<option> longOptions;
    // "-": words that are no options come back in order, whatever
    // POSIXLY_CORRECT says; ":": a missing value is told apart.
    std::string shortOptions = "-:";
    std::map<int, const OptionRow*> byCode;
    // Two-letter short names such as wget's -nc: the first letter is an
    // option whose value, in the same word, is the second.
    std::map<std::string, const OptionRow*> byTwoLetters;
};

const GetoptTables& Tables() {
    static const GetoptTables tables = [] {
        GetoptTables made;
        const std::vector<OptionRow>& table = OptionTable();
        made.names.reserve(table.size());
        for (std::size_t k = 0; k < table.size(); ++k) {
            const OptionRow& row = table[k];
            const int code = row.shortName.size() == 1 ? row.shortName[0] : kLongOnly + static_cast<int>(k);
            made.byCode[code] = &row;
            if (row.shortName.size() == 1) {
                made.shortOptions += row.shortName;
                if (row.value == OptionValue::Required) made.shortOptions += ":";
            } else if (row.shortName.size() == 2) {
                if (made.shortOptions.find(std::string(1, row.shortName[0]) + ":") == std::string::npos) {
                    made.shortOptions += std::string(1, row.shortName[0]) + ":";
                }
                made.byTwoLetters[std::string(row.shortName)] = &row;
            }
            made.names.emplace_back(row.name);
        }
        for (std::size_t k = 0; k < table.size(); ++k) {
            const OptionValue value = table[k].value;
            const int takes = value == OptionValue::None       ? no_argument
                              : value == OptionValue::Required ? required_argument
                                                               : optional_argument;
            const int code = table[k].shortName.size() == 1 ? table[k].shortName[0] : kLongOnly + static_cast<int>(k);
            made.longOptions.push_back({made.names[k].c_str(), takes, nullptr, code});
        }
        made.longOptions.push_back({nullptr, 0, nullptr, 0});
        return made;
    }();
    return tables;
}

// The message for a long option getopt_long did not take: `word` names no
// option, or the start of several (named as glibc's getopt names them).
std::string UnknownLongOption(const std::string& word) {
    const std::string name = word.substr(2, word.find('=') - 2);
    std::vector<std::string_view> candidates;
    for (const OptionRow& row : OptionTable()) {
        if (!name.empty() && row.name.substr(0, name.size()) == name) candidates.push_back(row.name);
    }
    if (candidates.size() < 2) return "unknown option '" + ShownText(word) + "'";
    std::string error = "option '--" + ShownText(name) + "' is ambiguous; possibilities:";
    for (std::string_view candidate : candidates) error += " '--" + std::string(candidate) + "'";
    return error;
}

std::string ShortForm(int letter) { return "-" + ShownText(std::string(1, static_cast<char>(letter))); }

}  // namespace

bool ParseArguments(const std::vector<std::string>& args, Arguments& into, std::string& error, OptionSource source) {
    const GetoptTables& tables = Tables();
    std::vector<std::string> words = args;
    std::string program = "ardelon-get";
    std::vector<char*> argv{program.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    optind = 0;                 // glibc starts afresh
    opterr = 0;                 // the messages are ours, with what the user typed shown safely
    bool bareOptional = false;  // the last option could have had "=VALUE" and had none
    for (;;) {
        const int code =
            getopt_long(argc, argv.data(), tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
        if (code == -1) break;
        const std::string lastWord = argv[optind - 1];
        const bool longForm = lastWord.rfind("--", 0) == 0;
        if (code == 1) {
            if (bareOptional) into.wordAfterBareNewFolder = into.positional.size();
            into.positional.emplace_back(optarg);
            bareOptional = false;
            continue;
        }
        bareOptional = false;
        const auto known = tables.byCode.find(optopt);
        if (code == '?') {
            if (optopt == 0) {
                error = UnknownLongOption(lastWord);
            } else if (known != tables.byCode.end()) {
                error = "option '" + known->second->LongForm() + "' takes no value";
            } else {
                error = "unknown option '" + ShortForm(optopt) + "'";
            }
            return false;
        }
        if (code == ':') {
            if (known == tables.byCode.end() || known->second->shortName.size() == 2) {
                error = "unknown option '" + ShortForm(optopt) + "'";
            } else {
                error = "option '" + (longForm ? known->second->LongForm() : ShortForm(optopt)) + "' needs a value";
            }
            return false;
        }
        const OptionRow* row = nullptr;
        std::string value = optarg ? optarg : "";
        if (const auto found = tables.byCode.find(code); found != tables.byCode.end()) {
            row = found->second;
        } else {
            // -nc: the second letter must follow in the same word.
            const auto pair = tables.byTwoLetters.find(std::string(1, static_cast<char>(code)) + value);
            if (optarg == argv[optind - 1] || pair == tables.byTwoLetters.end()) {
                error =
                    "unknown option '" + ShortForm(code) + (optarg == argv[optind - 1] ? "" : ShownText(value)) + "'";
                return false;
            }
            row = pair->second;
            value.clear();
        }
        if (source == OptionSource::ConfigFile && !row->inConfigFile) {
            error = "option '" + row->LongForm() + "' has no place in the file";
            return false;
        }
        if (!row->set(*row, into, value, error)) return false;
        bareOptional = row->value == OptionValue::AfterEquals && !optarg;
    }
    // What follows "--".
    for (int k = optind; k < argc; ++k) into.positional.emplace_back(argv[k]);
    return true;
}

// Since the arguments are its own, a failure gives nothing at all, and the half-filled ones are
// dropped.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    Arguments parsed;
    if (!ParseArguments(args, parsed, error)) return std::nullopt;
    return parsed;
}

}  // namespace ardelon
