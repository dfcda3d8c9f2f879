// SPDX-License-Identifier: MIT
#include "platform/console/ConsoleRunTime.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/text/CodePage.h"

namespace ardelon::platform {

// Holds what a window would hold (control texts and kinds, the dialog's answer, the started
// threads) and turns calls into events for the WindowEvents given to CreateMainWindow. A text
// change passes through Change under textsMutex_ and then, with the lock released, through
// RaiseTextChanged, on the caller's thread. Until CreateMainWindow has run there are no controls,
// so changes do nothing and clicks raise nothing.
ConsoleRunTime::ConsoleRunTime() = default;

// Destroying a std::thread that is still joinable ends the program, so all are joined before the
// members go.
ConsoleRunTime::~ConsoleRunTime() { JoinThreads(); }

void ConsoleRunTime::CreateMainWindow(const WindowSpec& form, WindowEvents& events) {
    {
        std::lock_guard lock(textsMutex_);
        texts_.clear();
        kinds_.clear();
        for (const ControlSpec& c : form.controls) {
            texts_.emplace_back(c.text);
            kinds_.push_back(c.kind);
        }
    }
    // Outside the lock: a handler that reads or sets a control text locks textsMutex_ again, and
    // std::mutex is not recursive. The first texts reach neither the observer nor TextChanged.
    events_ = &events;
    events_->WindowCreated();
}

void ConsoleRunTime::SetTextObserver(TextObserver observer) { observer_ = std::move(observer); }

void ConsoleRunTime::SetAnswer(std::optional<Text> answer) {
    std::lock_guard lock(answerMutex_);
    answer_ = std::move(answer);
}

void ConsoleRunTime::Click(int control) {
    if (events_) events_->ButtonClicked(control);
}

void ConsoleRunTime::JoinThreads() {
    // A thread may start further threads, so take turns until none is left.
    for (;;) {
        std::vector<std::thread> running;
        {
            std::lock_guard lock(threadsMutex_);
            // Joined outside the lock, since a running thread needs it to call StartThread. If A
            // starts B while A is being joined, B lands in threads_ and the next round takes it.
            running.swap(threads_);
        }
        if (running.empty()) return;
        for (std::thread& t : running) t.join();
    }
}

Text ConsoleRunTime::ControlText(int control) {
    std::lock_guard lock(textsMutex_);
    return control >= 0 && control < static_cast<int>(texts_.size()) ? Text(texts_[control].View()) : Text();
}

bool ConsoleRunTime::Change(int control, TextChange change, std::string_view text) {
    std::lock_guard lock(textsMutex_);
    if (control < 0 || control >= static_cast<int>(texts_.size())) return false;
    TwoEndedText& now = texts_[control];
    switch (change) {
        case TextChange::Replaced:
            now.Assign(text);
            break;
        case TextChange::AddedInFront:
            now.Prepend(text);
            break;
        case TextChange::AddedAtEnd:
            now.Append(text);
            break;
    }
    // Still under the lock, so that changes from several threads reach the observer in the order
    // they were made.
    if (observer_) observer_(control, change, text);
    return true;
}

void ConsoleRunTime::RaiseTextChanged(int control) {
    bool editBox = false;
    {
        std::lock_guard lock(textsMutex_);
        // No range check is needed: callers come here only after Change returned true, and kinds_
        // has one entry for each text.
        editBox = kinds_[control] == ControlKind::EditBox;
    }
    // Outside the lock: the handler reads and writes control texts itself.
    if (editBox && events_) events_->TextChanged(control);
}

void ConsoleRunTime::SetControlText(int control, const Text& text) {
    if (Change(control, TextChange::Replaced, text)) RaiseTextChanged(control);
}

// Adding to an edit box raises TextChanged just as replacing its text does.
void ConsoleRunTime::AddToControlText(int control, TextEnd end, const Text& piece) {
    const TextChange change = end == TextEnd::Front ? TextChange::AddedInFront : TextChange::AddedAtEnd;
    if (Change(control, change, piece)) RaiseTextChanged(control);
}

void ConsoleRunTime::ShowMessage(const Text& text, const Text& title, int /*style*/) {
    const std::string line = Cp936ToUtf8(title) + ": " + Cp936ToUtf8(text) + "\n";
    // One fwrite for the whole line, so that messages from several threads do not mix within a
    // line.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

Text ConsoleRunTime::BrowseForFolder(const Text& /*title*/) { return Text(); }

bool ConsoleRunTime::AskForText(const Text& /*prompt*/, const Text& /*title*/, const Text& /*initial*/, Text& value) {
    std::lock_guard lock(answerMutex_);
    // Without an answer `value` stays untouched. An answer is not used up: it serves every later
    // dialog until SetAnswer changes it.
    if (!answer_) return false;
    value = *answer_;
    return true;
}

void ConsoleRunTime::StartThread(std::function<void()> body) {
    std::lock_guard lock(threadsMutex_);
    try {
        threads_.emplace_back(std::move(body));
    } catch (const std::system_error&) {
        // Like the window's run time, a thread that cannot start is not reported.
    }
}

}  // namespace ardelon::platform
