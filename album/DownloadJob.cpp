// SPDX-License-Identifier: MIT
#include "album/DownloadJob.h"

#include <optional>
#include <string>

#include "album/PicturesInFlight.h"

namespace ardelon {

DownloadJob::DownloadJob(DownloadSettings settings, TurnAnswers& answers, DownloadEvents& events)
    : settings_(std::move(settings)), answers_(answers), events_(events) {}

// One run of the job: its pictures in flight and the turn that is due.
class DownloadJob::Turns {
public:
    Turns(const DownloadSettings& settings, TurnAnswers& answers, DownloadEvents& events)
        : rules_(settings.rules),
          names_(settings.naming),
          answers_(answers),
          events_(events),
          writer_(settings.ownWriter ? std::make_unique<FileWriter>(settings.writerBounds, settings.beforeEachWrite)
                                     : nullptr),
          inFlight_(
              settings.pictureSizeCap, settings.picturesInFlight, settings.rules,
              [&answers] { return answers.Stopped(); },
              [&events](int index, std::size_t bytes) { events.BytesArrived(index, bytes); },
              writer_ ? PicturesInFlight::MakeFile([this](const platform::FolderEntry& target) {
                  return writer_->Stage(target, [this] { return answers_.Stopped(); });
              })
                      : PicturesInFlight::MakeFile()) {}

    void Run() {
        RunTurns();
        if (writer_) writer_->Drain();
    }

private:
    void RunTurns() {
        for (int i = 1;; ++i) {
            // Count, mode and folders are read afresh for every picture: a new
            // analysis or another click changes what the rest of the run does.
            const std::optional<int> count = answers_.PictureCount();
            if (!count || i > *count) return;
            events_.TurnBegan(i);

            // The mode is tested anew before each of its steps, so a picture
            // whose mode changes during its first store is stored by the new
            // mode too.
            std::optional<DownloadMode> mode = answers_.Mode();
            if (!mode) return;
            if (*mode == DownloadMode::Normal) {
                const std::optional<platform::SystemPath> folder = answers_.ChosenFolder();
                if (NamesFolder(folder)) Store(*folder, i, *count);
            }
            mode = answers_.Mode();
            if (!mode) return;
            if (*mode == DownloadMode::NewFolder) {
                const std::optional<platform::SystemPath> folder = answers_.NewFolder();
                if (!folder) return;
                if (NamesFolder(folder)) Store(*folder, i, *count);
            }
            // The root mode stores nothing; neither does a turn without a folder.
            inFlight_.Drop(i);
            if (answers_.Stopped()) {
                KeepPartsIfStopped();
                return;
            }
            if (!writer_) {
                events_.TurnEnded(i);
                continue;
            }
            // Told after the turn's file is named; a stop meanwhile ends the
            // run without it, as it would have here.
            if (!HandOver(nullptr, [this, i](platform::StagedFile*) {
                    // On the writer's thread.
                    if (!answers_.Stopped()) events_.TurnEnded(i);
                })) {
                return;
            }
        }
    }

    // An empty folder text names no folder: joined with a file's name it
    // would lead to the file system's root, which nobody chose.
    static bool NamesFolder(const std::optional<platform::SystemPath>& folder) { return folder && !folder->empty(); }

    // Fetches picture i of the current matches (of `count`) into `folder`, and
    // starts the ones after it that fit in flight, while it comes too.
    void Store(const platform::SystemPath& folder, int i, int count) {
        const std::optional<WireAddress> address = answers_.PictureAddress(i);
        if (!address) {
            inFlight_.Drop(i);
            return;
        }
        const platform::SystemPath path = PathOf(folder, i, *address);
        inFlight_.Begin(i, address->bytes, path);
        // The pictures after it start into the folder of this moment, the
        // nearest first, as transfers come free; each is checked again at its
        // own turn. A picture without an address is asked again at the next
        // turn, not at every freed transfer.
        int next = i + 1;
        const auto startLater = [&] {
            for (; next <= count && next < i + inFlight_.LookAhead() && inFlight_.HasRoom(); ++next) {
                if (inFlight_.Holds(next)) continue;
                if (const std::optional<WireAddress> later = answers_.PictureAddress(next)) {
                    inFlight_.Prefetch(next, later->bytes, PathOf(folder, next, *later));
                }
            }
        };
        startLater();
        // The bytes go to the disk as they come; the file takes its name only
        // when the transfer has ended, and not at all once the job is stopped.
        platform::PictureFetch fetch = inFlight_.Wait(i, startLater);
        if (inFlight_.File(i) && !inFlight_.File(i)->Usable() && inFlight_.HoldsAfter(i) && !answers_.Stopped()) {
            // The disk may have run full with the later pictures' bytes: this
            // one again, alone, as it would have been written one at a time.
            inFlight_.DropAfter(i);
            inFlight_.Drop(i);
            inFlight_.Begin(i, address->bytes, path);
            fetch = inFlight_.Wait(i);
        }
        const platform::SystemPath committed = names_.CommittedPath(i, path, fetch);
        // A fetch that brought nothing (no connection, an address that cannot
        // be fetched, an empty answer) leaves a picture stored before as it
        // is: only where no file was does an empty one come. A file that could
        // not be written is told as such by its commit.
        // Asked only when no byte came: with a writer, Usable waits for the
        // file's queued writes.
        const bool keepsEarlier =
            fetch.bytes == 0 && inFlight_.File(i) && inFlight_.File(i)->Usable() && HoldsBytes(committed);
        if (writer_ && inFlight_.File(i) && !keepsEarlier && !inFlight_.ContinuesPart(i)) {
            HandOverFile(i, *address, path, committed, std::move(fetch));
            return;
        }
        // What is named here follows every file handed over before; a stop
        // meanwhile is seen below, and nothing is named.
        if (writer_) (void)writer_->Drain([this] { return answers_.Stopped(); });
        // Without a file to name, the file of an earlier run at `path` stays.
        platform::WriteResult written = platform::WriteResult::Stored;
        PictureFile* file = keepsEarlier ? nullptr : inFlight_.File(i);
        std::string earlierKept = inFlight_.EarlierKept(i);
        if (keepsEarlier) earlierKept = fetch.error.empty() ? "no bytes came" : "no bytes came (" + fetch.error + ")";
        const bool stored = answers_.UnlessStopped([&] {
            if (file && rules_.attributes) file->SetAttributes(rules_.attributes(*address));
            if (file) written = file->CommitAs(rules_.EntryFor(committed));
            if (file ? written == platform::WriteResult::Stored : inFlight_.AlreadyWhole(i)) inFlight_.Named(i);
        });
        if (!stored) KeepPartsIfStopped();
        const bool alreadyWhole = inFlight_.AlreadyWhole(i);
        std::string skipped = inFlight_.Skipped(i);
        PictureOutcome outcome{
            i,  *address, committed,         &fetch, written, alreadyWhole, std::move(earlierKept), false,
            {}, 0,        std::move(skipped)};
        // Every task of the file has run: CommitAs waited for them.
        if (stored && file) NoteNaming(outcome, file->Staged());
        inFlight_.Drop(i);
        if (!stored) return;
        if (!writer_) {
            events_.PictureStored(outcome);
            return;
        }
        (void)HandOver(nullptr, [this, outcome, fetch = std::move(fetch)](platform::StagedFile*) {
            // On the writer's thread.
            PictureOutcome told = outcome;
            told.fetch = &fetch;
            events_.PictureStored(told);
        });
    }

