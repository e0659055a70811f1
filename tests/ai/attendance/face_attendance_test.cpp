// Face attendance: the day judgement, the analysis of a range, the table
// model fed page by page, and the one model of the process.
#include "AttendanceTestAids.h"
#include "KvAttendanceTableModel.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace attendancetest;

namespace {


// Checks how captures of faces become a status per day, counters per person and rows of a table.
// The first tests drive KvAttendanceObj directly: records go in by date, Analysis_data judges the
// dates of a range, and the statuses and counters are read back. The later ones feed
// KvAttendanceTableModel, which must know its persons, header dates and duty times before captures
// arrive through setInfo or absent people through setFailInfo. They compare page orders and page
// sizes, and watch the model's signals for resets, insertions and changed cells. Duty runs from
// 08:30 to 17:30 unless a test sets other times.
QList<QDate> week()
{
    QList<QDate> d;
    for (int i = 0; i < 7; ++i)
        d << kMonday.addDays(i);
    return d;
}

// Fills the full date-times and the bare clock times from the same two values, so a record cannot
// contradict itself. An end on the next day keeps its date only in endDateTime: for Tuesday 01:00,
// endTime is just 01:00.
KvAttendanceObj::HumanType record(const QDateTime &start, const QDateTime &end)
{
    KvAttendanceObj::HumanType h;
    h.startDateTime = start;
    h.endDateTime = end;
    h.startTime = start.time();
    h.endTime = end.time();
    return h;
}

// Builds the time in UTC, so the expected dates and clock times do not depend on the time zone of
// the machine. An offset of 1 is the Tuesday after kMonday.
QDateTime at(int dayOffset, const QTime &t) { return QDateTime(kMonday.addDays(dayOffset), t, Qt::UTC); }

class FaceAttendanceTest : public ::testing::Test {
protected:
    void SetUp() override { loadLanguage(); }
};

TEST_F(FaceAttendanceTest, judge_table)
{
    // a and b are the start and end handed to judge; the three numbers are the counters expected
    // after that single call.
    struct Case {
        QTime a;
        QTime b;
        int status;
        int late, early, absent;
    };
    // Rows with a time exactly on a duty boundary pin the comparison: 09:00-17:30 and 08:30-17:00
    // both expect Normal with no counter raised. A span that ends before duty begins (07:00-08:00)
    // and a pair of invalid times count as absence, while midnight to midnight is a valid pair and
    // expects Normal.
    const QList<Case> cases = {
        {QTime(8, 0), QTime(18, 0), KvAttendanceObj::Normal, 0, 0, 0},
        {QTime(9, 0), QTime(18, 0), KvAttendanceObj::Late, 1, 0, 0},
        {QTime(8, 0), QTime(17, 0), KvAttendanceObj::LeaveEarly, 0, 1, 0},
        {QTime(9, 0), QTime(17, 0), KvAttendanceObj::LateAndLeaveEarly, 1, 1, 0},
        {QTime(7, 0), QTime(8, 0), KvAttendanceObj::Absence, 0, 0, 1},
        {QTime(18, 0), QTime(19, 0), KvAttendanceObj::Late, 1, 0, 0},
        {QTime(9, 0), QTime(17, 30), KvAttendanceObj::Normal, 0, 0, 0},
        {QTime(8, 30), QTime(17, 0), KvAttendanceObj::Normal, 0, 0, 0},
        {QTime(0, 0), QTime(0, 0), KvAttendanceObj::Normal, 0, 0, 0},
        {QTime(9, 0), QTime(9, 0), KvAttendanceObj::LateAndLeaveEarly, 1, 1, 0},
        {QTime(), QTime(), KvAttendanceObj::Absence, 0, 0, 1},
    };
    for (const Case &c : cases) {
        // A new object for each row keeps the counters of one row out of the next.
        KvAttendanceObj o;
        o.onDuty = QTime(8, 30);
        o.offDuty = QTime(17, 30);
        EXPECT_EQ(o.judge(c.a, c.b), c.status) << c.a.toString().toStdString() << "-" << c.b.toString().toStdString();
        EXPECT_EQ(o.lateCount, c.late);
        EXPECT_EQ(o.leaveEarlyCount, c.early);
        EXPECT_EQ(o.absenceCount, c.absent);
    }
}

TEST_F(FaceAttendanceTest, analysis_of_a_range)
{
    KvAttendanceObj o;
    // Monday's 09:00 arrival is late. The second record lies on Saturday, a rest day, where the
    // same arrival must not count as late.
    o.records.insert(kMonday, record(at(0, QTime(9, 0)), at(0, QTime(18, 0))));
    o.records.insert(kMonday.addDays(5), record(at(5, QTime(9, 0)), at(5, QTime(10, 0))));
    o.Analysis_data(QTime(8, 30), QTime(17, 30), {}, {6, 7});
    EXPECT_EQ(o.absenceCount, 0);
    EXPECT_TRUE(o.dayStatus.isEmpty()) << "an empty range writes no status";

    // Of the five working days Monday is late, and Tuesday to Friday have no record, which gives
    // one late and four absences. Saturday and Sunday are the rest days 6 and 7 and add nothing.
    o.Analysis_data(QTime(8, 30), QTime(17, 30), week(), {6, 7});
    EXPECT_EQ(o.dayStatus.size(), 7);
    EXPECT_EQ(o.dayStatus.value(kMonday), int(KvAttendanceObj::Late));
    EXPECT_EQ(o.dayStatus.value(kMonday.addDays(5)), int(KvAttendanceObj::Normal)) << "rest day with a capture";
    EXPECT_EQ(o.dayStatus.value(kMonday.addDays(1)), int(KvAttendanceObj::Absence));
    EXPECT_EQ(o.lateCount, 1);
    EXPECT_EQ(o.absenceCount, 4);
    // The counters must start again from zero at each analysis, or this second run would give 2
    // late and 8 absent.
    o.Analysis_data(QTime(8, 30), QTime(17, 30), week(), {6, 7});
    EXPECT_EQ(o.lateCount, 1) << "a re-run is not doubled";
    EXPECT_EQ(o.absenceCount, 4);

    KvAttendanceObj empty;
    // The status is planted by hand. With no records the analysis must leave it alone and count no
    // absence, even though no rest days are given; absence of people without captures comes
    // through setFailInfo instead.
    empty.dayStatus.insert(kMonday, 2);
    empty.Analysis_data(QTime(8, 30), QTime(17, 30), week(), {});
    EXPECT_EQ(empty.dayStatus.value(kMonday), 2) << "an object without records keeps its statuses";
    EXPECT_EQ(empty.absenceCount, 0);
}

TEST_F(FaceAttendanceTest, several_records_use_earliest_start_and_latest_end)
{
    struct Case {
        const char *what;
        QList<KvAttendanceObj::HumanType> inserted; // in insertion order
        int status;
    };
    // Each row is judged on the earliest start and the latest end of the day, whatever the
    // insertion order: 17:40-17:45 followed by 08:10-08:11 becomes 08:10-17:45, which is Normal.
    // In the last three rows the latest end falls on Tuesday, and its date matters as well as its
    // clock time: 09:00 to 09:00 the next day expects Absence, where judge_table expects
    // LateAndLeaveEarly for the same two clock times.
    const QList<Case> cases = {
        {"later-inserted arrival at 08:10",
         {record(at(0, QTime(17, 40)), at(0, QTime(17, 45))), record(at(0, QTime(8, 10)), at(0, QTime(8, 11)))},
         KvAttendanceObj::Normal},
        {"ascending pages", {record(at(0, QTime(9, 0)), at(0, QTime(9, 1))), record(at(0, QTime(18, 0)), at(0, QTime(18, 1)))},
         KvAttendanceObj::Late},
        {"descending pages", {record(at(0, QTime(18, 0)), at(0, QTime(18, 1))), record(at(0, QTime(9, 0)), at(0, QTime(9, 1)))},
         KvAttendanceObj::Late},
        {"next day before on-duty", {record(at(0, QTime(9, 0)), at(0, QTime(9, 1))), record(at(0, QTime(23, 0)), at(1, QTime(8, 0)))},
         KvAttendanceObj::Late},
        {"next day after on-duty", {record(at(0, QTime(9, 0)), at(0, QTime(9, 1))), record(at(0, QTime(23, 0)), at(1, QTime(9, 0)))},
         KvAttendanceObj::Absence},
        {"next day at 01:00, arrival at on-duty",
         {record(at(0, QTime(8, 30)), at(0, QTime(8, 31))), record(at(0, QTime(23, 0)), at(1, QTime(1, 0)))},
         KvAttendanceObj::LeaveEarly},
    };
    for (const Case &c : cases) {
        KvAttendanceObj o;
        // The key is the date of the start, so a capture from Monday 23:00 to Tuesday 08:00
        // belongs to Monday, the only date analysed here. Records that share a date must all be
        // kept.
        for (const auto &r : c.inserted)
            o.records.insert(r.startDateTime.date(), r);
        o.Analysis_data(QTime(8, 30), QTime(17, 30), {kMonday}, {});
        EXPECT_EQ(o.dayStatus.value(kMonday), c.status) << c.what;
    }
}

// Ids are stored as doubles, the number type of JSON, which holds whole numbers exactly up to
// 2^53.
QJsonObject person(qint64 id, const QString &name, qint64 group)
{
    return QJsonObject{{"Id", double(id)}, {"Name", name}, {"GrpId", double(group)}};
}

// Gives each test a model with two persons, one week and the duty times already set, so that a
// test only has to add captures or absent people.
class TableModelTest : public FaceAttendanceTest {
protected:
    void SetUp() override
    {
        // This override replaces the one of the base fixture, so the texts are loaded only because
        // it is called here.
        FaceAttendanceTest::SetUp();
        // kBigFace is listed twice on purpose: it must become one row, and the first entry's name,
        // Big, is the one kept. The second argument maps a GrpId to its group, so 3 gives Staff
        // and 4 gives Guests.
        model.setPersonInfo({person(kBigFace, "Big", 3), person(2, "Two", 4), person(kBigFace, "Again", 3)},
                            {{3, QJsonObject{{"Name", "Staff"}}}, {4, QJsonObject{{"Name", "Guests"}}}});
        model.updateHeaderData(week());
        model.setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
    }
    KvAttendanceTableModel model;
};

TEST_F(TableModelTest, fresh_model_and_headers)
{
    KvAttendanceTableModel fresh;
    // 38 is 4 fixed columns, 31 dates and 3 counters. The count stays at that maximum even while
    // no date is set.
    EXPECT_EQ(fresh.columnCount(), 38);
    EXPECT_EQ(fresh.maxColumns, 38);
    EXPECT_EQ(fresh.rowCount(), 0);
    // Without dates the three counter headers follow directly on the four fixed ones.
    EXPECT_EQ(fresh.headers.mid(4, 3), (QStringList{LoadStringFromID(1226), LoadStringFromID(1227), LoadStringFromID(1228)}));
    // The dates cross the end of a month to show that each header is month.day without leading
    // zeros.
    fresh.updateHeaderData({QDate(2023, 3, 30), QDate(2023, 3, 31), QDate(2023, 4, 1)});
    EXPECT_EQ(fresh.headers, (QStringList{LoadStringFromID(154), LoadStringFromID(717), LoadStringFromID(940),
                                          LoadStringFromID(483), "3.30", "3.31", "4.1", LoadStringFromID(1226),
                                          LoadStringFromID(1227), LoadStringFromID(1228)}));
    // 132 is Qt::AlignCenter: AlignVCenter (128) plus AlignHCenter (4).
    EXPECT_EQ(fresh.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(model.faceIds, (QList<qint64>{kBigFace, 2})) << "a repeated person is one row";
    EXPECT_EQ(model.personInfos.value(2).groupName, QStringLiteral("Guests"));
}

// 90000 seconds are one day (86400) and one hour (3600) after the epoch. The expected date and
// time are those of UTC, not of the local zone.
TEST_F(TableModelTest, start_time_90000_is_1970_01_02_at_01_00)
{
    model.setInfo(QJsonArray{QJsonObject{{"MatchedFaceId", double(kBigFace)}, {"StartTime", 90000}, {"EndTime", 90010},
                                         {"Chn", 2}, {"UUId", "pic-1"}}});
    KvAttendanceObj *o = model.objects.value(kBigFace);
    // value() gives a null pointer for an unknown face, so the test must stop here before the
    // pointer is used.
    ASSERT_TRUE(o);
    ASSERT_EQ(o->records.size(), 1);
    const KvAttendanceObj::HumanType r = o->records.first();
    EXPECT_EQ(o->records.firstKey(), QDate(1970, 1, 2));
    EXPECT_EQ(r.startTime, QTime(1, 0));
    EXPECT_EQ(r.channel, 2);
    EXPECT_EQ(r.uuid.toString(), QStringLiteral("pic-1"));
    EXPECT_EQ(o->name, QStringLiteral("Big"));
    EXPECT_EQ(o->groupName, QStringLiteral("Staff"));
}

TEST_F(TableModelTest, fail_info_marks_working_days_absent)
{
    // Person 2 has no capture at all, so the five working days become absences.
    model.setFailInfo({2});
    KvAttendanceObj *o = model.objects.value(2);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->absenceCount, 5);
    // The map is ordered by date, so the list reads from Monday to Sunday: 8 for each working day,
    // 1 for each rest day.
    EXPECT_EQ(o->dayStatus.values(), (QList<int>{8, 8, 8, 8, 8, 1, 1}));
    ASSERT_EQ(model.rowCount(), 1);
    // With seven dates, columns 4 to 10 are Monday to Sunday and 11 to 13 the counters. Column 4
    // is therefore Monday, 9 Saturday and 13 the absences. Columns 3 and 11 lie just outside the
    // dates and must give no status, and a date cell gives no display text.
    EXPECT_EQ(model.data(model.index(0, 4), KvAttendanceTableModel::StatusRole).toInt(), 8);
    EXPECT_EQ(model.data(model.index(0, 9), KvAttendanceTableModel::StatusRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 13)).toInt(), 5);
    EXPECT_FALSE(model.data(model.index(0, 3), KvAttendanceTableModel::StatusRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 11), KvAttendanceTableModel::StatusRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 4)).isValid());
    EXPECT_EQ(model.getAttendanceForIndex(1), nullptr);
}

