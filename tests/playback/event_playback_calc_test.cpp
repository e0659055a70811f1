// The event playback page's bookkeeping: paging, the page field, clipping
// of found records, the play window's span, workstation type letters and
// the lock requests with the reading of their outcomes.
#include "kvEventPlaybackCalc.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kveventpb;

namespace {

// Table-driven checks of the calculations behind the event page, run on plain values without a
// page, device or SDK. Two small parsers turn the text in the tables into times and JSON objects,
// and the loops trace the row under test so that a failure names it. The tables concentrate on the
// limits: empty results, pages out of range, midnight, neighbouring type codes and partly failed
// locks.
QDateTime evAt(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Text that does not parse gives an empty object, so a typing error in a reply would behave like a
// reply without results.
QJsonObject evJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(EventPaging, pages_and_rows_of_a_result_list)
{
    // Bounds are half open: 41 results make 3 pages, and page 3 covers rows 40 up to but not
    // including 41. Page 4 gives the empty range 41 to 41 and page 0 the empty range 0 to 0, so
    // slicing with them stays inside the list. No results means 0 pages, not 1.
    struct Row {
        int n;
        int page;
        int pages;
        int first;
        int last;
    } rows[] = {
        {0, 1, 0, 0, 0},    {1, 1, 1, 0, 1},     {20, 1, 1, 0, 20},   {21, 2, 2, 20, 21},
        {41, 1, 3, 0, 20},  {41, 3, 3, 40, 41},  {41, 4, 3, 41, 41},  {41, 0, 3, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.n << " results, page " << r.page);
        EXPECT_EQ(pageCount(r.n), r.pages);
        const QPair<int, int> b = pageBounds(r.n, r.page);
        EXPECT_EQ(b.first, r.first);
        EXPECT_EQ(b.second, r.last);
    }
    QList<int> all;
    for (int i = 1; i <= 41; ++i)
        all << i;
    EXPECT_EQ(pageRows(all, 3), QList<int>{41});
}

TEST(EventPaging, page_field_and_return_key)
{
    // The two functions treat the same text differently. With 3 pages, a typed 7 is shown as 3,
    // but the jump reads the 7 itself and refuses it. A jump page of 0 means stay, and a message
    // of 0 means nothing to report. With no pages the text is left as typed: 5 stays 5.
    struct Row {
        const char *typed;
        int pages;
        const char *shown;
        int jumpTo;
        int message;
    } rows[] = {
        {"7", 3, "3", 0, kMsgBadPage},  {"0", 3, "1", 0, kMsgBadPage}, {"-2", 3, "1", 0, kMsgBadPage},
        {"x", 3, "1", 0, kMsgBadPage},  {"2", 3, "2", 2, 0},           {"3", 3, "3", 3, 0},
        {"1", 0, "1", 0, kMsgNoPages},  {"5", 0, "5", 0, kMsgNoPages},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.typed << " of " << r.pages);
        EXPECT_EQ(normalizedPageText(QString::fromLatin1(r.typed), r.pages), QString::fromLatin1(r.shown));
        const PageJump j = pageFromField(QString::fromLatin1(r.typed), r.pages);
        EXPECT_EQ(j.page, r.jumpTo);
        EXPECT_EQ(j.messageId, r.message);
    }
}

TEST(EventClipping, records_are_clipped_to_the_searched_span)
{
    // The clipped times are left empty where listed is false, as the loop moves on before reading
    // them.
    struct Row {
        const char *name;
        const char *start;
        const char *end;
        const char *from;
        const char *to;
        bool listed;
        const char *clippedStart;
        const char *clippedEnd;
    } rows[] = {
        {"from_the_day_before_starts_at_midnight", "2024-03-04 23:50:00", "2024-03-05 00:10:00",
         "2024-03-05 00:00:00", "2024-03-05 23:59:59", true, "2024-03-05 00:00:00", "2024-03-05 00:10:00"},
        {"starts_no_earlier_than_the_span", "2024-03-05 07:00:00", "2024-03-05 09:00:00", "2024-03-05 08:00:00",
         "2024-03-05 23:59:59", true, "2024-03-05 08:00:00", "2024-03-05 09:00:00"},
        {"ends_no_later_than_the_span", "2024-03-05 07:00:00", "2024-03-05 09:00:00", "2024-03-05 00:00:00",
         "2024-03-05 08:30:00", true, "2024-03-05 07:00:00", "2024-03-05 08:30:00"},
        {"inside_is_kept", "2024-03-05 10:00:00", "2024-03-05 11:00:00", "2024-03-05 00:00:00",
         "2024-03-05 23:59:59", true, "2024-03-05 10:00:00", "2024-03-05 11:00:00"},
        {"ends_before_the_start_day", "2024-03-04 10:00:00", "2024-03-04 11:00:00", "2024-03-05 00:00:00",
         "2024-03-05 23:59:59", false, "", ""},
        {"starts_after_the_end_day", "2024-03-06 10:00:00", "2024-03-06 11:00:00", "2024-03-05 00:00:00",
         "2024-03-05 23:59:59", false, "", ""},
        {"span_of_two_days_keeps_the_second_day_start", "2024-03-06 07:00:00", "2024-03-06 09:00:00",
         "2024-03-05 08:00:00", "2024-03-06 23:59:59", true, "2024-03-06 07:00:00", "2024-03-06 09:00:00"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The start and end are passed as variables because clipToSearch writes the clipped times
        // back into them: 23:50 of the day before becomes 00:00:00, while the end at 00:10:00 is
        // kept.
        QDateTime s = evAt(r.start);
        QDateTime e = evAt(r.end);
        ASSERT_EQ(clipToSearch(s, e, evAt(r.from), evAt(r.to)), r.listed);
        if (!r.listed)
            continue;
        EXPECT_EQ(s, evAt(r.clippedStart));
        EXPECT_EQ(e, evAt(r.clippedEnd));
    }
}

TEST(EventPlaySpan, ten_minutes_either_side_within_the_day)
{
    // Ten minutes before 00:05 would be 23:55 of the day before, so the span starts at 00:00:00.
    // Ten minutes after 23:55 would be 00:05 of the next day, so it ends at 23:59:59.
    struct Row {
        const char *start;
        const char *end;
        const char *from;
        const char *to;
    } rows[] = {
        {"2024-03-05 00:05:00", "2024-03-05 00:20:00", "2024-03-05 00:00:00", "2024-03-05 00:30:00"},
        {"2024-03-05 23:40:00", "2024-03-05 23:55:00", "2024-03-05 23:30:00", "2024-03-05 23:59:59"},
        {"2024-03-05 10:00:00", "2024-03-05 10:30:00", "2024-03-05 09:50:00", "2024-03-05 10:40:00"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.start);
        const QPair<QDateTime, QDateTime> span = playSpan(evAt(r.start), evAt(r.end));
        EXPECT_EQ(span.first, evAt(r.from));
        EXPECT_EQ(span.second, evAt(r.to));
    }
}

TEST(EventLocalTypes, letter_codes)
{
    // Codes 9, 41 and 48 directly follow codes with letters of their own (8, 40 and 47), so a
    // range drawn one too wide shows up here. The negative code also falls back to N.
    const QList<QPair<int, const char *>> rows = {{0, "M"},   {1, "I"},   {2, "N"},   {5, "S"},   {7, "S"},
                                                  {8, "P"},   {9, "N"},   {14, "S"},  {23, "S"},  {36, "TF"},
                                                  {37, "TP"}, {38, "TL"}, {39, "TM"}, {40, "C"},  {41, "N"},
                                                  {47, "S"},  {48, "N"},  {-1, "N"}};
    for (const auto &r : rows)
        EXPECT_EQ(localRecordTypeLetters(r.first), QString::fromLatin1(r.second)) << r.first;
}

TEST(EventDeviceLock, request_body_names_every_record)
{
    // A key holds the disk event id first and the record id second: {4, 18} becomes disk_event_id
    // 4 and record_id 18. Swapping them would still compile, so the test reads both fields back.
    const QJsonObject body = lockRequestBody({{3, 17}, {4, 18}}, true);
    EXPECT_EQ(body.value("version").toString(), "1.0");
    const QJsonArray list = body.value("data").toObject().value("record").toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toObject().value("disk_event_id").toInt(), 4);
    EXPECT_EQ(list[1].toObject().value("record_id").toInt(), 18);
    EXPECT_EQ(list[0].toObject().value("lock"), QJsonValue(true));
    EXPECT_EQ(lockRequestBody({{3, 17}}, false).value("data").toObject().value("record").toArray()[0]
                  .toObject().value("lock"),
              QJsonValue(false));
}

TEST(EventDeviceLock, only_elements_with_res_true_are_accepted)
{
    // The reply names record_id before disk_event_id, while the key has them the other way round:
    // record 1 of event 7 is expected as {7, 1}. A res given as the text "true" does not count,
    // because the value has to be a JSON boolean.
    struct Row {
        const char *name;
        const char *reply;
        QList<LockKey> accepted;
    } rows[] = {
        {"two_of_three",
         R"({"data":{"result":[{"res":true,"record_id":1,"disk_event_id":7},{"res":false,"record_id":2,"disk_event_id":7},
             {"res":true,"record_id":3,"disk_event_id":8}]}})",
         {{7, 1}, {8, 3}}},
        {"all_false", R"({"data":{"result":[{"res":false,"record_id":1,"disk_event_id":7}]}})", {}},
        {"text_true_is_not_true", R"({"data":{"result":[{"res":"true","record_id":1,"disk_event_id":7}]}})", {}},
        {"missing_ids", R"({"data":{"result":[{"res":true}]}})", {}},
        {"no_result", R"({"data":{}})", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(acceptedLocks(evJson(r.reply)), r.accepted);
    }
}

