// The detail window of one person: the information page, the duty page of
// each date with arrival, departure, their states and scene pictures, the
// date steps and the header check box.
#include "AttendancePageAids.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvAttendanceDetail.h"
#include "KvAttendanceDetailTableModel.h"
#include "KvFacePicWidget.h"
#include "Model_MsgHelper.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>

using namespace pagetest;

namespace {


// Each test builds its window through open(), which first analyses the captures into the shared
// attendance model and then fills the window's public fields and calls updateData(). Tests then
// step through the dates with the day buttons or the date edit and read the widgets. curIndex
// counts within the seven dates, Monday being 0.
class DetailWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadTexts();
        attendance = freshAttendanceModel();
    }
    // A window over Monday to Sunday for person 7 with these captures (the
    // snapshots: every capture's "Background").
    std::unique_ptr<KvAttendanceDetail> open(const QList<QJsonObject> &captures)
    {
        // The analysis comes before updateData(), because the window takes times and states from
        // the shared models and not from the fields set below.
        analyse(attendance, {person(7, "Ava")}, days(kMonday, 7), captures);
        auto w = std::make_unique<KvAttendanceDetail>();
        w->dates = days(kMonday, 7);
        w->personId = 7;
        w->personInfos = {person(7, "Ava")};
        w->personPictures = {person(7, "Ava")};
        // A snapshot belongs to its capture by UUId. For a capture without a scene picture the
        // value is undefined, and QJsonObject leaves such a key out, so that entry holds the UUId
        // alone.
        for (const QJsonObject &c : captures)
            w->snapPictures << QJsonObject{{"UUId", c.value("UUId")}, {"Background", c.value("Background")}};
        w->updateData();
        return w;
    }
    static QString text(int id) { return LoadStringFromID(id); }
    KvAttendanceTableModel *attendance = nullptr;
};

TEST_F(DetailWindowTest, opens_on_the_information_page_of_the_first_date)
{
    auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "a", 0, true),
                   capture(7, kMonday, QTime(17, 40), QTime(17, 45), "b", 0, true)});
    EXPECT_EQ(w->stackedWidget->currentIndex(), 0);
    EXPECT_EQ(w->m_pDateTime->date(), kMonday);
    EXPECT_EQ(w->m_pLineName->text(), QStringLiteral("Ava"));
    // The record carries only group number 12; the name comes from the group map analyse() passes
    // on.
    EXPECT_EQ(w->m_pLineGroup->text(), QStringLiteral("Staff"));
    EXPECT_EQ(w->m_pLineAge->text(), QStringLiteral("30"));
    EXPECT_EQ(w->m_pLineSex->text(), text(927));
    EXPECT_EQ(w->m_pLineCountry->text(), QStringLiteral("Iran"));
    EXPECT_FALSE(w->m_pFacePic->m_picData.isEmpty());
    // The window is shown and its events handled before each picture, so that the page is laid out
    // when it is grabbed.
    w->show();
    QApplication::processEvents();
    savePicture(w.get(), QStringLiteral("attendance_detail_info"));
    w->openDuty();
    QApplication::processEvents();
    savePicture(w.get(), QStringLiteral("attendance_detail_duty"));

    // Steps stop at both ends of the range: going back from the first date stays at 0, and ten
    // steps forward over seven dates end at 6, the Sunday.
    w->on_m_pBtnPrevDay_clicked();
    EXPECT_EQ(w->curIndex, 0);
    for (int i = 0; i < 10; ++i)
        w->on_m_pBtnNextDay_clicked();
    EXPECT_EQ(w->curIndex, 6);
    EXPECT_EQ(w->m_pDateTime->date(), kMonday.addDays(6));
}

