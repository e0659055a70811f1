// The attendance calculation against the rules store on a temporary base.db:
// day statuses, arrival, departure and overtime from captures and manual
// corrections, UTC filing, the result table's cells and its detail dialog.
#include "AttendanceTestAids.h"
#include "KvTestSupport.h"
#include "Dialog_Base.h"
#include "KvAttendanceCalculationModel.h"
#include "KvDialogRunner.h"
#include "KvFaceDetailinfoObj.h"
#include "KvPersonData.h"
#include "KvPersonManagementModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>

using namespace attendancetest;

namespace {

// Five days after kMonday, so a range from one to the other has six dates. The office rules mark
// it as a day off.
const QDate kSaturday(2023, 3, 11);

struct Span {
    QTime start;
    QTime end;
};

// Holds the person records and feeds the calculation model. A test writes the rules to the store,
// builds a model, names the faces and the date range with SetFaceRecord and then hands over
// captures, names and persons with SetCalculatData, which fills results with one row per known
// person and date. The order matters: rules and persons have to be there before the calculation
// runs. The records in m_people belong to the fixture, while the model is only lent the map.
class CalculationTest : public RulesFixture {
protected:
    // Deleting the records leaves their pointers in the map, so it is cleared as well. The dialog
    // runner goes because the tests' runners refer to locals of finished bodies. The base class,
    // which takes the rules store away, comes last.
    void TearDown() override
    {
        qDeleteAll(m_people);
        m_people.clear();
        kvwidgets::setDialogRunner(nullptr);
        RulesFixture::TearDown();
    }
    // Makes a record that the fixture deletes at the end. Use each face once: a second insert
    // would replace the pointer in the map, and the first record would no longer be deleted.
    KvPersonData *person(qint64 face, const QString &name)
    {
        auto *p = new KvPersonData;
        p->faceId = face;
        p->faceName = name;
        m_people.insert(face, p);
        return p;
    }
    // Adds a manual correction to the person. Its times are kept as text, so they are written as
    // year, month, day and time in the form used here; a correction may end on a later date than
    // it starts.
    static void correct(KvPersonData *p, const QDate &d, const QTime &from, const QDate &toDate, const QTime &to,
                        const QString &sub = QStringLiteral("Business trip"))
    {
        auto *f = new FillCheckInfo;
        f->subType = sub;
        f->startTime = QDateTime(d, from).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        f->endTime = QDateTime(toDate, to).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        p->fillChecks.append(f);
    }
    // Runs one person over [first, last] with moment captures on `day`.
    void run(KvAttendanceCalculationModel &m, const QDate &day, const QList<QTime> &moments, QDate first = QDate(),
             QDate last = QDate())
    {
        // A test may have made face 1 beforehand, for example with corrections, and that record
        // must be kept.
        if (!m_people.contains(1))
            person(1, QStringLiteral("Ann"));
        QList<QJsonObject> caps;
        for (const QTime &t : moments)
            caps << seen(1, day, t);
        // Without a valid first or last date the range shrinks to the single day of the captures.
        m.SetFaceRecord({1}, first.isValid() ? first : day, last.isValid() ? last : day);
        m.SetCalculatData(caps, {{1, QStringLiteral("Ann")}}, m_people);
    }

