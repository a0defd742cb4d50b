/*
 * Reads and writes options in one section of an INI file, and decides which file that is. The
 * store, group, reader and writer carry only strings and pass each call on to the platform's INI
 * functions; signed numbers travel through the unsigned methods, and number writes end in
 * writeString. The text reader answers from text in memory, and the batch writer holds its values
 * until commit. The path comes from the override if set, else from the executable's folder, else
 * from the user's configuration folder.
 */
#include "settings/inioptionstore.h"

#include "platform/inifile.h"
#include "platform/modulepath.h"

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;

const char* const iniFileName = "Zelvoni.ini";

// A local static, built at the first call, so it can be used even while other globals are being
// initialized. The reference lets overrideIniFilePath assign to the same string that iniFilePath
// reads.
std::string& iniFilePathOverride()
{
    static std::string path;
    return path;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Unset and empty therefore look the same to callers.
    return value ? value : "";
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (home.empty()) {
        // The user database is asked only when HOME is unset or empty. If it has no entry either,
        // the result stays empty and iniFilePathFor ends beside the executable.
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    return home;
}

// True for the folders where the system's package manager installs programs (/usr and below,
// /bin, /sbin): they are shared by every user, and root could write to them.
bool isSystemProgramFolder(const fs::path& folder)
{
    // Purely textual: /opt/../usr/bin becomes /usr/bin, but symbolic links are not followed.
    const fs::path normal = folder.lexically_normal();
    auto element = normal.begin();
    // The tests run left to right, so the iterator is not dereferenced at the end. A relative path
    // and "/" itself both give false.
    if (element == normal.end() || *element != "/" || ++element == normal.end())
        return false;
    return *element == "usr" || *element == "bin" || *element == "sbin";
}

}  // namespace

IniOptionStore::IniOptionStore(std::string path) : path_(std::move(path)) {}

std::unique_ptr<OptionGroup> IniOptionStore::openGroup(const std::string& name)
{
    return std::make_unique<IniOptionGroup>(path_, name);
}

IniOptionGroup::IniOptionGroup(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section))
{
}

std::unique_ptr<OptionReader> IniOptionGroup::createReader()
{
    return std::make_unique<IniOptionReader>(path_, section_);
}

std::unique_ptr<OptionWriter> IniOptionGroup::createWriter()
{
    return std::make_unique<IniOptionWriter>(path_, section_);
}

IniOptionReader::IniOptionReader(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section))
{
}

std::int32_t IniOptionReader::readInt(const std::string& name, std::int32_t defaultValue)
{
    // A default of -1 goes in as 4294967295 and comes back as -1; a stored 4294967295, the form
    // writeInt gives -1, reads back the same way.
    return static_cast<std::int32_t>(readUInt(name, static_cast<std::uint32_t>(defaultValue)));
}

std::uint32_t IniOptionReader::readUInt(const std::string& name, std::uint32_t defaultValue)
{
    return platform::readIniInt(path_, section_, name, defaultValue);
}

std::string IniOptionReader::readString(const std::string& name, const std::string& defaultValue)
{
    return platform::readIniString(path_, section_, name, defaultValue);
}

IniOptionWriter::IniOptionWriter(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section))
{
}

bool IniOptionWriter::writeInt(const std::string& name, std::int32_t value)
{
    return writeUInt(name, static_cast<std::uint32_t>(value));
}

bool IniOptionWriter::writeUInt(const std::string& name, std::uint32_t value)
{
    return writeString(name, boost::lexical_cast<std::string>(value));
}

bool IniOptionWriter::writeString(const std::string& name, const std::string& value)
{
    return platform::writeIniString(path_, section_, name, value);
}

IniTextReader::IniTextReader(std::string text, std::string section)
    : text_(std::move(text)), section_(std::move(section))
{
}

std::int32_t IniTextReader::readInt(const std::string& name, std::int32_t defaultValue)
{
    return static_cast<std::int32_t>(readUInt(name, static_cast<std::uint32_t>(defaultValue)));
}

std::uint32_t IniTextReader::readUInt(const std::string& name, std::uint32_t defaultValue)
{
    const auto value = platform::findIniValue(text_, section_, name);
    return value ? platform::parseIniInt(*value, defaultValue) : defaultValue;
}

std::string IniTextReader::readString(const std::string& name, const std::string& defaultValue)
{
    return platform::findIniValue(text_, section_, name).value_or(defaultValue);
}

IniBatchWriter::IniBatchWriter(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section))
{
}

bool IniBatchWriter::writeInt(const std::string& name, std::int32_t value)
{
    return writeUInt(name, static_cast<std::uint32_t>(value));
}

bool IniBatchWriter::writeUInt(const std::string& name, std::uint32_t value)
{
    return writeString(name, boost::lexical_cast<std::string>(value));
}

bool IniBatchWriter::writeString(const std::string& name, const std::string& value)
{
    // Tried on an empty text first, which needs no file, so a refused value never joins those that
    // commit writes. Writing a name twice keeps both entries, in call order.
    std::vector<platform::IniValue> one{{name, value}};
    if (!platform::withIniValues("", section_, one))
        return false;
    values_.push_back(std::move(one.front()));
    return true;
}

// Nothing reaches the file without this call: destroying the writer drops what it collected. The
// values are kept afterwards, so a second commit writes them again.
bool IniBatchWriter::commit(std::string* error)
{
    return platform::writeIniStrings(path_, section_, values_, error);
}

std::unique_ptr<OptionStore> createIniOptionStore(const std::string& path)
{
    return std::make_unique<IniOptionStore>(path);
}

std::string iniFilePathFor(const std::string& executable, const std::string& xdgConfigHome,
                           const std::string& home)
{
    if (executable.empty())
        return iniFileName;
    const fs::path folder = fs::path(executable).parent_path();
    const fs::path beside = folder / iniFileName;
    boost::system::error_code ec;
    // The marker lets a build folder use the path beside the program before any settings file
    // exists there, so all three conditions must hold. A file already there is accepted below
    // without them, even in a system folder.
    const bool buildTree = fs::exists(folder / kBuildTreeMarker, ec) &&
                           !isSystemProgramFolder(folder) && ::access(folder.c_str(), W_OK) == 0;
    if (fs::exists(beside, ec) || buildTree)
        return beside.string();

    // An installed program keeps its settings in the user's configuration folder, wherever it
    // is installed: a folder of programs is no place for them (~/.local/bin), the user may not
    // write there (/usr/local/bin), and no file the package manager does not know of may appear
    // beside the system's programs, not even when root could write it.
    fs::path config;
    // With no absolute XDG_CONFIG_HOME, a home of /home/me gives
    // /home/me/.config/zelvoni/Zelvoni.ini. Only the path is built here; no folder is created.
    if (fs::path(xdgConfigHome).is_absolute())
        config = xdgConfigHome;
    else if (!home.empty())
        config = fs::path(home) / ".config";
    else
        return beside.string();
    return (config / "zelvoni" / iniFileName).string();
}

std::string iniFilePath()
{
    // Checked on every call, and nothing is cached, so setting or clearing the override takes
    // effect at the next call.
    if (!iniFilePathOverride().empty())
        return iniFilePathOverride();
    return iniFilePathFor(modulePath(), environment("XDG_CONFIG_HOME"), homeFolder());
}

void overrideIniFilePath(const std::string& path) { iniFilePathOverride() = path; }

std::string modulePath() { return platform::modulePath(); }

}  // namespace zelvoni
