// The rules of the plate capture searches without a device: request bodies,
// page positions and order, the month parameter, the playback span, the
// detail object and the batch of one page with its failure kinds.
#include "KvPlateCaptureBatch.h"
#include "KvPlateCaptureProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

using namespace platecapture;

namespace {

// Fills in just the two fields these tests depend on: the batch matches answers by uuid, and
// sortPage orders by startTime. Batch tests leave the start at 0 because order plays no part
// there.
PlatesImage capture(const QString &uuid, uint start = 0)
{
    PlatesImage p;
    p.uuid = uuid;
    p.startTime = start;
    return p;
}

// The text shows the date and time in the value's own time spec, without converting zones, so a
// local and a UTC value with the same digits print alike.
QString localText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The playback rules read device times as wall-clock times: check them in a
// zone far from UTC.
class TehranTime {
public:
    // The old value is read in the initialiser, before the body overwrites the variable; read any
    // later it would be the Tehran one.
    TehranTime() : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", "Asia/Tehran");
        // The C library keeps the zone it has already read, so changing TZ takes effect reliably
        // after tzset().
        tzset();
    }
    ~TehranTime()
    {
        // An empty saved value is taken as "was not set", so the variable is removed instead of
        // being set to an empty text, which the C library would read as a zone of its own.
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        // Without this second call, later tests in the same process could go on computing local
        // times in the Tehran zone.
        tzset();
    }

private:
    QByteArray m_old;
};

} // namespace

TEST(PlateCaptureBodies, search_body_carries_every_field_with_version)
{
    SearchQuery q;
    q.groups = {3, 9};
    q.start = QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0));
    q.end = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    q.channels = {};
    q.plate = QString();
    q.maxErrorChars = 3;
    q.msgId = QString::fromLatin1(kSearchMsgId);
    const QJsonObject body = searchBody(q);
    const QJsonObject data = body.value("data").toObject();
    EXPECT_EQ(body.value("version").toString(), "1.0");
    EXPECT_EQ(data.value("AlarmGroup").toArray(), (QJsonArray{3, 9}));
    // The times go out as plain text with the digits the query was given; no zone or offset is
    // attached.
    EXPECT_EQ(data.value("StartTime").toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(data.value("EndTime").toString(), "2024-03-05 23:59:59");
    EXPECT_EQ(data.value("Chn").toArray(), QJsonArray());
    // An empty plate box still sends one (empty) plate text.
    EXPECT_EQ(data.value("PlatesId").toArray(), QJsonArray{QString()});
    EXPECT_EQ(data.value("MaxErrorCharCnt").toInt(), 3);
    EXPECT_EQ(data.value("SortType").toInt(), 1);
    EXPECT_EQ(data.value("Engine").toInt(), 1);
    EXPECT_EQ(data.value("MsgId").toString(), kSearchMsgId);
}

TEST(PlateCaptureBodies, stop_search_has_engine_array_and_msg_type_but_no_version)
{
    const QJsonObject body = stopSearchBody(1, QString::fromLatin1(kStopMsgId));
    EXPECT_FALSE(body.contains("version"));
    EXPECT_EQ(body.value("msgType").toString(), "");
    // A missing key would also read as an empty text above, so this check is what proves that
    // msgType is present in the body and is a string.
    EXPECT_TRUE(body.value("msgType").isString());
    // Stopping sends Engine as an array, while the search body above sends the same key as a plain
    // number. The two forms are not interchangeable: toInt() on an array gives 0.
    EXPECT_EQ(body.value("data").toObject().value("Engine").toArray(), QJsonArray{1});
}