    QMap<qint64, KvPersonData *> m_people;
};

// Sign-in is open from 07:00 to 09:00 and the tolerance is 10 minutes. Arriving at 09:05 is 5
// minutes late and gives status 2, while 09:20 is 20 minutes late and gives 0, the status of
// absence. With a tolerance of 0 there is no upper limit, so 09:20 is merely late again.
TEST_F(CalculationTest, working_and_rest_days_give_status_times_and_overtime)
{
    struct Case {
        const char *what;
        int late;
        int noSignIn;
        int notSignedOut;
        QDate day;
        QList<QTime> moments;
        int status;
        QTime arrive;
        QTime leave;
        float overtime;
    };
    // A default QTime is invalid and stands for a row without an arrival or departure.
    const QTime none;
    // Overtime starts when the sign-out window closes: 18:30 to 20:30 is 2 hours. In the
    // second-shift case the person leaves at 18:00 and returns at 19:00, so 19:00 to 21:00 counts,
    // again 2 hours and not 2.5. A rest day needs two captures to count as worked; one alone gives
    // status 6 and no times.
    const QList<Case> cases = {
        {"late within tolerance", 10, 0, 0, kMonday, {QTime(9, 5), QTime(18, 0)}, 2, QTime(9, 5), QTime(18, 0), 0},
        {"late beyond tolerance", 10, 0, 0, kMonday, {QTime(9, 20), QTime(18, 0)}, 0, QTime(9, 20), QTime(18, 0), 0},
        {"no tolerance: late", 0, 0, 0, kMonday, {QTime(9, 20), QTime(18, 0)}, 2, QTime(9, 20), QTime(18, 0), 0},
        {"overtime after sign-out window", 10, 0, 0, kMonday, {QTime(8, 55), QTime(20, 30)}, 1, QTime(8, 55),
         QTime(20, 30), 2.0f},
        {"second shift", 10, 0, 0, kMonday, {QTime(8, 55), QTime(18, 0), QTime(19, 0), QTime(21, 0)}, 1,
         QTime(8, 55), QTime(21, 0), 2.0f},
        {"no span, no sign-in is absence", 10, 0, 1, kMonday, {}, 0, none, none, 0},
        {"no span, both missing count", 10, 1, 1, kMonday, {}, 4, none, none, 0},
        {"no span, missing sign-out is absence", 10, 1, 0, kMonday, {}, 0, none, none, 0},
        {"rest day, one capture", 10, 0, 0, kSaturday, {QTime(10, 0)}, 6, none, none, 0},
        {"rest day worked", 10, 0, 0, kSaturday, {QTime(10, 0), QTime(12, 0)}, 5, QTime(10, 0), QTime(12, 0), 2.0f},
    };
    for (const Case &c : cases) {
        // Each case starts from the full office rules, so no value of the case before it stays in
        // the store.
        basic r = officeRules();
        r.Late = c.late;
        r.No_sign_in = c.noSignIn;
        r.Not_signed_out = c.notSignedOut;
        setRules(r);
        KvAttendanceCalculationModel m;
        run(m, c.day, c.moments);
        ASSERT_EQ(m.results.size(), 1) << c.what;
        const KvAttendanceCalculationObj *row = m.results.first();
        EXPECT_EQ(row->status, c.status) << c.what;
        // The captures last three seconds, yet arrival and departure are both expected at the
        // moment a capture starts.
        EXPECT_EQ(row->arriveTime, c.arrive) << c.what;
        EXPECT_EQ(row->leaveTime, c.leave) << c.what;
        EXPECT_FLOAT_EQ(row->overtimeHours, c.overtime) << c.what;
        EXPECT_EQ(row->workDay, c.day == kMonday) << c.what;
        EXPECT_EQ(row->faceId, 1) << c.what;
        EXPECT_EQ(row->name, QStringLiteral("Ann")) << c.what;
    }
}

// Every cell of the arrival-by-departure table of a working day.
TEST_F(CalculationTest, arrival_and_departure_states_give_the_day_status)
{
    // One way to arrive. State 0 is a capture at 06:00, before sign-in opens at 07:00, so the day
    // has a capture but no sign-in.
    struct Arrival {
        const char *what;
        QTime at; // invalid: a capture before the sign-in window (state 0)
        int noSignIn;
        int late;
        int row; // row of the table below
    };
    const QList<Arrival> arrivals = {
        {"A0 N0", QTime(6, 0), 0, 10, 0}, {"A0 N1", QTime(6, 0), 1, 10, 1}, {"A1", QTime(8, 0), 0, 10, 2},
        {"A2", QTime(9, 5), 0, 10, 3},    {"A3 late>0", QTime(9, 20), 0, 10, 4}, {"A3 late<=0", QTime(9, 20), 0, 0, 5},
    };
    // One way to leave, measured against sign-out from 17:30 to 18:30. 17:25 is 5 minutes early
    // and within the 10 allowed, 16:00 is 90 minutes early and beyond them, unless Leave_early is
    // 0 and sets no limit.
    struct Departure {
        const char *what;
        QTime at; // invalid: none
        int notSignedOut;
        int leaveEarly;
        int column;
    };
    const QList<Departure> departures = {
        {"D0 S0", QTime(), 0, 10, 0},          {"D0 S1", QTime(), 1, 10, 1},         {"D1", QTime(18, 0), 0, 10, 2},
        {"D2", QTime(17, 25), 0, 10, 3},        {"D3 LE>0", QTime(16, 0), 0, 10, 4}, {"D3 LE<=0", QTime(16, 0), 0, 0, 5},
    };
    // Columns: D0 with S 0, D0 with S not 0, D1, D2, D3 with Leave_early > 0, D3 with Leave_early <= 0.
    const int expected[6][6] = {
        {0, 0, 0, 0, 0, 0}, // A 0, N 0
        {0, 4, 2, 4, 0, 4}, // A 0, N not 0
        {0, 3, 1, 3, 0, 3}, // A 1
        {0, 4, 2, 4, 0, 4}, // A 2
        {0, 0, 0, 0, 0, 0}, // A 3, Late > 0
        {0, 4, 2, 4, 0, 4}, // A 3, Late <= 0
    };
    for (const Arrival &a : arrivals) {
        for (const Departure &d : departures) {
            basic r = officeRules();
            r.No_sign_in = a.noSignIn;
            r.Late = a.late;
            r.Not_signed_out = d.notSignedOut;
            r.Leave_early = d.leaveEarly;
            setRules(r);
            QList<QTime> moments{a.at};
            // Without a departure the arrival stays the only capture of the day.
            if (d.at.isValid())
                moments << d.at;
            KvAttendanceCalculationModel m;
            run(m, kMonday, moments);
            ASSERT_EQ(m.results.size(), 1);
            EXPECT_EQ(m.results.first()->status, expected[a.row][d.column]) << a.what << " / " << d.what;
        }
    }
}

TEST_F(CalculationTest, rest_periods_count_only_with_three_parts_and_their_switch)
{
    KvAttendanceCalculationModel m;
    // Text with two periods instead of three gives an empty map, so no time can fall into a rest
    // period, even with all switches on.
    EXPECT_TRUE(KvAttendanceCalculationModel::restMap(QStringLiteral("12:00-13:00 17:00-18:00")).isEmpty());
    EXPECT_EQ(m.checkRestTime(QTime(12, 30), 7, KvAttendanceCalculationModel::restMap("12:00-13:00 17:00-18:00")), 0);
    const auto rests = KvAttendanceCalculationModel::restMap(QStringLiteral("08:00-08:30 12:00-13:00 17:00-18:00"));
    // The second argument is a set of bits, one per period: 2 switches on the second period, 7 all
    // three. The answer is the period's number, or 0 for none. Both ends belong to the period, so
    // 13:00 is inside and 13:01 is not.
    EXPECT_EQ(m.checkRestTime(QTime(12, 0), 2, rests), 2);
    EXPECT_EQ(m.checkRestTime(QTime(13, 0), 2, rests), 2);
    EXPECT_EQ(m.checkRestTime(QTime(13, 1), 2, rests), 0);
    EXPECT_EQ(m.checkRestTime(QTime(8, 10), 2, rests), 0) << "period 1 is switched off";
    // The form with two times takes a span. From 07:00 to 08:10 it reaches into period 1, which
    // the value 3 switches on along with period 2.
    EXPECT_EQ(m.checkRestTime(QTime(7, 0), QTime(8, 10), 3, rests), 1);
    // Gives the seconds to take off. Only a period that lies wholly inside the span counts: 11:00
    // to 14:00 contains 12:00 to 13:00 and gives 3600, while a span that starts at 12:30 cuts the
    // period and gives 0.
    EXPECT_EQ(m.removeRestTime(QTime(11, 0), QTime(14, 0), 2, rests), 3600);
    EXPECT_EQ(m.removeRestTime(QTime(12, 30), QTime(14, 0), 2, rests), 0);
    EXPECT_EQ(m.removeRestTime(QTime(7, 0), QTime(19, 0), 7, rests), 1800 + 3600 + 3600);
}

TEST_F(CalculationTest, overtime_leaves_out_rest_periods_and_is_weighted_by_levels)
{
    basic r = officeRules();
    r.Rest_time = QStringLiteral("08:00-08:30 12:00-13:00 19:00-19:30");
    // The value 4 is the third bit, so only the period from 19:00 to 19:30 is taken off.
    r.Rest_config = 4;
    setRules(r);
    ScheduleMap levels;
    // Level 1 covers overtime hours 0 to 2 at a ratio of 1.5, level 2 hours 2 to 4 at a ratio of
    // 2. The keys start at 1, and all weekdays get the same hours so that the day of the test does
    // not matter.
    for (int i = 0; i < 2; ++i) {
        auto s = QSharedPointer<schedule>::create();
        s->Level_state = true;
        for (QString *day : {&s->Mon, &s->Tue, &s->Wed, &s->Thu, &s->Fri, &s->Sat, &s->Sun})
            *day = i == 0 ? QStringLiteral("0-2") : QStringLiteral("2-4");
        s->Hour_ratio = i == 0 ? 1.5 : 2;
        levels.insert(i + 1, s);
    }
    m_store->insertWorkOvertimeData(levels);
    KvAttendanceCalculationModel m;
    run(m, kMonday, {QTime(8, 55), QTime(21, 0)});
    ASSERT_EQ(m.results.size(), 1);
    EXPECT_EQ(m.results.first()->status, 1);
    // 18:30 to 21:00 without the half hour at 19:00.
    EXPECT_FLOAT_EQ(m.results.first()->overtimeHours, 2.0f);
    // The 2 hours of overtime fit wholly into level 1, so they weigh 2 times 1.5, which is 3.
    EXPECT_FLOAT_EQ(m.results.first()->weightedOvertime, 3.0f);
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::WeightedOvertimeColumn)).toFloat(), 3.0f);
}

