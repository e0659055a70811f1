// The search by name: kinds × file types × channel selection, inclusive
// bounds, the size limit of recordings, 64-bit ids, counter names, alarm types.
#include "LocalFilesFixture.h"

#include <QSet>

namespace {

using FileSearchTest = LocalFilesFixture;

// The casts narrow without a range check, so 300 passed as a month would be stored as 44. Callers
// must pass values that fit the fields.
DateTime dt(int y, int mo, int d, int h, int mi, int s)
{
    DateTime t;
    t.year = quint16(y);
    t.month = quint8(mo);
    t.day = quint8(d);
    t.hour = quint8(h);
    t.minute = quint8(mi);
    t.second = quint8(s);
    return t;
}

// Builds the base request. Its span covers both day folders that SearchTree fills, and tests with
// other bounds overwrite beginTime and endTime afterwards. With selectType 0 the ids are the
// channels wanted. With 1 they are the channels left out, so an empty list with 1 means every
// channel and an empty list with 0 means none.
KvFileSearch request(int widget, int fileType, int selectType, const QList<quint64> &ids)
{
    KvFileSearch s;
    s.searchWidget = widget;
    s.fileType = fileType;
    s.selectType = selectType;
    // This must be EXPECT and not ASSERT: the fatal form returns without a value, which a function
    // that returns a request cannot do.
    EXPECT_TRUE(s.setChannels(ids));
    s.beginTime = dt(2024, 3, 5, 0, 0, 0);
    s.endTime = dt(2024, 3, 6, 23, 59, 59);
    return s;
}

// Drops folder and order from a result so that it compares by file name alone. Equal names
// collapse into one, so a file listed twice shows only in the size of the list itself.
QSet<QString> names(const QStringList &paths)
{
    QSet<QString> out;
    for (const QString &p : paths)
        out.insert(QFileInfo(p).fileName());
    return out;
}

// Recordings in the tree have exactly the smallest size that the search accepts, so the rows that
// expect them also check that the limit is inclusive.
constexpr qint64 kBig = FileSearch::kMinRecordBytes;

// A tree with files of channels 1 and 2 in each kind of capture folder and spread over the record
// folders. In a file name the first field is the channel, the second a type number, and the 14
// digits are the time.
class SearchTree : public FileSearchTest
{
protected:
    void SetUp() override
    {
        // The base runs first because the paths below are built from m_capture and m_record.
        FileSearchTest::SetUp();
        const QString mc = m_capture + QStringLiteral("/Manual Capture/20240305/");
        const QString ac = m_capture + QStringLiteral("/Alarm Capture/20240305/");
        writeFile(mc + QStringLiteral("1_0_D_C_20240305100000_0.jpg"));
        writeFile(mc + QStringLiteral("2_0_D_C_20240305100000_0.png"));
        writeFile(mc + QStringLiteral("1_0_D_C_20240305100000_0.txt")); // not a picture
        // The folder below the day is the alarm type, here 3 and 43. Both names carry 7 in the
        // second field, so only the folder tells the two alarm types apart.
        writeFile(ac + QStringLiteral("3/1_7_D_C_20240305110000_0.jpg"));
        writeFile(ac + QStringLiteral("43/2_7_D_C_20240305110000_0.jpg"));
        const QString mr = m_record + QStringLiteral("/Manual Record/20240305/");
        const QString dr = m_record + QStringLiteral("/Download Record/20240306/");
        const QString ar = m_record + QStringLiteral("/Alarm Record/20240305/");
        writeFile(mr + QStringLiteral("1_1_D_C_20240305100000_1.mp4"), kBig);
        writeFile(mr + QStringLiteral("2_1_D_C_20240305100000_1.rf"), kBig);
        // Size, channel and time would all pass, which leaves the extension as the reason why this
        // file stays out.
        writeFile(mr + QStringLiteral("2_1_D_C_20240305100001_1.exe"), kBig); // never listed
        // The one file of the second day. It is found only because the span of request() reaches
        // to the end of 6 March.
        writeFile(dr + QStringLiteral("1_8_D_C_20240306100000_0.avi"), kBig);
        writeFile(ar + QStringLiteral("2_6_D_C_20240305120000_1.lf"), kBig);
    }
};

struct SearchCase
{
    const char *what;
    int widget;
    int fileType;
    int selectType;
    QList<quint64> ids;
    QStringList expected;
};

// Each row is one search over the same tree. For example, "snap all not listed" passes channel 1
// with selectType 1, which drops j1 and a1 and leaves p2 and a2.
TEST_F(SearchTree, kinds_file_types_and_channel_selection)
{
    const QString j1 = QStringLiteral("1_0_D_C_20240305100000_0.jpg");
    const QString p2 = QStringLiteral("2_0_D_C_20240305100000_0.png");
    const QString a1 = QStringLiteral("1_7_D_C_20240305110000_0.jpg");
    const QString a2 = QStringLiteral("2_7_D_C_20240305110000_0.jpg");
    const QString m1 = QStringLiteral("1_1_D_C_20240305100000_1.mp4");
    const QString r2 = QStringLiteral("2_1_D_C_20240305100000_1.rf");
    const QString d1 = QStringLiteral("1_8_D_C_20240306100000_0.avi");
    const QString l2 = QStringLiteral("2_6_D_C_20240305120000_1.lf");
    const SearchCase cases[] = {
        {"snap all listed", 0, 0, 0, {1, 2}, {j1, p2, a1, a2}},
        {"snap all one channel", 0, 0, 0, {1}, {j1, a1}},
        {"snap all not listed", 0, 0, 1, {1}, {p2, a2}},
        {"snap all empty list select 1", 0, 0, 1, {}, {j1, p2, a1, a2}},
        {"snap all empty list select 0", 0, 0, 0, {}, {}},
        {"snap manual", 0, 1, 0, {1, 2}, {j1, p2}},
        {"snap download", 0, 2, 1, {}, {}},
        {"snap alarm (every alarm type)", 0, 3, 1, {}, {a1, a2}},
        {"snap type 4 empty mask", 0, 4, 1, {}, {}},
        {"rec all", 1, 0, 1, {}, {m1, r2, d1, l2}},
        {"rec all listed 2", 1, 0, 0, {2}, {r2, l2}},
        {"rec manual", 1, 1, 1, {}, {m1, r2}},
        {"rec download", 1, 2, 0, {1, 2}, {d1}},
        {"rec alarm", 1, 3, 0, {1, 2}, {l2}},
        {"rec alarm snapshots type", 1, 4, 1, {}, {}},
        {"rec empty list select 0", 1, 0, 0, {}, {}},
        {"unknown widget", 2, 0, 1, {}, {}},
    };
    for (const SearchCase &c : cases) {
        const QStringList found = FileSearch::fileManagementSearchRespone(request(c.widget, c.fileType, c.selectType, c.ids));
        // The sizes are compared as well, because the set comparison below would hide a file that
        // was returned twice.
        EXPECT_EQ(found.size(), c.expected.size()) << c.what;
        EXPECT_EQ(names(found), QSet<QString>(c.expected.begin(), c.expected.end())) << c.what;
        for (const QString &p : found)
            EXPECT_TRUE(QFileInfo(p).isAbsolute() && QFileInfo::exists(p)) << c.what;
    }
}

TEST_F(SearchTree, type_4_uses_its_own_mask_and_bit_40_adds_manual_snapshots)
{
    KvFileSearch s = request(0, 4, 1, {});
    // Only folder 43 is in the mask, so the picture in folder 3 is left out although type 3 would
    // list it.
    s.setAlarmType(43);
    EXPECT_EQ(names(FileSearch::fileManagementSearchRespone(s)),
              QSet<QString>({QStringLiteral("2_7_D_C_20240305110000_0.jpg")}));
    // Setting a type adds its bit and keeps the earlier ones. With 43 and 40 set, the result is
    // the picture of folder 43 plus the two manual snapshots, three in all; the .txt file is not
    // counted.
    s.setAlarmType(40);
    EXPECT_EQ(FileSearch::fileManagementSearchRespone(s).size(), 3);
    // A later type 3 search is not narrowed by the mask the type 4 search used.
    EXPECT_EQ(FileSearch::fileManagementSearchRespone(request(0, 3, 1, {})).size(), 2);
    // Alarm types from 64 sit in the second word.
    writeFile(m_capture + QStringLiteral("/Alarm Capture/20240305/70/5_7_D_C_20240305110000_0.jpg"));
    KvFileSearch high = request(0, 4, 1, {});
    high.setAlarmType(70);
    // Each word holds 64 types: 70 - 64 = 6, so type 70 is bit 6 of word 1.
    EXPECT_EQ(high.alarmTypeMask[1], quint64(1) << 6);
    EXPECT_EQ(names(FileSearch::fileManagementSearchRespone(high)),
              QSet<QString>({QStringLiteral("5_7_D_C_20240305110000_0.jpg")}));
}

TEST_F(FileSearchTest, bounds_are_inclusive_and_days_touching_the_span_are_walked)
{
    const QString mc = m_capture + QStringLiteral("/Manual Capture/");
    writeFile(mc + QStringLiteral("20240304/1_0_D_C_20240304235959_0.jpg"));
    writeFile(mc + QStringLiteral("20240305/1_0_D_C_20240305000000_0.jpg"));
    writeFile(mc + QStringLiteral("20240305/1_0_D_C_20240305235959_0.jpg"));
    writeFile(mc + QStringLiteral("20240306/1_0_D_C_20240306000000_0.jpg"));
    // The time in the name lies inside the span, so only the folder name, which is no date, keeps
    // this file out of the count of 4.
    writeFile(mc + QStringLiteral("notadate/1_0_D_C_20240305120000_0.jpg"));
    KvFileSearch s = request(0, 1, 0, {1});
    // The span begins in the very second of the first file and ends in that of the last, so an
    // exclusive bound at either end would lose a file.
    s.beginTime = dt(2024, 3, 4, 23, 59, 59);
    s.endTime = dt(2024, 3, 6, 0, 0, 0);
    EXPECT_EQ(FileSearch::fileManagementSearchRespone(s).size(), 4);
    // Both bounds move inwards by one second, past the files of 00:00:00 and 23:59:59. The folder
    // of the day is still walked, but no file in it fits.
    s.beginTime = dt(2024, 3, 5, 0, 0, 1);
    s.endTime = dt(2024, 3, 5, 23, 59, 58);
    EXPECT_TRUE(FileSearch::fileManagementSearchRespone(s).isEmpty());
}

TEST_F(FileSearchTest, recordings_need_20480_bytes)
{
    const QString mr = m_record + QStringLiteral("/Manual Record/20240305/");
    // One byte below the limit, beside a file exactly on it; the second is the only one expected.
    writeFile(mr + QStringLiteral("1_1_D_C_20240305100000_1.mp4"), 20479);
    writeFile(mr + QStringLiteral("1_1_D_C_20240305100001_1.mp4"), 20480);
    EXPECT_EQ(names(FileSearch::fileManagementSearchRespone(request(1, 1, 0, {1}))),
              QSet<QString>({QStringLiteral("1_1_D_C_20240305100001_1.mp4")}));
}

TEST_F(FileSearchTest, names_the_writers_make_are_found_by_the_search)
{
    // 64-bit ids, counter names of the unique-time form, short and odd names.
    const quint64 big = (quint64(1) << 32) + 5;
    const QString mc = m_capture + QStringLiteral("/Manual Capture/20240305/");
    // The id is 4294967301. Cut to 32 bits it would be 5, and the search would confuse it with the
    // channel of the next file.
    writeFile(mc + QStringLiteral("%1_0_D_C_20240305100000_0.jpg").arg(big));
    writeFile(mc + QStringLiteral("5_0_D_C_20240305100000_0.jpg")); // same low 32 bits
    // Here a counter follows the time, and in the next name the channel name itself holds an
    // underscore. The time is thus at no fixed field, counted from the front or from the back.
    writeFile(mc + QStringLiteral("7_0_D_C_20240305100000_001_0.jpg"));
    writeFile(mc + QStringLiteral("7_0_D_Back_Door_20240305100000_0.jpg"));
    writeFile(mc + QStringLiteral("7.jpg"));
    writeFile(mc + QStringLiteral("noseparator_.jpg"));
    writeFile(mc + QStringLiteral("x_0_D_C_20240305100000_0.jpg")); // channel 0
    EXPECT_EQ(names(FileSearch::fileManagementSearchRespone(request(0, 1, 0, {big}))),
              QSet<QString>({QStringLiteral("%1_0_D_C_20240305100000_0.jpg").arg(big)}));
    EXPECT_EQ(names(FileSearch::fileManagementSearchRespone(request(0, 1, 0, {7}))),
              QSet<QString>({QStringLiteral("7_0_D_C_20240305100000_001_0.jpg"),
                             QStringLiteral("7_0_D_Back_Door_20240305100000_0.jpg")}));
    // A first field that is not a number counts as channel 0. The name "noseparator_.jpg" does not
    // turn up here, as it lacks the other fields.
    EXPECT_EQ(names(FileSearch::fileManagementSearchRespone(request(0, 1, 0, {0}))),
              QSet<QString>({QStringLiteral("x_0_D_C_20240305100000_0.jpg")}));

    // Names written by the naming code itself, unique form included.
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 0, 0));
    QStringList written;
    for (int i = 0; i < 3; ++i) {
        // The device name holds a slash, which would split the path if it were kept, and the
        // channel name holds an underscore, which adds a field. Both must still give a name that
        // the search can read.
        const QString base = m_capture + QStringLiteral("/Manual Capture/20240305/")
            + FileSearch::composeFileName(big, 0, QStringLiteral("N:V/R"), QStringLiteral("Gate_1"),
                                          FileSearch::createGeneralFileName(t), 0);
        written.append(writeFile(base + QStringLiteral(".png")));
    }
    // The file written first for this channel is in the result too, so the loop asks whether each
    // path is contained and does not compare whole lists.
    QStringList found = FileSearch::fileManagementSearchRespone(request(0, 1, 0, {big}));
    for (const QString &w : written)
        EXPECT_TRUE(found.contains(w)) << w.toStdString();
}