// A month of one person in pages of the device, oldest page first and newest
// page first: the same statuses.
TEST_F(TableModelTest, page_order_does_not_change_statuses)
{
    QList<QJsonArray> pages;
    // Day d has captures that begin at 08:00 plus 10·d minutes, at noon, and at 17:00 plus 10·d
    // minutes. Both ends move later through the week: d = 3 gives 08:30-17:31, on time at both
    // ends, and d = 4 gives 08:40-17:41, which is late.
    for (int d = 0; d < 5; ++d) {
        QJsonArray page;
        page.append(capture(kBigFace, kMonday.addDays(d), QTime(8, 0 + d * 10), QTime(8, 1 + d * 10)));
        page.append(capture(kBigFace, kMonday.addDays(d), QTime(12, 0), QTime(12, 1)));
        page.append(capture(kBigFace, kMonday.addDays(d), QTime(17, 0 + d * 10), QTime(17, 1 + d * 10)));
        pages << page;
    }
    auto statuses = [&](bool ascending) {
        KvAttendanceTableModel m;
        m.setPersonInfo({person(kBigFace, "Big", 3)}, {{3, QJsonObject{{"Name", "Staff"}}}});
        m.updateHeaderData(week());
        m.setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
        for (int i = 0; i < pages.size(); ++i) {
            const QJsonArray &page = pages.at(ascending ? i : pages.size() - 1 - i);
            QJsonArray items = page;
            // The captures inside a page are turned round too, so the second run is fully newest
            // first.
            if (!ascending)
                items = QJsonArray{page.at(2), page.at(1), page.at(0)};
            m.setInfo(items);
        }
        // The map is returned by value, because the model ends with this call.
        return m.objects.value(kBigFace)->dayStatus;
    };
    const QMap<QDate, int> up = statuses(true);
    EXPECT_EQ(up, statuses(false));
    EXPECT_EQ(up.value(kMonday), int(KvAttendanceObj::LeaveEarly)) << "08:00-17:01";
    EXPECT_EQ(up.value(kMonday.addDays(3)), int(KvAttendanceObj::Normal)) << "08:30-17:31";
    EXPECT_EQ(up.value(kMonday.addDays(4)), int(KvAttendanceObj::Late)) << "08:40-17:41";
}

