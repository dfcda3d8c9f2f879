// SPDX-License-Identifier: MIT
// The console run time on its own: events, text changes from several
// threads, the dialogs' stand-ins.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console/ConsoleRunTime.h"

namespace ardelon::platform {
namespace {

enum : int { kEdit = 0, kLabel, kButton };

WindowSpec ThreeControls() {
    WindowSpec form;
    ControlSpec edit;
    edit.kind = ControlKind::EditBox;
    edit.text = "first";
    ControlSpec label;
    label.kind = ControlKind::Label;
    label.text = "log";
    ControlSpec button;
    button.kind = ControlKind::PushButton;
    button.text = "go";
    form.controls = {edit, label, button};
    return form;
}

// Records the events with the edit box's text as the handler reads it.
class Recorder : public WindowEvents {
public:
    explicit Recorder(ConsoleRunTime& runTime) : runTime_(runTime) {}
    void WindowCreated() override { events.push_back("created"); }
    void ButtonClicked(int control) override { events.push_back("clicked " + std::to_string(control)); }
    void TextChanged(int control) override {
        events.push_back("changed " + std::to_string(control) + " " + runTime_.ControlText(control));
        changedOn = std::this_thread::get_id();
    }
    std::vector<std::string> events;
    std::thread::id changedOn;

private:
    ConsoleRunTime& runTime_;
};

TEST(ConsoleRunTimeTest, EditBoxChangesRaiseTheirEventAtOnceOnTheCallingThread) {
    ConsoleRunTime runTime;
    Recorder recorder(runTime);
    runTime.CreateMainWindow(ThreeControls(), recorder);
    EXPECT_EQ(runTime.ControlText(kEdit), "first");

    runTime.SetControlText(kEdit, "second");
    runTime.SetControlText(kEdit, "second");  // the same text again still counts as a replacement
    runTime.AddToControlText(kEdit, TextEnd::Back, "!");
    runTime.AddToControlText(kEdit, TextEnd::Front, "<");
    runTime.SetControlText(kLabel, "no event for a label");
    runTime.SetControlText(kButton, "nor for a button");
    runTime.Click(kButton);
    runTime.SetControlText(99, "no such control");

    const std::vector<std::string> expected = {"created",           "changed 0 second",   "changed 0 second",
                                               "changed 0 second!", "changed 0 <second!", "clicked 2"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(recorder.changedOn, std::this_thread::get_id());
    EXPECT_EQ(runTime.ControlText(kLabel), "no event for a label");
    EXPECT_EQ(runTime.ControlText(99), "");
}

// Each addition is one step: from several worker threads at once, in front
// and at the end, no addition is lost or torn, and the observer is told every
// piece and its side in the order the text took them, so replaying what it
// saw gives the text.
TEST(ConsoleRunTimeTest, AdditionsFromSeveralThreadsAreEachOneStepAndObservedInOrder) {
    using Change = ConsoleRunTime::TextChange;
    ConsoleRunTime runTime;
    Recorder recorder(runTime);
    std::vector<std::pair<Change, std::string>> seen;
    runTime.SetTextObserver([&seen](int control, Change change, std::string_view text) {
        if (control == kLabel) seen.emplace_back(change, std::string(text));
    });
    runTime.CreateMainWindow(ThreeControls(), recorder);

    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    for (int t = 0; t < kThreads; ++t) {
        runTime.StartThread([&runTime, t] {
            const TextEnd end = t % 2 == 0 ? TextEnd::Front : TextEnd::Back;
            for (int k = 0; k < kEach; ++k) {
                runTime.AddToControlText(kLabel, end, "[" + std::to_string(t) + ":" + std::to_string(k) + "]");
            }
        });
    }
    runTime.JoinThreads();

    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
    std::string replayed = "log";
    std::vector<int> next(kThreads, 0);  // each thread's pieces arrive in its own order
    for (const auto& [change, piece] : seen) {
        const int t = piece[1] - '0';
        EXPECT_EQ(piece, "[" + std::to_string(t) + ":" + std::to_string(next[t]++) + "]");
        EXPECT_EQ(change, t % 2 == 0 ? Change::AddedInFront : Change::AddedAtEnd) << piece;
        replayed = change == Change::AddedInFront ? piece + replayed : replayed + piece;
    }
    EXPECT_EQ(runTime.ControlText(kLabel), replayed);
}

// A replacement is told as the whole new text.
TEST(ConsoleRunTimeTest, AReplacementIsObservedAsTheWholeText) {
    using Change = ConsoleRunTime::TextChange;
    ConsoleRunTime runTime;
    Recorder recorder(runTime);
    std::vector<std::pair<Change, std::string>> seen;
    runTime.SetTextObserver([&seen](int control, Change change, std::string_view text) {
        seen.emplace_back(change, std::to_string(control) + " " + std::string(text));
    });
    runTime.CreateMainWindow(ThreeControls(), recorder);
    runTime.AddToControlText(kLabel, TextEnd::Back, " one");
    runTime.SetControlText(kLabel, "new");
    runTime.AddToControlText(kLabel, TextEnd::Front, "a ");
    runTime.AddToControlText(99, TextEnd::Front, "no such control");

    const std::vector<std::pair<Change, std::string>> expected = {
        {Change::AddedAtEnd, "1  one"}, {Change::Replaced, "1 new"}, {Change::AddedInFront, "1 a "}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(runTime.ControlText(kLabel), "a new");
}

TEST(ConsoleRunTimeTest, DialogsAnswerWithoutAUser) {
    ConsoleRunTime runTime;
    EXPECT_EQ(runTime.BrowseForFolder("title"), "");

    Text value = "kept";
    EXPECT_FALSE(runTime.AskForText("prompt", "title", "offered", value));  // like Cancel
    EXPECT_EQ(value, "kept");

    runTime.SetAnswer(Text("typed"));
    EXPECT_TRUE(runTime.AskForText("prompt", "title", "offered", value));
    EXPECT_EQ(value, "typed");

    runTime.SetAnswer(std::nullopt);
    EXPECT_FALSE(runTime.AskForText("prompt", "title", "offered", value));
    EXPECT_EQ(value, "typed");
}

}  // namespace
}  // namespace ardelon::platform
