// SPDX-License-Identifier: MIT
#include "platform/http/HttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/CurlGlobal.h"
#include "platform/http/ExchangeWatch.h"
#include "platform/http/HeaderText.h"
#include "platform/http/HostName.h"
#include "platform/http/ProxyList.h"
#include "platform/http/RequestHeaders.h"
#include "platform/http/ResponseBlocks.h"
#include "platform/http/TransferLoop.h"
#include "platform/http/TransferShare.h"
#include "platform/http/Url.h"
#include "platform/http/UrlEncoding.h"
#include "platform/runtime/PendingEvents.h"
#include "platform/text/CodePage.h"
#include "platform/text/WideBytes.h"

namespace ardelon::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Redirects followed before libcurl gives up with CURLE_TOO_MANY_REDIRECTS: the 21st is not
// followed, and Finish lets its own response stand.
constexpr long kMaxRedirects = 20;
// Given to libcurl for the first URL and for redirect targets alike, so a redirect to "ftp:x" ends
// as CURLE_UNSUPPORTED_PROTOCOL.
constexpr char kAllowedProtocols[] = "http,https";
// How long one wait for socket activity lasts before the inactivity clock is
// looked at again.
constexpr int kPollSliceMs = 100;

// The scheme of a redirect target as the server wrote it, for the user.
std::string SchemeOf(std::string_view location) {
    // "ftp:x" gives "ftp". A target without a colon, with nothing before it, or with a character
    // before it that no scheme may hold ("/a:b") is returned whole.
    std::size_t colon = location.find(':');
    std::string_view scheme = location.substr(0, colon);
    bool plain = colon != std::string_view::npos && colon > 0 && std::all_of(scheme.begin(), scheme.end(), [](char c) {
                     return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                 });
    return std::string(plain ? scheme : location);
}

// ---- libcurl failures -------------------------------------------------------

// The step of the request that reports a failed transfer.
enum class Step { None, Send, Receive, Read };

// Where libcurl's results land before any response header arrived. "Send":
// the request never reached the server (no name, no connection, TLS, a send
// error). Codes not listed, time-outs among them, count as a send failure
// while no connection carried the request yet, and as a receive failure once
// one did. After the final response's headers every failure is a read failure;
// on a redirect hop (followed inside the wait for the response) a receive one.
struct FailureRow {
    CURLcode code;
    Step step;
};
constexpr FailureRow kFailureTable[] = {
    {CURLE_COULDNT_RESOLVE_HOST, Step::Send},
    {CURLE_COULDNT_RESOLVE_PROXY, Step::Send},
    {CURLE_COULDNT_CONNECT, Step::Send},
    {CURLE_SSL_CONNECT_ERROR, Step::Send},
    {CURLE_PEER_FAILED_VERIFICATION, Step::Send},
    {CURLE_SSL_CERTPROBLEM, Step::Send},
    {CURLE_SSL_CIPHER, Step::Send},
    {CURLE_SSL_CACERT_BADFILE, Step::Send},
    {CURLE_SSL_ISSUER_ERROR, Step::Send},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, Step::Send},
    {CURLE_SSL_INVALIDCERTSTATUS, Step::Send},
    {CURLE_SSL_ENGINE_INITFAILED, Step::Send},
    {CURLE_SEND_ERROR, Step::Send},
    {CURLE_URL_MALFORMAT, Step::Send},
    {CURLE_GOT_NOTHING, Step::Receive},
    {CURLE_WEIRD_SERVER_REPLY, Step::Receive},
};

// The table goes before the flag: CURLE_SEND_ERROR is a send failure even after a connection took
// the request, while a time-out, which has no row, depends on `requestWentOut`.
Step StepBeforeHeaders(CURLcode code, bool requestWentOut) {
    for (const FailureRow& row : kFailureTable) {
        if (row.code == code) return row.step;
    }
    return requestWentOut ? Step::Receive : Step::Send;
}

std::once_flag globalInitOnce;
// Written only inside the call_once below and read after it, which orders the two between threads
// without a lock.
bool globalInitOk = false;

// True when the libcurl in use was built with both http and https. The list of protocols is walked
// once per process; later calls return the stored answer.
bool EnsureCurl() {
    std::call_once(globalInitOnce, [] {
        EnsureCurlGlobalInit();
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        bool http = false;
        bool https = false;
        for (const char* const* p = info ? info->protocols : nullptr; p && *p; ++p) {
            http = http || std::strcmp(*p, "http") == 0;
            https = https || std::strcmp(*p, "https") == 0;
        }
        globalInitOk = http && https;
    });
    return globalInitOk;
}