// A range over the end of February of a leap year, with a holiday that runs
// from 28 February into March: every date has its row, in date order, and
// each is judged by its own weekday and the holiday.
TEST_F(CalculationTest, a_leap_year_month_end_with_a_holiday_across_it)
{
    setRules(officeRules());
    Holiday_data_ leap;
    leap.Holiday = QStringLiteral("Leap");
    leap.Holiday_type = 1;
    leap.Date = QDate(2024, 2, 28);
    leap.Days = 3; // 28 February, 29 February, 1 March
    // Names the overtime level for work on the holiday. The two hours on 29 February would fall
    // into level 1 by their number, but are weighted with level 2: 2 times 2 gives 4.
    leap.Grade = 2;
    m_store->insertHolidayData({leap});
    ScheduleMap levels;
    for (int i = 1; i <= 2; ++i) {
        auto s = QSharedPointer<schedule>::create();
        for (QString *day : {&s->Mon, &s->Tue, &s->Wed, &s->Thu, &s->Fri, &s->Sat, &s->Sun})
            *day = i == 1 ? QStringLiteral("0-2") : QStringLiteral("2-4");
        s->Hour_ratio = i == 1 ? 1.5 : 2;
        levels.insert(i, s);
    }
    m_store->insertWorkOvertimeData(levels);

    person(1, QStringLiteral("Ann"));
    const QDate leapDay(2024, 2, 29); // a Thursday
    const QDate monday(2024, 3, 4);
    // Both days have two captures, but Monday's end at 18:00, before overtime would start at
    // 18:30, so that row expects none.
    const QList<QJsonObject> caps{seen(1, leapDay, QTime(10, 0)), seen(1, leapDay, QTime(12, 0)),
                                  seen(1, monday, QTime(8, 55)), seen(1, monday, QTime(18, 0))};
    KvAttendanceCalculationModel m;
    m.SetFaceRecord({1}, QDate(2024, 2, 27), monday);
    m.SetCalculatData(caps, {{1, QStringLiteral("Ann")}}, m_people);

    struct Row {
        QDate date;
        bool workDay;
        int status;
        float overtime;
        float weighted;
    };
    const QList<Row> rows{
        {QDate(2024, 2, 27), true, 0, 0, 0},   // Tuesday, nobody came
        {QDate(2024, 2, 28), false, 6, 0, 0},  // the holiday's first day
        {leapDay, false, 5, 2.0f, 4.0f},       // worked on the holiday: all at its grade, level 2
        {QDate(2024, 3, 1), false, 6, 0, 0},   // its last day
        {QDate(2024, 3, 2), false, 6, 0, 0},   // Saturday
        {QDate(2024, 3, 3), false, 6, 0, 0},   // Sunday
        {monday, true, 1, 0, 0},
    };
    // Seven dates, 27 February to 4 March with both ends included; a lost 29 February would leave
    // six.
    ASSERT_EQ(m.results.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const KvAttendanceCalculationObj *got = m.results.at(i);
        const Row &want = rows.at(i);
        const std::string day = want.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(got->date, want.date) << day;
        EXPECT_EQ(got->workDay, want.workDay) << day;
        EXPECT_EQ(got->status, want.status) << day;
        EXPECT_FLOAT_EQ(got->overtimeHours, want.overtime) << day;
        EXPECT_FLOAT_EQ(got->weightedOvertime, want.weighted) << day;
    }
    EXPECT_EQ(m.results.at(2)->arriveTime, QTime(10, 0));
    EXPECT_EQ(m.results.at(2)->leaveTime, QTime(12, 0));
}

