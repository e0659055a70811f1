// Which paths and files the parameter pages accept from save texts.
#include "pages/local_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace local_file_test {

TEST(ParamLocalFile, only_absolute_paths_without_parent_components)
{
    const struct {
        const char *path;
        bool safe;
    } rows[] = {
        {"/tmp/cert.pem", true},     {"/a/..b/c", true},      {"/a/b..", true},   {"/", true},
        {"cert.pem", false},         {"./cert.pem", false},   {"", false},        {"/a/../etc/passwd", false},
        {"/..", false},              {"/a/b/..", false},      {"../x", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(kvparam::safe_path(row.path), row.safe) << row.path;
    EXPECT_FALSE(kvparam::safe_path(std::string("/a\0b", 4)));
}

TEST(ParamLocalFile, reads_regular_files_only_and_writes_into_existing_folders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string fifo = root + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    kvparam::regular_file f;
    EXPECT_FALSE(f.open(fifo)); // returns at once: a FIFO is no regular file
    EXPECT_FALSE(f.open(root));
    EXPECT_FALSE(f.open("/dev/null"));
    EXPECT_FALSE(f.open(root + "/missing"));

    const uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(kvparam::write_into_folder(root, "out.bin", data, sizeof data));
    ASSERT_TRUE(f.open(root + "/out.bin"));
    EXPECT_EQ(f.size(), 3u);
    uint8_t back[8] = {};
    EXPECT_EQ(f.read_all(back, 8), 3u);
    EXPECT_EQ(back[2], 3);
    // Replaced, not appended.
    ASSERT_TRUE(kvparam::write_into_folder(root, "out.bin", data, 1));
    ASSERT_TRUE(f.open(root + "/out.bin"));
    EXPECT_EQ(f.size(), 1u);

    ASSERT_TRUE(QFile::link(QString::fromStdString(root + "/out.bin"), QString::fromStdString(root + "/link")));
    const struct {
        std::string folder;
        std::string name;
    } refused[] = {
        {root + "/missing", "x"}, {"relative", "x"}, {root, ""}, {root, ".."}, {root, "a/b"},
        {root, "fifo"},           {root, "link"},    {root + "/out.bin", "x"},
    };
    for (const auto &row : refused)
        EXPECT_FALSE(kvparam::write_into_folder(row.folder, row.name, data, 1)) << row.folder << " " << row.name;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(root + "/missing")));
}

} // namespace local_file_test