// Names whose libcurl-made header lines are suppressed unless the caller's
// block carries them itself.
constexpr std::string_view kCurlOwnHeaders[] = {"Accept", "Content-Type", "Expect", "Pragma", "Proxy-Connection"};

}  // namespace

bool HttpPlatformAvailable() { return EnsureCurl(); }

// Splits a URL into its parts; `parts` is untouched when the result is false, as both refusals
// come before the first write.
bool CrackUrl(const ByteSet& url, CrackedUrl& parts) {
    if (!EnsureCurl()) return false;
    const std::optional<Url> cracked = Url::Parse(Utf16ToUtf8(UnitsOfWide(url)));
    if (!cracked) return false;
    std::string extra;
    // Query and fragment travel together, as in "?q=1#top". A query that is present but empty
    // still leaves its "?", while an empty fragment leaves no "#".
    if (cracked->HasQuery()) extra = "?" + cracked->Query();
    if (!cracked->Fragment().empty()) extra += "#" + cracked->Fragment();
    parts.secure = cracked->Secure();
    parts.port = cracked->Port();
    parts.host = WideOfUnits(Utf8ToUtf16(cracked->WrittenHost()), false);
    // Empty when the URL spelled out no path, whatever Path() would give for it.
    parts.path = WideOfUnits(Utf8ToUtf16(cracked->PathWritten() ? cracked->Path() : std::string()), false);
    parts.extraInfo = WideOfUnits(Utf8ToUtf16(extra), false);
    return true;
}

// All that one request holds, behind a pointer so that its address, which libcurl's callbacks and
// the loop's functions keep, stays the same. The calls go in order: OpenSession, Connect,
// OpenRequest, the settings, SendRequest, ReceiveResponse, then the reads. Each waiting call runs
// Drive until what it needs has arrived; meanwhile the callbacks fill `blocks` and `pending`, and
// Finish turns libcurl's result into `failed` and `report`, which the later calls look at.
struct HttpRequest::State {
    // First, so that it goes after the handle that uses it.
    std::shared_ptr<const TransferShare> share;
    // Its own, or the run's (UseLoop); made when the request is sent.
    std::shared_ptr<TransferLoop> loop;
    // Kept so that the destructor can take Tend back out of a loop that outlives this request.
    std::optional<TransferLoop::TenderId> tender;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;

    // Request set-up.
    std::string proxyList;
    std::string host;
    int port = 0;
    bool connected = false;  // Connect() succeeded
    bool opened = false;     // OpenRequest() succeeded
    std::string verb;
    // The longest silence allowed once the request is out, and the connect time-out unless
    // SetConnectTimeout changes that. 0 turns the silence check off.
    long timeoutMs = 30000;
    long timeLimitMs = 0;             // the whole exchange; 0: none
    std::uint64_t receiveRate = 0;    // body bytes a second libcurl keeps to; 0: none
    std::function<bool()> stopCheck;  // the caller's; unset: none
    std::vector<HeaderLine> headers;
    // libcurl reads a POST body from here without copying it, so it must not change while the
    // transfer runs.
    std::string body;
    std::size_t uploadOffset = 0;

    // Transfer progress, written by libcurl's callbacks.
    bool started = false;
    bool requestWentOut = false;  // a connection carried the request
    ResponseBlocks blocks{kHeaderBytesCap, true};
    // Moved on by header lines, body bytes, changed progress counts and the start of a request on
    // a connection; OnProgress measures silence from it.
    Clock::time_point lastActivity;
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
    std::string pending;  // body bytes not yet read by the caller
    std::size_t pendingOffset = 0;

    // What the bounds and the report need to know.
    char errorText[CURL_ERROR_SIZE] = {};
    ExchangeObserver observer;
    ExchangeWatch watch;
    // Counts what was taken in, not what the caller has read, so the page cap holds however slowly
    // the caller reads.
    std::uint64_t bodyBytes = 0;  // of the current response
    bool inTrailers = false;
    Clock::time_point trailersSince;
    Clock::time_point sentAt;                  // when SendRequest began
    // Whole means that no bound of ours was passed and a failure is libcurl's own.
    TransferEnd stopped = TransferEnd::Whole;  // a bound of ours that ended the transfer

    // Outcome.
    bool done = false;
    Step failed = Step::None;
    // Set once ReadData has returned the failure, after which QueryDataAvailable stops announcing
    // a byte for it.
    bool readFailureReported = false;
    bool responseReceived = false;
    TransferReport report;