// Captures of faces without a row (an unlisted match, the live scene's
// captures) make objects but neither rows nor export items.
TEST_F(TableModelTest, unlisted_faces_add_no_rows)
{
    // Face 99 has no person and still makes an object, with an empty name. The last item has no
    // MatchedFaceId and makes none, hence two objects and one row.
    model.setInfo(QJsonArray{capture(99, kMonday, QTime(8, 0), QTime(8, 1)), capture(2, kMonday, QTime(8, 0), QTime(18, 0)),
                             QJsonObject{{"StartTime", 5}}});
    EXPECT_EQ(model.objects.size(), 2);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.itemCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Two"));
    EXPECT_EQ(model.getAttendanceForIndex(0), model.objects.value(2));
    EXPECT_TRUE(model.objects.value(99)->name.isEmpty());
    // kBigFace comes before person 2 in the list, so its row goes in above and person 2 moves down
    // to row 1.
    model.setFailInfo({kBigFace});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Big"));
    // Column 0 is the place of the row counted from 1, not the face id, which here happens to be 2
    // as well.
    EXPECT_EQ(model.data(model.index(1, 0)).toInt(), 2);
}

// A page analyses the objects it added to; the others' inputs did not
// change. New times or dates analyse every object again.
TEST_F(TableModelTest, a_page_analyses_only_the_objects_it_touched)
{
    const QJsonObject twice = capture(2, kMonday, QTime(9, 0), QTime(18, 0));
    model.setInfo(QJsonArray{twice});
    KvAttendanceObj *two = model.objects.value(2);
    EXPECT_EQ(two->lateCount, 1);
    two->lateCount = 42; // a mark that only a new analysis of this object clears
    model.setInfo(QJsonArray{capture(kBigFace, kMonday, QTime(8, 0), QTime(18, 0))});
    EXPECT_EQ(two->lateCount, 42);
    EXPECT_EQ(model.objects.value(kBigFace)->dayStatus.value(kMonday), int(KvAttendanceObj::Normal));

    // The next page brings only kBigFace, so a change in person 2 can come only from the new duty
    // times: 09:00 is no longer late against 09:30, and the mark of 42 is gone.
    model.setInitTime(QTime(9, 30), QTime(17, 30), {6, 7});
    model.setInfo(QJsonArray{capture(kBigFace, kMonday.addDays(1), QTime(8, 0), QTime(18, 0))});
    EXPECT_EQ(two->onDuty, QTime(9, 30));
    EXPECT_EQ(two->lateCount, 0);
    EXPECT_EQ(two->dayStatus.value(kMonday), int(KvAttendanceObj::Normal));
    model.setInfo(QJsonArray{twice});
    EXPECT_EQ(two->records.size(), 2) << "the same capture twice is held twice";
}

