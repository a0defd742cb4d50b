// File names as the program shows them in its messages and action lines.
#pragma once

#include <string>
#include <string_view>

namespace zelvoni {

// `name` with every byte that could break a line or steer a terminal written as an escape:
// tab, CR and LF as \t, \r and \n, other control characters (C0, DEL, C1) and bytes that are not
// valid UTF-8 as \xHH, and the backslash itself as \\. Everything else, all printable UTF-8
// included, stays as it is, so that one message is always one line and reads as the name.
std::string displayText(std::string_view name);

} // namespace zelvoni
