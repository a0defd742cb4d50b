/*
 * Turns the command line into a CliOptions record, lays that record over saved Settings, and
 * builds the help and version texts. parseCommandLine first rewrites the raw arguments, lets Boost
 * parse them against the option tables, undoes the rewriting, and then converts and cross-checks
 * the values; bad input ends in a UsageError. A setting that was not typed stays an empty
 * optional, so applyOptions replaces only what the user gave. The same tables serve the parser,
 * the help text and the suggestions for mistyped names, but a new option must also be read in
 * parseCommandLine and, if it is a setting, copied in applyOptions.
 */
#include "cli/clioptions.h"

#include "buildinfo.h"

#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/program_options.hpp>

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

namespace zelvoni {

namespace po = boost::program_options;

namespace {

// One accepted word of an option value and the setting value it stands for.
struct Choice {
    const char* word;
    // This number, not the word, is what ends up in the setting, so a word can be reworded freely
    // while its number has to stay.
    int value;
};

// The words of each list, in the order of the dialog's lists (their values are the indices).
constexpr std::array<Choice, 3> kWhere{{{"source", 0}, {"individual", 1}, {"custom", 2}}};
constexpr std::array<Choice, 5> kFormat{
    {{"latin1", 0}, {"acp", 1}, {"ascii", 2}, {"utf8", 3}, {"utf8-bom", 4}}};
constexpr std::array<Choice, 5> kNameForm{{{"folder", 0},
                                           {"parent-folder", 1},
                                           {"folder-parent", 2},
                                           {"grandparent-parent-folder", 3},
                                           {"folder-parent-grandparent", 4}}};
// Shared by --order and --then through parseOrder, so sort1 and sort2 use the same numbers.
constexpr std::array<Choice, 12> kSortKey{{{"none", 0},
                                           {"name", 1},
                                           {"size", 2},
                                           {"created", 3},
                                           {"modified", 4},
                                           {"title", 5},
                                           {"artist", 6},
                                           {"album", 7},
                                           {"comment", 8},
                                           {"genre", 9},
                                           {"year", 10},
                                           {"track", 11}}};

// Joins the words for an error message, with " or " before the last one: kWhere gives "source,
// individual or custom".
template <std::size_t N> std::string wordList(const std::array<Choice, N>& choices)
{
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            list += i + 1 == N ? " or " : ", ";
        list += choices[i].word;
    }
    return list;
}

// Looks for an exact match, case included, and returns the value of that row. No match throws a
// message that names the option and lists every accepted word, so callers need no check of their
// own.
template <std::size_t N>
int choose(const std::array<Choice, N>& choices, const std::string& option, const std::string& word,
           const std::string& what)
{
    for (const auto& choice : choices)
        if (word == choice.word)
            return choice.value;
    throw UsageError("invalid " + what + " '" + word + "' for --" + option + " (expected " +
                     wordList(choices) + ")");
}

// The entry form of --entries: relative, absolute or root:PATH.
void parseEntries(const std::string& text, CliOptions& options)
{
    static const std::string kRoot = "root:";
    if (text == "relative" || text == "absolute") {
        // pathRoot stays unset for these two forms, so applyOptions leaves a saved root as it was.
        options.entryPaths = text == "relative" ? 0 : 1;
        return;
    }
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    if (text.rfind(kRoot, 0) == 0) {
        if (text.size() == kRoot.size())
            throw UsageError("--entries root: needs the PATH that stands for the music folder "
                             "(root:/ for the root of the other device)");
        options.entryPaths = 2;
        // Everything after the first five characters is kept, further colons included:
        // "root:E:\Music" gives "E:\Music".
        options.pathRoot = text.substr(kRoot.size());
        return;
    }
    throw UsageError("invalid FORM '" + text +
                     "' for --entries (expected relative, absolute or root:PATH)");
}

// The patterns of --exclude: each one that could match a folder's name.
std::vector<std::string> parseExcludeOptions(const std::vector<std::string>& patterns)
{
    // One bad pattern refuses the whole command line, since a pattern that can never match would
    // otherwise pass unnoticed and the folder would be scanned.
    for (const std::string& pattern : patterns) {
        if (pattern.empty())
            throw UsageError("an empty PATTERN for --exclude matches no folder");
        if (pattern.find('/') != std::string::npos)
            throw UsageError("invalid PATTERN '" + pattern +
                             "' for --exclude: patterns are matched against folder names, "
                             "which hold no '/'");
    }
    // The patterns come back unchanged and in the order typed; combining them with the saved ones
    // is left to applyOptions.
    return patterns;
}

// Cuts an optional ":reverse" off the end and looks up the rest: "name:reverse" has 12 characters,
// the suffix 8, so "name" remains and gives key 1 with reverse set.
OrderOption parseOrder(const std::string& option, const std::string& text)
{
    static const std::string kReverse = ":reverse";
    OrderOption order;
    std::string key = text;
    // Strictly longer, so a bare ":reverse" is not cut down to an empty key; choose then reports
    // it as it was typed.
    if (key.size() > kReverse.size() &&
        key.compare(key.size() - kReverse.size(), kReverse.size(), kReverse) == 0) {
        key.erase(key.size() - kReverse.size());
        order.reverse = true;
    }
    // Only one suffix is removed, so "name:reverse:reverse" arrives here as "name:reverse" and is
    // refused.
    order.key = choose(kSortKey, option, key, "KEY");
    return order;
}

// Values are declared as plain strings, numbers too, and checked later by functions such as
// parseJobs, which word their own errors. text() reads them as std::string, so a value declared
// with another type would make it throw.
po::options_description runOptions()
{
    // The help is laid out 80 columns wide, with at least 40 of them kept for the descriptions.
    po::options_description options("How the run is done and reported", 80, 40);
    // clang-format off
    options.add_options()
        ("dry-run,n",
         ("show what the run would do (\"would delete PATH\", \"would write PATH (N entries)\") "
          "and the summary it would print, but create, delete and write nothing"))
        ("verbose,v",
         "a line for every playlist deleted or written, and every warning, not just the first 10")
        ("quiet,q", "nothing on standard output (warnings and errors still go to standard error)")
        ("jobs,j", po::value<std::string>()->value_name("N"),
         "read folders and tags with N threads and write playlists with N-1 more; 0, the default: a run that saves each playlist in its own folder, without --delete-previous, reads each folder and writes its playlist on one thread, with one per processor core but at most 10, since more only contend for the file system's inode allocation (one per idle core, at least 4, when tags are read), and with --recurse two more write the playlists of folders that have subfolders; any other reads with at most 4 (one per idle processor core, at least 4, when tags are read) and writes with one per core the readers leave, at least 7 or one fewer than the cores (with twice as many as there are cores, at least 16, when it deletes earlier playlists, at most 7 of them creating files at once; on network and FUSE file systems at least 32 and 16)")
        ("watch",
         ("run, then watch the collection and run again whenever it changed; every run of a "
          "watch deletes earlier playlists and leaves unchanged ones as they are, whatever the "
          "settings say (see below)"))
        ("settle", po::value<std::string>()->value_name("SECONDS"),
         ("with --watch, run once the collection has not changed for SECONDS (default 5; "
          "a decimal number from 0.1 to 3600)"));
    // clang-format on
    return options;
}

// On/off settings come as two opposite options, because leaving both out has to mean "keep the
// saved setting". flag() folds such a pair into one optional, so a new setting of this kind needs
// both names here.
po::options_description settingOptions()
{
    po::options_description options("Settings of the run (the saved ones apply where none is given)",
                                    80, 40);
    // clang-format off
    options.add_options()
        ("save-to", po::value<std::string>()->value_name("WHERE"),
         ("where playlists are saved: source (the music folder), individual (each folder), "
          "custom (the folder of --custom-folder)"))
        ("custom-folder", po::value<std::string>()->value_name("DIR"),
         "the playlist folder for --save-to custom; created if missing (not its parents)")
        ("prefix", po::value<std::string>()->value_name("TEXT"),
         "text in front of every playlist name, may be empty; no / \\ : * ? < > tab or space")
        ("extensions", po::value<std::string>()->value_name("TEXT"),
         ("media file extensions, separated by single spaces, e.g. \"mp3 ogg flac\"; "
          "two spaces in a row give an empty entry, which matches names without a dot"))
        ("recurse", "each folder's playlist also lists the files of all its subfolders")
        ("no-recurse", "each folder's playlist lists only its own files")
        ("delete-previous", "first delete the playlists that earlier runs wrote")
        ("keep-previous", "leave the playlists of earlier runs alone")
        ("keep-unchanged",
         ("with --delete-previous, leave an earlier playlist that holds exactly what the run "
          "would write under its name as it is: not deleted, not written, its date unchanged"))
        ("rewrite-all", "with --delete-previous, delete and write every playlist anew")
        ("format", po::value<std::string>()->value_name("FORMAT"),
         ("encoding of the playlists: latin1, acp (Windows-1252), ascii (all .m3u), "
          "utf8, utf8-bom (.m3u8)"))
        ("name", po::value<std::string>()->value_name("FORM"),
         ("folder names in a playlist's name: folder, parent-folder, folder-parent, "
          "grandparent-parent-folder, folder-parent-grandparent"))
        ("separator", po::value<std::string>()->value_name("TEXT"),
         "text between the folder names of a playlist's name, may be empty")
        ("order", po::value<std::string>()->value_name("KEY[:reverse]"),
         ("primary order of the entries; KEY: none, name, size, created, modified, title, "
          "artist, album, comment, genre, year, track; \":reverse\" reverses it"))
        ("then", po::value<std::string>()->value_name("KEY[:reverse]"),
         "secondary order of the entries, KEY as for --order")
        ("natural",
         ("names compare runs of digits by value (\"Track 9\" before \"Track 10\"), case "
          "ignored: the order of the folders and of --order name"))
        ("no-natural", "names compare character by character, digits too")
        ("extinf",
         ("put an \"#EXTINF:SECONDS,ARTIST - TITLE\" line from the file's tags before each "
          "entry"))
        ("no-extinf", "entries without #EXTINF lines")
        ("entries", po::value<std::string>()->value_name("FORM"),
         ("how entries name their files: relative (to the playlist; absolute in a custom "
          "folder), absolute, or root:PATH (absolute, with the music folder's path replaced by "
          "PATH, e.g. root:/storage/sdcard1/Music; a Windows PATH such as root:E:\\Music gives "
          "\"\\\" between the names)"))
        ("exclude", po::value<std::vector<std::string>>()->value_name("PATTERN"),
         ("do not scan the folders whose name matches PATTERN (* ? [...], case ignored), nor "
          "anything below them; may be repeated, and adds to the saved patterns. Folders "
          "holding a file .nomedia or .zelvoni-ignore are never scanned"))
        ("no-exclude", "drop the saved patterns (those of --exclude still apply)");
    // clang-format on
    return options;
}

po::options_description otherOptions()
{
    po::options_description options("Other options", 80, 40);
    // clang-format off
    options.add_options()
        ("settings", po::value<std::string>()->value_name("FILE"),
         "read the saved settings from FILE instead of the dialog's settings file")
        ("no-settings", "ignore saved settings: every setting starts at its default")
        ("error-log", po::value<std::string>()->value_name("FILE"),
         ("when some entries did not convert exactly to the playlist encoding, "
          "write the list of them to FILE (replacing it)"))
        ("json",
         ("write JSON Lines on standard output: an object for every playlist deleted or "
          "written, every warning and the summary (see zelvoni-cli(1))"))
        ("show-settings",
         ("print the settings the run would use, one \"key=value  # meaning\" a line, "
          "and exit"))
        ("write-settings", po::value<std::string>()->value_name("FILE"),
         ("save the settings the run would use into FILE, in the settings file's form "
          "(see zelvoni.ini(5)), and exit without running"))
        ("help,h", "print this help and exit")
        ("version,V", "print the version and exit");
    // clang-format on
    return options;
}

// The music-folder option is missing here and added by parseCommandLine alone, so neither the help
// nor nearestOption offers it as an option name.
po::options_description visibleOptions()
{
    po::options_description options;
    options.add(runOptions()).add(settingOptions()).add(otherOptions());
    return options;
}

// The settling time of --settle: a decimal number of seconds from kMinSettle to kMaxSettle.
double parseSettle(const std::string& text)
{
    // Filters the text before std::stod sees it. Digits and one point leave no way in for signs,
    // exponents, "inf" or "nan"; the length limit rules out overflow; and a lone "." would make
    // stod throw its own exception. "5." passes and means 5.
    const bool number = !text.empty() && text.size() <= 12 &&
                        text.find_first_not_of("0123456789.") == std::string::npos &&
                        std::count(text.begin(), text.end(), '.') <= 1 && text != ".";
    if (number) {
        const double value = std::stod(text);
        // A well-formed number outside the range, such as 0.05, falls through to the same error as
        // malformed text.
        if (value >= kMinSettle && value <= kMaxSettle)
            return value;
    }
    throw UsageError("invalid SECONDS '" + text + "' for --settle (expected a number from 0.1 to 3600)");
}

// The thread count of --jobs: a decimal number from 0 to kMaxJobs, nothing else.
unsigned parseJobs(const std::string& text)
{
    // At most five digits means at most 99999, which fits any unsigned long. Signs must be kept
    // out here because std::stoul accepts "-1" and wraps it to a huge value.
    const bool digits = !text.empty() && text.size() <= 5 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        const unsigned value = static_cast<unsigned>(std::stoul(text));
        if (value <= kMaxJobs)
            return value;
    }
    throw UsageError("invalid N '" + text + "' for --jobs (expected a number from 0 to " +
                     std::to_string(kMaxJobs) + ")");
}

