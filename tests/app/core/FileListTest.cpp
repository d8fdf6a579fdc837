/*
 * Checks the built-in resource lists and the search that tells which of their files are missing.
 * The second test starts from an empty folder, fills it, then removes and restores one file,
 * calling filesChanged between steps because results are kept until then.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/core/FileList.h"
#include "platform/Files.h"

namespace {

// Joining folder and name must give the relative path directly, so each folder has to end with a
// slash.
TEST(FileList, ListsHaveTheirFormAndFixedLengths) {
    const auto& l = FileList::lists();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0].folder + l[0].names.front(), "cloth/100000.png");
    EXPECT_EQ(l[1].folder + l[1].names.front(), "weapon/110000.png");
    EXPECT_EQ(l[1].names.size(), 199u);
    EXPECT_EQ(l[2].folder + l[2].names.front(), "mount/200110.png");
    EXPECT_EQ(l[2].names.size(), 40u);
    EXPECT_EQ(l[3].folder + l[3].names.front(), "wing/100100.png");
    EXPECT_EQ(l[3].names.size(), 93u);
    EXPECT_EQ(l[4].folder + l[4].names.front(), "map/v113/v113_r1_c1.jpg");
    EXPECT_EQ(l[5].folder + l[5].names.front(), "stateitem/1001/00002.png");
}

TEST(FileList, GetListReportsTheMissingInOrderAndCountsAll) {
    const std::string root = apptest::scratchDir("filelist");
    // Clears what an earlier run may have left, since the first check expects every file to be
    // missing.
    platform::removeDirectory(root);
    platform::FileUtils files;
    files.addSearchPath(root);
    size_t total = 0;
    for (const auto& l : FileList::lists()) total += l.names.size();

    auto [none, count] = FileList::getList(files);
    EXPECT_EQ(count, total);
    EXPECT_EQ(none.size(), total);
    EXPECT_EQ(none.front(), "cloth/100000.png");
    EXPECT_EQ(none.back(), "stateitem/1001/00009.png");

    for (const auto& l : FileList::lists())
        for (const auto& n : l.names) ASSERT_TRUE(platform::writeFile(root + l.folder + n, ""));
    // Exactly one gap, so the result shows both the path reported and that the count still covers
    // present files.
    ASSERT_TRUE(platform::removeFile(root + "wing/100100.png"));
    platform::filesChanged();  // as the download that placed them does
    auto [missing, count2] = FileList::getList(files);
    EXPECT_EQ(missing, (std::vector<std::string>{"wing/100100.png"}));
    EXPECT_EQ(count2, total);
    ASSERT_TRUE(platform::writeFile(root + "wing/100100.png", ""));
    // The file is back on disk, yet the answer still holds one missing entry until the next
    // filesChanged.
    EXPECT_EQ(FileList::getList(files).first.size(), 1u) << "kept until the files change";
    platform::filesChanged();
    EXPECT_TRUE(FileList::getList(files).first.empty());
    platform::removeDirectory(root);
}

}  // namespace
