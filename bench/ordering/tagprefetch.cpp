// Reads the tags of every file of one folder with readFolderTags and prints the time that took.
//
// usage: tagprefetch FOLDER THREADS [duration]   (built and run by bench/ordering/prefetch.sh)
#include "ordering/tags.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER THREADS [duration]\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const auto threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const auto what = argc > 3 && std::string(argv[3]) == "duration"
                          ? zelvoni::TagRead::WithDuration
                          : zelvoni::TagRead::TagOnly;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (fs::is_regular_file(entry.status()))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end()); // the order of a listed folder, and of the loop's list

    const zelvoni::TagReader reader = [what](const fs::path& file) {
        return zelvoni::readTagInfo(file, what);
    };
    const auto start = std::chrono::steady_clock::now();
    const std::vector<zelvoni::TagInfo> tags = zelvoni::readFolderTags(folder, names, reader, threads);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t bytes = 0;
    for (const zelvoni::TagInfo& tag : tags)
        bytes += tag.title.size();
    std::printf("%zu files %u threads %.3f s (%zu)\n", names.size(), threads, seconds, bytes);
    return 0;
}
