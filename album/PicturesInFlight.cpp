// SPDX-License-Identifier: MIT
#include "album/PicturesInFlight.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "web/HttpDate.h"
#include "web/ResumeRule.h"
#include "web/RetryRule.h"

namespace ardelon {
namespace {

// The longest stretch of waiting before the stop flag is asked again.
constexpr std::chrono::milliseconds kStopCheck{100};

// A header value from elsewhere (a cookies file) must not end the header line.
bool FitsOneHeaderLine(const std::string& value) {
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::optional<std::string_view> Present(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}

// What an answer means for the file of an earlier run of `localSize` bytes:
// to a range request as the resume rule says; to a request for the whole
// picture only a 200 may be the picture.
ResumeStep StepFor(std::uint64_t localSize, bool ranged, const platform::PictureFetch& answer) {
    if (!ranged) return answer.status == 200 ? ResumeStep::TakeIfWhole : ResumeStep::Refuse;
    std::optional<std::string> length;
    if (answer.contentLength) length = std::to_string(*answer.contentLength);
    return StepForRangeAnswer(localSize, static_cast<int>(answer.status), Present(answer.contentRange),
                              length ? std::optional<std::string_view>(*length) : std::nullopt);
}

}  // namespace

PicturesInFlight::PicturesInFlight(std::uint64_t sizeCap, int size, PictureRules rules, std::function<bool()> stopped,
                                   BytesArrived arrived, MakeFile makeFile)
    : size_(std::clamp(size, 1, platform::kMostPicturesInFlight)),
      sizeCap_(sizeCap),
      rules_(std::move(rules)),
      stopped_(std::move(stopped)),
      arrived_(std::move(arrived)),
      makeFile_(makeFile ? std::move(makeFile) : MakeFile(StagedHere)),
      reader_(sizeCap, rules_.reader) {
    reader_.SetExchangeObserver(rules_.exchange);
}

std::unique_ptr<PicturesInFlight::Entry> PicturesInFlight::Start(int index, const Text& address,
                                                                 const platform::SystemPath& path) {
    auto entry = std::make_unique<Entry>();
    entry->index = index;
    entry->address = address;
    entry->path = path;
    if (KeepsExisting(*entry)) return entry;
    // An empty file has nothing to lose: it is fetched whole as in any run.
    if (rules_.resume) {
        if (rules_.keepPartsOnStop) {
            entry->earlier = platform::PlainFile(rules_.EntryFor(path.WithEnding(kPartSuffix)));
            entry->earlierIsPart = entry->earlier && entry->earlier->size > 0;
        }
        if (!entry->earlierIsPart) entry->earlier = platform::PlainFile(rules_.EntryFor(path));
        if (entry->earlier && entry->earlier->size == 0) entry->earlier.reset();
    }
    Attempt(*entry, entry->earlier.has_value());
    return entry;
}

void PicturesInFlight::Attempt(Entry& entry, bool ranged) {
    entry.file = makeFile_(rules_.EntryFor(entry.path));
    if (rules_.digests) entry.file->KeepDigest();
    entry.ranged = ranged;
    entry.held = false;
    entry.heldBack = false;
    entry.use = BodyUse::Undecided;
    entry.stored = 0;
    entry.rangeEnd.reset();
    entry.passedCap = false;
    entry.outside.clear();
    platform::PictureRequest request{entry.address, {}};
    if (ranged) {
        request.headers.push_back("Range: " + ResumeRange(entry.earlier->size).value_or(""));
        // The earlier file took the server's Last-Modified as its time: a
        // picture changed since comes whole instead of its rest after the
        // old start.
        request.headers.push_back("If-Range: " + FormatHttpDate(entry.earlier->modified));
    }
    if (rules_.cookies) {
        const std::string cookies = rules_.cookies(WireAddress{entry.address}).bytes;
        if (!cookies.empty() && FitsOneHeaderLine(cookies)) request.headers.push_back("Cookie: " + cookies);
    }
    Entry* self = &entry;
    if (rules_.sizes.Any()) {
        request.admits = [this, self](const platform::PictureFetch& answer) { return AdmitsSize(*self, answer); };
    }
    entry.inFlight = true;
    entry.ticket = reader_.Start(request, [this, self](const unsigned char* data, std::size_t size) {
        if (stopped_()) return false;
        if (self->use == BodyUse::Undecided) {
            self->answer = reader_.Answer(self->ticket).status;
            self->use = DecideBodyUse(*self);
        }
        // A body that is of no use ends its transfer: its answer's headers
        // have said all that is needed.
        if (self->use == BodyUse::Discard) return false;
        if (self->use == BodyUse::Append) {
            // Only the bytes the answer's range covers are the picture's.
            if (self->stored >= *self->rangeEnd) return false;
            size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *self->rangeEnd - self->stored));
            // The cap bounds the completed file, not only the rest.
            if (size > sizeCap_ - std::min(sizeCap_, self->stored)) {
                self->passedCap = true;
                return false;
            }
        }
        // Past the most, a picture without a length (or a longer one than
        // announced) ends here: it is skipped, so none of it is kept.
        if (self->answer >= 200 && self->answer <= 299 && self->use != BodyUse::Discard) {
            self->outside = rules_.sizes.ComingOutside(self->stored + size);
            if (!self->outside.empty()) return false;
        }
        self->stored += size;
        if (!self->file->Write(data, size)) return false;
        if (arrived_) arrived_(self->index, size);
        HoldBackAhead();
        return true;
    });
}

