// SPDX-License-Identifier: MIT
#include "platform/http/PictureReader.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "common/TextOps.h"
#include "platform/http/CurlGlobal.h"
#include "platform/http/ExchangeWatch.h"
#include "platform/http/HeaderText.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/ProxyList.h"
#include "platform/http/RateBucket.h"
#include "platform/http/TransferLoop.h"
#include "platform/http/TransferShare.h"
#include "platform/http/Url.h"

namespace ardelon::platform {
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long kMaxRedirects = 20;
constexpr long kReadBufferBytes = 64 * 1024;
// The longest libcurl is left alone while transfers run, so that a bound of
// ours is looked at in time.
constexpr std::chrono::milliseconds kLongestPoll{1000};

using Clock = std::chrono::steady_clock;

// One fetch's bookkeeping, seen by libcurl's callbacks.
struct Transfer {
    RateBucket* bucket = nullptr;  // the run's rate limit, when there is one
    bool paused = false;           // held back until the bucket fills, or while `held`
    bool held = false;             // the caller holds the body back (PictureReader::Hold)
    Clock::time_point lastByte;    // of any response line or body
    BodySink sink;
    std::uint64_t cap = 0;
    std::uint64_t bytes = 0;
    std::size_t headerBytes = 0;
    std::string blockCoding;  // a transfer coding of the current block that is not undone
    std::string stopped;      // why a callback ended the transfer
    bool refused = false;     // a callback refused the answer for what it is, not for a passing fault
    PictureFetch response;    // the header values of the current response
    ExchangeWatch watch;
    CURL* curl = nullptr;                             // for the header values of the current response
    std::function<bool(const PictureFetch&)> admits;  // PictureRequest::admits
    bool asked = false;                               // admits was asked about the current response
};

void AnswerHeaders(CURL* curl, PictureFetch& answer);

// At the end of a response's header lines: whether the caller takes its
// body. Only a 2xx answer is asked about (once: trailers end the same way);
// a redirect, an interim answer or an error is read as always.
bool Admitted(Transfer& transfer) {
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return true;
    transfer.asked = true;
    PictureFetch answer;
    answer.status = status;
    AnswerHeaders(transfer.curl, answer);
    return transfer.admits(answer);
}

// Watches the header lines of every response on the way: the size of all
// of them together and the transfer codings each one names. The values the
// caller judges a response by are libcurl's to read (AnswerHeaders).
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    transfer->lastByte = Clock::now();
    transfer->watch.HeaderLine(line);
    transfer->headerBytes += n;
    if (transfer->headerBytes > kHeaderBytesCap) {
        transfer->stopped = "header lines passed " + std::to_string(kHeaderBytesCap / 1024) + " KiB";
        return 0;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        transfer->blockCoding.clear();
        transfer->response = PictureFetch();
        transfer->asked = false;
    } else if (StartsWithIgnoringCase(line, "transfer-encoding:")) {
        // libcurl would inflate gzip and deflate unasked.
        std::string refused = ReadTransferCodings(line.substr(18)).refused;
        if (transfer->blockCoding.empty()) transfer->blockCoding = std::move(refused);
    } else if (line.empty() && !transfer->blockCoding.empty()) {
        // Refused before any of the body is read.
        transfer->stopped = "transfer coding \"" + transfer->blockCoding + "\" is not accepted";
        transfer->refused = true;
        return 0;
    } else if (line.empty() && transfer->admits && !transfer->asked && !Admitted(*transfer)) {
        transfer->stopped = "the answer was not taken";
        transfer->refused = true;
        return 0;
    }
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const Clock::time_point now = Clock::now();
    // Left with libcurl, which offers the same bytes again once resumed.
    if (transfer->held || (transfer->bucket && !transfer->bucket->Take(n, now))) {
        transfer->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer->lastByte = now;
    const size_t taken = static_cast<size_t>(std::min<std::uint64_t>(n, transfer->cap - transfer->bytes));
    if (taken > 0 && !transfer->sink(reinterpret_cast<const unsigned char*>(data), taken)) {
        transfer->stopped = "the file could not be written";
        return 0;
    }
    std::string& first = transfer->response.firstBytes;
    if (first.size() < kFirstBytesKept) first.append(data, std::min(taken, kFirstBytesKept - first.size()));
    transfer->bytes += taken;
    if (taken < n) {
        transfer->stopped = "passed the size cap of " + std::to_string(transfer->cap) + " bytes";
        return taken;  // fewer than offered: libcurl aborts
    }
    return n;
}

// The last value of the header `name` in the latest response of `curl`
// (after redirects; no 1xx or trailer line), without the blanks around it;
// "" when it has none.
std::string HeaderValue(CURL* curl, const char* name) {
    curl_header* header = nullptr;
    if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header) return {};
    if (header->amount > 1) curl_easy_header(curl, name, header->amount - 1, CURLH_HEADER, -1, &header);
    return header->value ? header->value : "";
}

