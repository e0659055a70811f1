// The data analysis window: page buttons and their stack pages, the selected
// look, the face-statistics ticks, editions, and the opening from the
// attendance scene through the main window's page service.
#include "AnalysisTestAids.h"

#include "KvAppSettings.h"
#include "KvThemeResources.h"
#include "ResFun.h"
#include "KvAttendance.h"
#include "KvAttendanceDetailTableModel.h"
#include "KvAttendanceRecordOrCalculation.h"
#include "KvAttendanceTableModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvAttendanceDataAnalysis.h"
#include "kvAttendanceRequests.h"
#include "kvWaitingDialog.h"
#include "kvDataAnalysis.h"
#include "kvDataAnalysisCross.h"
#include "kvDataAnalysisFace.h"
#include "kvStatisticsLook.h"
#include "TextFitAids.h"

#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Builds a kvDataAnalysis window on the fixture's model and drives it through its buttons and its
// opening slots, then reads back the stack's current page, the buttons' "selected" property and
// the palette. A test calls makeWindow itself, so that edition flags, overrides and texts can be
// put in place before the window is built. Edition settings, the request hook and the texts are
// shared by the whole process, so TearDown or the test itself puts them back. The parameterised
// suites below reuse this fixture with one table row per case.
class AnalysisWindow : public analysistest::Fixture {
protected:
    void SetUp() override
    {
        analysistest::Fixture::SetUp();
        kvInitThemeResources();
        // The shared attendance models, as start-up installs them.
        KvAttendanceTableModel::installInRegistry();
        KvAttendanceDetailTableModel::installInRegistry();
    }
    void makeWindow()
    {
        window = std::make_unique<kvDataAnalysis>(nullptr, model.get());
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override
    {
        // The window was built on a raw pointer to the fixture's model, so it has to go before the
        // base class tears down.
        window.reset();
        // The hook set by the attendance test refers to a local of that test's body, which has
        // ended by now, so it is taken out before another test can send a request.
        kvattendancerequests::setSendHook(nullptr);
        kvstats::setEditionsOverride(nullptr);
        if (KvAppSettings *s = KvAppSettings::instance())
            s->isTolva = false;
        analysistest::Fixture::TearDown();
    }
    // Gives one entry per button, in button order. A property that was never set reads as false
    // here, so an untouched button and a deselected one look the same.
    QList<bool> selected() const
    {
        QList<bool> out;
        for (QPushButton *b : window->buttons())
            out << b->property("selected").toBool();
        return out;
    }
    // Ticks a face-statistics channel as the face page's tree does.
    void tickFace(quint64 channel) { model->setData(idx(ch(channel)), int(Qt::Checked), kvTree::FaceStatisticsRole); }

    std::unique_ptr<kvDataAnalysis> window;
};

TEST_F(AnalysisWindow, fresh_window_shows_the_face_page_with_the_face_button_selected)
{
    makeWindow();
    EXPECT_EQ(window->stack()->currentIndex(), kvDataAnalysis::FacePage);
    ASSERT_NE(window->facePage(), nullptr);
    EXPECT_EQ(window->stack()->currentWidget(), window->facePage());
    EXPECT_EQ(selected(), (QList<bool>{true, false, false, false, false, false}));
    // The list above cannot show this difference: a button that has not been selected yet carries
    // no "selected" property at all.
    EXPECT_FALSE(window->buttons()[1]->property("selected").isValid());
    for (QPushButton *b : window->buttons()) {
        EXPECT_EQ(b->objectName(), QStringLiteral("tabbutton"));
        EXPECT_EQ(b->size(), QSize(48, 48));
        EXPECT_TRUE(b->text().isEmpty());
    }
    EXPECT_EQ(window->buttons()[2]->toolTip(), QStringLiteral("T1377"));
    // Every icon the buttons switch between is a picture of the theme.
    for (const char *name : {"faceID/faceRec_on", "faceID/faceRec_off", "faceID/humanVehicle_on",
                             "faceID/humanVehicle_off", "faceID/Cross_on", "faceID/Cross_off", "faceID/heatmap_on",
                             "faceID/heatMap_off", "faceID/attendanceRec_on", "faceID/attendanceRec_off"})
        EXPECT_TRUE(QFile::exists(ResFun::GetPngResUrlByName(QLatin1String(name)))) << name;
    EXPECT_EQ(window->stack()->widget(kvDataAnalysis::CrossPage), window->crossPage());
    analysistest::savePicture(window.get(), "analysis_window_face");
}

// One button and what a click on it must do. Button and page numbers are separate: the cross
// button is number 2 but shows page 3, and the heat map button is number 3 but shows page 2.
struct ButtonRow {
    const char *name;
    int button;
    int page;
    // True for the face and the human and vehicle rows; the other four buttons must leave the
    // ticks alone.
    bool clearsFaceTicks;
};

class AnalysisButtons : public AnalysisWindow, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(AnalysisButtons, button_shows_its_page_and_only_face_pages_clear_face_ticks)
{
    const ButtonRow row = GetParam();
    makeWindow();
    // Leave the face page first, so that the face button also switches.
    window->buttons()[4]->click();
    // The tick is set after the first switch, so only the click under test can clear it.
    tickFace(101);
    // Without this check a tick that never took hold would pass for one that was cleared.
    ASSERT_NE(ch(101)->checkState(kvTree::FaceStatisticsRole), 0);
    window->buttons()[row.button]->click();
    EXPECT_EQ(window->stack()->currentIndex(), row.page);
    QList<bool> expected{false, false, false, false, false, false};
    expected[row.button] = true;
    EXPECT_EQ(selected(), expected);
    // Comparing the two truth values tests both directions: the tick must be gone where the row
    // says so and still be there where it does not.
    EXPECT_EQ(ch(101)->checkState(kvTree::FaceStatisticsRole) == 0, row.clearsFaceTicks);
}

// The last argument turns the row's name into the test's name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, AnalysisButtons,
                         ::testing::Values(ButtonRow{"face", 0, 0, true}, ButtonRow{"human_vehicle", 1, 1, true},
                                           ButtonRow{"cross", 2, 3, false}, ButtonRow{"heat_map", 3, 2, false},
                                           ButtonRow{"attendance", 4, 4, false},
                                           ButtonRow{"face_attendance", 5, 5, false}),
                         [](const ::testing::TestParamInfo<ButtonRow> &info) { return std::string(info.param.name); });