TEST_F(CalculationTest, corrections_count_on_their_start_date)
{
    setRules(officeRules());
    KvPersonData *ann = person(1, QStringLiteral("Ann"));
    correct(ann, kMonday, QTime(7, 0), kMonday, QTime(19, 0));
    // Runs from Tuesday to Thursday, while the calculated range ends on Wednesday. Only Tuesday
    // may take it, so Wednesday has to stay an absence without a correction.
    correct(ann, kMonday.addDays(1), QTime(7, 0), kMonday.addDays(3), QTime(19, 0), QStringLiteral("Leave"));
    // A start that cannot be read as a date belongs to no day: the three rows must come out as if
    // this entry were not there.
    auto *broken = new FillCheckInfo;
    broken->startTime = QStringLiteral("not a date");
    ann->fillChecks.append(broken);
    KvAttendanceCalculationModel m;
    run(m, kMonday, {}, kMonday, kMonday.addDays(2));
    ASSERT_EQ(m.results.size(), 3);
    EXPECT_EQ(m.results.at(0)->status, 1);
    EXPECT_EQ(m.results.at(0)->arriveTime, QTime(7, 0));
    EXPECT_EQ(m.results.at(0)->leaveTime, QTime(19, 0));
    EXPECT_TRUE(m.results.at(0)->hasFillCheck);
    EXPECT_EQ(m.results.at(0)->fillCheckType, QStringLiteral("Business trip"));
    EXPECT_EQ(m.results.at(1)->status, 1) << "a several-day correction counts on its start date";
    EXPECT_EQ(m.results.at(1)->fillCheckType, QStringLiteral("Leave"));
    EXPECT_FALSE(m.results.at(2)->hasFillCheck);
    EXPECT_EQ(m.results.at(2)->status, 0);
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::FillCheckColumn)).toString(), LoadStringFromID(3660));
    EXPECT_EQ(m.data(m.index(2, KvAttendanceCalculationModel::FillCheckColumn)).toString(), LoadStringFromID(1731));
}