TEST(PlateCaptureBodies, page_and_detail_get_by_id_differ_in_background_and_msg_id)
{
    const QJsonObject page = getByIdBody("u1", 1, kGetByIdMsgId, false).value("data").toObject();
    const QJsonObject info = getByIdBody("u1", 1, kInfoMsgId, true).value("data").toObject();
    // The key has to match the body's spelling letter for letter. A missing key also reads as 0,
    // so the check for 1 on the detail body is the one that shows the key is really there.
    EXPECT_EQ(page.value("WithBackgroud").toInt(), 0);
    EXPECT_EQ(info.value("WithBackgroud").toInt(), 1);
    EXPECT_EQ(page.value("WithObjectImage").toInt(), 1);
    EXPECT_EQ(page.value("UUIds").toArray(), QJsonArray{"u1"});
    EXPECT_EQ(info.value("MsgId").toString(), kInfoMsgId);
    // The last argument set to false leaves the version out; the calls above rely on its default.
    EXPECT_FALSE(getByIdBody("u1", 0, "x", false, false).contains("version"));
    // The index request asks for a list of 56 entries from the start, without object pictures.
    // Pictures are requested one capture at a time with getByIdBody, whose UUIds array holds a
    // single id.
    const QJsonObject index = getByIndexBody(56, 1, kGetByIndexMsgId).value("data").toObject();
    EXPECT_EQ(index.value("Count").toInt(), 56);
    EXPECT_EQ(index.value("StartIndex").toInt(), 0);
    EXPECT_EQ(index.value("SimpleInfo").toInt(), 1);
    EXPECT_EQ(index.value("WithObjectImage").toInt(), 0);
}

// One page request and its expected positions in the id list. Pages count from 0, and first3 lists
// up to three leading positions, fewer when the test needs no more. For an empty page (size 0)
// last is not looked at.
struct PositionCase {
    int page;
    int ids;
    int sortIndex;
    QList<int> first3;
    int size;
    int last;
};

class PagePositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PagePositions, follow_the_sort_index)
{
    const PositionCase c = GetParam();
    const QList<int> got = pagePositions(c.page, c.ids, c.sortIndex);
    // The size is asserted first, since a wrong size would make the position checks below
    // meaningless.
    ASSERT_EQ(got.size(), c.size);
    for (int i = 0; i < c.first3.size() && i < got.size(); ++i)
        EXPECT_EQ(got.at(i), c.first3.at(i)) << i;
    if (!got.isEmpty())
        EXPECT_EQ(got.last(), c.last);
}

// A page holds 28 positions. Sort index 1 counts up: page 1 of 57 ids starts at 1 * 28 = 28 and
// ends at 55, leaving position 56 alone on page 2. Sort index 0 counts down from the end: page 1
// of 30 ids starts at 30 - 1 - 28 = 1 and then takes 0. A page past the end is empty.
INSTANTIATE_TEST_SUITE_P(Thirty, PagePositions,
                         ::testing::Values(PositionCase{0, 30, 1, {0, 1, 2}, 28, 27},
                                           PositionCase{1, 30, 1, {28, 29}, 2, 29},
                                           PositionCase{0, 30, 0, {29, 28, 27}, 28, 2},
                                           PositionCase{1, 30, 0, {1, 0}, 2, 0},
                                           PositionCase{2, 30, 1, {}, 0, 0},
                                           PositionCase{1, 57, 1, {28}, 28, 55},
                                           PositionCase{2, 57, 1, {56}, 1, 56}));

// The values sit on both sides of each page border: 28 ids still fit one page, and the 29th opens
// a second.
TEST(PlateCapturePages, page_count_rounds_up)
{
    EXPECT_EQ(pageCount(0), 0);
    EXPECT_EQ(pageCount(28), 1);
    EXPECT_EQ(pageCount(29), 2);
    EXPECT_EQ(pageCount(56), 2);
    EXPECT_EQ(pageCount(57), 3);
}

// Index 0 puts the earliest capture first and index 1 the latest. It is the same index that
// pagePositions takes, where 0 reads the id list from its end, so both functions must keep the
// same meaning for it.
TEST(PlateCapturePages, sort_orders_by_start_time_whatever_the_arrival)
{
    QList<PlatesImage> page{capture("c", 300), capture("a", 100), capture("d", 400), capture("b", 200)};
    sortPage(page, 0);
    EXPECT_EQ(page.at(0).uuid + page.at(1).uuid + page.at(2).uuid + page.at(3).uuid, "abcd");
    sortPage(page, 1);
    EXPECT_EQ(page.at(0).uuid + page.at(1).uuid + page.at(2).uuid + page.at(3).uuid, "dcba");
    // Unsigned comparison: a time past 2^31 is the latest.
    QList<PlatesImage> wide{capture("late", 3000000000u), capture("early", 5)};
    // Read as a signed 32-bit number, 3000000000 would be -1294967296 and would sort before 5.
    sortPage(wide, 0);
    EXPECT_EQ(wide.first().uuid, "early");
}

