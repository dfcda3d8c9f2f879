// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "album/PictureFile.h"
#include "album/PictureRules.h"
#include "common/Types.h"
#include "platform/http/PictureReader.h"
#include "platform/system/FileStore.h"

namespace ardelon {

// The pictures one download job holds: at most `size` transfers running at
// once (the picture whose turn it is among them), and, so that one slow
// picture does not idle the others, later pictures whose transfer has ended
// before their turn came, kept as staged files until they are named. Held
// in all are at most kLookAheadFactor x size pictures, and the pictures after
// the turn's, ended or still coming, hold about kHeldBytesCap bytes at most:
// no new one starts once they hold that much, and those still coming take no
// more bytes until the turn moves on. Each is fetched
// into a staged file of the folder that was current when it started; at its
// turn it is checked against
// the address and the path of that moment, and fetched again when its address
// has changed or its file could not be staged. A failed attempt is made again
// as the rules allow as soon as its pause is over, whether or not its turn
// has come, while the others keep coming. Everything runs on the worker's
// thread.
class PicturesInFlight {
public:
    // `stopped` is asked while bytes arrive: true ends every transfer, so that
    // nothing more is written once the job is stopped. `arrived` is told of
    // every piece of a picture's body that is kept.
    // `makeFile` makes each attempt's file; by default one written here.
    using BytesArrived = std::function<void(int index, std::size_t bytes)>;
    using MakeFile = std::function<std::unique_ptr<PictureFile>(const platform::FolderEntry& target)>;
    PicturesInFlight(std::uint64_t sizeCap, int size, PictureRules rules, std::function<bool()> stopped,
                     BytesArrived arrived, MakeFile makeFile = {});

    // How many pictures may be held per picture in flight: room for the
    // turn's picture to take several times as long as the others before a
    // freed transfer has nothing to start.
    static constexpr int kLookAheadFactor = 4;
    // What the pictures after the turn's may hold on the disk, unnamed: with
    // large pictures the number alone would let the staged files grow to
    // kLookAheadFactor x size pictures.
    static constexpr std::uint64_t kHeldBytesCap = 64ull << 20;

    // The most pictures held at once, the one whose turn it is included.
    int LookAhead() const { return kLookAheadFactor * size_; }
    bool Holds(int index) const { return ahead_.count(index) != 0; }
    bool HoldsAfter(int index) const { return ahead_.upper_bound(index) != ahead_.end(); }
    // Whether another picture may start now: a transfer is free, and the held
    // pictures are within their number and the bytes after the turn within
    // kHeldBytesCap.
    bool HasRoom() const;