// The workstation runs under TZ=Asia/Tehran: 22:00 UTC is already the next
// local day there, yet the capture belongs to its UTC date.
TEST_F(CalculationTest, captures_are_filed_under_their_utc_date_with_64_bit_face_ids)
{
    setRules(officeRules());
    // Tehran is three and a half hours ahead, so 22:00 UTC on Monday is 01:30 on Tuesday there. In
    // a zone where both dates agree, the test could not tell UTC filing from local filing.
    ASSERT_NE(QDateTime(kMonday, QTime(22, 0), Qt::UTC).toLocalTime().date(), kMonday) << "run under TZ=Asia/Tehran";
    person(kBigFace, QStringLiteral("Big"));
    KvAttendanceCalculationModel m;
    // Face 0 has no person record and adds no rows, so two dates give two rows.
    m.SetFaceRecord({kBigFace, 0}, kMonday, kMonday.addDays(1));
    // The last capture carries only the low 32 bits of the big id, which is 7. If ids were cut to
    // 32 bits anywhere, its time would turn up in the first row's texts.
    m.SetCalculatData({capture(kBigFace, kMonday, QTime(22, 0), QTime(22, 0, 5)), seen(kBigFace, kMonday.addDays(1), QTime(8, 0)),
                       seen(kBigFace & 0xffffffff, kMonday, QTime(8, 0))},
                      {}, m_people);
    ASSERT_EQ(m.results.size(), 2);
    EXPECT_EQ(m.results.at(0)->faceId, kBigFace);
    EXPECT_EQ(m.timeTexts.at(0), QStringList{"22:00:00-22:00:05"});
    EXPECT_EQ(m.timeTexts.at(1), QStringList{"08:00:00-08:00:03"});
    EXPECT_EQ(m.results.at(1)->arriveTime, QTime(8, 0));
}