// Pages re-judge only the dates they added to; the result is that of one
// call with every capture, counters included.
TEST_F(TableModelTest, pages_give_what_one_call_gives)
{
    QJsonArray all;
    // The factors spread 120 captures over two faces, all seven days and starting hours 6 to 19,
    // so pages mix people and dates. For example i = 17 is person 2 on Tuesday from 13:41, and as
    // a multiple of 17 it ends on Wednesday at 09:00, after duty has begun.
    for (int i = 0; i < 120; ++i) {
        const qint64 face = i % 3 == 0 ? kBigFace : 2;
        const QDate day = kMonday.addDays((i * 5) % 7);
        const QTime start(6 + (i * 7) % 14, (i * 13) % 60);
        QJsonObject c = capture(face, day, start, start.addSecs(60 + (i % 4) * 3600));
        if (i % 17 == 0) // ends on the next day
            c["EndTime"] = double(utcSecs(day.addDays(1), QTime(1 + i % 9, 0)));
        all.append(c);
    }
    // Feeds the same captures in pages of the given size and writes the outcome of each person as
    // one text, so two runs can be compared whole.
    auto run = [&](int pageSize) {
        KvAttendanceTableModel m;
        m.setPersonInfo({person(kBigFace, "Big", 3), person(2, "Two", 4), person(5, "Five", 4)},
                        {{3, QJsonObject{{"Name", "Staff"}}}});
        m.updateHeaderData(week());
        m.setInitTime(QTime(8, 30), QTime(17, 30), {7});
        for (int i = 0; i < all.size(); i += pageSize) {
            QJsonArray page;
            for (int k = i; k < qMin(all.size(), i + pageSize); ++k)
                page.append(all.at(k));
            m.setInfo(page);
        }
        // Person 5 has no capture and is the third object in the result. This covers absences
        // beside captures that came in pages.
        m.setFailInfo({5});
        QStringList out;
        for (KvAttendanceObj *o : qAsConst(m.objects)) {
            QStringList days;
            for (auto it = o->dayStatus.cbegin(); it != o->dayStatus.cend(); ++it)
                days << QString::number(it.value());
            out << QStringLiteral("%1: %2 late %3 early %4 absent %5")
                       .arg(o->faceId)
                       .arg(days.join(','))
                       .arg(o->lateCount)
                       .arg(o->leaveEarlyCount)
                       .arg(o->absenceCount);
        }
        return out;
    };
    const QStringList once = run(all.size());
    // Pages of one capture make 120 calls, pages of seven make 18 with a single capture in the
    // last.
    EXPECT_EQ(run(1), once);
    EXPECT_EQ(run(7), once);
    EXPECT_EQ(once.size(), 3);
}