    // The handle leaves the loop before it is freed, and the tender goes because it refers to this
    // state. The header list is freed after the handle that points to it.
    ~State() {
        if (loop) {
            loop->Remove(easy);
            if (tender) loop->RemoveTender(*tender);
        }
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    void Touch() { lastActivity = Clock::now(); }

    // False aborts the transfer: a bound was passed.
    bool OnHeaderLine(std::string_view line) {
        Touch();
        // The observer hears of the line before the blocks judge it, so it is also told of one
        // that ends the transfer.
        watch.HeaderLine(line);
        switch (blocks.Take(line)) {
            case ResponseBlocks::Line::HeadersTooLarge:
                return Stop(TransferEnd::HeadersTooLarge);
            case ResponseBlocks::Line::CodingRefused:
                return Stop(TransferEnd::CodingRefused);
            case ResponseBlocks::Line::Trailer:
                // Bounded in size by the blocks, and in time here, so that a
                // drip of them cannot hold the request past its time-out.
                if (!inTrailers) {
                    inTrailers = true;
                    trailersSince = Clock::now();
                }
                // Stop returns false, so an overdue trailer both notes the reason and aborts.
                return !TrailersOverdue() || Stop(TransferEnd::Stalled);
            case ResponseBlocks::Line::NewResponse:
                // Body bytes of an earlier response, such as a redirect's own page, are dropped
                // here, so that the caller reads only the last one and the cap counts from zero
                // again.
                pending.clear();
                pendingOffset = 0;
                bodyBytes = 0;
                return true;
            case ResponseBlocks::Line::Taken:
                return true;
        }
        return true;
    }

    bool TrailersOverdue() const {
        return inTrailers && timeoutMs > 0 && Clock::now() - trailersSince > std::chrono::milliseconds(timeoutMs);
    }

    // Notes which bound ended the transfer; false, for the callback to abort with.
    bool Stop(TransferEnd why) {
        // The first bound passed is the one reported; a later one does not replace it.
        if (stopped == TransferEnd::Whole) stopped = why;
        return false;
    }

    // Takes body bytes up to the page cap; fewer than `size` aborts.
    std::size_t OnBody(const char* data, std::size_t size) {
        Touch();
        // The buffer is emptied only when all of it was read, so unread bytes keep their place and
        // `pendingOffset` stays valid.
        if (pendingOffset > 0 && pendingOffset == pending.size()) {
            pending.clear();
            pendingOffset = 0;
        }
        // The inner min keeps the unsigned subtraction from wrapping. With room for 10 bytes and
        // 16 offered, 10 are kept and 10 returned, which libcurl takes as a write error.
        const std::size_t room = static_cast<std::size_t>(kPageBytesCap - std::min(bodyBytes, kPageBytesCap));
        const std::size_t taken = std::min(size, room);
        pending.append(data, taken);
        bodyBytes += taken;
        if (taken < size) {
            Stop(TransferEnd::TooLarge);
            return taken;  // fewer than offered: libcurl aborts
        }
        return size;
    }

    // False aborts the transfer: nothing moved for longer than the time-out
    // since the request went out.
    bool OnProgress(curl_off_t down, curl_off_t up) {
        // libcurl makes this call also when nothing has moved, so only a changed count is
        // activity.
        if (down != lastDown || up != lastUp) {
            lastDown = down;
            lastUp = up;
            Touch();
        }
        // Asked here as well as in OnHeaderLine, which does not run when the server falls silent
        // in the middle of its trailers.
        if (TrailersOverdue()) return Stop(TransferEnd::Stalled);
        // Until a connection carries the request, the connect time-out is the bound, not this
        // clock.
        if (!requestWentOut || timeoutMs <= 0) return true;
        // Ahead of the rate, libcurl holds the bytes back (after one read of
        // all that is there, which may take it far ahead): no silence of the
        // server's.
        const std::chrono::duration<double> since = Clock::now() - sentAt;
        // At 1000 bytes a second, 5000 bytes received after 2 s are ahead of the 2000 due, so the
        // clock is kept fresh until 5 s have passed; from then on silence counts.
        if (receiveRate > 0 && static_cast<double>(down) >= static_cast<double>(receiveRate) * since.count()) {
            Touch();
        }
        return Clock::now() - lastActivity <= std::chrono::milliseconds(timeoutMs) || Stop(TransferEnd::Stalled);
    }

    // Called by the loop when the transfer ends, by Tend when a bound of the caller's has come,
    // and by Drive when the loop itself fails. A success leaves `failed` and `report` as they
    // were.
    void Finish(CURLcode result) {
        done = true;
        if (result == CURLE_OK) return;
        // `failed` stays None on this path, so ReceiveResponse succeeds with the redirect's own
        // response, and only the report tells that it was not followed.
        if ((result == CURLE_TOO_MANY_REDIRECTS || result == CURLE_UNSUPPORTED_PROTOCOL) && blocks.Provisional() &&
            blocks.Complete()) {
            // A redirect that may not be followed: its own response stands.
            blocks.RedirectNotFollowed();
            if (result == CURLE_TOO_MANY_REDIRECTS) {
                Tell(TransferEnd::RedirectLoop, "more than " + std::to_string(kMaxRedirects) + " redirects");
            } else {
                Tell(TransferEnd::RedirectRefused, "redirect to " + SchemeOf(blocks.Location()) + ": not followed");
            }
            return;
        }
        // The same broken connection is a read failure after the final headers, a receive failure
        // on a redirect hop, and before any redirect whatever StepBeforeHeaders makes of it.
        if (blocks.FinalComplete()) {
            failed = Step::Read;
        } else if (blocks.Redirects() > 0) {
            failed = Step::Receive;
        } else {
            failed = StepBeforeHeaders(result, requestWentOut);
        }
        ReportFailure(result);
    }

    void Tell(TransferEnd end, std::string detail) {
        report.end = end;
        report.detail = std::move(detail);
    }

    std::string CurlText(CURLcode result) const {
        // The error buffer holds the detailed text when libcurl wrote one; otherwise the general
        // text for the code has to do.
        return errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(result));
    }