TEST_F(FileSearchTest, missing_roots_find_nothing_and_missing_type_folders_are_created)
{
    QDir(m_capture + QStringLiteral("/Manual Capture")).removeRecursively();
    // The search itself puts the missing type folder back, as the next check shows, and returns an
    // empty list.
    EXPECT_TRUE(FileSearch::fileManagementSearchRespone(request(0, 1, 1, {})).isEmpty());
    EXPECT_TRUE(QFileInfo(m_capture + QStringLiteral("/Manual Capture")).isDir());
    // A missing root is treated differently from a missing type folder: it gives an empty result
    // and is not created.
    setSetting("file/video", m_install.root() + QStringLiteral("/nowhere"));
    EXPECT_TRUE(FileSearch::fileManagementSearchRespone(request(1, 0, 1, {})).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_install.root() + QStringLiteral("/nowhere")));
}

TEST_F(FileSearchTest, channel_lists_beyond_2048_are_refused)
{
    KvFileSearch s = request(0, 1, 1, {});
    QList<quint64> ids;
    // Makes the ids 100 to 2148, which is 2049 values and one more than a request takes.
    for (quint64 i = 0; i < 2049; ++i)
        ids.append(i + 100);
    EXPECT_FALSE(s.setChannels(ids));
    // A refused list leaves the count at 0; it is not cut to the first 2048 ids.
    EXPECT_EQ(s.channelCount, 0u);
    ids.removeLast();
    EXPECT_TRUE(s.setChannels(ids));
    EXPECT_EQ(s.channels().size(), 2048);
    // A record whose count claims more than it holds finds nothing.
    writeFile(m_capture + QStringLiteral("/Manual Capture/20240305/1_0_D_C_20240305100000_0.jpg"));
    // The count is written directly, as setChannels() would refuse it. The file belongs to channel
    // 1, which is not among the excluded ids 100 to 2147, so with a valid count it would be
    // listed.
    s.channelCount = 5000;
    EXPECT_TRUE(FileSearch::fileManagementSearchRespone(s).isEmpty());
}