// The header values a caller judges the latest response by, into `answer`.
void AnswerHeaders(CURL* curl, PictureFetch& answer) {
    const std::string length = HeaderValue(curl, "Content-Length");
    answer.contentLength = length.empty() ? std::nullopt : ReadLength(length);
    answer.contentRange = HeaderValue(curl, "Content-Range");
    answer.retryAfter = HeaderValue(curl, "Retry-After");
    answer.contentType = HeaderValue(curl, "Content-Type");
    answer.lastModified = HeaderValue(curl, "Last-Modified");
}

// Failures that come of the address or of the server's settings, not of the
// moment: another attempt would end the same way.
bool EndsTheSameEveryTime(CURLcode code) {
    switch (code) {
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return true;
        default:
            return false;
    }
}

// The name of a header line, "Name: value" or "Name:".
std::string_view HeaderName(std::string_view line) { return line.substr(0, line.find(':')); }

// The reader's own lines, the request's, then the settings' lines, each
// replacing an earlier line of its name.
std::vector<std::string> RequestLines(const PictureRequest& request, const ReaderSettings& settings) {
    // HTTP/1.0 closes the connection after each response unless the client
    // asks to keep it, as the browser whose user agent we send does; then the
    // next picture from the same server needs no new connection. HTTP/1.1
    // keeps it unasked.
    std::vector<std::string> lines;
    if (!settings.http11) lines.emplace_back("Connection: Keep-Alive");
    lines.insert(lines.end(), request.headers.begin(), request.headers.end());
    for (const std::string& line : settings.headers) {
        std::erase_if(lines, [&line](const std::string& earlier) {
            return EqualsIgnoringCase(HeaderName(earlier), HeaderName(line));
        });
        lines.push_back(line);
    }
    return lines;
}

std::string Seconds(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

}  // namespace

// One fetch, from Start to Wait or Cancel.
struct Slot {
    CURL* curl = nullptr;  // null once ended
    curl_slist* headers = nullptr;
    Transfer transfer;
    bool queued = false;                          // not yet started: the gap between starts holds it back
    bool sent = false;                            // the request has gone out, so the stall bound runs
    std::chrono::steady_clock::time_point began;  // handed to libcurl, so the time limit runs
    bool done = false;
    PictureFetch result;
};

struct PictureReader::Engine {
    // Its own, or the run's with the page requests (ReaderSettings::loop).
    std::shared_ptr<TransferLoop> loop;
    TransferLoop::TenderId tender = 0;
    std::uint64_t cap = kPictureBytesCap;
    ReaderSettings settings;
    std::optional<RateBucket> bucket;
    Clock::time_point nextStart;  // the earliest start of a queued fetch
    std::mt19937 random{std::random_device{}()};
    std::vector<CURL*> idle;  // handles of ended fetches, for the next ones
    std::map<Ticket, std::unique_ptr<Slot>> slots;
    Ticket next = 1;
    std::uint64_t ended = 0;  // fetches ended so far
    ExchangeObserver observer;

    CURL* TakeHandle() {
        if (idle.empty()) return curl_easy_init();
        CURL* curl = idle.back();
        idle.pop_back();
        // Reset keeps nothing of the last fetch's options; the connections
        // belong to the loop (or the share) and stay.
        curl_easy_reset(curl);
        return curl;
    }

    // Takes the handle out of the transfers; with `result`, the fetch ended.
    void Detach(Slot& slot) {
        if (!slot.curl) return;
        if (!slot.queued) loop->Remove(slot.curl);
        slot.queued = false;
        idle.push_back(slot.curl);
        slot.curl = nullptr;
        curl_slist_free_all(slot.headers);
        slot.headers = nullptr;
    }

    void Finish(Slot& slot, CURLcode code) {
        PictureFetch& result = slot.result;
        result = std::move(slot.transfer.response);
        curl_easy_getinfo(slot.curl, CURLINFO_RESPONSE_CODE, &result.status);
        if (result.status != 0) AnswerHeaders(slot.curl, result);
        result.bytes = slot.transfer.bytes;
        result.complete = code == CURLE_OK;
        if (!result.complete)
            result.error = slot.transfer.stopped.empty() ? curl_easy_strerror(code) : slot.transfer.stopped;
        result.unfetchable = slot.transfer.refused || EndsTheSameEveryTime(code);
        Detach(slot);
        slot.done = true;
        ++ended;
    }