    static std::string Seconds(long milliseconds) {
        // 30000 gives "30 s" and 1500 gives "1500 ms", so no fraction is rounded away.
        return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                        : std::to_string(milliseconds) + " ms";
    }
    std::string Seconds() const { return Seconds(timeoutMs); }

    // The bound of the caller's that ends the transfer now, if any.
    std::optional<TransferEnd> CutOff() const {
        // The stop check goes first, so it is the reason given when the time limit has passed as
        // well.
        if (stopCheck && stopCheck()) return TransferEnd::Stopped;
        // Counted from SendRequest and not restarted by activity or redirects, unlike the
        // time-out.
        if (timeLimitMs > 0 && Clock::now() - sentAt >= std::chrono::milliseconds(timeLimitMs)) {
            return TransferEnd::TimeLimit;
        }
        return std::nullopt;
    }

    // Why a transfer that failed ended, from our own bounds first, then from
    // what had arrived when libcurl gave up.
    void ReportFailure(CURLcode result) {
        const bool bodyPhase = failed == Step::Read;
        // Our own bounds come first because libcurl knows them only as an aborted callback or a
        // failed write, which would tell the user nothing.
        switch (stopped) {
            case TransferEnd::HeadersTooLarge:
                return Tell(stopped, std::string(inTrailers ? "trailer" : "header") + " lines passed " +
                                         std::to_string(kHeaderBytesCap / 1024) + " KiB");
            case TransferEnd::CodingRefused:
                return Tell(stopped, "transfer coding \"" + blocks.RefusedCoding() + "\" is not accepted");
            case TransferEnd::TooLarge:
                return Tell(stopped, "the page passed " + std::to_string(kPageBytesCap >> 20) + " MiB");
            case TransferEnd::TimeLimit:
                if (bodyPhase) {
                    return Tell(stopped, "the page was not whole " + Seconds(timeLimitMs) + " after the request, " +
                                             std::to_string(bodyBytes) + " bytes of it had come");
                }
                return Tell(stopped, "no response within the time limit of " + Seconds(timeLimitMs));
            case TransferEnd::Stopped:
                return Tell(stopped, "stopped before the page came whole");
            case TransferEnd::Stalled:
                if (inTrailers) return Tell(stopped, "trailer lines went on past the time-out of " + Seconds());
                if (bodyPhase) return Tell(stopped, "nothing arrived for " + Seconds() + " in the middle of the body");
                // A stall before the final headers is reported as BrokenBeforeBody; Stalled is
                // kept for the body and the trailers.
                return Tell(TransferEnd::BrokenBeforeBody, "no response within the time-out of " + Seconds());
            default:
                break;
        }
        if (!bodyPhase) return Tell(TransferEnd::BrokenBeforeBody, CurlText(result));
        // Stays negative when no length was announced, and the sentence below then leaves that
        // part out.
        curl_off_t announced = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (blocks.Chunked()) {
            // With no body byte taken, a chunked failure counts as one before the body, except
            // CURLE_PARTIAL_FILE, which says that the body was cut short.
            if (bodyBytes == 0 && result != CURLE_PARTIAL_FILE) {
                return Tell(TransferEnd::BrokenBeforeBody, "broken chunked body: " + CurlText(result));
            }
            return Tell(TransferEnd::BrokenChunking, "the chunked body broke off after " + std::to_string(bodyBytes) +
                                                         " bytes: " + CurlText(result));
        }
        // Reads, for example, "the body ended after 700 bytes of the 1000 announced".
        std::string detail = "the body ended after " + std::to_string(bodyBytes) + " bytes";
        if (announced >= 0) detail += " of the " + std::to_string(announced) + " announced";
        Tell(TransferEnd::Cut, detail);
    }

