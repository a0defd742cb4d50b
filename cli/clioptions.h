// Command-line options of zelvoni-cli: parsing, and applying them over the saved settings.
#pragma once

#include "cli/exitstatus.h"
#include "settings/settingstable.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvoni {

// A bad command line; the message names the option or value at fault.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One file order given as KEY[:reverse].
struct OrderOption {
    int key = 0; // SortKey
    bool reverse = false;
};

// What the command line asks for. Every setting is optional: an option that is absent leaves
// the saved value as it is.
struct CliOptions {
    bool help = false;
    bool version = false;

    std::optional<std::string> settingsFile;  // --settings FILE
    bool noSettings = false;                  // --no-settings
    std::optional<std::string> errorLog;      // --error-log FILE
    std::optional<std::string> writeSettings; // --write-settings FILE: save, do not run
    bool showSettings = false;                // --show-settings: print, do not run
    bool json = false;                        // --json: JSON Lines on standard output

    bool dryRun = false;           // -n, --dry-run
    bool verbose = false;          // -v, --verbose
    bool quiet = false;            // -q, --quiet
    std::optional<unsigned> jobs;  // -j, --jobs N; 0 leaves it to the run
    bool watch = false;            // --watch: run, then again whenever the collection changes
    std::optional<double> settle;  // --settle SECONDS: how long changes must rest before a run

    std::optional<std::string> srcDir; // MUSIC_FOLDER
    std::optional<int> destType;
    std::optional<std::string> custDest;
    std::optional<std::string> prefix;
    std::optional<std::string> exts;
    std::optional<bool> recurse;
    std::optional<bool> delPrev;
    std::optional<bool> keepUnchanged;
    std::optional<int> plFormat;
    std::optional<int> nameFormat;
    std::optional<std::string> nameSep;
    std::optional<OrderOption> order; // sort1, sortRev1
    std::optional<OrderOption> then;  // sort2, sortRev2
    std::optional<bool> extInf;
    std::optional<int> entryPaths;     // --entries
    std::optional<std::string> pathRoot; // --entries root:PATH
    bool noExclude = false;            // --no-exclude: the saved patterns are dropped
    std::vector<std::string> excludes; // --exclude, each added to the saved ones
    std::optional<bool> naturalOrder;
};

// Parses the arguments after the program name. Throws UsageError for a bad command line; an
// option it does not know is named with the nearest one it knows, where one is near.

CliOptions parseCommandLine(int argc, const char* const argv[]);

// Puts every option that was given over the corresponding setting.
void applyOptions(const CliOptions& options, Settings& settings);

// The option nearest to `typed` (an unknown option as given, "--fromat" or "--fromat=x"), as
// "--format", or "" when none is near enough to be meant.
std::string nearestOption(const std::string& typed);

// The most threads --jobs accepts.
constexpr unsigned kMaxJobs = 1024;

// The settling time of --watch, in seconds: its default and the range --settle accepts.
constexpr double kDefaultSettle = 5;
constexpr double kMinSettle = 0.1;
constexpr double kMaxSettle = 3600;

// The text of --help: usage, every option with its values, and the exit statuses.
std::string helpText();

// The text of --version (-V): "zelvoni-cli" and the program's version.
std::string versionText();

} // namespace zelvoni