TEST(PlateCaptureIds, capture_ids_keep_the_device_order_and_json_kind)
{
    // The reply mixes a text id and a number id, in an order that sorting would not necessarily
    // keep; both must come through at the place where the device listed them.
    const QJsonObject reply{{"data", QJsonObject{{"SnapedObjInfo", QJsonArray{QJsonObject{{"UUId", "b"}},
                                                                                QJsonObject{{"UUId", 17}}}}}}};
    const QList<QVariant> ids = captureIds(reply);
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids.at(0).toString(), "b");
    EXPECT_EQ(ids.at(1).toInt(), 17);
}

// The parameter is a single integer: the date's Julian day shifted left by four bits, with the
// kind in the low four bits. It holds no pointer, so nothing has to be kept alive or freed for it.
TEST(PlateCaptureMonth, parameter_holds_date_and_kind_by_value)
{
    for (const QDate &d : {QDate(2024, 3, 1), QDate(1970, 1, 1), QDate(2099, 12, 31)}) {
        for (MonthKind k : {MonthKind::CalendarChange, MonthKind::PreviousMonth}) {
            QDate outDate;
            // Starts as one of the two kinds, so the PreviousMonth round shows that unpacking
            // really writes the output.
            MonthKind outKind = MonthKind::CalendarChange;
            ASSERT_TRUE(unpackMonthParam(packMonthParam(d, k), outDate, outKind));
            EXPECT_EQ(outDate, d);
            EXPECT_EQ(outKind, k);
        }
    }
    QDate date;
    MonthKind kind;
    // Refused values: 0 and -16 have empty low bits and carry the day numbers 0 and -1, and the
    // last one has a good date but 7 in the kind bits, which is no known kind.
    EXPECT_FALSE(unpackMonthParam(0, date, kind));
    EXPECT_FALSE(unpackMonthParam(-16, date, kind));
    EXPECT_FALSE(unpackMonthParam((QDate(2024, 1, 1).toJulianDay() << 4) | 7, date, kind));
}

TEST(PlateCaptureMonth, body_and_marked_days)
{
    const QJsonObject data = monthBody(QDate(2024, 3, 5)).value("data").toObject();
    // The date is written month first, and the day is sent as given rather than moved to the first
    // of the month.
    EXPECT_EQ(data.value("start_date").toString(), "03/05/2024");
    EXPECT_EQ(data.value("search_type").toString(), "LicensePlate");
    EXPECT_EQ(data.value("stream_type").toString(), "Mainstream");
    EXPECT_EQ(data.value("channel").toArray(), QJsonArray());
    const QJsonObject reply{{"data", QJsonObject{{"is_has_rec", QJsonArray{0, 1, 0, 1, 0}}}}};
    // Element i stands for day i + 1, so the ones at indexes 1 and 3 mark 2 and 4 March. Of the
    // date passed in, the year and month count; its day, 20, has no effect.
    EXPECT_EQ(recordDays(reply, QDate(2024, 3, 20)), (QList<QDate>{QDate(2024, 3, 2), QDate(2024, 3, 4)}));
    // Elements past the month's end mark nothing.
    QJsonArray many;
    for (int i = 0; i < 31; ++i)
        many.append(1);
    // With 31 marks for February 2023, the first 28 become days and the last three are dropped.
    EXPECT_EQ(recordDays(QJsonObject{{"data", QJsonObject{{"is_has_rec", many}}}}, QDate(2023, 2, 1)).size(), 28);
}

// A capture's start and its length in seconds, with the expected tag span (tagStart to tagEnd) and
// the wider span to search for recordings (from and to).
struct SpanCase {
    const char *name;
    QDateTime start;
    int length;
    const char *tagStart;
    const char *tagEnd;
    const char *from;
    const char *to;
};

class PlaySpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(PlaySpans, widen_short_captures_and_stay_within_the_day)
{
    const TehranTime zone;
    const SpanCase c = GetParam();
    // The start's digits are reread as UTC, which is how the device's seconds encode its wall
    // clock. A conversion to local time would turn 12:00 into 15:30 in Tehran and fail the case.
    // Since date and time digits alone are taken, the zone in force when the case table was built
    // does not matter.
    const uint s = uint(QDateTime(c.start.date(), c.start.time(), Qt::UTC).toSecsSinceEpoch());
    const PlaySpan span = playSpan(s, s + uint(c.length));
    EXPECT_EQ(localText(span.tagStart), c.tagStart) << c.name;
    EXPECT_EQ(localText(span.tagEnd), c.tagEnd) << c.name;
    EXPECT_EQ(localText(span.searchStart), c.from) << c.name;
    EXPECT_EQ(localText(span.searchEnd), c.to) << c.name;
    // The text comparisons above cannot tell a UTC value from a local one, so the time spec is
    // checked separately.
    EXPECT_EQ(span.tagStart.timeSpec(), Qt::LocalTime);
}