// Arrival and departure were the first- and last-added captures: pages that
// came newest first turned the departure into a late arrival.
TEST_F(DetailWindowTest, arrival_is_the_earliest_start_and_departure_the_latest_end_in_any_order)
{
    const QJsonObject arrive = capture(7, kMonday, QTime(8, 5), QTime(8, 10), "arrive", 0, true);
    const QJsonObject lunch = capture(7, kMonday, QTime(12, 0), QTime(12, 2), "lunch", 0, true);
    const QJsonObject leave = capture(7, kMonday, QTime(17, 40), QTime(17, 45), "leave", 0, true);
    // The first order is by time. The other two put a different capture first or last, so picking
    // by position would give a wrong arrival or departure in at least one of them.
    const QList<QList<QJsonObject>> orders{{arrive, lunch, leave}, {leave, lunch, arrive}, {lunch, leave, arrive}};
    for (const QList<QJsonObject> &order : orders) {
        attendance->clearObjects();
        auto w = open(order);
        // The arrival is the start of its capture, 08:05, and the departure the end of its
        // capture, 17:45 and not 17:40. Both lie outside the duty hours of 08:30 to 17:30, so both
        // states read as on time.
        EXPECT_EQ(w->m_pLineTimeOn->text(), QStringLiteral("08:05:00"));
        EXPECT_EQ(w->m_pLineTimeOff->text(), QStringLiteral("17:45:00"));
        EXPECT_EQ(w->m_pLineStateOn->text(), text(156));
        EXPECT_EQ(w->m_pLineStateOff->text(), text(156));
        // The colour of a scene picture is derived from the capture's UUId, so comparing the
        // decoded bytes shows that each picture was taken from the same capture as the time beside
        // it.
        EXPECT_EQ(w->m_pFacePicOn->m_picData, QByteArray::fromBase64(arrive.value("Background").toString().toLatin1()));
        EXPECT_EQ(w->m_pFacePicOff->m_picData, QByteArray::fromBase64(leave.value("Background").toString().toLatin1()));
    }
}

// Duty runs from 08:30 to 17:30 and both limits belong to the good side. A start at 08:30:00 is on
// time and one at 08:30:01 is late; an end at 17:30:00 is on time and one at 17:29:59 is early. A
// single capture counts as the arrival, which leaves the departure absent with an empty time.
TEST_F(DetailWindowTest, duty_states_at_the_edges)
{
    struct Case {
        const char *name;
        QList<QJsonObject> captures;
        QString on;
        QString off;
        QString timeOff;
    };
    const QList<Case> cases{
        {"on duty exactly, off duty exactly",
         {capture(7, kMonday, QTime(8, 30), QTime(8, 31), "a"), capture(7, kMonday, QTime(17, 29), QTime(17, 30), "b")},
         text(156), text(156), "17:30:00"},
        {"a second late, a second early",
         {capture(7, kMonday, QTime(8, 30, 1), QTime(8, 31), "a"),
          capture(7, kMonday, QTime(17, 29), QTime(17, 29, 59), "b")},
         text(1226), text(1227), "17:29:59"},
        {"one capture: departure absent", {capture(7, kMonday, QTime(8, 0), QTime(8, 1), "a")}, text(156), text(1228),
         ""},
    };
    for (const Case &c : cases) {
        attendance->clearObjects();
        QList<QJsonObject> withPictures;
        // The captures are copied to get a picture each, so these cases look at the times alone;
        // captures without snapshots have a test of their own.
        for (QJsonObject o : c.captures) {
            o.insert("Background", pictureBase64(3));
            withPictures << o;
        }
        auto w = open(withPictures);
        EXPECT_EQ(w->m_pLineStateOn->text(), c.on) << c.name;
        EXPECT_EQ(w->m_pLineStateOff->text(), c.off) << c.name;
        EXPECT_EQ(w->m_pLineTimeOff->text(), c.timeOff) << c.name;
    }
}

// Without captures a working day reads absent for both arrival and departure, while a rest day
// shows the same text as being on time.
TEST_F(DetailWindowTest, days_without_captures_are_absent_on_working_days_only)
{
    auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "a", 0, true),
                   capture(7, kMonday, QTime(17, 40), QTime(17, 45), "b", 0, true)});
    // Monday has to show a picture first, or the empty one on Tuesday would not prove that the
    // step cleared it.
    EXPECT_FALSE(w->m_pFacePicOn->m_picData.isEmpty());
    w->on_m_pBtnNextDay_clicked(); // Tuesday, a working day
    EXPECT_EQ(w->m_pLineStateOn->text(), text(1228));
    EXPECT_EQ(w->m_pLineStateOff->text(), text(1228));
    EXPECT_TRUE(w->m_pLineTimeOn->text().isEmpty());
    EXPECT_TRUE(w->m_pFacePicOn->m_picData.isEmpty());
    EXPECT_EQ(w->model->rowCount(), 0);
    // Setting the date in the edit moves the window just as the buttons do: Saturday is index 5.
    w->m_pDateTime->setDate(kMonday.addDays(5)); // Saturday, a rest day
    EXPECT_EQ(w->curIndex, 5);
    EXPECT_EQ(w->m_pLineStateOn->text(), text(156));
    EXPECT_EQ(w->m_pLineStateOff->text(), text(156));
}

