// SPDX-License-Identifier: MIT
#include "platform/html/HtmlEvents.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ardelon::platform {
namespace {

// libxml2's HTML parser looks through its whole stack of open elements for an
// end tag it cannot match at once, and for a <body> start tag: on a deep stack
// each such tag costs as much as the stack is deep, so a page of a few thousand
// open elements and millions of stray end tags would keep it busy for minutes.
// Every such look is charged the depth of the stack; the reading may spend a
// base of 16 million (a fraction of a second, enough for any page written by
// hand or by a template) plus one per byte of the document. An unmatched or
// mismatched end tag, and a misplaced <body>, <head> or <html>, is reported as
// one of these two errors.
constexpr uint64_t kBaseWork = 16u << 20;
bool IsStackLook(int code) { return code == XML_ERR_TAG_NAME_MISMATCH || code == XML_HTML_STRUCURE_ERROR; }

// How often, in events, the caller's stop is asked.
constexpr unsigned kEventsPerStopCheck = 4096;

struct Reading {
    HtmlEvents& events;
    const std::function<bool()>& stop;
    xmlParserCtxtPtr parser = nullptr;
    size_t depth = 0;
    uint64_t work = 0;
    uint64_t workBudget = 0;
    unsigned sinceStopCheck = 0;
    HtmlReadEnd end = HtmlReadEnd::Whole;

    void Finish(HtmlReadEnd why) {
        if (parser->disableSAX) return;
        end = why;
        xmlStopParser(parser);
    }
    // After each event: whether the reading goes on.
    void Check() {
        if (events.Enough()) return Finish(HtmlReadEnd::Whole);
        if (work > workBudget) return Finish(HtmlReadEnd::TooMuchWork);
        if (++sinceStopCheck < kEventsPerStopCheck) return;
        sinceStopCheck = 0;
        if (stop && stop()) Finish(HtmlReadEnd::Stopped);
    }
};

Reading& Of(void* context) { return *static_cast<Reading*>(static_cast<xmlParserCtxtPtr>(context)->_private); }

std::string_view View(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

void OnStart(void* context, const xmlChar* name, const xmlChar** attributes) {
    Reading& reading = Of(context);
    if (reading.parser->disableSAX) return;
    if (reading.depth == kMostOpenElements) return reading.Finish(HtmlReadEnd::TooDeep);
    ++reading.depth;
    if (View(name) == "body") reading.work += reading.depth;
    static const char* const kNone[] = {nullptr};
    reading.events.Open(View(name), attributes ? reinterpret_cast<const char* const*>(attributes) : kNone);
    reading.Check();
}

void OnEnd(void* context, const xmlChar* name) {
    Reading& reading = Of(context);
    // After a stop libxml2 still closes what is open; nobody is told.
    if (reading.parser->disableSAX || reading.depth == 0) return;
    --reading.depth;
    reading.events.Close(View(name));
    reading.Check();
}

void OnText(void* context, const xmlChar* text, int length) {
    Reading& reading = Of(context);
    if (reading.parser->disableSAX) return;
    reading.events.Text(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
    reading.Check();
}

void OnError(void* context, xmlErrorPtr error) {
    Reading& reading = Of(context);
    if (reading.parser->disableSAX || !error) return;
    if (IsStackLook(error->code)) reading.work += reading.depth;
    reading.Check();
}

struct ParserFree {
    void operator()(xmlParserCtxtPtr parser) const { htmlFreeParserCtxt(parser); }
};

}  // namespace

HtmlReadEnd ReadHtmlEvents(std::string_view utf8, int parserOptions, HtmlEvents& events,
                           const std::function<bool()>& stop) {
    Reading reading{events, stop};
    if (utf8.empty()) return HtmlReadEnd::Whole;
    if (utf8.size() > INT_MAX) utf8 = utf8.substr(0, INT_MAX);
    reading.workBudget = kBaseWork + utf8.size();
    const std::unique_ptr<htmlParserCtxt, ParserFree> parser(
        htmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size())));
    if (!parser || !parser->sax) return HtmlReadEnd::Whole;
    reading.parser = parser.get();

    // Only events, no tree: the handler is ours alone. Errors come as
    // structured reports, which the work budget counts.
    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = OnStart;
    handler.endElement = OnEnd;
    handler.characters = OnText;
    handler.cdataBlock = OnText;
    handler.serror = OnError;
    handler.initialized = XML_SAX2_MAGIC;
    *parser->sax = handler;
    parser->userData = parser.get();
    parser->_private = &reading;
    // The text is UTF-8 already, which the parser reads unconverted (a switch
    // to libxml2's UTF-8 decoder would copy all of it once more); naming the
    // encoding makes it pass over a <meta charset> of the document, as
    // htmlReadMemory with "UTF-8" does.
    htmlCtxtUseOptions(parser.get(), parserOptions);
    parser->html = 1;
    parser->charset = XML_CHAR_ENCODING_UTF8;
    xmlFree(const_cast<xmlChar*>(parser->input->encoding));
    parser->input->encoding = xmlStrdup(BAD_CAST "UTF-8");
    htmlParseDocument(parser.get());
    return reading.end;
}

}  // namespace ardelon::platform
