#include "settings/settingstable.h"

// Placeholder until the settings store lands: every read gives the defaults, writes do nothing.

namespace zelvoni {

Settings loadSettings(OptionReader&) { return {}; }
void saveSettings(OptionWriter&, const Settings&) {}
Settings loadSettingsFile(const std::string&) { return {}; }
void saveSettingsFile(const std::string&, const Settings&) {}

JobSettings toJobSettings(const Settings& s)
{
    JobSettings j;
    j.srcDir = s.srcDir;
    j.destType = s.destType;
    j.custDest = s.custDest;
    j.prefix = s.prefix;
    j.exts = parseExtensions(s.exts);
    j.recurse = s.recurse;
    j.delPrev = s.delPrev;
    j.plFormat = s.plFormat;
    j.nameFormat = s.nameFormat;
    j.nameSep = s.nameSep;
    j.sort1 = s.sort1;
    j.sort2 = s.sort2;
    j.sortRev1 = s.sortRev1;
    j.sortRev2 = s.sortRev2;
    return j;
}

}  // namespace zelvoni
