// Runs zelvoni-cli (the executable named by $ZELVONI_CLI) as a child process and captures its
// standard output, standard error and exit status.
#pragma once

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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
};

class CliProcess {
  public:
    explicit CliProcess(const std::vector<std::string>& args, const CliLaunch& launch = {})
    {
        const char* cli = std::getenv("ZELVONI_CLI");
        if (!cli)
            throw std::runtime_error("ZELVONI_CLI is not set");
        const std::string outPath = (capture_ / "out").string();
        const std::string errPath = (capture_ / "err").string();
        std::vector<std::string> argv{cli};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& arg : argv)
            cargv.push_back(arg.data());
        cargv.push_back(nullptr);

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
            dup2(err, STDERR_FILENO);
            if (launch.closeErr)
                close(STDERR_FILENO);
            if (launch.fileSizeLimit) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (launch.workingDirectory && chdir(launch.workingDirectory->c_str()) != 0)
                _exit(126);
            execv(cli, cargv.data());
            _exit(127);
        }
        if (pipeFds[0] >= 0) {
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess()
    {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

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
        return result;
    }

  private:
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