// Captures shorter than 10 seconds are widened on both sides by half of what is missing, rounded
// up: length 3 lacks 7, so 4 seconds are added each way, giving 11:59:56 to 12:00:07. Lengths of
// 20 and 30 stay as they are. The search span adds ten minutes each way but stops at the day's
// borders: 00:05:00 goes back to 00:00:00, and 23:55:00 goes on to 23:59:59.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaySpans,
    ::testing::Values(
        SpanCase{"equal", QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)), 0, "2024-03-05 11:59:55",
                 "2024-03-05 12:00:05", "2024-03-05 11:49:55", "2024-03-05 12:10:05"},
        SpanCase{"three", QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)), 3, "2024-03-05 11:59:56",
                 "2024-03-05 12:00:07", "2024-03-05 11:49:56", "2024-03-05 12:10:07"},
        SpanCase{"nine", QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)), 9, "2024-03-05 11:59:59",
                 "2024-03-05 12:00:10", "2024-03-05 11:49:59", "2024-03-05 12:10:10"},
        SpanCase{"early", QDateTime(QDate(2024, 3, 5), QTime(0, 5, 0)), 20, "2024-03-05 00:05:00",
                 "2024-03-05 00:05:20", "2024-03-05 00:00:00", "2024-03-05 00:15:20"},
        SpanCase{"late", QDateTime(QDate(2024, 3, 5), QTime(23, 54, 40)), 20, "2024-03-05 23:54:40",
                 "2024-03-05 23:55:00", "2024-03-05 23:44:40", "2024-03-05 23:59:59"},
        SpanCase{"noon", QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)), 30, "2024-03-05 12:00:00",
                 "2024-03-05 12:00:30", "2024-03-05 11:50:00", "2024-03-05 12:10:30"}));

TEST(PlateCaptureDetail, info_object_keeps_texts_and_pictures_as_received)
{
    // The start is a number and the end a text on purpose: both must come out as decimal text.
    const QJsonObject e{{"Chn", 2}, {"StartTime", 600}, {"EndTime", "605"}, {"Plate", "AB123"},
                        {"ObjectImage", "b2JqZWN0"}, {"Background", ""}};
    const QJsonObject info = detailInfo(e, "Gate NVR");
    EXPECT_EQ(info.value("StartTime").toString(), "600");
    EXPECT_EQ(info.value("EndTime").toString(), "605");
    EXPECT_EQ(info.value("Type").toInt(), 10);
    // In this object SnapId carries the plate text, not a number.
    EXPECT_EQ(info.value("SnapId").toString(), "AB123");
    EXPECT_EQ(info.value("alarmType").toString(), "PlateInfo");
    EXPECT_EQ(info.value("DeviceName").toString(), "Gate NVR");
    EXPECT_EQ(info.value("Chn").toInt(), 2);
    EXPECT_EQ(info.value("ObjectImage").toString(), "b2JqZWN0");
    EXPECT_EQ(info.value("PlateImg").toString(), "b2JqZWN0");
    // An empty picture becomes an explicit JSON null under both keys. A key left out would read as
    // undefined, for which isNull() is false.
    EXPECT_TRUE(info.value("Background").isNull());
    EXPECT_TRUE(info.value("BgImg").isNull());
    // Times outside the unsigned 32-bit range read as 0.
    const QJsonObject odd = detailInfo({{"StartTime", -5}, {"EndTime", 1e300}}, "Gate NVR");
    EXPECT_EQ(odd.value("StartTime").toString(), "0");
    EXPECT_EQ(odd.value("EndTime").toString(), "0");
}