// Each date's duty page shows that date only: a day with one capture has
// no departure time or picture of an earlier date, and a capture whose
// snapshot was not kept still gets its own state.
TEST_F(DetailWindowTest, a_date_shows_nothing_an_earlier_date_left_behind)
{
    const QDate tuesday = kMonday.addDays(1);
    const QDate wednesday = kMonday.addDays(2);
    auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "arrive", 0, true),
                   capture(7, kMonday, QTime(17, 40), QTime(17, 45), "leave", 0, true),
                   capture(7, tuesday, QTime(8, 10), QTime(8, 11), "alone", 0, true),
                   capture(7, wednesday, QTime(9, 0), QTime(9, 1), "unseen"),
                   capture(7, wednesday, QTime(17, 0), QTime(17, 1), "early")});
    // These two are preconditions: Monday must have left a departure time and picture behind,
    // otherwise the empty fields on Tuesday would prove nothing.
    ASSERT_EQ(w->m_pLineTimeOff->text(), QStringLiteral("17:45:00"));
    ASSERT_FALSE(w->m_pFacePicOff->m_picData.isEmpty());
    // The page keeps snapshots only of captures that came with one.
    QList<QJsonObject> kept;
    // Entries without the key give an undefined value, which is no string. Both Wednesday captures
    // drop out here and three snapshots remain.
    for (const QJsonObject &p : qAsConst(w->snapPictures))
        if (p.value("Background").isString())
            kept << p;
    w->snapPictures = kept;

    // The only capture, 08:10 to 08:11, fills the arrival side. The departure side must be emptied
    // of Monday's 17:45 and its picture.
    w->on_m_pBtnNextDay_clicked(); // Tuesday: one capture
    EXPECT_EQ(w->m_pLineTimeOn->text(), QStringLiteral("08:10:00"));
    EXPECT_FALSE(w->m_pFacePicOn->m_picData.isEmpty());
    EXPECT_EQ(w->m_pLineStateOff->text(), text(1228));
    EXPECT_TRUE(w->m_pLineTimeOff->text().isEmpty());
    EXPECT_TRUE(w->m_pFacePicOff->m_picData.isEmpty());

    // The start at 09:00 is after 08:30 and the end at 17:01 before 17:30. Times and states come
    // from the captures themselves, so they appear although no picture can.
    w->on_m_pBtnNextDay_clicked(); // Wednesday: late and early, no snapshots kept
    EXPECT_EQ(w->m_pLineTimeOn->text(), QStringLiteral("09:00:00"));
    EXPECT_EQ(w->m_pLineStateOn->text(), text(1226));
    EXPECT_TRUE(w->m_pFacePicOn->m_picData.isEmpty());
    EXPECT_EQ(w->m_pLineTimeOff->text(), QStringLiteral("17:01:00"));
    EXPECT_EQ(w->m_pLineStateOff->text(), text(1227));
    EXPECT_TRUE(w->m_pFacePicOff->m_picData.isEmpty());
}

TEST_F(DetailWindowTest, a_date_outside_the_range_is_refused)
{
    auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "a")});
    // Moves off the first date, so that staying on Tuesday can be told from falling back to the
    // start of the range.
    w->on_m_pBtnNextDay_clicked();
    w->m_pDateTime->setDate(kMonday.addDays(20));
    EXPECT_EQ(w->curIndex, 1);
    // The edit had already taken the refused date, 24 March, and must be set back to the date the
    // page shows.
    EXPECT_EQ(w->m_pDateTime->date(), kMonday.addDays(1));
    // Asserted, since the next line reads the popup's label.
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), text(3343));
}

