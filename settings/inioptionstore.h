// The INI backend of the option store, and where the settings file lives.
//
// A group is a section of the INI file, named like the group; an option is a key of that
// section. No object caches the file: every read and every write is one complete operation on
// it, so a reader sees at once what a writer of the same group stored. Each object copies the
// file path and section name it needs, so it stays usable after its maker is gone.
#pragma once

#include "platform/inifile.h"
#include "settings/optionstore.h"

#include <boost/noncopyable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zelvoni {

class IniOptionStore : public OptionStore {
public:
    explicit IniOptionStore(std::string path);
    std::unique_ptr<OptionGroup> openGroup(const std::string& name) override;

private:
    std::string path_;  // the INI file
};

class IniOptionGroup : public OptionGroup {
public:
    IniOptionGroup(std::string path, std::string section);
    std::unique_ptr<OptionReader> createReader() override;
    std::unique_ptr<OptionWriter> createWriter() override;

private:
    std::string path_;
    std::string section_;  // the group's name
};

class IniOptionReader : public OptionReader, private boost::noncopyable {
public:
    IniOptionReader(std::string path, std::string section);
    // The stored decimal number (an optional sign and leading digits, modulo 2^32).
    std::int32_t readInt(const std::string& name, std::int32_t defaultValue) override;
    std::uint32_t readUInt(const std::string& name, std::uint32_t defaultValue) override;
    // The stored text without the blanks around it and without one pair of enclosing quotes.
    std::string readString(const std::string& name, const std::string& defaultValue) override;

private:
    std::string path_;
    std::string section_;
};

class IniOptionWriter : public OptionWriter, private boost::noncopyable {
public:
    IniOptionWriter(std::string path, std::string section);
    // Integers are stored as the unsigned decimal digits of their 32 bits: -1 as 4294967295.
    bool writeInt(const std::string& name, std::int32_t value) override;
    bool writeUInt(const std::string& name, std::uint32_t value) override;
    // False, with the file unchanged, when the text holds a line break or the file cannot be
    // replaced.
    bool writeString(const std::string& name, const std::string& value) override;

private:
    std::string path_;
    std::string section_;
};

// A reader of one section of INI text read earlier (see platform::loadIniFile), for reading many
// values from one state of the file. Reads like IniOptionReader.
class IniTextReader : public OptionReader, private boost::noncopyable {
public:
    IniTextReader(std::string text, std::string section);
    std::int32_t readInt(const std::string& name, std::int32_t defaultValue) override;
    std::uint32_t readUInt(const std::string& name, std::uint32_t defaultValue) override;
    std::string readString(const std::string& name, const std::string& defaultValue) override;

private:
    std::string text_;
    std::string section_;
};

// A writer that collects values and stores them all with one replacement of the INI file, when
// commit is called: a crash then leaves the file with all of the old values or all of the new
// ones, never a mix. Values are stored as IniOptionWriter stores them; a write that the file
// could never hold (a line break) returns false at once and is not collected.
class IniBatchWriter : public OptionWriter, private boost::noncopyable {
public:
    IniBatchWriter(std::string path, std::string section);
    bool writeInt(const std::string& name, std::int32_t value) override;
    bool writeUInt(const std::string& name, std::uint32_t value) override;
    bool writeString(const std::string& name, const std::string& value) override;

    // Stores what was collected, with one read and one replacement of the file. False, with the
    // file unchanged and the reason in `error` when given, when that fails.
    bool commit(std::string* error = nullptr);

private:
    std::string path_;
    std::string section_;
    std::vector<platform::IniValue> values_;
};

// A store over the INI file at `path`. Opening it touches no file.
std::unique_ptr<OptionStore> createIniOptionStore(const std::string& path);

// The file that marks a build folder's bin folder: programs started from there keep their
// settings beside themselves. The build writes it; no installation has it.
constexpr const char* kBuildTreeMarker = "zelvoni.build-tree";

// The settings file: "Zelvoni.ini" beside the executable when that file exists, or when the
// executable runs from its build folder (kBuildTreeMarker beside it) and may write there; else,
// as for every installed program, $XDG_CONFIG_HOME/zelvoni/Zelvoni.ini (default
// ~/.config/zelvoni/). A path given to overrideIniFilePath takes the place of all of them.
std::string iniFilePath();

// The decision of iniFilePath for an executable at `executable` and the given values of
// XDG_CONFIG_HOME and HOME ("" for unset). An unknown executable path gives the bare name
// "Zelvoni.ini", in the current folder. An XDG_CONFIG_HOME that is not absolute is ignored.
std::string iniFilePathFor(const std::string& executable, const std::string& xdgConfigHome,
                           const std::string& home);

// Makes iniFilePath return `path` from now on, so that tests never touch the settings file beside
// a built executable; an empty path restores the normal rule.
void overrideIniFilePath(const std::string& path);

// The full path of the running executable, or "" when the platform cannot tell it.
std::string modulePath();

}  // namespace zelvoni