// The backup item carries the times as decimal texts of the unsigned
// seconds, also beyond the signed 32-bit range, and the channel as a number.
TEST(PlateCaptureBackup, item_writes_times_as_unsigned_decimal_texts)
{
    PlatesImage r;
    // Both times lie above 2147483647; passed through a signed 32-bit integer the start would be
    // written as -294967296.
    r.startTime = 4000000000u;
    r.endTime = 4000000010u;
    r.chn = 7;
    r.strChn = QStringLiteral("Gate 8");
    const QJsonObject item = backupItem(r);
    EXPECT_EQ(item.value("StartTime").toString(), "4000000000");
    EXPECT_EQ(item.value("EndTime").toString(), "4000000010");
    EXPECT_EQ(item.value("StrChn").toString(), "Gate 8");
    EXPECT_TRUE(item.value("Chn").isDouble());
    EXPECT_EQ(item.value("Chn").toInt(), 7);
    // The item holds these four keys and nothing else, so a field added to it has to be added here
    // too.
    EXPECT_EQ(item.size(), 4);
}

TEST(PlateCaptureRecord, times_read_from_numbers_and_decimal_texts)
{
    // The fields mix numbers and decimal texts, and both forms must give the same kind of value.
    // In the picture, dropping the # leaves QUJD, which decodes to the three bytes ABC.
    const PlatesImage p = PlatesImage::fromRecord(
        {{"StartTime", "1709640000"}, {"EndTime", 1709640005.0}, {"SnapId", "42"}, {"UUId", "x"},
         {"ObjectImage", "QU#JD"}});
    EXPECT_EQ(p.startTime, 1709640000u);
    EXPECT_EQ(p.endTime, 1709640005u);
    EXPECT_EQ(p.snapId, 42u);
    // Characters outside the Base64 alphabet are skipped.
    EXPECT_EQ(p.objectImage, QByteArray("ABC"));
    // 4294967296 is 2^32, the first value that no longer fits an unsigned 32-bit field.
    const PlatesImage odd = PlatesImage::fromRecord({{"StartTime", -5}, {"EndTime", 1e300}, {"SnapId", 4294967296.0}});
    EXPECT_EQ(odd.startTime, 0u);
    EXPECT_EQ(odd.endTime, 0u);
    EXPECT_EQ(odd.snapId, 0u);
}

// Capture ids sent as numbers keep their digits, so that the captures of a
// page stay apart (read as empty, all but the first would be taken as repeats).
TEST(PlateCaptureRecord, a_capture_id_sent_as_a_number_keeps_its_digits)
{
    // QJsonValue::toString() gives an empty text for a number, so a numeric id needs its own
    // conversion.
    EXPECT_EQ(PlatesImage::fromRecord({{"UUId", 1234567}}).uuid, "1234567");
    EXPECT_EQ(PlatesImage::fromRecord({{"UUId", "c-9"}}).uuid, "c-9");
    EXPECT_TRUE(PlatesImage::fromRecord({}).uuid.isEmpty());
    KvPlateCaptureBatch batch;
    batch.start();
    batch.expect(QStringLiteral("11"));
    batch.expect(QStringLiteral("12"));
    EXPECT_EQ(batch.takeRecord(PlatesImage::fromRecord({{"UUId", 11}})), KvPlateCaptureBatch::Outcome::Pending);
    EXPECT_EQ(batch.takeRecord(PlatesImage::fromRecord({{"UUId", 12}})), KvPlateCaptureBatch::Outcome::Complete);
    EXPECT_EQ(batch.records().size(), 2);
}

// ---- the batch of one page ----

using Outcome = KvPlateCaptureBatch::Outcome;

// A batch is opened with start(), told of each request with expect(), and then fed the answers.
// Records are matched by id, so c may come first; the answer that closes the last open request
// returns Complete, the earlier ones Pending.
TEST(PlateCaptureBatch, completes_when_every_request_is_answered_in_any_order)
{
    KvPlateCaptureBatch b;
    b.start();
    for (const char *id : {"a", "b", "c"})
        b.expect(id);
    EXPECT_EQ(b.takeRecord(capture("c")), Outcome::Pending);
    EXPECT_EQ(b.takeRecord(capture("a")), Outcome::Pending);
    EXPECT_EQ(b.takeRecord(capture("b")), Outcome::Complete);
    EXPECT_EQ(b.records().size(), 3);
    EXPECT_FALSE(b.incomplete());
}

