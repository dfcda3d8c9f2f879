// SPDX-License-Identifier: MIT
#include "tests/support/Subprocess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

// Starts helper programs in process groups of their own, waits for them with a limit, and ends the
// whole group when they finish or are stopped. Launch does the spawning for both the Subprocess
// constructor and RunCommand, which hands its process id to a Subprocess through SpawnAccess.
// Running, WaitForExit and Stop all go through Reap, the one place that collects the exit status
// and clears pid_. The last two functions help tests with servers: one picks a port, the other
// waits until a program listens on it.
extern char** environ;

namespace ardelon::test {
namespace {

using Clock = std::chrono::steady_clock;

// Starts from the test's own environment. A name given without a value is removed, and one with a
// value replaces the old entry. The "=" in the prefix keeps "PATH" from also matching
// "PATHEXT=...".
std::vector<std::string> Environment(const SpawnOptions& options) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
    for (const auto& [name, value] : options.environment) {
        const std::string prefix = name + "=";
        std::erase_if(env,
                      [&prefix](const std::string& entry) { return entry.compare(0, prefix.size(), prefix) == 0; });
        if (value) env.push_back(prefix + *value);
    }
    return env;
}

// Owns both ends of a pipe and closes what is still open when it goes. An end that is closed, or
// that could not be made, is -1, so closing twice does no harm.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// Carries on after a partial write and after an interrupting signal. Another error ends it without
// a report.
void WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Starts `argv` in a new process group. Descriptors of -1 mean: standard
// input /dev/null, standard output the options' file (or /dev/null),
// standard error the same as standard output. posix_spawn rather than fork:
// the test process runs server threads.
pid_t Launch(const std::vector<std::string>& argv, const SpawnOptions& options, int inFd, int outFd, int errFd) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    // posix_spawnp wants non-const pointers but does not write through them. They lead into
    // `argv`, which outlives the call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env = Environment(options);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string output = options.output.string();

    // dup2 onto the same number would keep close-on-exec set, so a
    // descriptor that already is 3 moves first.
    int passFd = options.passFd;
    int movedFd = -1;
    if (passFd == 3) passFd = movedFd = ::fcntl(3, F_DUPFD_CLOEXEC, 10);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inFd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    } else if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Has to come after standard output is in place, because without errFd it copies whatever
    // descriptor 1 is by then.
    posix_spawn_file_actions_adddup2(&actions, errFd >= 0 ? errFd : STDOUT_FILENO, STDERR_FILENO);
    // Comes last, so the descriptor numbered 3 in the child is not replaced by an earlier step.
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number is the child's own process id. That is why
    // kill(-pid_) elsewhere reaches the child and what it started in that group.
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (movedFd >= 0) ::close(movedFd);
    return pid;
}

}  // namespace

// Lets RunCommand start a Subprocess on descriptors of its own.
struct SpawnAccess {
    static void Adopt(Subprocess& process, pid_t pid) { process.pid_ = pid; }
};

Subprocess::Subprocess(const std::vector<std::string>& argv, const SpawnOptions& options) {
    if (!options.input) {
        pid_ = Launch(argv, options, -1, -1, -1);
        return;
    }
    Pipe in;
    pid_ = Launch(argv, options, in.read, -1, -1);
    // The child has its own copy. The writing end closes when `in` goes out of scope, and the
    // child then reads the end of its input.
    in.CloseRead();
    if (pid_ > 0) WriteAll(in.write, *options.input);  // small inputs: the pipe holds them
}

Subprocess::~Subprocess() { Stop(); }

// Gives true when there is nothing left to wait for and false while the program still runs, which
// can happen just with `block` false.
bool Subprocess::Reap(bool block) {
    if (pid_ <= 0) return true;
    // Seen ended but not reaped yet: its process group is still surely ours,
    // so whatever it left running in the group can be ended first.
    siginfo_t info{};
    // WNOWAIT leaves the ended program as a zombie, so its id cannot be given to another process
    // before the group is killed.
    const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, flags) != 0) {
        if (errno != EINTR) return true;
    }
    // With WNOHANG, waitid also succeeds when nothing has ended and leaves si_pid at 0, so this
    // tells the two cases apart.
    if (info.si_pid != pid_) return false;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // From here on Reap and Stop return at once, and no signal can go to a later process with the
    // same id.
    pid_ = -1;
    return true;
}

bool Subprocess::Running() { return !Reap(false); }

// Looks before it checks the clock, so a limit of 0 still notices a program that has already
// ended. No value means it is still running; it is not stopped here.
std::optional<int> Subprocess::WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!Reap(false)) {
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

// Asks with SIGTERM first and gives the group about three seconds. After SIGKILL the blocking Reap
// waits for the end, so no zombie is left.
void Subprocess::Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!Reap(false)) {
        if (Clock::now() >= deadline) {
            ::kill(-pid_, SIGKILL);
            Reap(true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs a helper to its end and collects both output streams. One deadline covers reading and
// waiting for the exit, and passing it stops the helper and sets timedOut. Output read up to then
// is kept.
CommandResult RunCommand(const std::vector<std::string>& argv, const SpawnOptions& options,
                         std::chrono::milliseconds limit) {
    CommandResult result;
    Pipe out;
    Pipe err;
    Pipe in;
    Subprocess process({}, {});  // not started: adopts the helper below
    SpawnAccess::Adopt(process, Launch(argv, options, options.input ? in.read : -1, out.write, err.write));
    // The helper now holds its own copies. If these stayed open, the reads below would not reach
    // the end of the output.
    out.CloseWrite();
    err.CloseWrite();
    in.CloseRead();
    if (!process.Started()) return result;
    if (options.input) WriteAll(in.write, *options.input);
    // Tells the helper that its input is complete; one that reads to the end of its input would
    // otherwise go on waiting.
    in.CloseWrite();

    const auto deadline = Clock::now() + limit;
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        // Waits at most 100 ms a round, which also keeps a long limit within poll's int.
        if (::poll(fds, 2, static_cast<int>(std::min<long long>(left, 100))) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // A negative descriptor makes poll skip the entry, and the loop ends when both are
                // -1.
                fds[i].fd = -1;  // the Pipe closes it
            }
        }
    }
    if (result.timedOut) {
        process.Stop();
        return result;
    }
    // Both streams can end before the program does, so the rest of the limit goes to its exit. If
    // reading used it up, the max below turns a negative rest into 0, which still allows one look.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (std::optional<int> status = process.WaitForExit(std::max(left, std::chrono::milliseconds(0)))) {
        result.status = *status;
    } else {
        result.timedOut = true;
        process.Stop();
    }
    return result;
}

namespace {

// Address and port go in network byte order, hence htonl and htons.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

// Tries to connect up to 200 times, 50 ms apart, so it gives up after roughly ten seconds. A
// program that has ended, for example because it could not bind its port, ends the wait early.
bool WaitUntilListening(Subprocess& program, int port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (!program.Running()) return false;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(port);
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Binding port 0 lets the system choose a free one, and getsockname reads back which. The socket
// is closed before returning, so the port is not reserved and the caller must be ready to find it
// taken. Gives 0 when binding fails.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace ardelon::test