PicturesInFlight::BodyUse PicturesInFlight::DecideBodyUse(Entry& entry) {
    if (!entry.earlier) return BodyUse::Whole;
    const platform::PictureFetch answer = reader_.Answer(entry.ticket);
    switch (StepFor(entry.earlier->size, entry.ranged, answer)) {
        case ResumeStep::Append: {
            // The rest goes after a copy of what the file holds, so the file
            // is replaced only by the whole picture, at its commit.
            const std::optional<ContentRange> range = ParseContentRange(answer.contentRange);
            if (!range || !range->last ||
                !entry.file->WriteCopyOf(rules_.EntryFor(EarlierPath(entry)), entry.earlier->size)) {
                return BodyUse::Discard;
            }
            entry.stored = entry.earlier->size;
            entry.rangeEnd = *range->last + 1;
            return BodyUse::Append;
        }
        case ResumeStep::TakeIfWhole:
            return BodyUse::Whole;
        case ResumeStep::KeepFile:
        case ResumeStep::FetchWhole:
        case ResumeStep::Refuse:
            break;
    }
    return BodyUse::Discard;
}

std::string PicturesInFlight::WhyNotVerified(const Entry& entry, const platform::PictureFetch& fetch) const {
    switch (StepFor(entry.earlier->size, entry.ranged, fetch)) {
        case ResumeStep::Append:
            if (entry.use == BodyUse::Append && entry.stored == *entry.rangeEnd) return "";
            if (entry.passedCap) return fetch.error;
            return "the rest was broken off after " + std::to_string(entry.stored - entry.earlier->size) + " bytes" +
                   (fetch.error.empty() ? "" : " (" + fetch.error + ")");
        case ResumeStep::TakeIfWhole:
            if (entry.use == BodyUse::Whole && fetch.complete && fetch.contentLength &&
                fetch.bytes == *fetch.contentLength) {
                return "";
            }
            if (!fetch.complete) {
                return "the picture was broken off after " + std::to_string(fetch.bytes) + " bytes" +
                       (fetch.error.empty() ? "" : " (" + fetch.error + ")");
            }
            return "the server did not say how long the picture is, so it may not be whole";
        case ResumeStep::KeepFile:
            return "";
        case ResumeStep::FetchWhole:
        case ResumeStep::Refuse:
            break;
    }
    if (fetch.status == 0) return fetch.error.empty() ? "no answer" : fetch.error;
    if (fetch.status == 416) return "the server cannot send the rest and does not confirm the file is whole";
    if (fetch.status < 400) return "the answer (" + std::to_string(fetch.status) + ") is not the whole picture";
    return "the server answered " + std::to_string(fetch.status);
}