    std::size_t Pending() const { return pending.size() - pendingOffset; }

    // Ends the transfer when a bound of the caller's has come, whoever
    // drives the loop; wants to be looked at again within a poll slice.
    TransferLoop::Clock::time_point Tend(TransferLoop::Clock::time_point now) {
        // A finished transfer needs no more looks, and this return also keeps Finish from running
        // a second time.
        if (done) return TransferLoop::Clock::time_point::max();
        if (const std::optional<TransferEnd> why = CutOff()) {
            // The reason must be noted before Finish, since ReportFailure reads it there. The code
            // passed on only has to be a failure that is not one of the two redirect codes.
            Stop(*why);
            Finish(CURLE_ABORTED_BY_CALLBACK);
            loop->Remove(easy);
        }
        return now + std::chrono::milliseconds(kPollSliceMs);
    }

    // Runs the transfer until `enough` holds, it has ended, or a bound of the
    // caller's ends it; the loop's other transfers move on meanwhile.
    template <typename Predicate>
    void Drive(Predicate enough) {
        // Asked before any network work, so bytes already buffered are handed over at once. The
        // loop can also end with `enough` unmet, so callers look at their condition or at `failed`
        // afterwards.
        while (!done && !enough()) {
            if (!loop->Perform()) {
                // A failure of the loop itself brings no result for this handle, so one is
                // supplied; without it `done` would stay false and the next call would try again.
                Finish(CURLE_FAILED_INIT);
                loop->Remove(easy);
                break;
            }
            // Asked again so that nothing is waited for when Perform has just brought what was
            // needed.
            if (done || enough()) break;
            // A wait on the window thread must not freeze the window.
            KeepWindowAlive();
            loop->Poll(std::chrono::milliseconds(kPollSliceMs));
        }
    }

    bool ConfigureMethod();
    bool BuildHeaderList();

    // libcurl's callbacks; `user` is the state.
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* user) {
        const bool go = static_cast<State*>(user)->OnHeaderLine(std::string_view(data, size * count));
        // Any count other than the one offered makes libcurl abort the transfer.
        return go ? size * count : 0;
    }
    static size_t BodyCallback(char* data, size_t size, size_t count, void* user) {
        return static_cast<State*>(user)->OnBody(data, size * count);
    }
    static int ProgressCallback(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        // Here it is a nonzero value that aborts, the reverse of what OnProgress returns.
        return static_cast<State*>(user)->OnProgress(down, up) ? 0 : 1;
    }
    // libcurl calls this when a connection is ready and the request is about to go out on it. Time
    // spent connecting is therefore not counted as silence of the server.
    static int PrereqCallback(void* user, char*, char*, int, int) {
        auto* state = static_cast<State*>(user);
        state->requestWentOut = true;
        state->Touch();
        return CURL_PREREQFUNC_OK;
    }
    static size_t UploadRead(char* buffer, size_t size, size_t count, void* user) {
        auto* state = static_cast<State*>(user);
        // At the end of the body this is 0, which tells libcurl that the upload is complete.
        std::size_t n = std::min(size * count, state->body.size() - state->uploadOffset);
        std::memcpy(buffer, state->body.data() + state->uploadOffset, n);
        state->uploadOffset += n;
        return n;
    }
    static int UploadSeek(void* user, curl_off_t offset, int origin) {
        auto* state = static_cast<State*>(user);
        // The sign is tested before the cast, which would turn a negative offset into a huge one.
        // An offset equal to the size is allowed and means that nothing is left to send.
        if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > state->body.size()) {
            return CURL_SEEKFUNC_CANTSEEK;
        }
        state->uploadOffset = static_cast<std::size_t>(offset);
        return CURL_SEEKFUNC_OK;
    }
};