TEST_F(CalculationTest, captures_in_reverse_order_are_evaluated_by_start)
{
    setRules(officeRules());
    KvAttendanceCalculationModel m;
    run(m, kMonday, {QTime(18, 0), QTime(8, 0)});
    ASSERT_EQ(m.results.size(), 1);
    EXPECT_EQ(m.results.first()->status, 1);
    EXPECT_EQ(m.results.first()->arriveTime, QTime(8, 0));
    EXPECT_EQ(m.results.first()->leaveTime, QTime(18, 0));
    // The time texts keep the order in which the captures came in; only the evaluation goes by
    // start time.
    EXPECT_EQ(m.timeTexts.first(), (QStringList{"18:00:00-18:00:03", "08:00:00-08:00:03"}));
}

TEST_F(CalculationTest, ranges_without_dates_or_persons_give_no_rows)
{
    setRules(officeRules());
    person(1, QStringLiteral("Ann"));
    KvAttendanceCalculationModel m;
    // The range ends the day before it starts and so holds no date at all.
    m.SetFaceRecord({1}, kMonday, kMonday.addDays(-1));
    m.SetCalculatData({seen(1, kMonday, QTime(8, 0))}, {}, m_people);
    EXPECT_EQ(m.rowCount(), 0);
    // The same model is used again with a new range. Face 2 is asked for and even has a capture,
    // but only face 1 gets a row.
    m.SetFaceRecord({1, 2}, kMonday, kMonday);
    m.SetCalculatData({seen(2, kMonday, QTime(8, 0))}, {}, m_people);
    EXPECT_EQ(m.rowCount(), 1) << "face 2 has no person record";
}