    // Hands a prepared fetch to libcurl; false when it would not take it.
    bool Begin(Slot& slot) {
        slot.queued = false;
        slot.transfer.lastByte = Clock::now();
        slot.began = slot.transfer.lastByte;
        if (loop->Add(slot.curl, [this, &slot](CURLcode code) { Finish(slot, code); })) return true;
        idle.push_back(slot.curl);
        slot.curl = nullptr;
        curl_slist_free_all(slot.headers);
        slot.headers = nullptr;
        slot.result.error = "the transfer could not be started";
        slot.done = true;
        ++ended;
        return false;
    }

    // The pause after one start before the next, as the settings ask.
    Clock::duration Gap() {
        if (!settings.randomGap) return settings.startGap;
        std::uniform_real_distribution<double> factor(0.5, 1.5);
        return std::chrono::duration_cast<Clock::duration>(settings.startGap * factor(random));
    }

    // What the settings' bounds call for at `now`: queued fetches whose
    // moment has come start, paused ones resume as the rate allows, and one
    // that has waited too long for its next byte, or has run past the time
    // limit, is broken off.
    void Tend(Clock::time_point now) {
        for (auto& [ticket, slot] : slots) {
            if (!slot->queued || now < nextStart) continue;
            if (Begin(*slot)) nextStart = now + Gap();
        }
        for (auto& [ticket, slot] : slots) {
            if (!slot->curl || slot->queued) continue;
            Transfer& transfer = slot->transfer;
            // Counted from the start, pauses for the rate included, as curl counts it.
            if (settings.timeLimit.count() > 0 && now - slot->began >= settings.timeLimit) {
                transfer.stopped = "not done within the time limit of " + Seconds(settings.timeLimit);
                Finish(*slot, CURLE_OPERATION_TIMEDOUT);
                continue;
            }
            if (transfer.paused) {
                if (transfer.held || (bucket && !bucket->Available(now))) continue;
                // The wait for the bucket, or the caller's hold, is no silence
                // of the server's.
                transfer.paused = false;
                transfer.lastByte = now;
                curl_easy_pause(slot->curl, CURLPAUSE_CONT);
                continue;
            }
            if (settings.stallTimeout.count() <= 0) continue;
            if (!slot->sent) {
                curl_off_t sentAfter = 0;
                curl_easy_getinfo(slot->curl, CURLINFO_PRETRANSFER_TIME_T, &sentAfter);
                if (sentAfter <= 0) continue;  // still connecting: the connect bound holds
                slot->sent = true;
                transfer.lastByte = std::max(transfer.lastByte, now);
            }
            if (now - transfer.lastByte >= settings.stallTimeout) {
                transfer.stopped = "no byte came for " + Seconds(settings.stallTimeout);
                Finish(*slot, CURLE_OPERATION_TIMEDOUT);
            }
        }
    }

    // How long libcurl may wait for its sockets before Tend is due again,
    // at most `most`.
    std::chrono::milliseconds PollFor(Clock::time_point now, std::chrono::milliseconds most) {
        Clock::time_point due = now + most;
        for (const auto& [ticket, slot] : slots) {
            if (slot->queued) {
                due = std::min(due, nextStart);
                continue;
            }
            if (slot->curl && settings.timeLimit.count() > 0) due = std::min(due, slot->began + settings.timeLimit);
            if (slot->curl && slot->transfer.paused) {
                if (!slot->transfer.held) due = std::min(due, bucket ? now + bucket->UntilAvailable(now) : now);
            } else if (slot->curl && slot->sent && settings.stallTimeout.count() > 0) {
                due = std::min(due, slot->transfer.lastByte + settings.stallTimeout);
            }
        }
        return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(due - now));
    }
};

PictureReader::PictureReader(std::uint64_t sizeCap, ReaderSettings settings) : engine_(std::make_unique<Engine>()) {
    EnsureCurlGlobalInit();
    Engine& e = *engine_;
    e.loop = settings.loop ? settings.loop : std::make_shared<TransferLoop>();
    // Its bounds are looked at whoever drives the loop, a page request too.
    e.tender = e.loop->AddTender([&e](Clock::time_point now) {
        e.Tend(now);
        return now + e.PollFor(now, kLongestPoll);
    });
    engine_->cap = sizeCap;
    if (settings.bytesPerSecond > 0) engine_->bucket.emplace(settings.bytesPerSecond, Clock::now());
    engine_->settings = std::move(settings);
}

void PictureReader::SetExchangeObserver(ExchangeObserver observer) { engine_->observer = std::move(observer); }

PictureReader::~PictureReader() {
    for (auto& [ticket, slot] : engine_->slots) engine_->Detach(*slot);
    for (CURL* curl : engine_->idle) curl_easy_cleanup(curl);
    engine_->loop->RemoveTender(engine_->tender);
}

