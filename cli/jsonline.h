// One line of zelvoni-cli's JSON output (--json): an object, written as one line of JSON text.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvoni {

// An object of the JSON Lines output. Its "type" comes first, then the fields in the order they
// are added. Texts are valid UTF-8 always, as JSON requires.
class JsonLine {
  public:
    explicit JsonLine(const char* type);

    // A text from the file system or the system (a path, an entry, a reason). When it is valid
    // UTF-8 it is given as it is; otherwise every byte that is not part of valid UTF-8 is written
    // as \xHH and every backslash as \\, and a field "<name>Escaped": true follows it, so that a
    // reader can tell an escape from a name that holds one and get the bytes back.
    JsonLine& text(const char* name, std::string_view value);
    JsonLine& number(const char* name, std::int64_t value);
    JsonLine& flag(const char* name, bool value);

    // The object as one line, with its line end.
    std::string line() const;

  private:
    nlohmann::ordered_json object_;
};

} // namespace zelvoni