// The person list deletes its records when it reloads; the rows and their
// detail dialog keep what they read.
TEST_F(CalculationTest, a_person_list_reload_leaves_rows_and_details_whole)
{
    setRules(officeRules());
    KvPersonData *ann = person(1, QStringLiteral("Ann"));
    ann->phone = QStringLiteral("555-0100");
    KvAttendanceCalculationModel m;
    run(m, kMonday, {QTime(8, 0), QTime(18, 0)});
    // The record is changed before it is deleted, so a row that still looked at it after the
    // calculation would show the new texts.
    ann->faceName = QStringLiteral("reloaded");
    ann->phone = QStringLiteral("gone");
    // take() also removes the pointer from the map; otherwise TearDown would delete the record a
    // second time.
    delete m_people.take(1);

    QStringList shown;
    QStringList listed;
    // The runner stands in for showing the dialog and waiting for the user. It is called inside
    // ShowDetailinfo, so the texts it collects can be checked right after that call.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *panel = dialog->findChild<KvFaceDetailinfoObj *>();
        if (panel) {
            for (QLineEdit *f : panel->fields())
                shown << f->text();
            for (int r = 0; panel->table() && r < panel->table()->rowCount(); ++r)
                listed << panel->table()->item(r, 1)->text();
            dialog->resize(520, 560);
            dialog->show();
            savePicture(dialog, "attendance_calculation_detail");
        }
        return 0;
    });
    m.ShowDetailinfo(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Ann")));
    EXPECT_TRUE(shown.contains(QStringLiteral("555-0100")));
    EXPECT_FALSE(shown.contains(QStringLiteral("gone")));
    EXPECT_EQ(listed, (QStringList{"08:00:00-08:00:03", "18:00:00-18:00:03"}));
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::NameColumn)).toString(), QStringLiteral("Ann"));

    int opened = 0;
    // The comma expression counts the call and then returns 0 as the dialog's result.
    kvwidgets::setDialogRunner([&](Dialog_Base *) { return ++opened, 0; });
    // There is one row, so 1 is just past the end; neither this nor a negative row may open a
    // dialog.
    m.ShowDetailinfo(1);
    m.ShowDetailinfo(-1);
    EXPECT_EQ(opened, 0);
}

// The real person list: its reload deletes the records the search was given.
TEST_F(CalculationTest, rows_and_details_outlive_a_reload_of_the_person_list)
{
    setRules(officeRules());
    KvPersonManagementModel people;
    QSignalSpy saved(&people, &KvPersonManagementModel::SaveFaceInfoFinished);
    const QJsonObject face{{"Id", double(kBigFace)}, {"Name", "Ann"}, {"Phone", "555-0100"}, {"GrpId", 2}};
    people.AddPersonInfo({face}, 7);
    // The save may already have finished, and wait() looks only for a further signal, so the count
    // is tested first.
    ASSERT_TRUE(saved.size() > 0 || saved.wait(kvtest::deadlineMs(5000)));
    const QMap<qint64, KvPersonData *> persons = people.getPersonMap(QString());
    ASSERT_EQ(persons.size(), 1);
    // A QPointer turns null when its object is deleted, which lets the test prove that the reload
    // really removed the record.
    QPointer<KvPersonData> original = persons.first();

    KvAttendanceCalculationModel m;
    m.SetFaceRecord({kBigFace}, kMonday, kMonday);
    m.SetCalculatData({seen(kBigFace, kMonday, QTime(8, 0)), seen(kBigFace, kMonday, QTime(18, 0))}, {}, persons);
    ASSERT_EQ(m.rowCount(), 1);

    QJsonObject renamed = face;
    renamed["Name"] = "Reloaded";
    // The same face arrives under another name. From here on the pointers in persons must not be
    // followed.
    people.AddPersonInfo({renamed}, 7);
    ASSERT_TRUE(original.isNull()) << "the reload deletes the records";
    QStringList shown;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (auto *panel = dialog->findChild<KvFaceDetailinfoObj *>())
            for (QLineEdit *f : panel->fields())
                shown << f->text();
        return 0;
    });
    m.ShowDetailinfo(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Ann")));
    EXPECT_TRUE(shown.contains(QStringLiteral("555-0100")));
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::NameColumn)).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(m.results.first()->status, 1);
    saved.wait(kvtest::deadlineMs(5000)); // let the reload's database answer arrive before the base closes
}