// After the first page of a search, a page adds the rows of the persons it
// brings, in the list's order wherever they come in the captures, and tells
// the cells it changed: the model is not reset at every page (a month's
// pages once reset the table hundreds of times).
TEST_F(TableModelTest, later_pages_insert_rows_in_list_order_without_a_reset)
{
    KvAttendanceTableModel m;
    QList<QJsonObject> persons;
    for (qint64 id = 11; id <= 15; ++id)
        persons << person(id, QStringLiteral("P%1").arg(id), 3);
    m.setPersonInfo(persons, {{3, QJsonObject{{"Name", "Staff"}}}});
    m.updateHeaderData(week());
    m.setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    // What a view reads at each insertion: the row count the insertion says.
    QList<int> counts;
    // The slot runs inside the insertion, so it sees the row count a view would see at that moment
    // and not just the final one.
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, &m,
                     [&](const QModelIndex &, int first, int last) { counts << m.rowCount() << first << last; });
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // The rows' names, each row numbered as its place says.
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile
            // in a lambda that returns a list.
            EXPECT_EQ(m.data(m.index(r, 0)).toInt(), r + 1);
            out << m.data(m.index(r, 1)).toString();
        }
        return out;
    };
    // Each capture lasts nine hours: a start at 08:00 ends at 17:00, which is before the end of
    // duty.
    auto page = [&](std::initializer_list<qint64> faces, QTime start) {
        QJsonArray a;
        for (qint64 f : faces)
            a.append(capture(f, kMonday, start, start.addSecs(9 * 3600)));
        m.setInfo(a);
    };
    page({13}, QTime(8, 0));
    EXPECT_EQ(names(), QStringList{"P13"});
    EXPECT_EQ(resets.count(), 1) << "the first page of the search resets";
    page({15, 99, 12, 11}, QTime(8, 0)); // 99 is no listed person: an object, no row
    EXPECT_EQ(names(), (QStringList{"P11", "P12", "P13", "P15"}));
    page({14}, QTime(8, 0));
    EXPECT_EQ(names(), (QStringList{"P11", "P12", "P13", "P14", "P15"}));
    EXPECT_EQ(inserted.count(), 3) << "one block per place: 11 and 12 together, 15, then 14";
    // Read in threes as row count, first and last row. P11 and P12 go in at rows 0-1 and make 3
    // rows, P15 at row 3 makes 4, and P14 at row 3 makes 5, pushing P15 down.
    EXPECT_EQ(counts, (QList<int>{3, 0, 1, 4, 3, 3, 5, 3, 3}));
    const int changesBefore = changed.count();
    page({13}, QTime(9, 0)); // a later arrival of 13 on Monday: late
    EXPECT_EQ(names().size(), 5);
    EXPECT_GT(changed.count(), changesBefore) << "the changed cells are told";
    // Row 2 is P13 and column 4 is Monday. The first page alone left at 17:00, too early; joined
    // with the second it spans 08:00-18:00, so the status really changes.
    EXPECT_EQ(m.data(m.index(2, 4), KvAttendanceTableModel::StatusRole).toInt(), int(KvAttendanceObj::Normal))
        << "08:00-17:00 and 09:00-18:00: the earliest start and the latest end";
    EXPECT_EQ(resets.count(), 1);
    // A new search (new persons) resets again.
    m.setPersonInfo({person(12, "P12", 3)}, {{3, QJsonObject{{"Name", "Staff"}}}});
    page({12}, QTime(8, 0));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(names(), QStringList{"P12"});
}

// The model has to be installed before the locator is asked for it; two requests must then give
// the same pointer.
TEST_F(FaceAttendanceTest, the_process_has_one_table_model)
{
    KvAttendanceTableModel::installInRegistry();
    KvAttendanceTableModel *m = Model_ServiceLocator::getAttendModel();
    ASSERT_TRUE(m);
    EXPECT_EQ(Model_ServiceLocator::getAttendModel(), m);
    EXPECT_EQ(m->columnCount(), 38);
}

} // namespace
