#include "engine/jobsettings.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace zelvoni {

std::vector<std::string> parseExtensions(const std::string& text)
{
    std::vector<std::string> exts;
    // token_compress_off: every space ends a token, so doubled, leading and trailing spaces
    // give empty entries (which match names without a dot).
    boost::algorithm::split(exts, text, boost::algorithm::is_any_of(" "),
                            boost::algorithm::token_compress_off);
    for (auto& ext : exts)
        if (!ext.empty() && ext.front() != '.')
            ext.insert(ext.begin(), '.');
    return exts;
}

}  // namespace zelvoni
