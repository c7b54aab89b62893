// The profile: keys read without regard to case, defaults for what is missing, and writes that
// keep every other line of the file where it was.
#include "profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "file_helpers.hpp"
#include "records.hpp"

namespace {

class ProfileTest : public ::testing::Test
{
   protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
    std::string file() const { return config / "kavrowrite/kavrowrite.ini"; }
    ScratchDir config;
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    EXPECT_EQ(profile_get("FontName", "none"), "none");
    mkdir((config / "kavrowrite").c_str(), 0755);
    write_bytes(file(), "[Other]\nFontName=wrong\n");
    EXPECT_EQ(profile_get("FontName", "none"), "none");
    write_bytes(file(), "[kavrowrite]\r\nfontname=Mono 2\r\n");
    EXPECT_EQ(profile_get("FontName", "none"), "Mono 2");  // case of names, CR LF lines
    EXPECT_EQ(profile_path(), file());
}

TEST_F(ProfileTest, WritesReplaceOrAppendInsideTheSectionAndKeepTheRest)
{
    EXPECT_EQ(profile_put("FontHeight", "16"), TRUE);  // creates the directory and the file
    EXPECT_EQ(read_bytes(file()), "[KavroWrite]\nFontHeight=16\n");

    write_bytes(file(), "; my settings\n[KavroWrite]\nfontheight=12\nColors=on\n\n[Other]\nA=1\n");
    chmod(file().c_str(), 0600);
    EXPECT_EQ(profile_put("FontHeight", "14"), TRUE);
    EXPECT_EQ(profile_put("FontName", "DejaVu Sans Mono"), TRUE);
    EXPECT_EQ(read_bytes(file()),
              "; my settings\n[KavroWrite]\nFontHeight=14\nColors=on\nFontName=DejaVu Sans Mono\n"
              "\n[Other]\nA=1\n");
    struct stat st;
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // a private profile stays private
    EXPECT_EQ(profile_get("A", "x"), "x");
    EXPECT_EQ(profile_get("fontname"), "DejaVu Sans Mono");
}

TEST_F(ProfileTest, UnwritableDirectoryFailsAndKeepsTheOldFile)
{
    setenv("XDG_CONFIG_HOME", (config / "file-not-dir").c_str(), 1);
    write_bytes(config / "file-not-dir", "x");
    EXPECT_EQ(profile_put("FontHeight", "16"), FALSE);
    EXPECT_EQ(read_bytes(config / "file-not-dir"), "x");
}

}  // namespace