// HEAD, a GET without a body and POST use libcurl's own modes. PUT, and any other verb with a
// body, goes as an upload; a verb other than PUT then puts its own name on the request line, so
// DELETE without a body needs that name alone. The comparison is exact: "post" is not POST here.
bool HttpRequest::State::ConfigureMethod() {
    auto size = static_cast<curl_off_t>(body.size());
    if (verb == "HEAD") return curl_easy_setopt(easy, CURLOPT_NOBODY, 1L) == CURLE_OK;
    if (verb == "GET" && body.empty()) return curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    if (verb == "POST") {
        // The size is given because libcurl would otherwise measure the body as a C string and end
        // it at the first zero byte.
        return curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size) == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    }
    bool ok = true;
    if (verb == "PUT" || !body.empty()) {
        // An upload keeps its method across redirects, and can be rewound.
        ok = curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, size) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_READFUNCTION, UploadRead) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_READDATA, this) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, UploadSeek) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_SEEKDATA, this) == CURLE_OK;
    }
    if (ok && verb != "PUT") ok = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str()) == CURLE_OK;
    return ok;
}

bool HttpRequest::State::BuildHeaderList() {
    curl_slist_free_all(headerList);
    headerList = nullptr;
    auto append = [this](const std::string& line) {
        curl_slist* longer = curl_slist_append(headerList, line.c_str());
        // A failed append leaves the old list intact, and `headerList` still points to it for the
        // destructor to free.
        if (!longer) return false;
        headerList = longer;
        return true;
    };
    for (const HeaderLine& header : headers) {
        if (!append(header.name + ": " + header.value)) return false;
    }
    for (std::string_view own : kCurlOwnHeaders) {
        bool present = std::any_of(headers.begin(), headers.end(),
                                   [own](const HeaderLine& header) { return EqualsIgnoringCase(header.name, own); });
        // A name with nothing after the colon, such as "Accept:", tells libcurl to leave out the
        // line it would make itself.
        if (!present && !append(std::string(own) + ":")) return false;
    }
    // libcurl keeps the pointer and copies nothing, so the list has to live as long as the handle
    // may use it.
    return curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList) == CURLE_OK;
}

HttpRequest::HttpRequest() : state_(std::make_unique<State>()) {}

HttpRequest::~HttpRequest() = default;

bool HttpRequest::OpenSession(const ByteSet& proxy) {
    State& s = *state_;
    // A second call is refused, as it would lose the handle of the first.
    if (s.easy || !EnsureCurl()) return false;
    s.easy = curl_easy_init();
    if (!s.easy) return false;
    s.proxyList = WideToText(proxy);
    CURL* e = s.easy;
    // Some of these make others work: the progress callback runs only with NOPROGRESS at 0, and
    // SUPPRESS_CONNECT_HEADERS keeps a proxy's answer to CONNECT away from the header callback,
    // where it would look like a response. PATH_AS_IS sends "/a/../b" as written, and NOSIGNAL
    // keeps libcurl from using signals, which threads need. VERIFYHOST at 2 demands a certificate
    // that names the host.
    bool ok = curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, s.timeoutMs) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, State::HeaderCallback) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_HEADERDATA, &s) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, State::BodyCallback) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_WRITEDATA, &s) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, State::ProgressCallback) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_XFERINFODATA, &s) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, State::PrereqCallback) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_PREREQDATA, &s) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.errorText) == CURLE_OK;
    return ok;
}

bool HttpRequest::Connect(const ByteSet& host, int port) {
    State& s = *state_;
    if (!s.easy || s.connected) return false;
    s.host = AsciiHostName(Utf16ToUtf8(UnitsOfWide(host)));
    // `connected` is still false here, so the caller may try again with another host or port.
    if (s.host.empty() || port <= 0 || port > 65535) return false;
    s.port = port;
    s.connected = true;
    return true;
}

bool HttpRequest::OpenRequest(const ByteSet& verb, const ByteSet& objectName, bool secure) {
    State& s = *state_;
    if (!s.connected || s.opened) return false;
    s.verb = WideToText(verb);
    if (s.verb.empty()) return false;
    std::string url = std::string(secure ? "https://" : "http://") + s.host + ":" + std::to_string(s.port) +
                      EncodeForUrl(Utf16ToUtf8(UnitsOfWide(objectName)));
    // An empty proxy makes libcurl ignore http_proxy and its kin too; an empty
    // no-proxy list keeps no_proxy from bypassing a proxy that was named.
    std::string proxy = ProxyFor(s.proxyList, secure);
    // libcurl copies these strings, so the local ones may go when the method returns.
    bool ok = curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(s.easy, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK &&
              curl_easy_setopt(s.easy, CURLOPT_NOPROXY, "") == CURLE_OK &&
              curl_easy_setopt(s.easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)) == CURLE_OK;
    s.opened = ok;
    return ok;
}

bool HttpRequest::SetTimeouts(int milliseconds) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    // Zero and negative values switch off the silence check, but as a connect time-out 0 means
    // libcurl's built-in default, not an endless wait.
    s.timeoutMs = milliseconds > 0 ? milliseconds : 0;
    return curl_easy_setopt(s.easy, CURLOPT_CONNECTTIMEOUT_MS, s.timeoutMs) == CURLE_OK;
}