    // Starts picture `index` into `path` before its turn.
    void Prefetch(int index, const Text& address, const platform::SystemPath& path);
    // Makes sure picture `index` is in flight for `address` (into `path`
    // when it has to start now; a later picture's transfer gives way to it
    // when none is free).
    void Begin(int index, const Text& address, const platform::SystemPath& path);
    // Waits for picture `index`, which Begin started or confirmed, through
    // its new attempts; gives the last attempt's result. `freed`, when given,
    // is called whenever another picture's transfer has ended meanwhile, so
    // that the caller may start later ones.
    platform::PictureFetch Wait(int index, const std::function<void()>& freed = {});
    // The file of picture `index` after Wait, to be named; null when none,
    // or when the file of an earlier run at its path is to stay as it is.
    PictureFile* File(int index);
    // The same file taken away, to be named elsewhere; null as File.
    std::unique_ptr<PictureFile> TakeFile(int index);
    // Whether picture `index` continues the ".part" file of an interrupted
    // run, which Named then removes or names.
    bool ContinuesPart(int index) const;
    // After Wait: whether the server said the file of an earlier run is the
    // whole picture, so nothing was fetched.
    bool AlreadyWhole(int index) const;
    // After Wait: why the picture is skipped, its size outside the rules'
    // bounds (it then has no file); empty when it is not.
    std::string Skipped(int index) const;
    // After Wait: why the file of an earlier run stays as it was although it
    // is not known to be whole (nothing that came is verifiably the picture);
    // empty when it does not.
    std::string EarlierKept(int index) const;
    // Forgets picture `index`, ending its transfer when it still runs.
    void Drop(int index);
    // Forgets every picture after `index`.
    void DropAfter(int index);
    // Once the job is stopped: every picture in flight whose answer is the
    // picture keeps the bytes of it that came under its path with ".part"
    // added; then every picture is forgotten.
    void KeepParts();
    // Whether KeepParts would keep the bytes of picture `index` now.
    bool KeepsPart(int index) const;
    // After picture `index`'s file got its name: the ".part" file it was
    // completed from goes. A ".part" file the server said was whole takes
    // the picture's name instead.
    void Named(int index);

private:
    using Clock = std::chrono::steady_clock;
    // How the body of an attempt is taken, decided at its first bytes.
    enum class BodyUse { Undecided, Whole, Append, Discard };
    struct Entry {
        int index = 0;
        Text address;
        platform::SystemPath path;
        std::unique_ptr<PictureFile> file;
        platform::PictureReader::Ticket ticket = 0;
        bool inFlight = false;
        bool held = false;      // the transfer takes no bytes for now: too much is staged ahead of the turn
        bool heldBack = false;  // the current attempt has been held at some time, so a break may be ours
        // With --continue, the file of an earlier run at the path, which only
        // bytes that are verifiably the picture may replace or extend.
        std::optional<platform::PlainFileFacts> earlier;
        bool earlierIsPart = false;  // the earlier file is the ".part" file an interrupted run left
        long answer = 0;             // the status of the answer whose body is taken
        bool ranged = false;         // this attempt asks for the bytes after the earlier file's end
        BodyUse use = BodyUse::Undecided;
        std::uint64_t stored = 0;                      // bytes in the staged file, a copied start included
        std::optional<std::uint64_t> rangeEnd;         // with Append: the file's size once the answer's range is in
        bool passedCap = false;                        // a completion would have grown past the size cap
        int retries = 0;                               // new attempts made
        Clock::time_point retryAt;                     // when no attempt is in flight and no result is known
        std::optional<platform::PictureFetch> result;  // the last attempt's, once no other follows
        bool whole = false;                            // the earlier file is whole
        std::string earlierKept;                       // why the earlier file stays although not whole
        std::string outside;                           // why its size is outside the bounds; "" if not
    };
    std::unique_ptr<Entry> Start(int index, const Text& address, const platform::SystemPath& path);
    static bool PartWorthy(const Entry& entry);
    // Transfers running or about to run again after a pause.
    int Running() const;
    // The bytes staged for the pictures after the turn's.
    std::uint64_t BytesAhead() const;
    // Holds back the transfers after the turn's while the bytes staged for
    // them reach kHeldBytesCap, and lets them come again once they do not.
    void HoldBackAhead();
    // The file an attempt starts from: with --continue, the ".part" file of
    // an interrupted run when there is one, else the picture's own file.
    platform::SystemPath EarlierPath(const Entry& entry) const;
    // With --no-clobber, an entry whose file is there already takes it as whole.
    bool KeepsExisting(Entry& entry) const;
    // A new attempt for `entry`: a fresh file, a range request with `ranged`.
    void Attempt(Entry& entry, bool ranged);
    BodyUse DecideBodyUse(Entry& entry);
    // Whether the answer's announced size is within the bounds; if not,
    // why not goes into `entry`.
    bool AdmitsSize(Entry& entry, const platform::PictureFetch& answer) const;
    // Takes the end of an attempt: a result, another attempt now, or one after a pause.
    void Settle(Entry& entry, platform::PictureFetch fetch);
    // Whether the attempt that ended with `fetch` brought bytes that may take
    // the earlier file's place; otherwise why not.
    std::string WhyNotVerified(const Entry& entry, const platform::PictureFetch& fetch) const;

    int size_;
    int turn_ = 0;  // the picture whose turn it is, as Begin was last told
    std::uint64_t sizeCap_;
    PictureRules rules_;
    std::function<bool()> stopped_;
    BytesArrived arrived_;
    MakeFile makeFile_;
    // Before the reader, so that the reader, whose sinks write to these
    // files, goes first.
    std::map<int, std::unique_ptr<Entry>> ahead_;
    platform::PictureReader reader_;
};

}  // namespace ardelon