bool PicturesInFlight::AdmitsSize(Entry& entry, const platform::PictureFetch& answer) const {
    // The file of an earlier run that the answer says is whole stays, and is not judged.
    if (entry.earlier && StepFor(entry.earlier->size, entry.ranged, answer) == ResumeStep::KeepFile) return true;
    // A part's size is the whole picture's, as its Content-Range tells it.
    std::optional<std::uint64_t> size = answer.contentLength;
    if (answer.status == 206) {
        const std::optional<ContentRange> range = ParseContentRange(answer.contentRange);
        size = range ? range->total : std::nullopt;
    }
    if (size) entry.outside = rules_.sizes.AnnouncedOutside(*size);
    return entry.outside.empty();
}

void PicturesInFlight::Settle(Entry& entry, platform::PictureFetch fetch) {
    entry.inFlight = false;
    // Skipped for its size: no new attempt, and no file.
    if (!entry.outside.empty()) {
        entry.result = std::move(fetch);
        return;
    }
    // A server may end a connection that waited while its transfer was held
    // back: that break is ours, so a new attempt follows that is none of the
    // retries.
    if (entry.heldBack && !fetch.complete && !entry.passedCap && fetch.bytes < sizeCap_ && entry.file->Usable() &&
        !stopped_()) {
        Attempt(entry, entry.ranged);
        return;
    }
    if (entry.passedCap) {
        fetch.error = "the completed file would pass the size cap of " + std::to_string(sizeCap_) + " bytes";
    }
    std::string unverified;
    if (entry.earlier) {
        const ResumeStep step = StepFor(entry.earlier->size, entry.ranged, fetch);
        if (step == ResumeStep::KeepFile) {
            entry.whole = true;
            entry.result = std::move(fetch);
            return;
        }
        if (step == ResumeStep::FetchWhole && !stopped_()) {
            Attempt(entry, false);
            return;
        }
        unverified = WhyNotVerified(entry, fetch);
        if (entry.use == BodyUse::Append) {
            // The rest's own bytes, and an end at the range's end is whole
            // however the transfer ended after it.
            fetch.bytes = entry.stored - entry.earlier->size;
            if (unverified.empty()) {
                fetch.complete = true;
                fetch.error.clear();
            }
        }
        // An answer refused for what it is comes the same again; only a
        // passing fault (no answer, 429, 5xx) is worth another attempt.
        if (step == ResumeStep::Refuse || step == ResumeStep::FetchWhole) fetch.complete = true;
    }
    // A picture that came whole is judged by what came; an answer that is
    // not the picture (an error, one refused against the earlier file) is not.
    const bool picture = fetch.status >= 200 && fetch.status <= 299 && fetch.complete && unverified.empty() &&
                         (entry.use == BodyUse::Whole || entry.use == BodyUse::Append ||
                          (entry.use == BodyUse::Undecided && !entry.earlier));
    if (picture && rules_.sizes.Any()) {
        entry.outside = rules_.sizes.WholeOutside(entry.stored);
        if (!entry.outside.empty()) {
            entry.result = std::move(fetch);
            return;
        }
    }
    // A file that could not be written is the caller's to handle; a
    // picture cut at the size cap would only be cut again, and an address
    // that cannot be fetched (a relative one, say) would only be refused again.
    const bool atCap = !fetch.complete && (fetch.bytes >= sizeCap_ || entry.passedCap);
    const bool worthAnother = !entry.earlier || !unverified.empty();
    // The file last: its writes may still be on their way to the disk.
    if (worthAnother && entry.retries < rules_.retries && !fetch.unfetchable && !stopped_() &&
        CallsForRetry(static_cast<int>(fetch.status), fetch.complete, atCap) && entry.file->Usable()) {
        ++entry.retries;
        entry.retryAt = Clock::now() + RetryPause(entry.retries, Present(fetch.retryAfter),
                                                  static_cast<std::int64_t>(std::time(nullptr)));
        return;
    }
    entry.earlierKept = unverified;
    if (rules_.serverTimes && unverified.empty()) {
        if (const std::optional<std::int64_t> modified = ParseHttpDate(fetch.lastModified)) {
            entry.file->SetModified(*modified);
        }
    }
    entry.result = std::move(fetch);
}