// Changes the connecting phase alone. SetTimeouts writes the same option, so this has to be called
// after it to have an effect.
bool HttpRequest::SetConnectTimeout(int milliseconds) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    return curl_easy_setopt(s.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(milliseconds, 0))) ==
           CURLE_OK;
}

bool HttpRequest::SetReceiveRate(std::uint64_t bytesPerSecond) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    s.receiveRate = bytesPerSecond;
    // The option is signed, so larger rates are clamped; `receiveRate` keeps the full value for
    // the comparison in OnProgress.
    const auto rate = static_cast<curl_off_t>(std::min<std::uint64_t>(bytesPerSecond, INT64_MAX));
    return curl_easy_setopt(s.easy, CURLOPT_MAX_RECV_SPEED_LARGE, rate) == CURLE_OK;
}

bool HttpRequest::UseEnvironmentProxy() {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    // A proxy named in OpenSession goes before the environment, and nothing is changed.
    if (!s.proxyList.empty()) return true;
    // Unset, libcurl reads the proxy variables and NO_PROXY itself.
    return curl_easy_setopt(s.easy, CURLOPT_PROXY, nullptr) == CURLE_OK &&
           curl_easy_setopt(s.easy, CURLOPT_NOPROXY, nullptr) == CURLE_OK;
}

bool HttpRequest::SetTimeLimit(int milliseconds) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    // Bounds the whole exchange even while bytes keep coming; Tend looks at it about every 100 ms.
    s.timeLimitMs = milliseconds > 0 ? milliseconds : 0;
    return true;
}

bool HttpRequest::OfferHttp2() {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    // HTTP/2 is offered during the TLS handshake only, so plain http requests stay with HTTP/1.1.
    return curl_easy_setopt(s.easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)) == CURLE_OK;
}

bool HttpRequest::SetCaFile(const std::string& path) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    // The file is not read until the transfer; one that cannot be used then fails as
    // CURLE_SSL_CACERT_BADFILE, a send failure.
    return curl_easy_setopt(s.easy, CURLOPT_CAINFO, path.c_str()) == CURLE_OK;
}

// Takes effect at the next look by Tend, also during a transfer; an empty function removes the
// check.
void HttpRequest::SetStopCheck(std::function<bool()> stopped) { state_->stopCheck = std::move(stopped); }

bool HttpRequest::SetCredentials(CredentialTarget target, const ByteSet& user, const ByteSet& password) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    std::string name = WideToText(user);
    std::string secret = WideToText(password);
    bool ok;
    // With Basic as the only scheme allowed, libcurl sends the credentials with the first request
    // instead of waiting to be asked for them.
    if (target == CredentialTarget::Server) {
        ok = curl_easy_setopt(s.easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK &&
             curl_easy_setopt(s.easy, CURLOPT_USERNAME, name.c_str()) == CURLE_OK &&
             curl_easy_setopt(s.easy, CURLOPT_PASSWORD, secret.c_str()) == CURLE_OK;
    } else {
        ok = curl_easy_setopt(s.easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK &&
             curl_easy_setopt(s.easy, CURLOPT_PROXYUSERNAME, name.c_str()) == CURLE_OK &&
             curl_easy_setopt(s.easy, CURLOPT_PROXYPASSWORD, secret.c_str()) == CURLE_OK;
    }
    // libcurl holds its own copy by now, so clearing this one does not affect the request.
    std::fill(secret.begin(), secret.end(), '\0');
    return ok;
}

bool HttpRequest::DisableFeature(HttpFeature feature) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    if (feature == HttpFeature::Cookies) return true;
    // Both sides are told, so that `blocks` does not wait for a further response after a redirect
    // that libcurl will not follow.
    s.blocks.SetFollowRedirects(false);
    return curl_easy_setopt(s.easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
}

bool HttpRequest::AddRequestHeaders(const ByteSet& headers, std::size_t units) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    return MergeHeaderBlock(Utf16ToCp936(UnitsOfWide(headers, units, false)), s.headers);
}

// Has to come before SendRequest, where the watch decides by the observer's `request` function
// whether to record request lines at all.
void HttpRequest::SetExchangeObserver(ExchangeObserver observer) { state_->observer = std::move(observer); }

bool HttpRequest::UseShare(std::shared_ptr<const TransferShare> share) {
    State& s = *state_;
    // Needs only an open session, not an opened request, unlike most settings.
    if (!s.easy || s.started || !share) return false;
    s.share = std::move(share);
    s.share->Attach(s.easy);
    return true;
}

