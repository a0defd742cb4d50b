// A small persistence abstraction: a store hands out named groups, a group hands out a reader
// and a writer of named integer and string options.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zelvoni {

class OptionReader {
public:
    virtual ~OptionReader() = default;
    // Each read returns `defaultValue` when the option (or its group, or the store) is absent.
    virtual std::int32_t readInt(const std::string& name, std::int32_t defaultValue) = 0;
    virtual std::uint32_t readUInt(const std::string& name, std::uint32_t defaultValue) = 0;
    virtual std::string readString(const std::string& name, const std::string& defaultValue) = 0;
};

class OptionWriter {
public:
    virtual ~OptionWriter() = default;
    // Each write returns true when the value was stored.
    virtual bool writeInt(const std::string& name, std::int32_t value) = 0;
    virtual bool writeUInt(const std::string& name, std::uint32_t value) = 0;
    virtual bool writeString(const std::string& name, const std::string& value) = 0;
};

class OptionGroup {
public:
    virtual ~OptionGroup() = default;
    virtual std::unique_ptr<OptionReader> createReader() = 0;
    virtual std::unique_ptr<OptionWriter> createWriter() = 0;
};

class OptionStore {
public:
    virtual ~OptionStore() = default;
    virtual std::unique_ptr<OptionGroup> openGroup(const std::string& name) = 0;
};

}  // namespace zelvoni