// Boost rejects "--name=" (an empty value after the equal sign); an empty prefix or separator is
// a sensible value, so such an argument is split into the option and an empty value.
std::vector<std::string> splitEmptyAssignments(int argc, const char* const argv[])
{
    std::vector<std::string> args;
    bool optionsEnded = false;
    // Starts at 1 to leave out the program name, which the Boost parser does not expect in a
    // vector of arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--" the arguments are operands, so a folder called "--x=" stays in one piece.
        if (arg == "--")
            optionsEnded = true;
        // The first equal sign must also be the last character: "--prefix=" is split, while
        // "--prefix=a=" has a value and passes whole. The size test leaves out "--=", which names
        // no option.
        if (!optionsEnded && arg.size() > 3 && arg.compare(0, 2, "--") == 0 &&
            arg.find('=') == arg.size() - 1) {
            // "--prefix=" becomes the two arguments "--prefix" and "", and the parser takes the
            // second as the value.
            args.push_back(arg.substr(0, arg.size() - 1));
            args.emplace_back();
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

// Boost fills the placeholders of its messages ("%option%", "%canonical_option%", ...) with the
// argument at fault until none is left, so an argument that holds one, such as
// "--%canonical_option%", would never end and fill the memory. Arguments therefore reach it with
// every "%" written as the bytes 01 03 (and every byte 01 as 01 02), and its values and messages
// come back with "%" again.
void hidePercentSigns(std::vector<std::string>& args)
{
    for (auto& arg : args) {
        std::string hidden;
        for (const char c : arg) {
            // Byte 01 needs an escape of its own, or an argument that really holds 01 03 would
            // come back as "%". With both rules every argument can be restored exactly.
            if (c == '%')
                hidden += "\x01\x03";
            else if (c == '\x01')
                hidden += "\x01\x02";
            else
                hidden += c;
        }
        arg = std::move(hidden);
    }
}

// The reverse of hidePercentSigns, used on option values and on Boost's messages alike.
std::string withPercentSigns(const std::string& text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks one byte ahead within the bounds, so an 01 at the very end, or one followed by
        // another byte, is copied as it stands.
        const bool escape = text[i] == '\x01' && i + 1 < text.size() &&
                            (text[i + 1] == '\x02' || text[i + 1] == '\x03');
        // The increment inside the expression steps over the second byte of the pair, so the loop
        // does not copy it as well.
        if (escape)
            shown += text[++i] == '\x03' ? '%' : '\x01';
        else
            shown += text[i];
    }
    return shown;
}

void restorePercentSigns(po::variables_map& vm)
{
    for (auto& entry : vm) {
        // Only strings and lists of strings are restored, which covers every value type the tables
        // declare. An option of another type that can hold text would need a branch here.
        boost::any& value = entry.second.value();
        if (auto* single = boost::any_cast<std::string>(&value))
            *single = withPercentSigns(*single);
        else if (auto* list = boost::any_cast<std::vector<std::string>>(&value))
            for (auto& item : *list)
                item = withPercentSigns(item);
    }
}

void refuseBoth(const po::variables_map& vm, const char* first, const char* second)
{
    // Relies on the tables having no default values: count then means "typed on the command line".
    // An option given a default would count as present in every run and be refused beside its
    // opposite.
    if (vm.count(first) && vm.count(second))
        throw UsageError(std::string("--") + first + " and --" + second +
                         " cannot be used together");
}

// An empty optional means the option was not given, which differs from an empty value: "--prefix="
// returns an empty string, and that later replaces a saved prefix.
std::optional<std::string> text(const po::variables_map& vm, const char* name)
{
    if (!vm.count(name))
        return std::nullopt;
    return vm[name].as<std::string>();
}

// A folder typed on the command line is relative to the shell's working folder. The run needs it
// absolute: entries in a custom folder are absolute paths, and names take the real parent folders.
std::string commandLineFolder(const std::string& folder)
{
    // absolute() would turn an empty path into the working folder, and the run would quietly use
    // that instead of the empty value that was typed.
    if (folder.empty())
        return folder;
    // Works on the text of the path alone: the folder need not exist, and links are not resolved.
    return boost::filesystem::absolute(folder).string();
}

// Gives true, false or "not given". With both names typed it throws, so their order on the command
// line never decides the outcome.
std::optional<bool> flag(const po::variables_map& vm, const char* on, const char* off)
{
    refuseBoth(vm, on, off);
    if (vm.count(on))
        return true;
    if (vm.count(off))
        return false;
    return std::nullopt;
}

} // namespace