PictureReader::Ticket PictureReader::Start(const PictureRequest& request, BodySink sink) {
    Engine& e = *engine_;
    const Ticket ticket = e.next++;
    auto slot = std::make_unique<Slot>();
    Slot& s = *slot;
    e.slots.emplace(ticket, std::move(slot));
    s.done = true;  // until the transfer is under way
    // A relative or non-web address is never guessed into a host name.
    const std::optional<Url> address = Url::Parse(request.address);
    if (!address) {
        s.result.error = "not a well-formed http or https address";
        s.result.unfetchable = true;
        return ticket;
    }
    CURL* curl = e.loop->Ready() ? e.TakeHandle() : nullptr;
    if (!curl) {
        s.result.error = "no connection handle";
        return ticket;
    }
    s.curl = curl;
    const ReaderSettings& settings = e.settings;
    for (const std::string& line : RequestLines(request, settings)) {
        s.headers = curl_slist_append(s.headers, line.c_str());
    }
    const std::string url = address->Wire();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (settings.http11) {
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
        // A fetch started while another one's TLS connection to the same
        // server is still being made waits for its handshake, so that HTTP/2
        // carries both when the server chose it. Not for plain http: there
        // the wait would last until the other fetch's answer came.
        if (address->Secure()) curl_easy_setopt(curl, CURLOPT_PIPEWAIT, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    }
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    if (settings.proxy) {
        // Named by the user: it serves every address, whatever no_proxy says;
        // a list's entry for http serves https addresses too.
        const std::string proxy = ProxyFor(*settings.proxy, false);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    }
    if (settings.connectTimeout && settings.connectTimeout->count() > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout->count()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, s.headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Certificates and host names are checked: libcurl's defaults, stated so
    // that they stay.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A picture of some tens of KiB comes in one read from the socket, not in
    // reads of 16 KiB.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReadBufferBytes);
    s.transfer.sink = std::move(sink);
    s.transfer.curl = curl;
    s.transfer.admits = request.admits;
    s.transfer.cap = e.cap;
    if (e.bucket) s.transfer.bucket = &*e.bucket;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &s.transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &s.transfer);
    if (settings.share) settings.share->Attach(curl);
    s.transfer.watch.Attach(curl, &e.observer);
    s.done = false;
    if (settings.startGap.count() > 0) {
        s.queued = true;
        e.Tend(Clock::now());
    } else {
        e.Begin(s);
    }
    return ticket;
}

PictureFetch PictureReader::Wait(Ticket ticket) {
    Engine& e = *engine_;
    auto found = e.slots.find(ticket);
    if (found == e.slots.end()) {
        PictureFetch none;
        none.error = "no such fetch";
        return none;
    }
    Slot& slot = *found->second;
    while (!slot.done) {
        if (!e.loop->Perform()) break;
        if (slot.done) break;
        // Wakes on any socket of the transfers; the time-out only bounds how
        // long libcurl's own timers, and the tenders' bounds, may wait.
        if (!e.loop->Poll(kLongestPoll)) break;
    }
    if (!slot.done) {
        slot.result.error = "the transfers could not be driven";
        e.Detach(slot);
    }
    PictureFetch result = std::move(slot.result);
    e.slots.erase(found);
    return result;
}

bool PictureReader::Drive(std::chrono::milliseconds duration) {
    Engine& e = *engine_;
    const auto until = std::chrono::steady_clock::now() + duration;
    const std::uint64_t endedBefore = e.ended;
    for (;;) {
        if (!e.loop->Perform()) return e.ended != endedBefore;
        if (e.ended != endedBefore) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        // Wakes on any socket of the transfers, and sleeps the rest of the
        // time when none is in flight or no bound is due.
        if (!e.loop->Poll(left)) return false;
    }
}

bool PictureReader::Ended(Ticket ticket) const {
    auto found = engine_->slots.find(ticket);
    return found == engine_->slots.end() || found->second->done;
}

PictureFetch PictureReader::Answer(Ticket ticket) const {
    auto found = engine_->slots.find(ticket);
    if (found == engine_->slots.end()) return PictureFetch();
    const Slot& slot = *found->second;
    PictureFetch answer = slot.transfer.response;
    if (slot.curl) {
        curl_easy_getinfo(slot.curl, CURLINFO_RESPONSE_CODE, &answer.status);
        AnswerHeaders(slot.curl, answer);
    }
    return answer;
}

void PictureReader::Hold(Ticket ticket, bool held) {
    auto found = engine_->slots.find(ticket);
    if (found != engine_->slots.end()) found->second->transfer.held = held;
}

void PictureReader::Cancel(Ticket ticket) {
    auto found = engine_->slots.find(ticket);
    if (found == engine_->slots.end()) return;
    engine_->Detach(*found->second);
    engine_->slots.erase(found);
}

PictureFetch PictureReader::Fetch(const Text& address, const BodySink& sink) {
    return Wait(Start(PictureRequest{address, {}}, sink));
}

}  // namespace ardelon::platform
