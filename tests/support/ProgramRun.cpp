// SPDX-License-Identifier: MIT
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Runs a program as a child process and collects what it writes. RunProgram prepares the standard
// streams, the environment and the argument arrays, spawns the child, and closes its own copies of
// the writing ends, without which the end of output would never show. One poll loop then drains
// both streams together, so that a child filling one pipe cannot block while the other is being
// read. The child is reaped only after that loop.
extern char** environ;

namespace ardelon::test {
namespace {

// Only the last six characters of the name count, in either case: "HTTP_PROXY=x" and "no_proxy=x"
// both match.
bool IsProxySetting(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.size() >= 6 && lower.compare(lower.size() - 6, 6, "_proxy") == 0;
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The extra entries go in last, and each removes an earlier one of the same name, so they can
// replace LC_ALL=C or bring back a proxy setting; of two extras with one name, the later wins.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (IsProxySetting(entry) || entry.rfind("LC_ALL=", 0) == 0) continue;
        entries.push_back(entry);
    }
    entries.push_back("LC_ALL=C");
    for (const std::string& entry : extra) {
        std::erase_if(entries, [&entry](const std::string& other) { return NameOf(other) == NameOf(entry); });
        entries.push_back(entry);
    }
    return entries;
}

// The pointers lead into the strings themselves, so `texts` must outlive them and stay unchanged;
// the closing null is the end mark posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A pseudo-terminal pair; the child's end is raw, so its bytes arrive as written.
void OpenTerminal(int& parentEnd, int& childEnd) {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    parentEnd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (parentEnd < 0 || grantpt(parentEnd) != 0 || unlockpt(parentEnd) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    childEnd = ::open(ptsname(parentEnd), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (childEnd < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    termios raw{};
    tcgetattr(childEnd, &raw);
    // Without raw mode the terminal would turn each "\n" into "\r\n" on output.
    cfmakeraw(&raw);
    tcsetattr(childEnd, TCSANOW, &raw);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the original descriptors out of the child, which gets only the copies
    // made by dup2, where the flag is cleared.
    if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (options.stderrTerminal) {
        OpenTerminal(errPipe[0], errPipe[1]);
    } else if (pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO,
                                     options.stdinFile.empty() ? "/dev/null" : options.stdinFile.c_str(), O_RDONLY, 0);
    if (options.stdoutFile.empty()) {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    } else {
        // There is no O_CREAT, so the file must exist already. The pipe then has no writer once
        // the parent closes its end, and run.out stays empty.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdoutFile.c_str(), O_WRONLY, 0);
    }
    // Whatever this test program does with SIGPIPE, the child starts with the default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // File actions run in the order added, so stdout already leads to the file when stderr is made
    // a copy of it. Both then share one file offset and do not overwrite each other.
    if (options.stderrIntoStdoutFile && !options.stdoutFile.empty()) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    }

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(options.environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    pid_t pid = 0;
    // posix_spawn does not search PATH, so `program` has to be a path. It returns the error number
    // instead of setting errno, hence strerror(spawned) below.
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        throw std::runtime_error(std::string("cannot start ") + program + ": " + std::strerror(spawned));
    }

    if (options.started) options.started(static_cast<int>(pid));
    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A rest below one millisecond is cut to 0 and ends the run here, and poll never gets a
        // negative timeout, which would mean waiting without limit.
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int k = 0; k < 2; ++k) {
            // poll skips negative descriptors and clears their revents, so -1 marks a stream that
            // is finished.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, static_cast<size_t>(n));
                // The whole chunk read is kept, so run.out may hold more than the first line. With
                // the reading end closed, a further write by the child raises SIGPIPE, whose
                // default action was restored above.
                if (k == 0 && options.closeOutputAfterFirstLine && run.out.find('\n') != std::string::npos) {
                    ::close(fds[k].fd);
                    fds[k].fd = -1;
                    --open;
                    if (options.outputClosed) options.outputClosed();
                }
            } else if (n == 0 || errno != EINTR) {
                // End of a pipe, or EIO once a terminal's last writer is gone.
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    // Streams are still open here only when the loop was left early, by the time limit or a poll
    // error.
    for (const pollfd& f : fds) {
        if (f.fd >= 0) ::close(f.fd);
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // After a timeout or a death by signal, exitStatus keeps its initial value.
    if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

}  // namespace ardelon::test