TEST_F(DetailWindowTest, a_person_without_a_picture_leaves_the_duty_page_as_it_was)
{
    auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "a"), capture(7, kMonday, QTime(9, 0), QTime(9, 5), "b")});
    ASSERT_EQ(w->model->rowCount(), 2);
    // Taken away only after the window has opened, so Monday's rows and times are already on the
    // page when the step is made.
    w->personPictures.clear();
    w->on_m_pBtnNextDay_clicked();
    EXPECT_EQ(w->model->rowCount(), 2) << "the table still shows Monday";
    EXPECT_EQ(w->m_pLineTimeOn->text(), QStringLiteral("08:00:00"));
}

// The box and the rows drive each other: a click sets every row, and a single row changed in the
// model comes back as the state of the box.
TEST_F(DetailWindowTest, the_header_box_ticks_every_row_and_follows_single_ticks)
{
    auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "a"), capture(7, kMonday, QTime(9, 0), QTime(9, 5), "b"),
                   capture(7, kMonday, QTime(10, 0), QTime(10, 5), "c")});
    w->headerCheckBox->click();
    EXPECT_EQ(w->model->getChkLs(), (QList<int>{0, 1, 2}));
    w->model->setData(w->model->index(1, 0), Qt::Unchecked, KvAttendanceDetailTableModel::CheckRole);
    EXPECT_EQ(w->headerCheckBox->checkState(), Qt::PartiallyChecked);
    // From the partial state a click ticks everything again; only the click after that clears all
    // rows.
    w->headerCheckBox->click();
    EXPECT_EQ(w->headerCheckBox->checkState(), Qt::Checked);
    EXPECT_EQ(w->model->getChkLs().size(), 3);
    w->headerCheckBox->click();
    EXPECT_TRUE(w->model->getChkLs().isEmpty());
}

// The form's column widths ran past the 700-pixel window: the play buttons
// lay behind a horizontal scroll bar.
TEST_F(DetailWindowTest, every_column_and_its_play_button_fit_the_window)
{
    QList<QJsonObject> captures;
    for (int i = 0; i < 12; ++i) // more rows than the table shows: its vertical bar takes width too
        captures << capture(7, kMonday, QTime(8 + i, 0), QTime(8 + i, 5), QStringLiteral("c%1").arg(i));
    auto w = open(captures);
    w->show();
    QApplication::processEvents();
    // The table gets its final size only once its page is shown and the events are handled, so the
    // widths are read after this.
    w->openDuty();
    QApplication::processEvents();
    savePicture(w.get(), QStringLiteral("attendance_detail_many_rows"));

    QTableView *table = w->tableView;
    const int play = KvAttendanceDetailTableModel::ColumnPlay;
    // A maximum of 0 means there is nothing to scroll sideways. The next check confirms that the
    // right edge of the play column lies within the viewport.
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(table->columnViewportPosition(play) + table->columnWidth(play), table->viewport()->width());
    const QFontMetrics metrics = table->fontMetrics();
    // The style keeps this margin on both sides of a cell's text.
    const int textMargins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    for (int column : {KvAttendanceDetailTableModel::ColumnStart, KvAttendanceDetailTableModel::ColumnEnd}) {
        // Only the part before the first space, the date, is required to fit the column width; the
        // time after it is not measured.
        const QString date = w->model->index(0, column).data().toString().section(QLatin1Char(' '), 0, 0);
        EXPECT_GE(table->columnWidth(column), metrics.horizontalAdvance(date) + textMargins)
            << "the date of column " << column;
    }
    for (int column = 0; column < w->model->columnCount(); ++column) {
        const QString title = w->model->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(table->columnWidth(column), metrics.horizontalAdvance(title)) << title.toStdString();
    }

    // The button drawn in the visible cell is the one a click reaches.
    auto *delegate = qobject_cast<KvAttendanceDetailDelegate *>(table->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QSignalSpy played(delegate, &KvAttendanceDetailDelegate::playVideo);
    // visualRect() answers in viewport coordinates, so the press and release go to the viewport
    // and not to the table. They pass through the view to its delegate, unlike a direct call of
    // editorEvent().
    const QPoint centre = table->visualRect(w->model->index(1, play)).center();
    QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(played.first().first().toInt(), 1);
}

} // namespace