TEST_F(AnalysisWindow, the_face_attendance_button_shows_the_face_attendance_page_and_its_search_checks_run)
{
    makeWindow();
    // value() gives a null pointer when there are fewer than six buttons, which the next check
    // reports, where an index would run past the end.
    QPushButton *button = window->buttons().value(5);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("T1606"));
    button->click();
    KvAttendance *page = window->faceAttendancePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->stack()->currentWidget(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(selected(), (QList<bool>{false, false, false, false, false, true}));
    // The operator's first search without a person picture is refused by the page.
    ASSERT_NE(page->m_pBtnSearch, nullptr);
    // Empties any message left from earlier, so the text read after the click must come from this
    // search. The popup may not exist yet, hence the test for null.
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    page->m_pBtnSearch->click();
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), QStringLiteral("T1335"));
    analysistest::savePicture(window.get(), "analysis_window_face_attendance");
}

TEST_F(AnalysisWindow, attendance_opening_shows_the_record_tab_of_page_four_with_the_device)
{
    makeWindow();
    // Starts from the cross page, so the later check of the stack proves that the opening itself
    // switched pages.
    window->buttons()[2]->click();
    kvAttendanceDataAnalysis *attendance = window->attendancePage();
    ASSERT_NE(attendance, nullptr);
    EXPECT_EQ(window->stack()->widget(kvDataAnalysis::AttendancePage), attendance);
    attendance->OnAttendanceDataCalculationClick();
    // The calculation tab has to be in front first, otherwise finding the record tab afterwards
    // would prove nothing.
    ASSERT_EQ(attendance->currentPage(), 1);
    QStringList asked;
    // The zero timer fires only when an event loop runs again, so the wait is ended after this
    // hook has returned and not before the wait could begin.
    kvattendancerequests::setSendHook([&asked](DeviceIteminfo *d, const QString &path, const QJsonObject &body, int) {
        // One arg() call with three strings fills all places at once, so a percent sign in a
        // device name is not taken for another place.
        asked << QStringLiteral("%1 %2 %3").arg(d->m_name, path, body.value(QStringLiteral("msgType")).toString());
        // The page waits for the answer in its waiting dialog: end the wait
        // as the answer would, instead of sitting out its time-out.
        QTimer::singleShot(0, [] { Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg(); });
        return true;
    });
    // This flag is static and keeps its value from test to test, so it is set here and not taken
    // as found.
    Model_ServiceLocator::s_IsGetPersonnelManagement = false;
    DeviceIteminfo *dev = env.deviceById(2);
    window->onAttendanceBtnClicked();
    // The same order as the check below expects: the page is opened first, and only then is the
    // device handed to the tab in front.
    window->quickSetCurDevice(dev);
    EXPECT_EQ(window->stack()->currentIndex(), kvDataAnalysis::AttendancePage);
    EXPECT_EQ(selected(), (QList<bool>{false, false, false, false, true, false}));
    // The records tab takes the device; the calculation tab is not told.
    EXPECT_EQ(attendance->currentPage(), 0);
    EXPECT_EQ(attendance->recordPage()->currentDevice(), dev);
    EXPECT_EQ(attendance->calculationPage()->currentDevice(), nullptr);
    // The device's persons are asked for before its first search.
    EXPECT_EQ(asked, QStringList{dev->m_name + QStringLiteral(" /API/AI/AddedFaces/GetId AI_getAddedFacesId")});
    analysistest::savePicture(window.get(), "analysis_window_attendance");
}

