// SPDX-License-Identifier: MIT
// Pages in five encodings and a dozen scripts: each decoded by what it
// declares, its pictures found by the picture pattern, by --pattern and by
// --pictures alike, and their addresses written as a browser sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

struct ScriptCase {
    const char* encoding;  // the page's, by its name in the Encoding Standard
    const char* script;
    const char* name;   // the picture's name in the page's encoding
    const char* path;   // the name in the address's path: its UTF-8 bytes percent-encoded
    const char* query;  // the name in the address's query: the page's bytes percent-encoded
};

// Derived with Python: name.encode(codec) for the page's bytes (codecs
// utf-8, shift_jis, cp949, cp1251, cp1252), urllib.parse.quote(
// name.encode("utf-8"), safe="") for the path and urllib.parse.quote(
// name.encode(codec), safe="") for the query; the scripts each encoding holds.
const ScriptCase kCases[] = {
    {"UTF-8", "Hangul", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "%ED%95%9C%EA%B5%AD%EC%96%B4",
     "%ED%95%9C%EA%B5%AD%EC%96%B4"},
    {"UTF-8", "emoji", "\xF0\x9F\x98\x80", "%F0%9F%98%80", "%F0%9F%98%80"},
    {"UTF-8", "Ukrainian", "\xD1\x97\xD0\xB6\xD0\xB0\xD0\xBA", "%D1%97%D0%B6%D0%B0%D0%BA", "%D1%97%D0%B6%D0%B0%D0%BA"},
    {"UTF-8", "Western", "\xC3\xA7\xC3\x9F\xC3\xB8\xC3\xB1\xC5\x92", "%C3%A7%C3%9F%C3%B8%C3%B1%C5%92",
     "%C3%A7%C3%9F%C3%B8%C3%B1%C5%92"},
    {"UTF-8", "Thai", "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", "%E0%B9%84%E0%B8%97%E0%B8%A2",
     "%E0%B9%84%E0%B8%97%E0%B8%A2"},
    {"UTF-8", "Arabic", "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", "%D8%B9%D8%B1%D8%A8%D9%8A", "%D8%B9%D8%B1%D8%A8%D9%8A"},
    {"UTF-8", "Devanagari", "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80",
     "%E0%A4%B9%E0%A4%BF%E0%A4%A8%E0%A5%8D%E0%A4%A6%E0%A5%80",
     "%E0%A4%B9%E0%A4%BF%E0%A4%A8%E0%A5%8D%E0%A4%A6%E0%A5%80"},
    {"UTF-8", "half-width katakana", "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85",
     "%EF%BD%B6%EF%BE%80%EF%BD%B6%EF%BE%85", "%EF%BD%B6%EF%BE%80%EF%BD%B6%EF%BE%85"},
    {"UTF-8", "Han", "\xE4\xB8\xAD\xE6\x96\x87", "%E4%B8%AD%E6%96%87", "%E4%B8%AD%E6%96%87"},
    {"UTF-8", "kana", "\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA", "%E3%81%B2%E3%82%89%E3%81%8C%E3%81%AA",
     "%E3%81%B2%E3%82%89%E3%81%8C%E3%81%AA"},
    {"UTF-8", "Greek", "\xCE\xB1\xCE\xB2\xCE\xB3", "%CE%B1%CE%B2%CE%B3", "%CE%B1%CE%B2%CE%B3"},
    {"UTF-8", "Russian", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
     "%D0%A0%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9", "%D0%A0%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9"},
    {"Shift_JIS", "half-width katakana", "\xB6\xC0\xB6\xC5", "%EF%BD%B6%EF%BE%80%EF%BD%B6%EF%BE%85", "%B6%C0%B6%C5"},
    {"Shift_JIS", "Han", "\x92\x86\x95\xB6", "%E4%B8%AD%E6%96%87", "%92%86%95%B6"},
    {"Shift_JIS", "kana", "\x82\xD0\x82\xE7\x82\xAA\x82\xC8", "%E3%81%B2%E3%82%89%E3%81%8C%E3%81%AA",
     "%82%D0%82%E7%82%AA%82%C8"},
    {"Shift_JIS", "Greek", "\x83\xBF\x83\xC0\x83\xC1", "%CE%B1%CE%B2%CE%B3", "%83%BF%83%C0%83%C1"},
    {"Shift_JIS", "Russian", "\x84Q\x84\x85\x84\x83\x84\x83\x84{\x84y\x84z",
     "%D0%A0%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9", "%84Q%84%85%84%83%84%83%84%7B%84y%84z"},
    {"EUC-KR", "Hangul", "\xC7\xD1\xB1\xB9\xBE\xEE", "%ED%95%9C%EA%B5%AD%EC%96%B4", "%C7%D1%B1%B9%BE%EE"},
    {"EUC-KR", "Han", "\xF1\xE9\xD9\xFE", "%E4%B8%AD%E6%96%87", "%F1%E9%D9%FE"},
    {"EUC-KR", "kana", "\xAA\xD2\xAA\xE9\xAA\xAC\xAA\xCA", "%E3%81%B2%E3%82%89%E3%81%8C%E3%81%AA",
     "%AA%D2%AA%E9%AA%AC%AA%CA"},
    {"EUC-KR", "Greek", "\xA5\xE1\xA5\xE2\xA5\xE3", "%CE%B1%CE%B2%CE%B3", "%A5%E1%A5%E2%A5%E3"},
    {"EUC-KR", "Russian", "\xAC\xB2\xAC\xE5\xAC\xE3\xAC\xE3\xAC\xDC\xAC\xDA\xAC\xDB",
     "%D0%A0%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9", "%AC%B2%AC%E5%AC%E3%AC%E3%AC%DC%AC%DA%AC%DB"},
    {"windows-1251", "Ukrainian", "\xBF\xE6\xE0\xEA", "%D1%97%D0%B6%D0%B0%D0%BA", "%BF%E6%E0%EA"},
    {"windows-1251", "Russian", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9", "%D0%A0%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9",
     "%D0%F3%F1%F1%EA%E8%E9"},
    {"windows-1252", "Western", "\xE7\xDF\xF8\xF1\x8C", "%C3%A7%C3%9F%C3%B8%C3%B1%C5%92", "%E7%DF%F8%F1%8C"},
};

