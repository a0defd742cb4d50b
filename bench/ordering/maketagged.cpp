// Fills a folder tree with tagged media files for the ordering benchmark: copies of the small
// test fixtures, each given its own tag with TagLib.
//
// usage: maketagged FIXTURE_DIR OUT_DIR COUNT [PER_FOLDER [mp3]]
// (100 files a folder, in turn MP3, FLAC and Ogg, unless told otherwise)
#include <boost/filesystem.hpp>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fs = boost::filesystem;

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s FIXTURE_DIR OUT_DIR COUNT [PER_FOLDER [mp3]]\n", argv[0]);
        return 2;
    }
    const fs::path fixtures = argv[1], out = argv[2];
    const int count = std::atoi(argv[3]);
    const int perFolder = argc > 4 ? std::max(1, std::atoi(argv[4])) : 100;
    const bool mp3Only = argc > 5 && std::string(argv[5]) == "mp3";
    const char* formats[] = {".mp3", ".flac", ".ogg"};

    for (int i = 0; i < count; ++i) {
        char folder[32], name[32];
        std::snprintf(folder, sizeof folder, "album-%03d", i / perFolder);
        const char* ext = formats[mp3Only ? 0 : i % 3];
        std::snprintf(name, sizeof name, "%04d%s", i, ext);
        const fs::path file = out / folder / name;
        fs::create_directories(file.parent_path());
        fs::copy_file(fixtures / (std::string("plain") + ext), file,
                      fs::copy_options::overwrite_existing);

        TagLib::FileRef ref(file.c_str(), false);
        if (ref.isNull() || !ref.tag()) {
            std::fprintf(stderr, "cannot tag %s\n", file.c_str());
            return 1;
        }
        // Artists and titles repeat in a scattered way, so both criteria have work to do.
        TagLib::Tag* tag = ref.tag();
        tag->setArtist("Artist " + TagLib::String::number((i * 37) % 53));
        tag->setTitle("Title " + TagLib::String::number((i * 7919) % 1009));
        tag->setAlbum(TagLib::String(folder));
        tag->setGenre(i % 2 ? "Rock" : "Jazz");
        tag->setYear(1960 + i % 60);
        tag->setTrack(i % perFolder + 1);
        if (!ref.save()) {
            std::fprintf(stderr, "cannot save %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
