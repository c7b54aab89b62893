// The profile file: keys of [KavroWrite] read without regard to case, defaults for what is
// missing, and a write that changes only its own key.
#include "profile.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>

#include "file_helpers.hpp"
#include "records.hpp"

namespace {

class ProfileTest : public ::testing::Test
{
   protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
    std::string ini() const { return dir / "kavrowrite/kavrowrite.ini"; }
    ScratchDir dir;
};

}  // namespace

TEST_F(ProfileTest, MissingFileAndKeysGiveTheDefaults)
{
    EXPECT_EQ(profile_string("InitialSize", "none"), "none");
    EXPECT_EQ(profile_int("TimeSlice", 100), 100);
}

TEST_F(ProfileTest, KeysOfOurSectionOnlyAnyCase)
{
    EXPECT_EQ(profile_write("Colors", "1"), TRUE);  // creates the directories and the file
    write_bytes(ini(),
                "; settings\n[Other]\nTimeSlice=7\n[kavrowrite]\n  timeslice = 40 \nColors=junk\n");
    EXPECT_EQ(profile_int("TimeSlice", 100), 40);
    EXPECT_EQ(profile_int("Colors", 0), 0);  // not a number: the default
}

TEST_F(ProfileTest, WriteReplacesItsKeyAndKeepsEverythingElse)
{
    std::string before = "; mine\n[Other]\nFontName=x\n[KavroWrite]\nTimeSlice=40\n\n[Last]\nA=1\n";
    ASSERT_EQ(profile_write("Colors", "0"), TRUE);  // makes the directory
    write_bytes(ini(), before);
    ASSERT_EQ(profile_write("timeslice", "60"), TRUE);  // the file keeps its spelling
    ASSERT_EQ(profile_write("FontName", "Mono"), TRUE);
    EXPECT_EQ(
        read_bytes(ini()),
        "; mine\n[Other]\nFontName=x\n[KavroWrite]\nTimeSlice=60\nFontName=Mono\n\n[Last]\nA=1\n");
    EXPECT_EQ(profile_string("FONTNAME", ""), "Mono");
}