TEST_F(FileSearchTest, file_info_shows_what_the_search_matched)
{
    // The 2 in the second field gives the type text, and the counter 003 after the time must not
    // disturb the time that is shown.
    const QString f = writeFile(m_capture + QStringLiteral("/Manual Capture/20240305/7_2_D_C_20240305100000_003_0.jpg"));
    EXPECT_EQ(FileSearch::getFileInfo(f),
              QStringLiteral("Type:Playback Capture\nTime:2024-03-05 10:00:00\nPath:") + QFileInfo(f).absolutePath()
                  + QStringLiteral("\n") + KvLocalFilesHooks::text(742) + QStringLiteral("7_2_D_C_20240305100000_003_0.jpg\nSharding:false"));
    // An unknown type number and an unreadable time do not void the text: the type gets a fallback
    // word and the time stays empty.
    const QString odd = writeFile(m_capture + QStringLiteral("/x/7_99_D_C_notatime_0.jpg"));
    EXPECT_TRUE(FileSearch::getFileInfo(odd).startsWith(QStringLiteral("Type:UNKNOWN_TYPE\nTime:\nPath:")));
    // A name with too few fields gives no text at all, and neither does a missing file whose name
    // has enough fields.
    EXPECT_TRUE(FileSearch::getFileInfo(writeFile(m_capture + QStringLiteral("/x/7_0_D.jpg"))).isEmpty());
    EXPECT_TRUE(FileSearch::getFileInfo(m_capture + QStringLiteral("/x/gone_0_D_C_1_0.jpg")).isEmpty());
}

} // namespace