namespace {

// The date edit writes the shown date as the client's dates are written, in
// the fixed locale: on a German workstation it read 04.03.24.
TEST_F(DetailWindowTest, the_date_edit_writes_the_clients_date_pattern_whatever_the_workstation)
{
    // The members are initialised before the constructor body runs, so machine still holds the
    // workstation's locale when German becomes the default. The destructor puts back both the
    // locale and the date pattern however the test ends.
    struct German {
        QLocale machine;
        QString pattern = KvDate::s_DateFormat;
        German() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~German()
        {
            QLocale::setDefault(machine);
            KvDate::s_DateFormat = pattern;
        }
    } german;
    for (const QString &pattern : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM/dd/yyyy")}) {
        // The pattern is set before the window is made. With the two patterns, 4 March reads
        // 2024-03-04 and 03/04/2024.
        KvDate::s_DateFormat = pattern;
        auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "a")});
        EXPECT_EQ(w->m_pDateTime->text(), KvDate::toString(kMonday, pattern)) << pattern.toStdString();
        EXPECT_EQ(w->m_pDateTime->date(), kMonday);
    }
}

// A Persian interface shows the date in the Persian calendar, as the table's
// dates, and the edit still gives the Gregorian date back.
TEST_F(DetailWindowTest, a_persian_interface_shows_the_date_in_the_persian_calendar)
{
    // The language setting and the date pattern are shared by the whole process. The test reads
    // what it needs into local values, restores both, and only then checks.
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    const uint saved = language.defaultValue();
    const QString pattern = KvDate::s_DateFormat;
    language.setDefaultValue(KvDate::kPersianLanguageBit);
    KvDate::s_DateFormat = QStringLiteral("yyyy-MM-dd");
    auto w = open({capture(7, kMonday, QTime(8, 0), QTime(8, 5), "a")});
    const QString shown = w->m_pDateTime->text();
    // The Persian calendar affects the text alone; date() still holds the Gregorian 4 March.
    const QDate held = w->m_pDateTime->date();
    w->on_m_pBtnNextDay_clicked();
    const QString next = w->m_pDateTime->text();
    language.setDefaultValue(saved);
    KvDate::s_DateFormat = pattern;
    EXPECT_EQ(shown, QStringLiteral("1402-12-14")) << "4 March 2024";
    EXPECT_EQ(held, kMonday);
    // One step forward is one day in either calendar: 14 becomes 15, and curIndex goes from 0 to
    // 1.
    EXPECT_EQ(next, QStringLiteral("1402-12-15"));
    EXPECT_EQ(w->curIndex, 1);
}

TEST_F(DetailWindowTest, the_calendar_speaks_the_clients_language)
{
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    const uint saved = language.defaultValue();
    struct Case {
        uint flag;
        QLocale::Language calendar;
    };
    // Each language is one bit of the setting, and several bits may share a calendar language: 128
    // and 1024 both give Polish, 8192 and 16384 Portuguese, 2 and 65536 Chinese. The value 3 has
    // two bits set, matches no single language and gives English, as does 0x200000.
    for (const Case c : {Case{1, QLocale::English}, Case{2, QLocale::Chinese}, Case{4, QLocale::Russian},
                         Case{8, QLocale::German}, Case{16, QLocale::Ukrainian}, Case{32, QLocale::Italian},
                         Case{64, QLocale::Greek}, Case{128, QLocale::Polish}, Case{256, QLocale::French},
                         Case{512, QLocale::Spanish}, Case{1024, QLocale::Polish}, Case{2048, QLocale::Korean},
                         Case{4096, QLocale::Turkish}, Case{8192, QLocale::Portuguese},
                         Case{16384, QLocale::Portuguese}, Case{32768, QLocale::Dutch},
                         Case{65536, QLocale::Chinese}, Case{131072, QLocale::Japanese},
                         Case{0x200000, QLocale::English}, Case{3, QLocale::English}}) {
        language.setDefaultValue(c.flag);
        // No data is loaded and updateData() is not called, so the calendar must have its language
        // from the constructor. The flag is therefore set first.
        const KvAttendanceDetail w;
        ASSERT_NE(w.m_pDateTime->calendarWidget(), nullptr);
        EXPECT_EQ(w.m_pDateTime->calendarWidget()->locale().language(), c.calendar) << c.flag;
    }
    language.setDefaultValue(saved);
}

} // namespace
