// Paging, ordering, periods, keys and request bodies of the search page.
#include "KvFaceSearchRecords.h"
#include "SearchTestAids.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>

using namespace kvfacesearch;
using namespace searchtest;

TEST(FaceSearchRules, compare_keys_order_by_letter_then_number)
{
    QList<kvFaceIdString> keys{kvFaceIdString::fromString("L:10"), kvFaceIdString::fromString("L:9"),
                               kvFaceIdString::fromString("L:2"), kvFaceIdString::fromString("G:105")};
    std::sort(keys.begin(), keys.end());
    QStringList texts;
    for (const auto &k : keys)
        texts << k.toString();
    EXPECT_EQ(texts, (QStringList{"G:105", "L:2", "L:9", "L:10"}));
    EXPECT_EQ(kvFaceIdString::fromString("L:123").number(), 123);
    EXPECT_EQ(kvFaceIdString::fromString("L:abc").number(), 0);
    EXPECT_TRUE(kvFaceIdString::fromString("L:07") == kvFaceIdString::fromString("L:7"));
}

TEST(FaceSearchRules, periods_of_the_date_only_search)
{
    struct Case {
        int type;
        QDateTime reference;
        QString start;
        QString end;
    };
    const QList<Case> cases{
        {TimeTypeWeek, QDateTime(QDate(2024, 1, 10), QTime(13, 5)), "2024-01-08 00:00:00", "2024-01-14 23:59:59"},
        {TimeTypeMonth, QDateTime(QDate(2023, 12, 15), QTime(8, 0)), "2023-12-01 00:00:00", "2023-12-31 23:59:59"},
        {TimeTypeMonth, QDateTime(QDate(2024, 2, 29), QTime(8, 0)), "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
        {TimeTypeDay, QDateTime(QDate(2024, 1, 10), QTime(13, 5)), "2024-01-10 00:00:00", "2024-01-10 23:59:59"},
        {7, QDateTime(QDate(2024, 1, 7), QTime(1, 0)), "2024-01-07 00:00:00", "2024-01-07 23:59:59"},
        // Sunday ends its own week.
        {TimeTypeWeek, QDateTime(QDate(2024, 1, 14), QTime(1, 0)), "2024-01-08 00:00:00", "2024-01-14 23:59:59"},
    };
    for (const Case &c : cases) {
        QDateTime start;
        QDateTime end;
        getTime(c.type, c.reference, start, end);
        EXPECT_EQ(QLocale::c().toString(start, kTimeFormat), c.start) << c.type;
        EXPECT_EQ(QLocale::c().toString(end, kTimeFormat), c.end) << c.type;
        EXPECT_EQ(start.time().msec(), 0);
    }
}

TEST(FaceSearchRules, pages_are_counted_from_the_end_when_newest_first)
{
    struct Case {
        int size;
        int start;
        int sort;
        QStringList entries;
    };
    const QList<Case> cases{
        {30, 0, kSortOldestFirst, range(0, 27)},  {30, 28, kSortOldestFirst, range(28, 29)},
        {30, 0, kSortNewestFirst, range(2, 29)},  {30, 28, kSortNewestFirst, range(0, 1)},
        {28, 0, kSortNewestFirst, range(0, 27)},  {28, 28, kSortNewestFirst, {}},
        {30, 56, kSortOldestFirst, {}},           {30, 56, kSortNewestFirst, {}},
        {0, 0, kSortOldestFirst, {}},
    };
    for (const Case &c : cases) {
        const PageSlice s = pageSlice(c.size, c.start, c.sort);
        EXPECT_EQ(uuids(listing(c.size).mid(s.first, s.count)), c.entries) << c.size << " " << c.start << " "
                                                                          << c.sort;
    }
}

TEST(FaceSearchRules, ordering_by_start_time_in_both_directions)
{
    QList<QJsonObject> list{{{"UUId", "b"}, {"StartTime", 200.0}},
                            {{"UUId", "none"}},
                            {{"UUId", "c"}, {"StartTime", 300.0}},
                            {{"UUId", "a"}, {"StartTime", 100.0}}};
    QList<QJsonObject> oldest = list;
    facePicSortByTime(oldest, kSortOldestFirst);
    EXPECT_EQ(uuids(oldest), (QStringList{"none", "a", "b", "c"}));
    QList<QJsonObject> newest = list;
    facePicSortByTime(newest, kSortNewestFirst);
    EXPECT_EQ(uuids(newest), (QStringList{"c", "b", "a", "none"}));
    QList<QJsonObject> other = list;
    facePicSortByTime(other, 2);
    EXPECT_EQ(uuids(other), uuids(list));
}

TEST(FaceSearchRules, a_start_time_beyond_any_count_of_seconds_orders_as_none)
{
    QList<QJsonObject> list{{{"UUId", "a"}, {"StartTime", 100.0}}, {{"UUId", "far"}, {"StartTime", 1.7e19}},
                            {{"UUId", "below"}, {"StartTime", -1.7e19}}, {{"UUId", "text"}, {"StartTime", "5"}}};
    facePicSortByTime(list, kSortNewestFirst);
    EXPECT_EQ(uuids(list).first(), QStringLiteral("a"));
}

TEST(FaceSearchRules, uuid_index_finds_every_position_of_a_uuid_in_listing_order)
{
    // A listing with repeats, a numeric UUId and many near-colliding texts.
    QList<QJsonValue> uuids;
    for (int i = 0; i < 5000; ++i)
        uuids << QJsonValue(QStringLiteral("f%1").arg(i));
    uuids[4999] = QStringLiteral("f17");
    uuids[30] = QStringLiteral("f17");
    uuids[2] = double(5);
    QVector<QString> texts;
    for (const QJsonValue &v : uuids)
        texts << uuidText(v);
    const KvUuidIndex index(texts);
    EXPECT_EQ(index.size(), 5000);
    EXPECT_EQ(index.positions(QStringLiteral("f17")), (QVector<int>{17, 30, 4999}));
    EXPECT_EQ(index.positions(QStringLiteral("f4998")), QVector<int>{4998});
    EXPECT_EQ(index.positions(uuidText(double(5))), QVector<int>{2});
    EXPECT_EQ(index.positions(QStringLiteral("5")), QVector<int>{2}); // text as the device may send it
    EXPECT_TRUE(index.positions(QStringLiteral("f30")).isEmpty());   // replaced
    EXPECT_TRUE(index.positions(QStringLiteral("nope")).isEmpty());
    EXPECT_TRUE(KvUuidIndex().positions(QStringLiteral("f1")).isEmpty());
    EXPECT_TRUE(KvUuidIndex(QVector<QString>()).positions(QStringLiteral("f1")).isEmpty());
}

TEST(FaceSearchRules, page_counts)
{
    EXPECT_EQ(pageCount(0, kResultsPerPage), 1);
    EXPECT_EQ(pageCount(28, kResultsPerPage), 1);
    EXPECT_EQ(pageCount(29, kResultsPerPage), 2);
    EXPECT_EQ(pageCount(30, kComparePerPage), 3);
}

TEST(FaceSearchRules, compare_page_stays_within_the_pictures)
{
    struct Case {
        int count;
        int typed;
        int page;
        int begin;
        int end;
    };
    const QList<Case> cases{
        {30, 3, 3, 24, 30}, {30, 4, 3, 24, 30}, {30, 1, 1, 0, 12}, {24, 2, 2, 12, 24}, {0, 1, 1, 0, 0},
        // A page below 1 is page 1, never positions before the first picture.
        {30, 0, 1, 0, 12},  {30, -3, 1, 0, 12}, {5, 0, 1, 0, 5},
    };
    for (const Case &c : cases) {
        const ComparePage p = comparePage(c.count, c.typed);
        EXPECT_EQ(p.page, c.page) << c.count << " " << c.typed;
        EXPECT_EQ(p.begin, c.begin) << c.count << " " << c.typed;
        EXPECT_EQ(p.end, c.end) << c.count << " " << c.typed;
    }
}

TEST(FaceSearchRules, object_type_codes_follow_the_event_button)
{
    struct Case {
        bool human;
        bool vehicle;
        bool nonMotor;
        int event;
        QJsonArray codes;
    };
    const QList<Case> cases{
        {true, false, true, 2, {11, 13}}, {true, true, true, 5, {5, 6, 9}}, {true, true, true, 0, {1, 2, 7}},
        {false, true, false, 1, {4}},      {true, true, true, 3, {14, 15, 16}}, {true, true, true, 4, {17, 18, 19}},
        {false, false, false, 0, {}},      {true, false, false, -1, {5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(objectTypeCodes(c.human, c.vehicle, c.nonMotor, c.event), c.codes) << c.event;
}

TEST(FaceSearchRules, search_and_stop_bodies)
{
    FaceAttributes attrs;
    attrs.gender = {1};
    attrs.expression = {0, 2};
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2024, 3, 1), QTime(23, 59, 59));
    const QJsonObject faces = faceSearchRequest(start, end, {0, 3}, attrs, {});
    EXPECT_EQ(faces.value("msgType").toString(), "AI_searchSnapedFaces");
    const QJsonObject d = faces.value("data").toObject();
    EXPECT_EQ(d.value("StartTime").toString(), "2024-03-01 00:00:00");
    EXPECT_EQ(d.value("EndTime").toString(), "2024-03-01 23:59:59");
    EXPECT_EQ(d.value("MsgId").toString(), kMsgSearchFaces);
    EXPECT_EQ(d.value("Chn").toArray(), (QJsonArray{0, 3}));
    EXPECT_EQ(d.value("Similarity").toInt(), -1);
    EXPECT_EQ(d.value("Gender").toArray(), QJsonArray{1});
    EXPECT_EQ(d.value("Expression").toArray(), (QJsonArray{0, 2}));
    EXPECT_TRUE(d.value("AlarmGroup").isArray());
    EXPECT_TRUE(d.value("AlarmGroup").toArray().isEmpty());
    const QJsonObject grouped = faceSearchRequest(start, end, {0}, attrs, {4294967297LL});
    EXPECT_EQ(grouped.value("data").toObject().value("AlarmGroup").toArray().at(0).toDouble(), 4294967297.0);

    const QJsonObject objects = objectSearchRequest(start, end, {1}, objectTypeCodes(true, false, true, 2));
    EXPECT_EQ(objects.value("msgType").toString(), "AI_searchSnapedObjects");
    EXPECT_EQ(objects.value("data").toObject().value("Type").toArray(), (QJsonArray{11, 13}));

    EXPECT_EQ(stopSearchRequest(true),
              (QJsonObject{{"msgType", "AI_stopSearchSnapedFaces"},
                           {"data", QJsonObject{{"MsgId", "VMS"}, {"Engine", QJsonArray{0}}}}}));
    EXPECT_EQ(stopSearchRequest(false).value("msgType").toString(), "AI_stopSearchSnapedObjects");
}

TEST(FaceSearchRules, compare_pictures_from_files_fit_the_upload_box)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int width;
        int height;
        QSize sent;
        bool fileBytes;
    };
    const QList<Case> cases{
        {300, 400, {150, 200}, false},
        {100, 400, {50, 200}, false},
        {150, 200, {150, 200}, true},
        {151, 100, {149, 99}, false},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1x%2.png").arg(c.width).arg(c.height));
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path));
        const QByteArray bytes = comparePictureBytes(path);
        QImage sent;
        ASSERT_TRUE(sent.loadFromData(bytes)) << c.width << "x" << c.height;
        EXPECT_EQ(sent.size(), c.sent) << c.width << "x" << c.height;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(bytes == f.readAll(), c.fileBytes) << c.width << "x" << c.height;
    }
    // Not a picture: its bytes as they are; a missing file: none.
    const QString text = dir.filePath("notes.jpg");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not a picture");
    t.close();
    EXPECT_EQ(comparePictureBytes(text), QByteArray("not a picture"));
    const QJsonObject missing = comparePictureFromFile(dir.filePath("gone.png"), 7);
    EXPECT_EQ(missing.value("Image1").toString(), QString());
    EXPECT_EQ(missing.value("UIid").toInt(), 7);
    EXPECT_EQ(missing.value("Id").toInt(), -1);
    EXPECT_EQ(missing.value("GrpId").toInt(), 1);
}