TEST_F(AnalysisWindow, tolva_hides_the_attendance_button_but_still_opens_page_four)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    // Set before the window is built; TearDown clears it again.
    s->isTolva = true;
    makeWindow();
    EXPECT_FALSE(window->buttons()[4]->isVisible());
    EXPECT_FALSE(window->buttons()[5]->isVisible());
    window->onAttendanceBtnClicked();
    EXPECT_EQ(window->stack()->currentIndex(), kvDataAnalysis::AttendancePage);
    // The cross page of this edition offers three detection kinds, "Motion" first.
    auto *detection = window->crossPage()->findChild<QComboBox *>(QStringLiteral("comboBox_3"));
    EXPECT_EQ(detection->count(), 3);
    EXPECT_EQ(detection->currentText(), QStringLiteral("T2225"));
}

// A set of edition flags and the window colour that must follow from it.
struct EditionRow {
    const char *name;
    kvstats::Editions editions;
    QColor colour;
};

class AnalysisEditions : public AnalysisWindow, public ::testing::WithParamInterface<EditionRow> {};

TEST_P(AnalysisEditions, background_follows_the_first_set_edition_flag)
{
    const EditionRow row = GetParam();
    // The override is given as a pointer to the local row, which lives until the test body ends;
    // TearDown then puts null back.
    kvstats::setEditionsOverride(&row.editions);
    makeWindow();
    EXPECT_TRUE(window->autoFillBackground());
    // The Inactive group is named outright, so the result does not depend on whether the test
    // window has the focus.
    EXPECT_EQ(window->palette().color(QPalette::Inactive, QPalette::Window), row.colour);
}

// Builds a flag set in one expression for the table below. The order is grey, silver, charcoal,
// dark; with all four set grey must win, and with silver and dark set silver must win.
kvstats::Editions editions(bool grey, bool silver, bool charcoal, bool dark)
{
    kvstats::Editions e;
    e.grey = grey;
    e.silver = silver;
    e.charcoal = charcoal;
    e.dark = dark;
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnalysisEditions,
    ::testing::Values(EditionRow{"plain", editions(false, false, false, false), QColor(214, 226, 236)},
                      EditionRow{"grey_wins", editions(true, true, true, true), QColor(119, 119, 119)},
                      EditionRow{"silver_before_dark", editions(false, true, false, true), QColor(185, 185, 185)},
                      EditionRow{"charcoal", editions(false, false, true, false), QColor(73, 73, 73)},
                      EditionRow{"dark", editions(false, false, false, true), QColor(83, 83, 83)}),
    [](const ::testing::TestParamInfo<EditionRow> &info) { return std::string(info.param.name); });