CliOptions parseCommandLine(int argc, const char* const argv[])
{
    po::options_description all = visibleOptions();
    // Declared as a list so that several folders reach the check further down and get this
    // program's own message.
    all.add_options()("music-folder", po::value<std::vector<std::string>>());
    po::positional_options_description positional;
    // The -1 lets any number of arguments without an option name go to music-folder.
    positional.add("music-folder", -1);

    // Abbreviated option names are not accepted: a script keeps meaning the same when options
    // are added.
    const int style = po::command_line_style::unix_style & ~po::command_line_style::allow_guessing;

    // Both rewritings must be done before the parser runs, as it is the parser that trips over
    // empty values and percent signs.
    std::vector<std::string> args = splitEmptyAssignments(argc, argv);
    hidePercentSigns(args);
    po::variables_map vm;
    try {
        po::store(po::command_line_parser(args)
                      .options(all)
                      .positional(positional)
                      .style(style)
                      .run(),
                  vm);
    } catch (const po::unknown_option& e) {
        // unknown_option derives from po::error, so its handler has to stand first or the general
        // one would swallow it and no suggestion would be made. The message and the option name
        // still carry the hidden percent signs and are both restored.
        std::string message = withPercentSigns(e.what());
        if (const std::string near = nearestOption(withPercentSigns(e.get_option_name()));
            !near.empty())
            message += "; did you mean " + near + "?";
        throw UsageError(message);
    } catch (const po::error& e) {
        // The remaining complaints of the parser, such as a missing value, keep Boost's wording.
        throw UsageError(withPercentSigns(e.what()));
    }
    // Has to come before the first value is read below, or folders and prefixes would keep the
    // escape bytes. po::notify is not called, since no option has a notifier or is marked as
    // required.
    restorePercentSigns(vm);

    CliOptions options;
    options.help = vm.count("help") > 0;
    options.version = vm.count("version") > 0;
    // Leaves before the cross-checks, so "--help --quiet --verbose" still shows the help. Errors
    // found by the parser have already been thrown by then.
    if (options.help || options.version)
        return options;

    refuseBoth(vm, "settings", "no-settings");
    options.settingsFile = text(vm, "settings");
    options.noSettings = vm.count("no-settings") > 0;
    options.errorLog = text(vm, "error-log");
    options.dryRun = vm.count("dry-run") > 0;
    options.verbose = vm.count("verbose") > 0;
    options.quiet = vm.count("quiet") > 0;
    refuseBoth(vm, "quiet", "verbose");
    if (auto jobs = text(vm, "jobs"))
        options.jobs = parseJobs(*jobs);
    options.json = vm.count("json") > 0;
    // The two contradict each other: one fills standard output with records, the other keeps it
    // empty.
    refuseBoth(vm, "json", "quiet");
    options.showSettings = vm.count("show-settings") > 0;
    // Both of these names also stand in the list of run options below, so they refuse each other.
    // The loop skips pairing a name with itself, because refuseBoth would then reject every use of
    // it.
    options.writeSettings = text(vm, "write-settings");
    // Printing or saving the settings runs nothing: the options of a run have no place there.
    for (const char* instead : {"show-settings", "write-settings"})
        for (const char* runOption : {"dry-run", "verbose", "quiet", "jobs", "error-log", "json",
                                      "show-settings", "watch"})
            if (std::string(instead) != runOption)
                refuseBoth(vm, instead, runOption);

    if (vm.count("music-folder")) {
        const auto& folders = vm["music-folder"].as<std::vector<std::string>>();
        if (folders.size() > 1)
            throw UsageError("only one MUSIC_FOLDER may be given, not '" + folders[0] + "' and '" +
                             folders[1] + "'");
        options.srcDir = commandLineFolder(folders.front());
    }
    if (auto where = text(vm, "save-to"))
        options.destType = choose(kWhere, "save-to", *where, "WHERE");
    // Recorded even without --save-to custom; destType then keeps whatever the settings say.
    if (auto folder = text(vm, "custom-folder"))
        options.custDest = commandLineFolder(*folder);
    options.prefix = text(vm, "prefix");
    options.exts = text(vm, "extensions");
    options.recurse = flag(vm, "recurse", "no-recurse");
    options.delPrev = flag(vm, "delete-previous", "keep-previous");
    options.keepUnchanged = flag(vm, "keep-unchanged", "rewrite-all");
    options.watch = vm.count("watch") > 0;
    if (auto settle = text(vm, "settle")) {
        // Tested before the number is parsed, so "--settle x" without --watch is told about the
        // missing --watch first.
        if (!options.watch)
            throw UsageError("--settle is for --watch only");
        options.settle = parseSettle(*settle);
    }
    // Only typed options are compared here. Saved settings that say the opposite are not seen by
    // this function, and delPrev and keepUnchanged are not changed by it either.
    if (options.watch) {
        // A watch runs again and again: it must clear what it wrote before, and must not
        // rewrite what did not change.
        for (const char* contrary : {"keep-previous", "rewrite-all", "dry-run"})
            refuseBoth(vm, "watch", contrary);
    }
    if (auto format = text(vm, "format"))
        options.plFormat = choose(kFormat, "format", *format, "FORMAT");
    if (auto form = text(vm, "name"))
        options.nameFormat = choose(kNameForm, "name", *form, "FORM");
    options.nameSep = text(vm, "separator");
    // The two orders are independent: --then alone sets the secondary order and leaves the saved
    // primary one in place.
    if (auto order = text(vm, "order"))
        options.order = parseOrder("order", *order);
    if (auto then = text(vm, "then"))
        options.then = parseOrder("then", *then);
    options.naturalOrder = flag(vm, "natural", "no-natural");
    options.extInf = flag(vm, "extinf", "no-extinf");
    if (auto entries = text(vm, "entries"))
        parseEntries(*entries, options);
    options.noExclude = vm.count("no-exclude") > 0;
    // --no-exclude and --exclude are allowed together, so both are recorded and applyOptions works
    // out the combined effect.
    if (vm.count("exclude"))
        options.excludes = parseExcludeOptions(vm["exclude"].as<std::vector<std::string>>());
    return options;
}

