/*
 * Checks the title derived from a program's path.
 */
#include "app/title.h"

#include <gtest/gtest.h>

TEST(TitleFromExeName, DropsFolderAndLastExtension)
{
    EXPECT_EQ(TitleFromExeName("/usr/bin/cisla"), "cisla");
    EXPECT_EQ(TitleFromExeName("/opt/tool.exe"), "tool");
    EXPECT_EQ(TitleFromExeName("/opt/tool.old.exe"), "tool.old");
    // The folder's dot must not cut the name short.
    EXPECT_EQ(TitleFromExeName("/opt.d/tool"), "tool");
    EXPECT_EQ(TitleFromExeName("tool"), "tool");
}
