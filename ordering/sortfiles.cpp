#include "ordering/sortfiles.h"

// Placeholder until the ordering lands: files stay in listing order.

namespace zelvoni {

void sortFiles(const boost::filesystem::path&, std::vector<std::string>&, SortKey, bool, TagCache&) {}

void applySortSpecs(const boost::filesystem::path& folder, std::vector<std::string>& files,
                    const SortSpecs& specs, TagCache& tags)
{
    for (auto it = specs.rbegin(); it != specs.rend(); ++it)
        sortFiles(folder, files, it->key, it->ascending, tags);
}

std::int64_t fileCreateTime(const boost::filesystem::path&) { return 0; }

}  // namespace zelvoni