namespace {

// How many single-character edits (insert, delete, replace, swap of neighbours) make `a` into `b`.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // Cell d[i][j] holds the fewest edits that turn the first i characters of a into the first j
    // of b. Each cell needs only cells above and to the left, so filling row by row works.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty text the only way is to delete all i characters; the next loop does the
    // same for j insertions.
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The cheapest of deleting a character, inserting one, and replacing one, where
            // replacing is free if the two are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two neighbours swapped count as one slip: "qiuet" is 1 away from "quiet", where two
            // replacements would make it 2. The test on i and j keeps the indices from going below
            // zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

// Returns the option, dashes included, that a mistyped name most likely meant, or an empty string
// when none is close enough; the caller then leaves the hint out. An unambiguous beginning goes
// before the edit distance.
std::string nearestOption(const std::string& typed)
{
    // The name without its dashes and value: "-verbose", "--verbos=1" and "--verbos" all ask
    // for a long option.
    std::string name = typed.substr(0, typed.find('='));
    // For a text of dashes only, the search finds nothing and the whole name is erased; the length
    // test below then ends it.
    name.erase(0, name.find_first_not_of('-'));
    if (name.size() < 2)
        return {};
    std::vector<std::string> prefixed;
    std::string nearest;
    std::size_t best = std::string::npos;
    const po::options_description known = visibleOptions();
    for (const auto& option : known.options()) {
        const std::string& longName = option->long_name();
        // Collects every option that starts with the typed text, because an abbreviation helps
        // only if exactly one does: "verbos" fits verbose alone, "no-e" fits both no-extinf and
        // no-exclude.
        if (longName.rfind(name, 0) == 0)
            prefixed.push_back(longName);
        const std::size_t distance = editDistance(name, longName);
        // Strictly smaller, so among equally close names the one declared first in the tables
        // wins.
        if (distance < best) {
            best = distance;
            nearest = longName;
        }
    }
    // An abbreviation of one option only; else a slip of a key or two, fewer in a short name.
    if (prefixed.size() == 1 && name.size() >= 3)
        return "--" + prefixed.front();
    // In a name of four characters or fewer, two edits could reach quite unrelated words. "jbos"
    // is one swap from "jobs" and gets the hint; "no-e" is two edits from "name" and gets none.
    const std::size_t allowed = name.size() <= 4 ? 1 : 2;
    return best <= allowed ? "--" + nearest : std::string();
}

// Overlays the typed options on settings the caller has already filled. Options of the run itself,
// such as jobs, dryRun and watch, have no counterpart here, so the caller has to take them from
// CliOptions.
void applyOptions(const CliOptions& o, Settings& s)
{
    // Generic, so that one helper serves strings, numbers and switches. An unset option leaves the
    // target untouched.
    auto put = [](auto& setting, const auto& option) {
        if (option)
            setting = *option;
    };
    put(s.srcDir, o.srcDir);
    put(s.destType, o.destType);
    put(s.custDest, o.custDest);
    put(s.prefix, o.prefix);
    put(s.exts, o.exts);
    put(s.recurse, o.recurse);
    put(s.delPrev, o.delPrev);
    put(s.keepUnchanged, o.keepUnchanged);
    put(s.plFormat, o.plFormat);
    put(s.nameFormat, o.nameFormat);
    put(s.nameSep, o.nameSep);
    // Key and direction are replaced together: "--order name" also switches off a saved reverse
    // order instead of inheriting it.
    if (o.order) {
        s.sort1 = o.order->key;
        s.sortRev1 = o.order->reverse;
    }
    if (o.then) {
        s.sort2 = o.then->key;
        s.sortRev2 = o.then->reverse;
    }
    put(s.naturalOrder, o.naturalOrder);
    put(s.extInf, o.extInf);
    put(s.entryPaths, o.entryPaths);
    put(s.pathRoot, o.pathRoot);
    // Must come before the loop below, or --no-exclude would also drop the patterns typed along
    // with it.
    if (o.noExclude)
        s.excludes.clear();
    // Each round feeds the list built so far back into addExclude, so the patterns add up in the
    // order they were typed.
    for (const std::string& pattern : o.excludes)
        s.excludes = addExclude(s.excludes, pattern);
}

// The option tables are printed from their declarations, but the text around them is fixed, exit
// codes and watch rules included. It has to be edited by hand when that behaviour changes.
std::string helpText()
{
    std::ostringstream out;
    out << "Usage: zelvoni-cli [OPTIONS] [MUSIC_FOLDER]\n"
           "\n"
           "Writes an M3U playlist for every folder below MUSIC_FOLDER that holds media\n"
           "files. The run starts from the settings saved by the Zelvoni dialog;\n"
           "MUSIC_FOLDER and the options below override them for this run only. A run\n"
           "never writes a settings file; --write-settings saves the settings of the options\n"
           "given into the file it names instead of running. Existing files are never\n"
           "overwritten: a taken playlist name gets a number.\n"
        << visibleOptions()
        << "\n"
           "Write a value that begins with a dash as --option=VALUE, and a MUSIC_FOLDER that\n"
           "begins with a dash after \"--\".\n"
           "\n"
           "The summary, and with --verbose or --dry-run a line per action, go to standard\n"
           "output; warnings (playlists not written, folders not read, entries the encoding\n"
           "cannot hold, each with its path) and errors go to standard error. On a terminal,\n"
           "standard error also shows a progress line while the run goes on.\n"
           "\n"
           "An interrupt (Ctrl+C, SIGTERM, SIGHUP) stops the run: during the scan at once,\n"
           "while writing after the playlist being written. The summary of what was done\n"
           "ends with \"Run stopped before the end\", and the program ends by the signal.\n"
           "A second interrupt ends it at once. No playlist is ever left half-written.\n"
           "\n"
           "With --watch the program runs once, then watches every folder the run walked\n"
           "(through folder links too) and runs again once the changes have rested for\n"
           "--settle seconds. Media files created, deleted, moved or written and folders\n"
           "created, deleted or moved count as changes; the run's own playlists never do.\n"
           "Every run of a watch deletes the playlists of earlier runs and leaves unchanged\n"
           "ones as they are, whatever the settings say: a watch that kept earlier\n"
           "playlists would pile up numbered copies. The settings are read once, at the\n"
           "start; a settings file that changes later is not read again. The summary of\n"
           "each run (and with --verbose its actions) begins with the time. When the\n"
           "system's inotify watches do not suffice, the program says how far to raise\n"
           "fs.inotify.max_user_watches and scans the collection every 12 x SECONDS\n"
           "instead. An interrupt between runs ends the watch at once; during a run it\n"
           "stops the run as above.\n"
           "\n"
           "Exit status:\n"
           "  0   playlists written; the summary is on standard output\n"
           "  1   the prefix contains illegal characters\n"
           "  2   the music folder is not a folder\n"
           "  3   no matching files found\n"
           "  4   the custom playlist folder could not be created\n"
           "  5   the music folder's files could not be read\n"
           "  64  bad command line, or a settings file that cannot be read\n"
           "  66  some folders could not be read (every playlist was written)\n"
           "  70  the run stopped on an unexpected error (the message says which)\n"
           "  73  some playlists or the error log could not be written\n"
           "  74  the summary could not be written to standard output\n"
           "  75  another run is using the music folder or the playlist folder\n"
           "  128+N  stopped by signal N (SIGINT 130, SIGTERM 143, SIGHUP 129); when the\n"
           "         reader of standard output went away, quietly by SIGPIPE (141)\n";
    // The option table pads wrapped lines with blanks; none should end a line.
    std::string help;
    // The finished text is read again line by line, because the blanks come out of Boost's
    // formatting and cannot be avoided while writing. On a line of blanks only, the search returns
    // npos, adding 1 gives 0, and the whole line is emptied but kept.
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        help += line.erase(line.find_last_not_of(' ') + 1) + "\n";
    return help;
}

std::string versionText()
{
    using boost::lexical_cast;
    return "zelvoni-cli " + lexical_cast<std::string>(ZELVONI_VERSION_MAJOR) + "." +
           lexical_cast<std::string>(ZELVONI_VERSION_MINOR) + "." +
           lexical_cast<std::string>(ZELVONI_VERSION_PATCH) + "." +
           lexical_cast<std::string>(ZELVONI_VERSION_TWEAK) + "\n";
}

} // namespace zelvoni
