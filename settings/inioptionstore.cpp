#include "settings/inioptionstore.h"

// Placeholder until the INI backend lands.

namespace zelvoni {

std::unique_ptr<OptionStore> createIniOptionStore(const std::string&) { return nullptr; }
std::string iniFilePath() { return "Zelvoni.ini"; }
std::string modulePath() { return {}; }

}  // namespace zelvoni
