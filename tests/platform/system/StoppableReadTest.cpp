// SPDX-License-Identifier: MIT
// Reading a descriptor to its end, bounded, and given up once told to stop:
// standard input may be a pipe or a terminal that never closes.
#include "platform/system/StoppableRead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

// A pipe that holds `text`; its writing end stays open unless closed.
class Pipe {
public:
    explicit Pipe(const std::string& text, bool closeWriter) {
        if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        if (::write(ends_[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("write");
        }
        if (closeWriter) CloseWriter();
    }
    ~Pipe() {
        ::close(ends_[0]);
        CloseWriter();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int fd() const { return ends_[0]; }

private:
    void CloseWriter() {
        if (ends_[1] >= 0) ::close(ends_[1]);
        ends_[1] = -1;
    }
    int ends_[2] = {-1, -1};
};

TEST(StoppableReadTest, ReadsToTheEndWithinTheBoundOrStopsWhenTold) {
    struct Case {
        const char* name;
        std::string input;
        bool writerClosed;
        std::size_t maxBytes;
        int stopAtAsk;  // `stopped` holds from this ask on (1 = the first); 0: never
        StoppableReadOutcome outcome;
        std::string text;
    };
    const std::string sixteen(16, 'x');
    const std::vector<Case> cases = {
        {"all of it", "http://a/1\nhttp://a/2\n", true, 64, 0, StoppableReadOutcome::Read, "http://a/1\nhttp://a/2\n"},
        {"nothing", "", true, 64, 0, StoppableReadOutcome::Read, ""},
        {"exactly the bound", sixteen, true, 16, 0, StoppableReadOutcome::Read, sixteen},
        {"one byte beyond", sixteen + "y", true, 16, 0, StoppableReadOutcome::TooLarge, ""},
        {"stopped before anything", "http://a/1\n", false, 64, 1, StoppableReadOutcome::Stopped, ""},
        // What had come stays in the text.
        {"stopped after what came", "http://a/1\n", false, 64, 2, StoppableReadOutcome::Stopped, "http://a/1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe(c.input, c.writerClosed);
        int asks = 0;
        std::string text;
        const StoppableReadOutcome outcome =
            ReadUntilEndOrStop(pipe.fd(), c.maxBytes, text, [&] { return c.stopAtAsk > 0 && ++asks >= c.stopAtAsk; });
        EXPECT_EQ(outcome, c.outcome);
        if (c.outcome != StoppableReadOutcome::TooLarge) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(StoppableReadTest, ADescriptorThatCannotBeReadFails) {
    const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    std::string text;
    EXPECT_EQ(ReadUntilEndOrStop(writeOnly, 64, text, [] { return false; }), StoppableReadOutcome::Failed);
    ::close(writeOnly);
}

std::atomic<bool> alarmed{false};
void OnAlarm(int) { alarmed = true; }

// A signal whose handler asks for system calls to go on still cuts the wait
// short: the read asks `stopped` then, rather than failing or waiting on.
TEST(StoppableReadTest, ASignalDuringTheWaitIsNoReadError) {
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGALRM, &action, &before), 0);
    alarmed = false;
    Pipe open("", false);
    itimerval soon{};
    soon.it_value.tv_usec = 20 * 1000;
    ASSERT_EQ(::setitimer(ITIMER_REAL, &soon, nullptr), 0);
    std::string text;
    const StoppableReadOutcome outcome = ReadUntilEndOrStop(open.fd(), 64, text, [] { return alarmed.load(); });
    ::sigaction(SIGALRM, &before, nullptr);
    EXPECT_EQ(outcome, StoppableReadOutcome::Stopped);
}

}  // namespace
}  // namespace ardelon::platform