int PicturesInFlight::Running() const {
    return static_cast<int>(
        std::count_if(ahead_.begin(), ahead_.end(), [](const auto& held) { return !held.second->result; }));
}

bool PicturesInFlight::HasRoom() const {
    if (static_cast<int>(ahead_.size()) >= LookAhead() || Running() >= size_) return false;
    return BytesAhead() < kHeldBytesCap;
}

std::uint64_t PicturesInFlight::BytesAhead() const {
    std::uint64_t staged = 0;
    for (auto later = ahead_.upper_bound(turn_); later != ahead_.end(); ++later) staged += later->second->stored;
    return staged;
}

void PicturesInFlight::HoldBackAhead() {
    // All of them at once: a nearer one that went on would add to what the
    // others have staged already.
    const bool hold = BytesAhead() >= kHeldBytesCap;
    for (auto later = ahead_.upper_bound(turn_); later != ahead_.end(); ++later) {
        Entry& entry = *later->second;
        if (!entry.inFlight || entry.held == hold) continue;
        reader_.Hold(entry.ticket, hold);
        entry.held = hold;
        entry.heldBack = entry.heldBack || hold;
    }
    // The turn's picture is never held.
    auto turn = ahead_.find(turn_);
    if (turn != ahead_.end() && turn->second->held) {
        reader_.Hold(turn->second->ticket, false);
        turn->second->held = false;
    }
}

void PicturesInFlight::Prefetch(int index, const Text& address, const platform::SystemPath& path) {
    if (!Holds(index)) ahead_.emplace(index, Start(index, address, path));
}

void PicturesInFlight::Begin(int index, const Text& address, const platform::SystemPath& path) {
    turn_ = index;
    HoldBackAhead();
    auto found = ahead_.find(index);
    // A picture whose match now names another address, or whose file could
    // not be made in the folder of its start, is fetched as if it had not
    // been started.
    // (One taken as it is, with --no-clobber, has no file.)
    if (found != ahead_.end() &&
        (found->second->address != address || (found->second->file && !found->second->file->Usable()))) {
        Drop(index);
        found = ahead_.end();
    }
    if (found != ahead_.end()) return;
    // The turn's picture never waits for a later one: the farthest transfer
    // ends and starts again once there is room.
    if (Running() >= size_) {
        for (auto later = ahead_.rbegin(); later != ahead_.rend() && later->first > index; ++later) {
            if (!later->second->result) {
                Drop(later->first);
                break;
            }
        }
    }
    ahead_.emplace(index, Start(index, address, path));
}

platform::PictureFetch PicturesInFlight::Wait(int index, const std::function<void()>& freed) {
    auto found = ahead_.find(index);
    if (found == ahead_.end()) return platform::PictureFetch();
    Entry& entry = *found->second;
    while (!entry.result) {
        if (stopped_()) {
            platform::PictureFetch stopped;
            stopped.error = "the download was stopped";
            return stopped;
        }
        // Every picture in the window is taken care of, not only this one: an
        // attempt that ended is settled, and a new one starts once its pause
        // is over, so that one picture's pauses never hold the others back.
        const Clock::time_point now = Clock::now();
        Clock::time_point nextAttempt = now + kStopCheck;
        bool ended = false;
        for (auto& [ignored, other] : ahead_) {
            if (other->result) continue;
            if (other->inFlight && reader_.Ended(other->ticket)) Settle(*other, reader_.Wait(other->ticket));
            if (other->result) ended = true;
            if (other->inFlight || other->result) continue;
            if (other->retryAt <= now) {
                Attempt(*other, other->ranged);
            } else {
                nextAttempt = std::min(nextAttempt, other->retryAt);
            }
        }
        if (entry.result) break;
        HoldBackAhead();
        // A transfer is free: the caller may start a later picture into it.
        if (ended && freed) freed();
        (void)reader_.Drive(std::chrono::ceil<std::chrono::milliseconds>(nextAttempt - now));
    }
    return *entry.result;
}

