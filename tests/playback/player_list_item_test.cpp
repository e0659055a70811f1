// The local player's file list row: kinds of file, length and size texts,
// elision, and the remove button.
#include "KvTestSupport.h"
#include "kvPlayerListItem.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Creates or overwrites the file with exactly these bytes and returns its full path. The QFile is
// a local, so its destructor has closed the file and written it out before the caller hands the
// path to a row.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The time reader installed in SetUp() is static to the row class, so it serves every row created
// during a test. Its lambda captures this fixture, which is why TearDown() has to take it out
// again before the fixture and its read log are gone.
class PlayerListItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes the framework skip the test body, so no test goes on
        // with paths under a directory that does not exist.
        ASSERT_TRUE(dir.isValid());
        // The player reads own files: a 25-hour file, or one that needs a password.
        kvPlayerListItem::setTimeRead([this](int kind, const QString &path, char *out, int size) {
            // Logs the kind passed with each read, so a test can check which files reached the
            // reader and which were turned away before it.
            reads << kind;
            if (path.contains(QLatin1String("locked")))
                return int(kvPlayerListItem::kNeedsPassword);
            // From 08:00 to 09:00 the next day is 25 hours, yet the tests expect the row to show
            // 01:00:00: the text is a time of day, so a full 24 hours drops out.
            const QByteArray json = "{\"begin time\":\"2024-03-05 08:00:00\",\"end time\":\"2024-03-06 09:00:00\"}";
            // Copies at most size - 1 bytes, so the last byte of the caller's buffer is left
            // untouched however long the text is.
            std::memcpy(out, json.constData(), size_t(qMin(json.size(), size - 1)));
            return 0;
        });
    }
    void TearDown() override { kvPlayerListItem::setTimeRead(nullptr); }

    QTemporaryDir dir;
    QList<int> reads;
};

TEST_F(PlayerListItemTest, kinds_of_file_give_length_state_and_size)
{
    // One file per row. The sizes follow from the bytes written: 8 + 1016 = 1024 gives 1K, 4 + 60
    // gives 64B and 8 + 8 gives 16B. An empty file still counts as kind 0 and gets its length from
    // the reader, while a missing one is kind 5 with no size text at all.
    struct Case {
        const char *name;
        QByteArray bytes;
        bool create;
        int kind;
        const char *time;
        const char *size;
        bool encrypted;
    } cases[] = {
        {"own.rf", QByteArray("ALKvFile") + QByteArray(1016, '\0'), true, 0, "01:00:00", "1K", false},
        {"hik.mp4", QByteArray("IMKH") + QByteArray(60, '\0'), true, 1, "invalid File", "64B", false},
        {"dh.dav", QByteArray("DHAV") + QByteArray(60, '\0'), true, 2, "invalid File", "64B", false},
        {"empty.rf", QByteArray(), true, 0, "01:00:00", "0B", false},
        {"missing.rf", QByteArray(), false, 5, "invalid File", "", false},
        {"locked.rf", QByteArray("ALKvFile") + QByteArray(8, '\0'), true, 0, "file encrypted", "16B", true},
    };
    for (const Case &c : cases) {
        const QString path = c.create ? writeFile(dir.path(), QLatin1String(c.name), c.bytes)
                                      : dir.path() + QLatin1Char('/') + QLatin1String(c.name);
        // The log belongs to the fixture and would otherwise still hold the reads of the rows
        // before, which would spoil the exact comparison below.
        reads.clear();
        kvPlayerListItem item;
        item.setFilePath(path);
        EXPECT_EQ(item.fileFactory(), c.kind) << c.name;
        EXPECT_EQ(item.timeText(), QLatin1String(c.time)) << c.name;
        EXPECT_EQ(item.sizeText(), QLatin1String(c.size)) << c.name;
        EXPECT_EQ(item.isEncrypted(), c.encrypted) << c.name;
        EXPECT_EQ(item.getPath(), path);
        // Only files of the own format go to the player.
        EXPECT_EQ(reads, c.kind == 0 ? QList<int>{0} : QList<int>{}) << c.name;
        // The encrypted state found while reading the file is kept: passing false to
        // setFileStatus() afterwards must not clear it.
        if (c.encrypted) {
            item.setFileStatus(false);
            EXPECT_TRUE(item.isEncrypted());
        }
    }
}

TEST(PlayerListItemSizes, size_texts_use_binary_units_and_six_digits)
{
    // The unit changes exactly at each power of 1024: 1023 stays in bytes and 1024 becomes 1K.
    // 12345678 / 1048576 = 11.77376, which six significant digits turn into 11.7738, and trailing
    // zeros are dropped, as in 1.5K.
    struct Case {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0B"},          {1023, "1023B"},      {1024, "1K"},         {1536, "1.5K"},
        {1048576, "1M"},    {12345678, "11.7738M"}, {1073741824, "1G"}, {1610612736, "1.5G"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvPlayerListItem::sizeToText(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST_F(PlayerListItemTest, long_names_are_cut_in_the_middle_and_the_remove_button_follows_the_mouse)
{
    // The row is shown and its events are processed before names are set, because the cut depends
    // on a label width that exists only once the layout has run.
    kvPlayerListItem item;
    item.setFilePath(writeFile(dir.path(), QStringLiteral("a.rf"), QByteArray("ALKvFile")));
    item.show();
    QApplication::processEvents();
    item.setFileName(QStringLiteral("a.rf"));
    EXPECT_EQ(item.getFileName(), QStringLiteral("a.rf"));
    const QString longName = QStringLiteral("70_129_Front door recorder_Channel 01_20240305080000_1.rf");
    item.setFileName(longName);
    EXPECT_NE(item.getFileName(), longName);
    // Cut in the middle to the width of the time label.
    EXPECT_TRUE(item.getFileName().contains(QChar(0x2026)));
    // Both ends of the name survive the cut, so the start and the file extension can still be
    // read. The limit of 12 characters proves that most of the long name is gone.
    EXPECT_TRUE(item.getFileName().startsWith(QLatin1String("70")));
    EXPECT_TRUE(item.getFileName().endsWith(QLatin1String("rf")));
    EXPECT_LT(item.getFileName().size(), 12);

    EXPECT_FALSE(item.removeButtonVisible());
    // The event is sent straight to the row, so the result does not depend on where the real mouse
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&item, &enter);
    EXPECT_TRUE(item.removeButtonVisible());
    item.grab().save(kvtest::pictureDir() + QStringLiteral("/player_list_item.png"));
    QSignalSpy removed(&item, &kvPlayerListItem::remoteCurItem);
    auto *button = item.findChild<QPushButton *>();
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(removed.count(), 1);
    // The signal carries the row itself, which tells a receiver with several rows which of them to
    // remove.
    EXPECT_EQ(removed[0][0].value<QWidget *>(), &item);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&item, &leave);
    EXPECT_FALSE(item.removeButtonVisible());
}

} // namespace
