// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <map>

namespace ardelon::platform {

// One libcurl multi handle that the transfers of a run go through together,
// the page requests and the picture fetches alike: connections kept from one
// to the next over HTTP/1.1, and several transfers side by side over one
// connection where a TLS server chose HTTP/2. Whoever waits for a transfer of
// its own drives them all; every user's bounds are looked at in each round
// through its tender, whoever drives.
//
// For one thread: its users and their transfers all run on the thread that
// drives it. It outlives the transfers added to it (its users hold it).
class TransferLoop {
public:
    using Clock = std::chrono::steady_clock;
    // Told that a transfer ended, with libcurl's result, while the loop is
    // driven; the handle is taken out of the loop right after, unless the
    // callback did so. It may not add transfers.
    using Ended = std::function<void(CURLcode result)>;
    // Looks at a user's bounds at `now` (it may start, end and resume its
    // transfers), and gives when it wants to be looked at again at the latest.
    using Tender = std::function<Clock::time_point(Clock::time_point now)>;
    using TenderId = int;

    TransferLoop();
    ~TransferLoop();
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    // False when libcurl could not make the multi handle.
    bool Ready() const { return multi_ != nullptr; }

    // Hands `easy` to libcurl; false when it would not take it.
    bool Add(CURL* easy, Ended ended);
    // Takes `easy` out, its end untold; nothing for a handle not in the loop.
    void Remove(CURL* easy);

    TenderId AddTender(Tender tender);
    // Not from inside the tender itself.
    void RemoveTender(TenderId id);

    // One round: every tender, then libcurl moves every transfer on, then
    // the ended ones are told. False when libcurl failed.
    bool Perform();
    // Waits for activity on any transfer's sockets, at most `most`, and no
    // longer than the tenders asked for in the last round.
    bool Poll(std::chrono::milliseconds most);

private:
    CURLM* multi_ = nullptr;
    std::map<CURL*, Ended> transfers_;
    std::map<TenderId, Tender> tenders_;
    TenderId nextTender_ = 1;
    Clock::time_point due_ = Clock::time_point::max();  // the tenders' earliest wish of the last round
};

}  // namespace ardelon::platform