// With a common loop, the other transfers in it move on while this request waits. Without this
// call SendRequest makes a loop of its own.
bool HttpRequest::UseLoop(std::shared_ptr<TransferLoop> loop) {
    State& s = *state_;
    if (!s.easy || s.started || !loop) return false;
    s.loop = std::move(loop);
    return true;
}

bool HttpRequest::SendRequest(const ByteSet& body) {
    State& s = *state_;
    if (!s.opened || s.started) return false;
    // Set before anything can fail, so a request object is sent once at most, even when its set-up
    // fails.
    s.started = true;
    s.body.assign(body.begin(), body.end());
    if (!s.ConfigureMethod() || !s.BuildHeaderList()) {
        s.done = true;
        s.failed = Step::Send;
        return false;
    }
    s.Touch();
    // Must be set before the tender is added, as CutOff measures the time limit from it.
    s.sentAt = Clock::now();
    s.watch.Attach(s.easy, &s.observer);
    if (!s.loop) s.loop = std::make_shared<TransferLoop>();
    s.tender = s.loop->AddTender([&s](TransferLoop::Clock::time_point now) { return s.Tend(now); });
    if (!s.loop->Add(s.easy, [&s](CURLcode result) { s.Finish(result); })) {
        s.done = true;
        s.failed = Step::Send;
        return false;
    }
    // Waits only for a first status line; the rest of the headers is ReceiveResponse's part.
    s.Drive([&s] { return s.blocks.StatusSeen(); });
    // True does not mean that a response came: a failure while receiving is left for
    // ReceiveResponse to return.
    return s.failed != Step::Send;
}

bool HttpRequest::ReceiveResponse() {
    State& s = *state_;
    if (!s.started || s.failed == Step::Send) return false;
    s.Drive([&s] { return s.blocks.FinalComplete(); });
    // A body that broke off still counts as a response, so its headers can be queried, and the
    // failure appears once ReadData has handed out the bytes that came.
    s.responseReceived = s.blocks.Complete() && (s.failed == Step::None || s.failed == Step::Read);
    return s.responseReceived;
}

bool HttpRequest::QueryDataAvailable(std::size_t& available) {
    State& s = *state_;
    available = 0;
    if (!s.responseReceived) return false;
    s.Drive([&s] { return s.Pending() > 0; });
    if (s.Pending() > 0) {
        available = s.Pending();
    } else if (s.failed == Step::Read && !s.readFailureReported) {
        // A byte that does not exist is announced so that the caller goes on to ReadData, which
        // returns the failure. Plain 0 would look like the end of the page.
        available = 1;
    }
    return true;
}

bool HttpRequest::ReadData(unsigned char* buffer, std::size_t size, std::size_t& read) {
    State& s = *state_;
    read = 0;
    if (!s.responseReceived) return false;
    s.Drive([&s] { return s.Pending() > 0; });
    if (s.Pending() == 0) {
        // True with nothing read is the regular end of the body; false comes only after all bytes
        // that arrived were handed out.
        if (s.failed != Step::Read) return true;
        s.readFailureReported = true;
        return false;
    }
    // May be less than `size`, as only what is already buffered is given without waiting for more.
    read = std::min(size, s.Pending());
    std::memcpy(buffer, s.pending.data() + s.pendingOffset, read);
    s.pendingOffset += read;
    return true;
}

bool HttpRequest::QueryContentLength(std::uint64_t& length) {
    State& s = *state_;
    length = 0;
    if (!s.responseReceived) return false;
    curl_off_t announced = -1;
    // libcurl gives -1 when the response announced no length, as with a chunked body; the result
    // is then false and `length` stays 0.
    if (curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK || announced < 0) {
        return false;
    }
    length = static_cast<std::uint64_t>(announced);
    return true;
}

bool HttpRequest::QueryRawHeaders(ByteSet& headers) {
    State& s = *state_;
    if (!s.responseReceived) return false;
    // The header bytes are read as code page 936, the one AddRequestHeaders writes them in.
    headers = WideOfUnits(Cp936ToUtf16(s.blocks.Block()), true);
    return true;
}

bool HttpRequest::QueryFinalUrl(std::string& url) {
    State& s = *state_;
    const char* effective = nullptr;
    if (!s.responseReceived || curl_easy_getinfo(s.easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK ||
        !effective) {
        return false;
    }
    // The text belongs to the handle, so it is copied out. After redirects it is the URL of the
    // last request made.
    url = effective;
    return true;
}

TransferReport HttpRequest::Report() const { return state_->report; }

}  // namespace ardelon::platform
