// A whole run over a temporary music folder: the settings most tests start from (".mp3" files,
// prefix "~", separator " - ", ordered by name) and what the run returns.
#pragma once

#include "engine/job.h"
#include "ordering/sortkey.h"
#include "support/tempdir.h"

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvoni::test {

// The first two lines of every playlist.
inline const std::string kPlaylistHeader = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

class RunFixture : public testing::Test {
protected:
    // `musicFolder` is the music folder's path below the temporary folder.
    explicit RunFixture(const char* musicFolder) : music(dir / musicFolder)
    {
        settings.srcDir = music.string();
        settings.exts = {".mp3"};
        settings.prefix = "~";
        settings.nameSep = " - ";
        settings.sort1 = static_cast<int>(SortKey::FileName);
    }
    JobStatus run()
    {
        issues.clear();
        failure.clear();
        return runJob(settings, stats, issues, &failure);
    }
    TempDir dir;
    boost::filesystem::path music;
    JobSettings settings;
    JobStats stats;
    std::vector<ConversionIssue> issues;
    std::string failure;
};

} // namespace zelvoni::test