// What the second of three requests gets as its answer, with the number of records kept and
// whether the page counts as incomplete.
struct FailureCase {
    const char *name;
    // Answer to the second request: 'e' empty, 'r' repeats the first id, 'f' failed.
    char second;
    int records;
    bool incomplete;
};

class BatchFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BatchFailures, each_request_counts_once_and_the_page_still_completes)
{
    const FailureCase c = GetParam();
    KvPlateCaptureBatch b;
    b.start();
    for (const char *id : {"a", "b", "c"})
        b.expect(id);
    EXPECT_EQ(b.takeRecord(capture("a")), Outcome::Pending);
    // Starts with a value the test does not expect, so the check below passes only if the batch
    // really returned Pending.
    Outcome second = Outcome::Ignored;
    if (c.second == 'e')
        second = b.takeEmpty();
    else if (c.second == 'r')
        second = b.takeRecord(capture("a"));
    else
        second = b.takeFailure();
    EXPECT_EQ(second, Outcome::Pending) << c.name;
    // Capture b never arrives, yet the page completes: the second answer used up one open request,
    // whichever kind it was, and c closes the last one. Otherwise the page would wait for b
    // without end.
    EXPECT_EQ(b.takeRecord(capture("c")), Outcome::Complete) << c.name;
    EXPECT_EQ(b.records().size(), c.records) << c.name;
    EXPECT_EQ(b.incomplete(), c.incomplete) << c.name;
    // Nothing is left open to be counted against a later page.
    EXPECT_EQ(b.openRequests(), 0);
}

// Each kind leaves the two records a and c. An empty or repeated answer is still an answer, so
// just the failed request marks the page incomplete.
INSTANTIATE_TEST_SUITE_P(Kinds, BatchFailures,
                         ::testing::Values(FailureCase{"empty", 'e', 2, false}, FailureCase{"repeated", 'r', 2, false},
                                           FailureCase{"failed", 'f', 2, true}));

TEST(PlateCaptureBatch, answers_of_an_older_batch_are_dropped_not_counted)
{
    KvPlateCaptureBatch b;
    b.start();
    b.expect("a");
    b.expect("b");
    EXPECT_EQ(b.takeRecord(capture("a")), Outcome::Pending);
    // Sort change: a new batch while "b" of the old one is still on its way.
    b.start();
    b.expect("z");
    b.expect("b");
    // The old request for b is still open too, but outstanding() counts the current batch alone.
    EXPECT_EQ(b.outstanding(), 2);
    // Two requests for b are open now, and the answer goes to the older one. It is therefore
    // neither stored nor counted, and the new batch still waits for both of its answers.
    EXPECT_EQ(b.takeRecord(capture("b")), Outcome::Ignored);
    EXPECT_TRUE(b.records().isEmpty());
    EXPECT_EQ(b.outstanding(), 2);
    EXPECT_EQ(b.takeRecord(capture("z")), Outcome::Pending);
    // With the old request used up, this second b belongs to the current batch and completes it.
    EXPECT_EQ(b.takeRecord(capture("b")), Outcome::Complete);
    EXPECT_EQ(b.records().size(), 2);
}

// A failure carries no capture id, so it can be assigned by age alone. The first one goes to the
// request of the earlier batch and leaves the current page unmarked, the second closes the current
// batch as incomplete, and the third finds nothing open.
TEST(PlateCaptureBatch, a_failure_counts_against_the_oldest_open_request)
{
    KvPlateCaptureBatch b;
    b.start();
    b.expect("old");
    b.start();
    b.expect("new");
    EXPECT_EQ(b.takeFailure(), Outcome::Ignored);
    EXPECT_FALSE(b.incomplete());
    EXPECT_EQ(b.takeFailure(), Outcome::Complete);
    EXPECT_TRUE(b.incomplete());
    EXPECT_EQ(b.takeFailure(), Outcome::Ignored);
}

// Unlike start(), which keeps earlier requests open to absorb their late answers, reset() drops
// them. A record that still arrives then matches no request and is ignored.
TEST(PlateCaptureBatch, reset_forgets_open_requests_of_a_device_left)
{
    KvPlateCaptureBatch b;
    b.start();
    b.expect("a");
    b.reset();
    EXPECT_EQ(b.openRequests(), 0);
    EXPECT_EQ(b.takeRecord(capture("a")), Outcome::Ignored);
    EXPECT_TRUE(b.records().isEmpty());
}
