// Runs zelvoni-cli (the executable named by $ZELVONI_CLI) as a child process and captures its
// standard output, standard error (from a file or a pseudo-terminal) and exit status.
#pragma once

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelvoni::test {

struct CliResult {
    int exitStatus = -1; // the exit status, or -1 when the process was killed
    int signal = 0;      // the signal that ended the process, or 0
    std::string out;
    std::string err;
};

// Options of one child process.
struct CliLaunch {
    // When set, files the child writes may not grow beyond this many bytes.
    std::optional<rlim_t> fileSizeLimit;
    // When set, the child starts in this folder.
    std::optional<std::string> workingDirectory;
    // Where the child's standard output goes instead of being captured.
    enum class Out { Captured, DevFull, Closed, BrokenPipe } out = Out::Captured;
    // The child starts with standard error closed.
    bool closeErr = false;
    // The child's standard error is a terminal (a pseudo-terminal whose output is captured).
    bool errOnTerminal = false;
    // Signals the child starts with ignored, as nohup leaves them.
    std::vector<int> ignoredSignals;
    // When true and the tests run as root, the program runs as the user nobody (through
    // setpriv), so that permissions apply to it.
    bool asNobody = false;
    // When set, this copy of the program runs instead of $ZELVONI_CLI.
    std::optional<std::string> program;
};

// The user and group ids of nobody.
constexpr unsigned kNobody = 65534;

// True once the process `pid` catches `signals`. Read from the signals it has handlers for, not
// from its signal mask, which a sanitizer's start-up may fill for a moment.
inline bool catchesSignals(pid_t pid, const std::vector<int>& signals = {SIGINT, SIGTERM, SIGHUP})
{
    unsigned long long wanted = 0;
    for (const int signal : signals)
        wanted |= 1ull << (signal - 1);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask & wanted) == wanted;
        }
    return false;
}

// True once the process `pid` has ended (it is gone, or a zombie waiting for its parent).
inline bool hasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto state = line.rfind(')');
    return state == std::string::npos || line.compare(state, 3, ") Z") == 0;
}

class CliProcess {
  public:
    explicit CliProcess(const std::vector<std::string>& args, const CliLaunch& launch = {})
    {
        const char* cli = launch.program ? launch.program->c_str() : std::getenv("ZELVONI_CLI");
        if (!cli)
            throw std::runtime_error("ZELVONI_CLI is not set");
        const std::string outPath = (capture_ / "out").string();
        const std::string errPath = (capture_ / "err").string();
        std::vector<std::string> argv{cli};
        if (launch.asNobody && geteuid() == 0)
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                                       "--regid=" + std::to_string(kNobody), "--clear-groups"});
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& arg : argv)
            cargv.push_back(arg.data());
        cargv.push_back(nullptr);

        int terminal = -1; // the pseudo-terminal's side for the child
        if (launch.errOnTerminal) {
            winsize size{};
            size.ws_col = 100;
            size.ws_row = 24;
            if (openpty(&master_, &terminal, nullptr, nullptr, &size) != 0)
                throw std::runtime_error("openpty failed");
        }
        int pipeFds[2] = {-1, -1};
        if (launch.out == CliLaunch::Out::BrokenPipe && pipe(pipeFds) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            switch (launch.out) {
            case CliLaunch::Out::Captured:
                dup2(out, STDOUT_FILENO);
                break;
            case CliLaunch::Out::DevFull:
                dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
                break;
            case CliLaunch::Out::Closed:
                close(STDOUT_FILENO);
                break;
            case CliLaunch::Out::BrokenPipe:
                // Nobody reads: the read end is closed before the program starts.
                close(pipeFds[0]);
                dup2(pipeFds[1], STDOUT_FILENO);
                break;
            }
            dup2(launch.errOnTerminal ? terminal : err, STDERR_FILENO);
            if (launch.errOnTerminal) {
                close(terminal);
                close(master_);
            }
            if (launch.closeErr)
                close(STDERR_FILENO);
            for (const int signal : launch.ignoredSignals)
                std::signal(signal, SIG_IGN);
            if (launch.fileSizeLimit) {
                // SIGXFSZ keeps its default action (ending the process): the program itself
                // must turn the limit into a failed write.
                const rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (launch.workingDirectory && chdir(launch.workingDirectory->c_str()) != 0)
                _exit(126);
            execv(cargv[0], cargv.data());
            _exit(127);
        }
        if (pipeFds[0] >= 0) {
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        if (terminal >= 0) {
            close(terminal);
            // Drained all the time, so that the child never waits on a full terminal.
            reader_ = std::thread([this] {
                char buffer[4096];
                for (;;) {
                    const ssize_t got = read(master_, buffer, sizeof buffer);
                    if (got <= 0 && errno == EINTR)
                        continue;
                    if (got <= 0)
                        return; // EIO: the child's side is closed
                    std::lock_guard lock(terminalMutex_);
                    terminalText_.append(buffer, static_cast<std::size_t>(got));
                }
            });
        }
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
    }

    // What the child wrote to its terminal so far.
    std::string terminalText()
    {
        std::lock_guard lock(terminalMutex_);
        return terminalText_;
    }

    // True once the child catches `signals` (by default SIGINT, SIGTERM and SIGHUP): from then
    // on it takes them as stop requests instead of ending by them.
    bool catches(const std::vector<int>& signals = {SIGINT, SIGTERM, SIGHUP}) const
    {
        return catchesSignals(pid_, signals);
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess()
    {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        finishTerminal();
    }

    pid_t pid() const { return pid_; }

    // Waits (up to `limit`, ten seconds unless told) until `ready` holds; false when it never did.
    template <typename Ready>
    bool waitUntil(Ready ready,
                   std::chrono::steady_clock::duration limit = std::chrono::seconds(10)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ready()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    // What the child wrote to its standard error file so far.
    std::string errSoFar() const { return readFile(capture_ / "err"); }
    // What the child wrote to its standard output so far (when it is captured).
    std::string outSoFar() const { return readFile(capture_ / "out"); }

    CliResult wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        CliResult result;
        if (WIFEXITED(status))
            result.exitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        result.out = readFile(capture_ / "out");
        result.err = readFile(capture_ / "err");
        if (master_ >= 0) {
            finishTerminal();
            result.err = terminalText_;
        }
        return result;
    }

  private:
    void finishTerminal()
    {
        if (reader_.joinable())
            reader_.join();
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

    int master_ = -1;
    std::thread reader_;
    std::mutex terminalMutex_;
    std::string terminalText_;
    TempDir capture_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

inline CliResult runCli(const std::vector<std::string>& args, const CliLaunch& launch = {})
{
    return CliProcess(args, launch).wait();
}

// All regular files below `folder`, as paths relative to it, sorted.
inline std::vector<std::string> filesBelow(const boost::filesystem::path& folder)
{
    std::vector<std::string> files;
    for (boost::filesystem::recursive_directory_iterator it(folder), end; it != end; ++it)
        if (boost::filesystem::is_regular_file(it->status()))
            files.push_back(it->path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zelvoni::test
