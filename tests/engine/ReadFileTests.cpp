#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Text.h"

namespace fs = std::filesystem;

// The shared reader behind scripts, content and settings: a folder is no file (it used to read as
// empty, so `--script DIR` ran an empty script).
TEST(ReadFile, GivesTheBytesOfAFileAndNothingForAFolderOrAMissingFile) {
    const fs::path dir = fs::path(::testing::TempDir()) / "kelo-readfile";
    fs::create_directories(dir / "folder");
    const std::string bytes("line\n\0binary\xff", 13);
    std::ofstream(dir / "file", std::ios::binary) << bytes;
    std::ofstream(dir / "empty", std::ios::binary).close();

    EXPECT_EQ(engine::text::ReadFile((dir / "file").string()), bytes);
    EXPECT_EQ(engine::text::ReadFile((dir / "empty").string()), "");
    EXPECT_EQ(engine::text::ReadFile((dir / "folder").string()), std::nullopt);
    EXPECT_EQ(engine::text::ReadFile(dir.string()), std::nullopt);
    EXPECT_EQ(engine::text::ReadFile((dir / "missing").string()), std::nullopt);
    fs::remove_all(dir);
}