// A label of each encoding other than its own name, as the Encoding Standard lists them.
std::string Label(const std::string& encoding) {
    if (encoding == "Shift_JIS") return "sjis";
    if (encoding == "EUC-KR") return "euc-kr";
    if (encoding == "windows-1251") return "cp1251";
    if (encoding == "windows-1252") return "latin1";
    return "utf8";
}

// The ways a page says its encoding, taken in turn.
enum class Declared { ContentType, MetaCharset, MetaHttpEquiv, ByteOrderMark };

TEST_F(ArdelonGetTest, PagesInEveryEncodingGiveTheirAddressesAsABrowserSendsThem) {
    int k = 0;
    for (const ScriptCase& c : kCases) {
        const std::string label = Label(c.encoding);
        auto declared = static_cast<Declared>(k % 4);
        if (declared == Declared::ByteOrderMark && label != "utf8") declared = Declared::ContentType;
        const std::string written = server_.Url("/pics/") + c.name + ".jpg?t=" + c.name;
        std::string head;
        std::string contentType = "text/html";
        if (declared == Declared::ContentType) contentType += "; charset=" + label;
        if (declared == Declared::MetaCharset) head = "<meta charset=\"" + label + "\">";
        if (declared == Declared::MetaHttpEquiv) {
            head = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + label + "\">";
        }
        const std::string bom = declared == Declared::ByteOrderMark ? "\xEF\xBB\xBF" : "";
        const std::string page = bom + "<html><head>" + head + "<title>t</title></head><body>\n" +
                                 PictureElement(written) + "\n</body></html>\n";
        const std::string path = "/album/" + std::to_string(k++);
        server_.Route(path, Reply::Page(page, contentType));
        const std::string expected = server_.Url("/pics/") + c.path + ".jpg?t=" + c.query + "\n";

        const std::vector<std::vector<std::string>> ways = {
            {"-g", server_.Url(path)},
            {"-g", "--pattern", "src='([^']*)'", server_.Url(path)},
            {"-g", "--pictures", server_.Url(path)},
        };
        for (const std::vector<std::string>& way : ways) {
            SCOPED_TRACE(std::string(c.encoding) + " " + c.script + " " + way[1]);
            const ProgramRun run = Get(way);
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(run.out, expected);
        }
    }
}

}  // namespace
}  // namespace ardelon::test
