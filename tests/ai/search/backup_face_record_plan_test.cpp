// The face-record backup plan: day-search results, size estimate and names.
#include "KvBackupFaceRecordPlan.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvfacebackup;

namespace {

// Feeds literal payloads, file spans and names to the backup plan's functions and compares the
// results exactly. The two small builders put every time on one fixed day, so test data differs
// only in hours, minutes and seconds. Parsing fills the same record type that the size estimate
// takes as a list, while the path test covers the name cleaning both through whole paths and
// directly. Only the path test touches the disk, for a temporary folder.
QDateTime at(int h, int m = 0, int s = 0) { return QDateTime(QDate(2024, 3, 3), QTime(h, m, s)); }

_KvTimeDetailRSp file(int fromHour, int toHour, quint64 size)
{
    _KvTimeDetailRSp f;
    f.begin = at(fromHour);
    f.end = at(toHour);
    f.size = size;
    return f;
}

} // namespace

TEST(BackupFaceRecordPlan, day_search_file_key_is_carried_exactly)
{
    // Both large numbers are beyond what a double holds exactly: 9007199254740993 is 2^53 + 1 and
    // would round to 9007199254740992, and 18446744073709551615 is the largest quint64. A parser
    // that reads JSON numbers as doubles fails here.
    const QByteArray payload = "{\"time\":\"2024-03-03 10:00:00 - 2024-03-03 11:00:00\",\"size\":9007199254740993,"
                               "\"index\":4,\"union flag\":2,\"rsp\":18446744073709551615}";
    _KvTimeDetailRSp d;
    ASSERT_EQ(parseDayDetail(payload, d), DayPayload::File);
    EXPECT_EQ(d.fileKey, 18446744073709551615ULL);
    EXPECT_EQ(d.size, 9007199254740993ULL);
    EXPECT_EQ(d.begin, at(10));
    EXPECT_EQ(d.end, at(11));
    EXPECT_EQ(d.index, 4);
    EXPECT_EQ(d.unionFlag, 2);
}

TEST(BackupFaceRecordPlan, day_search_marks_and_bad_payloads)
{
    struct Case {
        QByteArray payload;
        DayPayload kind;
    };
    // Text that is empty, cut off or not an object ends the search, and so does an object without
    // members. Malformed is kept for an object that has members but no readable time span.
    const QList<Case> cases{
        {"", DayPayload::EndOfSearch},
        {"{}", DayPayload::EndOfSearch},
        {"{\"time\":", DayPayload::EndOfSearch},
        {"[1,2]", DayPayload::EndOfSearch},
        {"{\"status\":\"no authority\"}", DayPayload::NoAuthority},
        {"{\"time\":\"yesterday\",\"rsp\":5}", DayPayload::Malformed},
        {"{\"size\":5}", DayPayload::Malformed},
    };
    for (const Case &c : cases) {
        _KvTimeDetailRSp d;
        EXPECT_EQ(parseDayDetail(c.payload, d), c.kind) << c.payload.constData();
    }
}

TEST(BackupFaceRecordPlan, size_estimate_counts_the_overlap_and_clips_the_span)
{
    struct Case {
        QList<_KvTimeDetailRSp> files;
        QDateTime begin;
        QDateTime end;
        quint64 size;
        QDateTime clippedBegin;
        QDateTime clippedEnd;
    };
    // A file counts by the share of its length inside the span: 8 to 12 o'clock with size 1000
    // against 9 to 10 is one hour of four, so 250. In the last case each file gives half of its
    // 1000, and the two parts together reach from 10 to 12.
    const QList<Case> cases{
        // The file starts before the span and ends inside it.
        {{file(9, 11, 1000)}, at(10), at(12), 500, at(10), at(11)},
        // It starts inside the span and ends after it.
        {{file(11, 13, 1000)}, at(10), at(12), 500, at(11), at(12)},
        // Wholly inside.
        {{file(10, 11, 1000)}, at(9), at(12), 1000, at(10), at(11)},
        // It covers the whole span.
        {{file(8, 12, 1000)}, at(9), at(10), 250, at(9), at(10)},
        // No overlap: nothing counted, the span unchanged.
        {{file(1, 2, 1000)}, at(9), at(10), 0, at(9), at(10)},
        // Two files: the earliest and latest counted parts.
        {{file(9, 11, 1000), file(11, 13, 1000)}, at(10), at(12), 1000, at(10), at(12)},
    };
    for (const Case &c : cases) {
        // The function narrows the span through these two arguments, so it gets copies and the
        // table entry stays as it is.
        QDateTime b = c.begin;
        QDateTime e = c.end;
        EXPECT_EQ(getSelectFileSize(c.files, b, e), c.size) << c.begin.toString().toStdString();
        EXPECT_EQ(b, c.clippedBegin);
        EXPECT_EQ(e, c.clippedEnd);
    }
}

TEST(BackupFaceRecordPlan, names_are_cleaned_and_stay_in_the_folder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fixed id lets the whole file name be predicted.
    const QString uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The flag picks the ending: true gives .rf, false gives .mp4.
    const QString path = getSavePath(dir.path(), "CH1", "Gate-2", at(10, 5, 9), at(11), true, uuid);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(), "CH1_Gate2_20240303 100509_20240303 110000_" + uuid + ".rf");
    // Colons and hyphens of the names go as those of the times do.
    const QString colons = getSavePath(dir.path(), "CH:1", "Gate:2-b", at(10, 5, 9), at(11), false, uuid);
    EXPECT_EQ(QFileInfo(colons).fileName(), "CH1_Gate2b_20240303 100509_20240303 110000_" + uuid + ".mp4");

    struct Case {
        QString channel;
        QString device;
    };
    // Separators, absolute paths, control characters and bare dots must all end up as one plain
    // file name. Removing a colon can create a new "..", as in ":..", so dots have to be judged
    // after the colons are gone.
    const QList<Case> hostile{{"../../etc/x", "dev"}, {"..", ".."}, {"CH1", "/tmp/evil"},
                              {"a\\..\\b", "x|y?*<>\"\n\t"}, {".", ""},
                              // dots left once the colons are gone
                              {":..", "..:"}, {".:.", ""}, {"C:", "..:/x"}};
    for (const Case &c : hostile) {
        const QString p = getSavePath(dir.path(), c.channel, c.device, at(10), at(11), false, uuid);
        // Such names are cleaned, not refused: a path still comes back.
        ASSERT_FALSE(p.isEmpty()) << c.channel.toStdString();
        EXPECT_EQ(QFileInfo(p).absolutePath(), QDir(dir.path()).absolutePath()) << p.toStdString();
        EXPECT_TRUE(p.endsWith(uuid + ".mp4")) << p.toStdString();
        const QString name = QFileInfo(p).fileName();
        for (const QChar bad : QStringLiteral("/\\|?*<>\"\n\t:"))
            EXPECT_FALSE(name.contains(bad)) << name.toStdString();
    }
    EXPECT_EQ(cleanNamePart("Gate/1"), "Gate_1");
    // A part made only of dots is replaced, but dots inside a longer name stay, as the next check
    // shows.
    EXPECT_EQ(cleanNamePart(".."), "_");
    EXPECT_EQ(cleanNamePart("a..b"), "a..b");
}