TEST(EventLocalLock, outcome_of_the_two_record_stores)
{
    // An ordinary store that reports success with no ordinary rows has locked nothing. So when the
    // alarm store fails, hasOrdinary decides: without ordinary rows the whole operation fails and
    // manual rows stay as they were; with them it is a partial success, in which ordinary and
    // manual rows change and alarm rows do not.
    struct Row {
        const char *name;
        bool ordinaryOk;
        bool alarmOk;
        bool hasOrdinary;
        bool ordinaryRows;
        bool alarmRows;
        bool manualRows;
        QList<int> messages;
    } rows[] = {
        {"both_fine", true, true, true, true, true, true, {kMsgLockDone}},
        {"only_manual_rows", true, true, false, true, true, true, {kMsgLockDone}},
        {"both_fail", false, false, true, false, false, false, {kMsgLockFailed}},
        {"alarm_fails_without_ordinary", true, false, false, false, false, false, {kMsgLockFailed}},
        {"alarm_fails_with_ordinary", true, false, true, true, false, true, {kMsgOneStoreFailed}},
        {"ordinary_fails", false, true, true, false, true, true, {kMsgOneStoreFailed}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const LocalLockOutcome o = localLockOutcome(r.ordinaryOk, r.alarmOk, r.hasOrdinary);
        EXPECT_EQ(o.ordinaryRows, r.ordinaryRows);
        EXPECT_EQ(o.alarmRows, r.alarmRows);
        EXPECT_EQ(o.manualRows, r.manualRows);
        EXPECT_EQ(o.messages, r.messages);
    }
}
