// The path of the running executable.
#pragma once

#include <string>

namespace zelvoni::platform {

// The full path of the running executable, whatever its length, or "" when the system cannot
// tell it.
std::string modulePath();

} // namespace zelvoni::platform
