// The benchmark's baseline: walks a folder tree and reads the basic tag of every media file
// with TagLib, nothing else.
//
// usage: tagloop DIR [--properties]   (--properties: read the audio properties too, Average)
#include <boost/filesystem.hpp>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace fs = boost::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [--properties]\n", argv[0]);
        return 2;
    }
    const bool properties = argc > 2 && std::strcmp(argv[2], "--properties") == 0;
    std::size_t files = 0, bytes = 0;
    for (fs::recursive_directory_iterator it(argv[1]), end; it != end; ++it) {
        const std::string ext = it->path().extension().string();
        if (!fs::is_regular_file(it->status()) ||
            (ext != ".mp3" && ext != ".flac" && ext != ".ogg"))
            continue;
        const TagLib::FileRef ref(it->path().c_str(), properties,
                                  TagLib::AudioProperties::Average);
        if (const TagLib::Tag* tag = ref.isNull() ? nullptr : ref.tag()) {
            bytes += tag->title().to8Bit(true).size() + tag->artist().to8Bit(true).size() +
                     tag->album().to8Bit(true).size() + tag->comment().to8Bit(true).size() +
                     tag->genre().to8Bit(true).size() + tag->year() + tag->track();
        }
        ++files;
    }
    std::printf("%zu files, %zu\n", files, bytes);
    return 0;
}
