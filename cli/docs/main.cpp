// SPDX-License-Identifier: MIT
// Writes the texts the build makes from ardelon-get's option table:
//   ardelon-option-docs manual TEMPLATE OUT   the manual page, its option entries filled in
//   ardelon-option-docs completion OUT        the bash completion
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/OptionDocs.h"

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    std::string text;
    if (what == "manual" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            std::cerr << "ardelon-option-docs: cannot read " << argv[2] << "\n";
            return 1;
        }
        text = ardelon::WithOptionEntries(page);
        if (text == page) {
            std::cerr << "ardelon-option-docs: " << argv[2] << " has no option entries line\n";
            return 1;
        }
    } else if (what == "completion" && argc == 3) {
        text = ardelon::CompletionScript();
    } else {
        std::cerr << "usage: ardelon-option-docs manual TEMPLATE OUT | completion OUT\n";
        return 2;
    }
    std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "ardelon-option-docs: cannot write " << argv[argc - 1] << "\n";
        return 1;
    }
    return 0;
}
