// zelvoni-cli: one generation run with the dialog's saved settings, overridden by options.
#include "cli/clioptions.h"
#include "cli/interruptguard.h"
#include "engine/errorlog.h"
#include "engine/job.h"
#include "settings/inioptionstore.h"
#include "settings/settingstable.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace fs = boost::filesystem;
using namespace zelvoni;

namespace {

int usageError(const std::string& message)
{
    std::cerr << "zelvoni-cli: " << message << "\n"
              << "Try 'zelvoni-cli --help' for more information.\n";
    return kExitUsage;
}

// The saved settings the run starts from. A settings file named with --settings must exist and
// be readable; the dialog's own file may be missing, which gives the defaults as in the dialog.
Settings startingSettings(const CliOptions& options)
{
    if (options.noSettings)
        return {};
    if (!options.settingsFile)
        return loadSettingsFile(iniFilePath());

    const std::string& path = *options.settingsFile;
    boost::system::error_code ec;
    if (fs::is_directory(path, ec))
        throw UsageError("--settings '" + path + "' is a folder, not a settings file");
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe)
        throw UsageError("cannot read the settings file '" + path + "': " + std::strerror(errno));
    std::fclose(probe);
    return loadSettingsFile(path);
}

// Refuses an error log that cannot be written anywhere before the run starts, so that a
// mistyped path costs no run.
void checkErrorLogPath(const std::string& path)
{
    boost::system::error_code ec;
    if (fs::is_directory(path, ec))
        throw UsageError("--error-log '" + path + "' is a folder");
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    if (!fs::is_directory(folder, ec))
        throw UsageError("--error-log '" + path + "': the folder '" + folder.string() +
                         "' does not exist");
}

std::string entriesText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

}  // namespace

int main(int argc, char* argv[])
{
    CliOptions options;
    Settings settings;
    try {
        options = parseCommandLine(argc, argv);
        if (options.help) {
            std::cout << helpText();
            return 0;
        }
        if (options.version) {
            std::cout << versionText();
            return 0;
        }
        if (options.errorLog)
            checkErrorLogPath(*options.errorLog);
        settings = startingSettings(options);
    } catch (const UsageError& e) {
        return usageError(e.what());
    }
    applyOptions(options, settings);

    InterruptGuard guard;
    JobStats stats;
    std::vector<ConversionIssue> issues;
    std::string failure;
    JobStatus status = JobStatus::Ok;
    try {
        status = runJob(toJobSettings(settings), stats, issues, &failure);
    } catch (const std::exception& e) {
        // The job reports what it foresees as a status; anything else (memory running out, a
        // file-system error it does not handle) still ends the run with a message, not a crash.
        std::cerr << "zelvoni-cli: the run stopped: " << e.what() << "\n";
        guard.release();
        return kExitInternal;
    }
    if (status != JobStatus::Ok) {
        std::cerr << statusText(status, failure) << "\n";
        guard.release();
        return static_cast<int>(status);
    }

    std::cout << summaryText(stats) << "\n";
    int exitStatus = 0;
    if (!issues.empty()) {
        const std::string what = entriesText(issues.size()) +
                                 " could not be properly converted to the requested playlist "
                                 "encoding";
        std::string error;
        if (!options.errorLog) {
            std::cout << what << "; use --error-log FILE to save a list of them.\n";
        } else if (saveErrorLogFile(*options.errorLog, issues, &error)) {
            std::cout << what << "; the list is in " << *options.errorLog << "\n";
        } else {
            std::cout << what << ".\n";
            std::cout.flush();
            std::cerr << "zelvoni-cli: could not write the error log '" << *options.errorLog
                      << "': " << error << "\n";
            exitStatus = kExitCannotWrite;
        }
    }
    std::cout.flush();
    // The job counts a run whose playlists could not all be written as done; a script must not
    // take that for success.
    if (stats.playlistsFailed > 0) {
        std::cerr << "zelvoni-cli: " << stats.playlistsFailed
                  << (stats.playlistsFailed == 1 ? " playlist" : " playlists")
                  << " could not be written\n";
        exitStatus = kExitCannotWrite;
    }
    guard.release();
    return exitStatus;
}