TEST_F(AnalysisWindow, the_edition_string_picks_the_window_colour)
{
    // The last two rows expect the same colour as the first, so a string without a colour of its
    // own gives the plain background.
    const struct {
        const char *edition;
        QColor colour;
    } rows[] = {
        // The eight colour editions: gold, ruby, slate, graphite, maroon, jade, violet, tangerine.
        {"lumivest", QColor(214, 226, 236)}, {"DARVO", QColor(119, 119, 119)},  {"TREVIK", QColor(185, 185, 185)},
        {"CHARCOAL", QColor(73, 73, 73)},    {"RUSKEL", QColor(83, 83, 83)},    {"BRIGGAN", QColor(234, 234, 234)},
        {"PALLUM", QColor(211, 229, 218)},   {"OSKARY", QColor(221, 208, 231)}, {"CENDRIX", QColor(242, 225, 207)},
        {"TOLVA", QColor(214, 226, 236)},    {"GREY", QColor(214, 226, 236)},
    };
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        // Has to come before makeWindow; each row therefore gets a new window.
        s->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        makeWindow();
        EXPECT_EQ(window->palette().color(QPalette::Inactive, QPalette::Window), row.colour);
        // Removes the old window before the next round changes the settings, since makeWindow
        // alone would build the new one while the old still exists.
        window.reset();
    }
    // Puts the first row's string back for the tests that follow, as TearDown does not undo it.
    s->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

} // namespace

// The four statistics pages in the client's English texts, at the window's
// size on a 1280 x 800 screen: every label, button and combo box entry reads
// whole (tests on numbered texts cannot see a cut).
TEST_F(AnalysisWindow, the_statistics_pages_read_whole_in_english)
{
    // The other cases of the program read numbered texts again.
    struct NumberedAgain {
        // A destructor does this because a failed ASSERT returns from the body at once, and the
        // numbered texts must come back on that way out too.
        ~NumberedAgain() { kvtest::reloadNumberedTexts(); }
    } numberedAgain;
    textfit::loadEnglish();
    // If the language file were not loaded, the fit checks below would measure other texts and
    // could pass for no reason.
    ASSERT_EQ(LoadStringFromID(475), QStringLiteral("Search")) << "the English language file";
    makeWindow();
    const struct {
        int button;
        const char *picture;
    } pages[] = {{0, "analysis_english_face"},
                 {1, "analysis_english_human_vehicle"},
                 {2, "analysis_english_cross"},
                 {3, "analysis_english_heat_map"}};
    for (const auto &p : pages) {
        window->buttons()[p.button]->click();
        QWidget *page = window->stack()->currentWidget();
        // Lets pending layout and resize events run, so that the sizes measured next are final.
        QApplication::processEvents();
        EXPECT_EQ(textfit::cutTexts(*page), QString()) << p.picture;
        // Every entry of a combo box, not only the one shown, fits its field.
        for (QComboBox *c : page->findChildren<QComboBox *>()) {
            // Visibility is asked relative to the page, so boxes the page itself has hidden are
            // left out.
            if (!c->isVisibleTo(page))
                continue;
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            // The style gives the part of the box that holds the text, without arrow and frame. An
            // entry may be at most this wide.
            const int room =
                c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
            for (int i = 0; i < c->count(); ++i)
                EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(i)), room)
                    << p.picture << " " << c->objectName().toStdString() << ": " << c->itemText(i).toStdString();
        }
        page->grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(p.picture) + QStringLiteral(".png"));
    }
}

// The cross page's rows are spaced like the other pages' rows: no label
// touches its box and no box the one below it.
TEST_F(AnalysisWindow, the_cross_page_rows_keep_their_spacing)
{
    makeWindow();
    window->buttons()[2]->click();
    QWidget *page = window->crossPage();
    QApplication::processEvents();
    // Listed from top to bottom, and each label below belongs to the box at the same index; the
    // spacing check between neighbours relies on this order.
    const char *boxes[] = {"comboBox_5", "comboBox", "comboBox_3", "comboBox_4"};
    const char *labels[] = {"m_labChartType", "m_labType", "m_labDetectionType", "m_labCrossType"};
    QWidget *above = nullptr;
    for (int i = 0; i < 4; ++i) {
        auto *box = page->findChild<QWidget *>(QLatin1String(boxes[i]));
        auto *label = page->findChild<QWidget *>(QLatin1String(labels[i]));
        ASSERT_NE(box, nullptr) << boxes[i];
        ASSERT_NE(label, nullptr) << labels[i];
        // right() is the last pixel inside the label. A label at x 10 with width 50 ends at 59, so
        // the first free pixel is 60 and the box must start at 61 or later, which leaves at least
        // one empty pixel.
        EXPECT_LT(label->geometry().right() + 1, box->geometry().left()) << labels[i];
        // The first box has nothing above it.
        if (above) {
            EXPECT_LT(above->geometry().bottom() + 1, box->geometry().top()) << boxes[i];
        }
        above = box;
    }
    EXPECT_GT(page->layout()->contentsMargins().left(), 0);
}
