// A temporary folder for a test, removed with everything in it when the test ends.
#pragma once

#include <boost/filesystem.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zelvoni::test {

class TempDir {
public:
    TempDir()
        : path_(boost::filesystem::temp_directory_path() /
                boost::filesystem::unique_path("zelvoni-test-%%%%-%%%%-%%%%"))
    {
        boost::filesystem::create_directories(path_);
        // canonical: the folder's real path, so comparisons with paths the code derives hold
        path_ = boost::filesystem::canonical(path_);
    }
    ~TempDir()
    {
        boost::system::error_code ec;
        // make everything writable again first, in case a test took write rights away
        for (boost::filesystem::recursive_directory_iterator it(path_, ec), end; !ec && it != end;
             it.increment(ec))
            boost::filesystem::permissions(it->path(), boost::filesystem::add_perms |
                                                           boost::filesystem::owner_all, ec);
        boost::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const boost::filesystem::path& path() const { return path_; }
    boost::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    boost::filesystem::path path_;
};

// Creates `file` (and its missing parent folders) holding `content`.
inline void writeFile(const boost::filesystem::path& file, const std::string& content = {})
{
    boost::filesystem::create_directories(file.parent_path());
    std::ofstream out(file.string(), std::ios::binary);
    out << content;
}

// The whole content of `file`, byte for byte.
inline std::string readFile(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return std::move(content).str();
}

// The names of the entries directly in `folder`, sorted.
inline std::vector<std::string> namesIn(const boost::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : boost::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zelvoni::test