TEST_F(CalculationTest, table_cells_headers_and_numbers)
{
    setRules(officeRules());
    KvAttendanceCalculationModel fresh;
    EXPECT_EQ(fresh.columnCount(), 13);
    EXPECT_EQ(fresh.rowCount(), 0);
    EXPECT_EQ(fresh.headerData(12, Qt::Horizontal).toString(), LoadStringFromID(483));
    EXPECT_FALSE(fresh.headerData(1, Qt::Vertical).isValid());

    KvAttendanceCalculationModel m;
    run(m, kMonday, {QTime(8, 0), QTime(18, 0)}, kMonday, kSaturday);
    ASSERT_EQ(m.rowCount(), 6);
    // Points at the row the model itself holds, so changes made through it show up in data()
    // without a new calculation.
    KvAttendanceCalculationObj *row = m.results.first();
    row->overtimeHours = 1.236f;
    const QVariant rounded = m.data(m.index(0, KvAttendanceCalculationModel::OvertimeColumn));
    EXPECT_EQ(rounded.userType(), int(QMetaType::Float));
    // Overtime is shown with two decimals: 1.236 becomes 1.24.
    EXPECT_FLOAT_EQ(rounded.toFloat(), 1.24f);
    row->status = 0;
    // The row still holds 1.236 hours, but an absent day shows 0.
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::OvertimeColumn)), QVariant(0));
    row->status = 3;
    row->overtimeHours = 0;
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::OvertimeColumn)), QVariant(0));
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::NumberColumn)).toInt(), 1);
    EXPECT_EQ(m.data(m.index(0, KvAttendanceCalculationModel::DayKindColumn)).toString(), LoadStringFromID(2242));
    // Saturday: a rest day without worked time.
    EXPECT_EQ(m.data(m.index(5, KvAttendanceCalculationModel::StatusColumn)).toString(), LoadStringFromID(1730));
    EXPECT_EQ(m.data(m.index(5, KvAttendanceCalculationModel::DayKindColumn)).toString(), LoadStringFromID(2243));
    EXPECT_EQ(m.data(m.index(5, KvAttendanceCalculationModel::WeightedOvertimeColumn)), QVariant(0));
    EXPECT_EQ(m.data(m.index(5, KvAttendanceCalculationModel::ArriveColumn)).toString(), QString());
    EXPECT_EQ(m.data(m.index(1, KvAttendanceCalculationModel::ArriveColumn)).toString(), QString());
    // 132 is Qt's AlignCenter, 4 for the horizontal and 128 for the vertical centre.
    EXPECT_EQ(m.data(m.index(0, 12), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt(), 132);
    // 49 is enabled 32, checkable 16 and selectable 1; the other column lacks the 16, so it has no
    // check box to click.
    EXPECT_EQ(m.flags(m.index(0, 0)), Qt::ItemFlags(49));
    EXPECT_EQ(m.flags(m.index(0, 3)), Qt::ItemFlags(33));
    // The call reports success, but with a role other than the check state the row's box must stay
    // as it was.
    EXPECT_TRUE(m.setData(m.index(0, 0), 2, Qt::DisplayRole));
    EXPECT_EQ(m.results.first()->checkState, 0);
}

TEST_F(CalculationTest, check_boxes_report_their_summary)
{
    setRules(officeRules());
    KvAttendanceCalculationModel m;
    run(m, kMonday, {}, kMonday, kMonday.addDays(2));
    ASSERT_EQ(m.rowCount(), 3);
    QSignalSpy summary(&m, &KvAttendanceCalculationModel::checkstatetoheadview);
    // This comes from the header's box and checks all rows. It must not report a summary back to
    // where the change came from.
    m.oncheckstatechange(2);
    EXPECT_EQ(summary.size(), 0);
    m.setData(m.index(0, 0), 0, Qt::CheckStateRole);
    m.setData(m.index(1, 0), 0, Qt::CheckStateRole);
    m.setData(m.index(2, 0), 0, Qt::CheckStateRole);
    ASSERT_EQ(summary.size(), 3);
    // The summary uses Qt's check states. After the first and the second row are unchecked, some
    // rows are still checked, which gives 1 for partly checked; after the third none is, which
    // gives 0.
    EXPECT_EQ(summary.at(0).at(0).toInt(), 1);
    EXPECT_EQ(summary.at(1).at(0).toInt(), 1);
    EXPECT_EQ(summary.at(2).at(0).toInt(), 0);
}

} // namespace
