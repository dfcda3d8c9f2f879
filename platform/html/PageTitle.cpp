// SPDX-License-Identifier: MIT
#include "platform/html/PageTitle.h"

#include <libxml/HTMLparser.h>

#include "platform/html/HtmlEvents.h"

namespace ardelon::platform {
namespace {

// Takes a page's title from the parser's events: text is gathered while the first title element is
// open, the parse ends once that element closes, and only then is white space collapsed, over the
// whole text, since it may come in pieces.
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string Collapsed(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (IsHtmlSpace(c)) {
            // White space is only noted until another character follows, so " a \n b " gives "a
            // b": leading and trailing blanks write nothing.
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Gathers the text of the first title element, in whatever it holds.
class TitleText : public HtmlEvents {
public:
    void Open(std::string_view name, const char* const*) override {
        if (inside_ > 0 || (!title_ && name == "title")) {
            ++inside_;
            // Set for an empty title too, which then yields an empty string rather than nothing.
            if (!title_) title_.emplace();
        }
    }
    void Close(std::string_view) override {
        if (inside_ > 0) --inside_;
    }
    void Text(std::string_view text) override {
        if (inside_ > 0) title_->append(text);
    }
    bool Enough() const override { return title_ && inside_ == 0; }
    const std::optional<std::string>& Title() const { return title_; }

private:
    std::optional<std::string> title_;
    size_t inside_ = 0;  // how many elements are open from the title in
};

}  // namespace

std::optional<std::string> PageTitle(std::string_view html) {
    TitleText title;
    ReadHtmlEvents(html, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET, title);
    if (!title.Title()) return std::nullopt;
    return Collapsed(*title.Title());
}

}  // namespace ardelon::platform
