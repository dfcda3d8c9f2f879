// SPDX-License-Identifier: MIT
#include "app/PictureWindow.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "web/ResumeRule.h"
#include "web/RetryRule.h"

namespace ardelon {
namespace {

// The longest stretch of a retry pause before the stop flag is asked again.
constexpr std::chrono::milliseconds kPauseSlice{100};

// A header value from elsewhere (a cookies file) must not end the header line.
bool FitsOneHeaderLine(const std::string& value) {
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::optional<std::string_view> Present(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}

// The resume rule's view of an answer.
ResumeStep StepFor(std::uint64_t localSize, const platform::PictureFetch& answer) {
    std::optional<std::string> length;
    if (answer.contentLength) length = std::to_string(*answer.contentLength);
    return StepForRangeAnswer(localSize, static_cast<int>(answer.status), Present(answer.contentRange),
                              length ? std::optional<std::string_view>(*length) : std::nullopt);
}

}  // namespace

PictureWindow::PictureWindow(std::uint64_t sizeCap, int size, PictureRules rules, std::function<bool()> stopped)
    : size_(std::clamp(size, 1, platform::kMostPicturesInFlight)),
      sizeCap_(sizeCap),
      rules_(std::move(rules)),
      stopped_(std::move(stopped)),
      reader_(sizeCap) {}

std::unique_ptr<PictureWindow::Entry> PictureWindow::Start(const Text& address, const Text& path) {
    auto entry = std::make_unique<Entry>();
    entry->address = address;
    entry->path = path;
    Attempt(*entry, rules_.resume);
    return entry;
}

void PictureWindow::Attempt(Entry& entry, bool resume) {
    entry.file = std::make_unique<platform::StagedFile>(rules_.EntryFor(entry.path));
    entry.use = BodyUse::Undecided;
    entry.resumeFrom.reset();
    entry.stored = 0;
    entry.passedCap = false;
    platform::PictureRequest request{entry.address, {}};
    if (resume) {
        const std::optional<std::uint64_t> size = platform::PlainFileSize(rules_.EntryFor(entry.path));
        const std::optional<std::string> range = size ? ResumeRange(*size) : std::nullopt;
        if (range) {
            entry.resumeFrom = size;
            request.headers.push_back("Range: " + *range);
        }
    }
    if (rules_.cookies) {
        const std::string cookies = rules_.cookies(entry.address);
        if (!cookies.empty() && FitsOneHeaderLine(cookies)) request.headers.push_back("Cookie: " + cookies);
    }
    Entry* self = &entry;
    entry.ticket = reader_.Start(request, [this, self](const unsigned char* data, std::size_t size) {
        if (stopped_()) return false;
        if (self->use == BodyUse::Undecided) self->use = DecideBodyUse(*self);
        // A body that is of no use ends its transfer: its answer's headers
        // have said all that is needed.
        if (self->use == BodyUse::Discard) return false;
        // The cap bounds the completed file, not only the rest.
        if (self->use == BodyUse::Append && size > sizeCap_ - std::min(sizeCap_, self->stored)) {
            self->passedCap = true;
            return false;
        }
        self->stored += size;
        return self->file->Write(data, size);
    });
}

PictureWindow::BodyUse PictureWindow::DecideBodyUse(Entry& entry) {
    if (!entry.resumeFrom) return BodyUse::Whole;
    switch (StepFor(*entry.resumeFrom, reader_.Answer(entry.ticket))) {
        case ResumeStep::Append:
            // The rest goes after a copy of what the file holds, so the file
            // is replaced only by the whole picture, at its commit.
            if (!entry.file->WriteCopyOf(rules_.EntryFor(entry.path), *entry.resumeFrom)) return BodyUse::Discard;
            entry.stored = *entry.resumeFrom;
            return BodyUse::Append;
        case ResumeStep::StoreWhole:
            return BodyUse::Whole;
        case ResumeStep::KeepFile:
        case ResumeStep::FetchWhole:
            break;
    }
    return BodyUse::Discard;
}

bool PictureWindow::Pause(std::chrono::milliseconds pause) {
    while (pause.count() > 0) {
        if (stopped_()) return false;
        const std::chrono::milliseconds slice = std::min(pause, kPauseSlice);
        reader_.Drive(slice);
        pause -= slice;
    }
    return !stopped_();
}

void PictureWindow::Prefetch(int index, const Text& address, const Text& path) {
    if (!Holds(index)) ahead_.emplace(index, Start(address, path));
}

void PictureWindow::Begin(int index, const Text& address, const Text& path) {
    auto found = ahead_.find(index);
    // A picture whose match now names another address, or whose file could
    // not be made in the folder of its start, is fetched as if it had not
    // been started.
    if (found != ahead_.end() && (found->second->address != address || !found->second->file->Usable())) {
        Drop(index);
        found = ahead_.end();
    }
    if (found == ahead_.end()) ahead_.emplace(index, Start(address, path));
}

platform::PictureFetch PictureWindow::Wait(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end()) return platform::PictureFetch();
    Entry& entry = *found->second;
    for (;;) {
        platform::PictureFetch fetch = reader_.Wait(entry.ticket);
        if (entry.passedCap) {
            fetch.error = "the completed file would pass the size cap of " + std::to_string(sizeCap_) + " bytes";
        }
        if (entry.resumeFrom) {
            const ResumeStep step = StepFor(*entry.resumeFrom, fetch);
            if (step == ResumeStep::KeepFile) {
                entry.whole = true;
                return fetch;
            }
            if (step == ResumeStep::FetchWhole && !stopped_()) {
                Attempt(entry, false);
                continue;
            }
        }
        // A file that could not be written is the caller's to handle; a
        // picture cut at the size cap would only be cut again, and an address
        // that cannot be fetched (a relative one, say) would only be refused again.
        const bool atCap = !fetch.complete && (fetch.bytes >= sizeCap_ || entry.passedCap);
        if (entry.retries < rules_.retries && entry.file->Usable() && !fetch.unfetchable &&
            CallsForRetry(static_cast<int>(fetch.status), fetch.complete, atCap)) {
            ++entry.retries;
            const std::chrono::seconds pause =
                RetryPause(entry.retries, Present(fetch.retryAfter), static_cast<std::int64_t>(std::time(nullptr)));
            if (Pause(pause)) {
                Attempt(entry, entry.resumeFrom.has_value());
                continue;
            }
        }
        // A completion that broke off leaves the earlier file as it was.
        entry.keepOld = entry.use == BodyUse::Append && !fetch.complete;
        return fetch;
    }
}

platform::StagedFile* PictureWindow::File(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end() || found->second->whole || found->second->keepOld) return nullptr;
    return found->second->file.get();
}

bool PictureWindow::AlreadyWhole(int index) const {
    auto found = ahead_.find(index);
    return found != ahead_.end() && found->second->whole;
}

void PictureWindow::Drop(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end()) return;
    reader_.Cancel(found->second->ticket);
    ahead_.erase(found);
}

void PictureWindow::DropAfter(int index) {
    while (HoldsAfter(index)) Drop(ahead_.upper_bound(index)->first);
}

}  // namespace ardelon
