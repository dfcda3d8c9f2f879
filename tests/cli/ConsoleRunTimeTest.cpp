// SPDX-License-Identifier: MIT
// The console run time on its own: events, text changes from several
// threads, the dialogs' stand-ins.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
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
    runTime.UpdateControlText(kEdit, [](const Text& t) { return t + "!"; });
    runTime.SetControlText(kLabel, "no event for a label");
    runTime.SetControlText(kButton, "nor for a button");
    runTime.Click(kButton);
    runTime.SetControlText(99, "no such control");

    const std::vector<std::string> expected = {"created", "changed 0 second", "changed 0 second",
                                               "changed 0 second!", "clicked 2"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(recorder.changedOn, std::this_thread::get_id());
    EXPECT_EQ(runTime.ControlText(kLabel), "no event for a label");
    EXPECT_EQ(runTime.ControlText(99), "");
}

// Each UpdateControlText is one step: from several worker threads at once,
// no addition is lost, and the observer sees every change in the order made.
TEST(ConsoleRunTimeTest, UpdatesFromSeveralThreadsAreEachOneStep) {
    ConsoleRunTime runTime;
    Recorder recorder(runTime);
    std::vector<std::pair<size_t, size_t>> seen;  // lengths before and after each change of the label
    runTime.SetTextObserver([&seen](int control, const Text& before, const Text& after) {
        if (control == kLabel) seen.emplace_back(before.size(), after.size());
    });
    runTime.CreateMainWindow(ThreeControls(), recorder);

    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::atomic<int> finished{0};
    for (int t = 0; t < kThreads; ++t) {
        runTime.StartThread([&runTime, &finished] {
            for (int k = 0; k < kEach; ++k) {
                runTime.UpdateControlText(kLabel, [](const Text& log) { return "ab" + log; });
            }
            ++finished;
        });
    }
    runTime.JoinThreads();

    EXPECT_EQ(finished.load(), kThreads);
    EXPECT_EQ(runTime.ControlText(kLabel).size(), 3u + 2u * kThreads * kEach);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
    for (size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].first, 3 + 2 * k);
        EXPECT_EQ(seen[k].second, 5 + 2 * k);
    }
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