PictureFile* PicturesInFlight::File(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end() || found->second->whole || !found->second->earlierKept.empty() ||
        !found->second->outside.empty()) {
        return nullptr;
    }
    // An error page is no picture, whatever its body.
    const std::optional<platform::PictureFetch>& result = found->second->result;
    if (rules_.failOnErrorStatus && result && result->status >= 400) return nullptr;
    if (rules_.noFileWithoutAnswer && result && result->status == 0 && result->bytes == 0) return nullptr;
    return found->second->file.get();
}

std::unique_ptr<PictureFile> PicturesInFlight::TakeFile(int index) {
    if (!File(index)) return nullptr;
    return std::move(ahead_.find(index)->second->file);
}

bool PicturesInFlight::ContinuesPart(int index) const {
    auto found = ahead_.find(index);
    return found != ahead_.end() && found->second->earlierIsPart;
}

bool PicturesInFlight::AlreadyWhole(int index) const {
    auto found = ahead_.find(index);
    return found != ahead_.end() && found->second->whole;
}

std::string PicturesInFlight::Skipped(int index) const {
    auto found = ahead_.find(index);
    return found == ahead_.end() ? std::string() : found->second->outside;
}

std::string PicturesInFlight::EarlierKept(int index) const {
    auto found = ahead_.find(index);
    return found == ahead_.end() ? std::string() : found->second->earlierKept;
}

void PicturesInFlight::Drop(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end()) return;
    if (found->second->inFlight) reader_.Cancel(found->second->ticket);
    ahead_.erase(found);
}

void PicturesInFlight::DropAfter(int index) {
    while (HoldsAfter(index)) Drop(ahead_.upper_bound(index)->first);
}

}  // namespace ardelon

namespace ardelon {

platform::SystemPath PicturesInFlight::EarlierPath(const Entry& entry) const {
    return entry.earlierIsPart ? entry.path.WithEnding(kPartSuffix) : entry.path;
}

bool PicturesInFlight::KeepsExisting(Entry& entry) const {
    if (!rules_.keepExisting || !platform::Exists(rules_.EntryFor(entry.path))) return false;
    entry.whole = true;
    entry.result = platform::PictureFetch();
    entry.result->complete = true;
    return true;
}

void PicturesInFlight::KeepParts() {
    for (auto& [index, entry] : ahead_) {
        // The part takes the server's time as a whole file does, so that the
        // range request that completes it asks for the same version.
        const platform::PictureFetch answer = entry->result ? *entry->result : reader_.Answer(entry->ticket);
        if (rules_.serverTimes && entry->file) {
            if (const std::optional<std::int64_t> modified = ParseHttpDate(answer.lastModified)) {
                entry->file->SetModified(*modified);
            }
        }
        if (entry->inFlight) reader_.Cancel(entry->ticket);
        entry->inFlight = false;
        if (PartWorthy(*entry)) (void)entry->file->CommitAs(rules_.EntryFor(entry->path.WithEnding(kPartSuffix)));
    }
    ahead_.clear();
}

// Only bytes that are verifiably the picture's: a whole answer's, or a range
// answer's after a copy of the file it completes.
bool PicturesInFlight::PartWorthy(const Entry& entry) {
    const bool picture = (entry.use == BodyUse::Whole && entry.answer == 200) || entry.use == BodyUse::Append;
    const std::uint64_t own = entry.use == BodyUse::Append ? entry.stored - entry.earlier->size : entry.stored;
    return picture && own > 0 && entry.outside.empty() && entry.file && entry.file->Usable();
}

bool PicturesInFlight::KeepsPart(int index) const {
    auto found = ahead_.find(index);
    return found != ahead_.end() && PartWorthy(*found->second);
}

void PicturesInFlight::Named(int index) {
    auto found = ahead_.find(index);
    if (found == ahead_.end() || !found->second->earlierIsPart) return;
    const Entry& entry = *found->second;
    if (entry.whole) {
        (void)platform::RenamePlainFile(rules_.EntryFor(entry.path.WithEnding(kPartSuffix)),
                                        rules_.EntryFor(entry.path));
    } else {
        (void)platform::RemovePlainFile(rules_.EntryFor(entry.path.WithEnding(kPartSuffix)));
    }
}

}  // namespace ardelon