    // Hands `step` over to the writer once it has room; false, and nothing
    // handed over, when the job is stopped first.
    bool HandOver(std::unique_ptr<PictureFile> file, FileWriter::Step step) {
        if (!writer_->AwaitRoom(0, [this] { return answers_.Stopped(); })) return false;
        writer_->Put(std::move(file), std::move(step));
        return true;
    }

    // Hands picture i's file over to the writer, to be named `committed`
    // once the files before it are, and its outcome told then. Stopped
    // meanwhile, the file keeps its bytes as a ".part" file where a picture
    // in flight would.
    void HandOverFile(int i, const WireAddress& address, const platform::SystemPath& path,
                      const platform::SystemPath& committed, platform::PictureFetch fetch) {
        const bool keepsPart = inFlight_.KeepsPart(i);
        // The file stays in flight until there is room, so that a stop
        // meanwhile keeps its part as it keeps the others'.
        if (!writer_->AwaitRoom(0, [this] { return answers_.Stopped(); })) {
            KeepPartsIfStopped();
            inFlight_.Drop(i);
            return;
        }
        writer_->Put(inFlight_.TakeFile(i), [this, i, address, path, committed, keepsPart,
                                             fetch = std::move(fetch)](platform::StagedFile* file) {
            // On the writer's thread.
            platform::WriteResult written = platform::WriteResult::Stored;
            if (!answers_.UnlessStopped([&] {
                    if (rules_.attributes) file->SetAttributes(rules_.attributes(address));
                    written = file->CommitAs(rules_.EntryFor(committed));
                })) {
                if (keepsPart && rules_.keepPartsOnStop && rules_.keepPartsOnStop()) {
                    (void)file->CommitAs(rules_.EntryFor(path.WithEnding(kPartSuffix)));
                }
                return;
            }
            PictureOutcome outcome{i, address, committed, &fetch, written, false, {}, false, {}, 0};
            NoteNaming(outcome, *file);
            events_.PictureStored(outcome);
        });
        inFlight_.Drop(i);
    }

    // What the naming of `file` adds to its picture's outcome.
    static void NoteNaming(PictureOutcome& outcome, platform::StagedFile& file) {
        outcome.named = outcome.written == platform::WriteResult::Stored;
        if (!outcome.named) return;
        outcome.sha256 = file.Sha256Hex();
        outcome.attributesError = file.AttributesError();
    }

    // Whether a plain file with at least one byte is at `path`.
    bool HoldsBytes(const platform::SystemPath& path) const {
        const std::optional<platform::PlainFileFacts> file = platform::PlainFile(rules_.EntryFor(path));
        return file && file->size > 0;
    }

    // Picture i's file in `folder`. When files of an earlier run are
    // continued or kept, one is looked for under each name the naming may
    // have given it.
    platform::SystemPath PathOf(const platform::SystemPath& folder, int i, const WireAddress& address) {
        if (!rules_.resume && !rules_.keepExisting) return names_.PathFor(folder, i, address.bytes);
        return names_.PathFor(folder, i, address.bytes,
                              [this](const platform::SystemPath& path) { return HoldsBytes(path); });
    }

    // Under the rule, what came of the pictures in flight stays once the job
    // is stopped.
    void KeepPartsIfStopped() {
        if (rules_.keepPartsOnStop && answers_.Stopped() && rules_.keepPartsOnStop()) inFlight_.KeepParts();
    }

    const PictureRules& rules_;
    PictureNamer names_;
    TurnAnswers& answers_;
    DownloadEvents& events_;
    // Before the pictures in flight, whose files it writes, so that it goes last.
    std::unique_ptr<FileWriter> writer_;
    PicturesInFlight inFlight_;
};

void DownloadJob::Run() {
    Turns turns(settings_, answers_, events_);
    turns.Run();
}

}  // namespace ardelon
