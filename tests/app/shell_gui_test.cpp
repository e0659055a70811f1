#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvClientStyleSheet.h"
#include "KvClock.h"
#include "KvCloseFlash.h"
#include "KvCutRecordings.h"
#include "KvShellWidgets.h"
#include "KvHomepage.h"
#include "KvCustomEvent.h"
#include "KvImageButtons.h"
#include "KvClientSvgPushBtn.h"
#include "KvControlEditions.h"
#include "KvPushButton.h"
#include "KvShownMessage.h"
#include "kvLocalDiskMng.h"
#include "KvShellServices.h"
#include "KvTab.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"
#include "ShellTestInstall.h"
#include "KvThemeResources.h"
#include "KvWindBase.h"
#include "KvDbExportFile.h"
#include "../database/DbTestSupport.h"
#include "KvWindowStatus.h"
#include "KvXPComboBox.h"
#include "Dialog_Alarm.h"
#include "Dialog_Base.h"
#include "Widget_DialogBase.h"
#include "KvDialogRunner.h"
#include "DeviceIteminfo.h"
#include "Model_MsgHelper.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "SelChannelWidget.h"
#include "TitleBar.h"
#include "devBase.h"
#include "kvpopupwidget.h"
#include "KvToolTipClear.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QDesktopWidget>
#include <QCheckBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextStream>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

class Shell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_appDir = shelltest::useTestInstall();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }
    void SetUp() override
    {
        QFile::remove(*GlobalArg::statusConfigPath());
        KvShellServices::instance()->setRightsSource(nullptr);
    }
    static QString s_appDir;
};
QString Shell::s_appDir;

QString savePicture(QWidget *w, const QString &name) { return kvtest::savePicture(w->grab().toImage(), name); }

// The home page as an edition draws it, shown at the tests' size.
std::unique_ptr<KvHomepage> homePageOf(const char *edition)
{
    KvAppSettings::instance()->InitCampany(QString::fromLatin1(edition), QStringLiteral("1.0.0"), false, false);
    auto page = std::make_unique<KvHomepage>();
    page->resize(1280, 700);
    page->show();
    return page;
}

int tabsWithKey(MainWindow &w, const QString &key)
{
    int n = 0;
    for (int i = 0; i < w.titleBar()->count(); ++i) {
        auto *page = static_cast<QWidget *>(w.titleBar()->getData(i).value<void *>());
        if (page && page->objectName() == key)
            ++n;
    }
    return n;
}

} // namespace

// ---- home page visibility -------------------------------------------------------------

struct VisibilityCase {
    const char *name;
    bool KvAppSettings::*edition;
    bool allRights;
    QList<int> shown;
};

class HomeVisibility : public Shell, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(HomeVisibility, buttons_follow_rights_and_edition)
{
    const VisibilityCase c = GetParam();
    KvAppSettings editions;
    if (c.edition)
        editions.*(c.edition) = true;
    const KvUserRights rights = c.allRights ? KvUserRights::superUser() : KvUserRights{};
    const QMap<int, bool> v = homeButtonVisibility(rights, true, editions);
    QList<int> shown;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        if (it.value())
            shown << it.key();
    EXPECT_EQ(shown, c.shown) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Editions, HomeVisibility,
    ::testing::Values(
        VisibilityCase{"neutral_all_rights", &KvAppSettings::isNormal, true,
                       {0, 1, 3, 6, 7, 9, 10, 11, 13, 15, 18, 19, 20, 21, 22}},
        VisibilityCase{"no_rights_five_buttons", &KvAppSettings::isNormal, false, {0, 1, 9, 10, 11}},
        VisibilityCase{"other_edition_hides_topology", nullptr, true, {0, 1, 3, 6, 7, 9, 10, 11, 13, 15, 18, 19, 20, 22}},
        VisibilityCase{"corvane_security_shows_attendance", &KvAppSettings::isCorvaneSecurity, false,
                       {0, 1, 9, 10, 11, 16}},
        VisibilityCase{"tolva_hides_scene_and_maps", &KvAppSettings::isTolva, true, {0, 1, 3, 6, 7, 9, 10, 11, 15, 18, 19}},
        VisibilityCase{"brelva_hides_maps", &KvAppSettings::isBrelva, true, {0, 1, 3, 6, 7, 9, 10, 11, 15, 18, 19, 20}}),
    [](const auto &info) { return std::string(info.param.name); });

// Counts the P2P helper's status events that reach a window.
class P2pStatusWatch : public QObject {
public:
    int seen = 0;
    QString last;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (int(e->type()) == int(CustomEventType::P2PNetStatus)) {
            ++seen;
            last = static_cast<QDevDataEvent *>(e)->text;
        }
        return false;
    }
};

TEST_F(Shell, the_p2p_helpers_status_reaches_the_main_window_while_it_lives)
{
    P2pStatusWatch watch;
    {
        MainWindow window;
        window.installEventFilter(&watch);
        devBase::P2PNetStatusCallback(R"({"status":"connect failed"})", nullptr);
        devBase::P2PNetStatusCallback(R"({"status":"success"})", nullptr);
        ASSERT_TRUE(kvtest::waitUntil([&] { return watch.seen == 2; }, 5000));
        EXPECT_EQ(watch.last, QStringLiteral(R"({"status":"success"})"));
    }
    // Reports after the window went are dropped, not posted to a dead receiver.
    devBase::P2PNetStatusCallback(R"({"status":"success"})", nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.seen, 2);
}

TEST_F(Shell, ai_switch_off_hides_ai_search)
{
    KvAppSettings editions;
    EXPECT_FALSE(homeButtonVisibility(KvUserRights::superUser(), false, editions).value(15));
}

TEST_F(Shell, home_page_follows_a_change_of_user_and_shows_descriptions)
{
    KvHomepage page;
    page.resize(1280, 700);
    page.show();
    EXPECT_TRUE(page.button(6)->isVisibleTo(&page));
    KvShellServices::instance()->setRightsSource([] { return KvUserRights{}; });
    EXPECT_FALSE(page.button(6)->isVisibleTo(&page));
    EXPECT_TRUE(page.button(0)->isVisibleTo(&page));
    page.showInfo(0);
    EXPECT_EQ(page.infoText(), LoadStringFromID(633));
    EXPECT_FALSE(page.infoText().isEmpty());
    page.showInfo(16);
    EXPECT_TRUE(page.infoText().isEmpty());
    page.clearInfo(0);
    EXPECT_FALSE(page.infoVisible());
    QSignalSpy opened(&page, &KvHomepage::openPageRequest);
    page.openPage(11);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 11);
}

TEST_F(Shell, the_sevrin_home_page_shows_the_firms_web_address_as_a_link)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("function-customize/WebLink"),
                                               QStringLiteral("https://firm.example/"));
    const struct {
        const char *edition;
        bool shown;
    } rows[] = {{"lumivest", false}, {"SEVRIN", true}, {"TOLVA", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        const std::unique_ptr<KvHomepage> page = homePageOf(row.edition);
        auto *link = page->findChild<QLabel *>(QStringLiteral("m_pLablink"));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->isVisible(), row.shown);
        if (row.shown) {
            EXPECT_EQ(link->text(), QStringLiteral("<a href=\"https://firm.example/\">https://firm.example/</a>"));
            EXPECT_FALSE(link->openExternalLinks());
        }
    }
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("function-customize/WebLink"), QString());
    settings->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

// The home page's ground under the client's style sheet: the edition's colour
// where the edition has one, the theme's own ground otherwise.
TEST_F(Shell, the_home_page_ground_is_the_editions_colour)
{
    KvAppSettings *settings = KvAppSettings::instance();
    const struct {
        const char *edition;
        QColor ground;
    } rows[] = {{"HARLEN", QColor(119, 119, 119)}, {"FERROW", QColor(185, 185, 185)},
                {"DRIMEL", QColor(236, 236, 236)}, {"PELLORIN", QColor(83, 83, 83)},
                {"lumivest", QColor(0x2b, 0x2e, 0x33)}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        const std::unique_ptr<KvHomepage> page = homePageOf(row.edition);
        QCoreApplication::processEvents();
        const QImage shot = page->grab().toImage();
        // Within the page's margin, beside the panels.
        EXPECT_EQ(shot.pixelColor(4, 350), row.ground);
        if (QByteArray(row.edition) == "HARLEN")
            kvtest::savePicture(shot, QStringLiteral("home_page_harlen.png"));
    }
    settings->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

// ---- push button and tab ----------------------------------------------------------------------

TEST_F(Shell, push_button_cuts_frames_from_the_picture)
{
    QImage strip(48, 16, QImage::Format_ARGB32);
    strip.fill(Qt::red);
    const QString path = s_appDir + "/strip.png";
    ASSERT_TRUE(strip.save(path));
    KvPushButton b;
    b.setResName(path, 3);
    EXPECT_EQ(b.frameSize(), QSize(16, 16));
    EXPECT_EQ(b.size(), QSize(16, 16));
    b.setToolTip("kept");
    b.setResName(path, QSize(16, 16), QString());
    EXPECT_EQ(b.toolTip(), "kept");
}

// The title bar's eight picture buttons are the client's tiled button: one
// tile of four as their size, the hover tile under the pointer.
TEST_F(Shell, title_bar_buttons_show_one_tile_of_four)
{
    TitleBar bar;
    const QList<KvClientSvgPushBtn *> buttons = bar.findChildren<KvClientSvgPushBtn *>();
    ASSERT_EQ(buttons.size(), 8);
    const QPixmap close(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/close"), true, QStringLiteral("svg")));
    ASSERT_FALSE(close.isNull());
    KvClientSvgPushBtn *closeButton = bar.findChild<KvClientSvgPushBtn *>(QStringLiteral("CloseButton"));
    ASSERT_NE(closeButton, nullptr);
    EXPECT_EQ(closeButton->size(), QSize(close.width() / 4, close.height()));
    for (KvClientSvgPushBtn *b : buttons) {
        EXPECT_EQ(b->state(), KvClientSvgPushBtn::Normal) << b->toolTip().toStdString();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(b, &enter);
        EXPECT_EQ(b->state(), KvClientSvgPushBtn::Hover) << b->toolTip().toStdString();
    }
}

TEST_F(Shell, home_tab_never_asks_to_close)
{
    KvTab home(QString(), QString(), LoadStringFromID(1041), nullptr, true, true);
    KvTab other(QString(), QString(), LoadStringFromID(131), nullptr, true, true);
    QSignalSpy homeSpy(&home, &KvTab::removeTab);
    QSignalSpy otherSpy(&other, &KvTab::removeTab);
    home.closeBtnClicked();
    other.closeBtnClicked();
    EXPECT_EQ(homeSpy.size(), 0);
    EXPECT_EQ(otherSpy.size(), 1);
}

TEST_F(Shell, disabled_tab_keeps_disabled_status)
{
    KvTab tab(QString(), QString(), "x", nullptr, false, false);
    EXPECT_EQ(tab.status(), KvTab::Current);
    tab.setEnabled(false);
    tab.setPressed(true);
    EXPECT_EQ(tab.status(), KvTab::Disabled);
    tab.setEnabled(true);
    EXPECT_EQ(tab.status(), KvTab::Normal);
    EXPECT_FALSE(tab.closeButtonShown());
}

// The hover, press and release of a tab: the close button shows only on a
// closable tab; a tab without text shows no tool tip.
TEST_F(Shell, a_tab_offers_its_close_button_and_tool_tip_only_when_it_has_them)
{
    const struct {
        const char *text;
        bool closable;
    } rows[] = {{"Live View", true}, {"Live View", false}, {"", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.text) + (row.closable ? " closable" : " fixed"));
        QWidget strip;
        strip.resize(300, 56);
        KvTab tab(QString(), QString(), QString::fromLatin1(row.text), &strip, row.closable, true);
        tab.setGeometry(100, 0, 56, 56);
        strip.show();
        kvtest::clearToolTip();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&tab, &enter);
        EXPECT_EQ(tab.status(), KvTab::Hover);
        EXPECT_EQ(tab.closeButtonShown(), row.closable);
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(row.text));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&tab, &leave);
        EXPECT_FALSE(tab.closeButtonShown());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tab, &press);
        EXPECT_EQ(tab.status(), KvTab::Current);
        EXPECT_EQ(tab.closeButtonShown(), row.closable);
    }
    kvtest::clearToolTip();
}

// A drag moves a movable tab sideways only; let go, it slides back into its
// slot.
TEST_F(Shell, a_dragged_tab_moves_sideways_and_slides_back_into_its_slot)
{
    QWidget strip;
    strip.resize(400, 56);
    KvTab tab(QString(), QString(), QStringLiteral("Log"), &strip, true, true);
    tab.setGeometry(100, 0, 56, 56);
    strip.show();
    const QRect slot = tab.restingRect();
    ASSERT_EQ(slot, QRect(100, 0, 56, 56));
    QSignalSpy moved(&tab, &KvTab::moveTab);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tab, &press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 35), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tab, &drag);
    EXPECT_EQ(tab.pos(), QPoint(130, 0));
    EXPECT_EQ(tab.restingRect(), slot) << "the slot stays while the tab is held";
    EXPECT_EQ(moved.size(), 1);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 35), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&tab, &release);
    EXPECT_TRUE(kvtest::waitUntil([&] { return tab.geometry() == slot; }, 5000));
    EXPECT_EQ(tab.status(), KvTab::Current);
}

// The live-view tab's title of the Pellorin edition: read-only until a
// double-click, cut to twenty characters, read-only again when it loses the
// focus.
TEST_F(Shell, the_live_tabs_title_is_edited_on_double_click_and_cut_to_twenty_characters)
{
    KvAppSettings *settings = KvAppSettings::instance();
    settings->InitCampany(QStringLiteral("PELLORIN"), QStringLiteral("1.0.0"), false, false);
    {
        KvTab tab(QString(), QString(), LoadStringFromID(131), nullptr, true, true);
        tab.setAddEnable(true, QStringLiteral("1"), QStringLiteral("Mainview"), QStringLiteral("Lobby"));
        auto *edit = tab.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(tab.getTitleName(), QStringLiteral("Lobby"));
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &twice);
        EXPECT_FALSE(edit->isReadOnly());
        edit->setText(QStringLiteral("Entrance hall cameras")); // 21 characters
        EXPECT_EQ(tab.getTitleName(), QStringLiteral("Entrance hall camera"));
        edit->setText(QStringLiteral("North gate and car park")); // 23
        EXPECT_EQ(tab.getTitleName(), QStringLiteral("North gate and car p"));
        // A title of 名 or 😀 (two units each) of 19, 20 and 21 units keeps the
        // whole letters that fit and says so; half a 😀 was kept before.
        for (const std::string &letter : kvtest::wideLetters()) {
            const QString one = QString::fromStdString(letter);
            for (int units : {19, 20, 21}) {
                SCOPED_TRACE(std::to_string(units) + " units of " + std::to_string(one.size()) + "-unit letters");
                QString typed = QString(units % one.size(), QLatin1Char('a')) + one.repeated(units / one.size());
                kvtest::clearToolTip();
                edit->setText(typed);
                const QString kept = units <= 20 ? typed : typed.left(typed.size() - one.size());
                EXPECT_EQ(tab.getTitleName(), kept);
                if (units > 20)
                    EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::text() == LoadStringFromID(4550).arg(20); },
                                                  5000))
                        << QToolTip::text().toStdString();
            }
        }
        kvtest::clearToolTip();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->styleSheet(), QStringLiteral("border-width:0; background:transparent; color:#ffffff"));
    }
    settings->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

// ---- sub windows --------------------------------------------------------------------------------

// A sub window follows the main window's lock and unlock.
TEST_F(Shell, a_sub_window_locks_and_unlocks_with_the_main_window)
{
    MainWindow window;
    auto *sub = new KvWindBase(nullptr, true);
    sub->setSubWindowFlag();
    window.subWindows().append(sub);
    window.LockResponseBase();
    EXPECT_TRUE(window.isLocked());
    EXPECT_TRUE(sub->isLocked());
    window.UnlockResponseBase();
    EXPECT_FALSE(window.isLocked());
    EXPECT_FALSE(sub->isLocked());
    sub->closeWindBase();
    EXPECT_FALSE(window.subWindows().contains(sub));
}

// The alarm list moved into a tab comes back into its band when restored:
// its tab has no close button and the list is never destroyed.
TEST_F(Shell, the_alarm_list_tab_returns_to_its_band_and_lives_on)
{
    MainWindow window;
    window.resize(1280, 800);
    QPointer<KvDockWidget> dock = window.alarmDock();
    window.btnMaxClicked();
    ASSERT_GE(window.pageStack()->indexOf(dock), 0);
    KvTab *alarmTab = nullptr;
    for (KvTab *t : window.titleBar()->findChildren<KvTab *>())
        if (t->data().value<void *>() == static_cast<QWidget *>(dock.data()))
            alarmTab = t;
    ASSERT_NE(alarmTab, nullptr);
    EXPECT_FALSE(alarmTab->closable());
    window.btnRestoreClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dock.isNull());
    EXPECT_LT(window.pageStack()->indexOf(dock), 0);
    EXPECT_EQ(dock->parentWidget(), &window);
    EXPECT_TRUE(dock->isVisibleTo(&window));
    EXPECT_EQ(dock->geometry().bottom(), window.height() - 2);
}

// Closing a sub window that holds the alarm list gives the list back to the
// main window, which puts it back into its band at the bottom.
TEST_F(Shell, closing_a_sub_window_gives_the_alarm_list_back_to_the_main_window)
{
    MainWindow window;
    window.resize(1280, 800);
    window.btnMaxClicked(); // the alarm list moves into a tab
    KvDockWidget *dock = window.alarmDock();
    int tab = -1;
    for (int i = 0; i < window.titleBar()->count(); ++i)
        if (window.titleBar()->getData(i).value<void *>() == static_cast<QWidget *>(dock))
            tab = i;
    ASSERT_GE(tab, 0);
    // As a drag of its tab out of the main window and a drop outside every title bar.
    ASSERT_TRUE(window.removeDragTab(tab, false));
    auto *sub = new KvWindBase(nullptr, true);
    sub->setSubWindowFlag();
    window.subWindows().append(sub);
    dock->setParent(sub);
    sub->insertTab(0, dock, QString(), QString(), LoadStringFromID(4), false);
    ASSERT_GE(sub->pageStack()->indexOf(dock), 0);
    QSignalSpy restored(&window, &KvWindBase::RestoreClickedAlarm);
    sub->closeWindBase();
    EXPECT_EQ(restored.size(), 1);
    EXPECT_FALSE(window.subWindows().contains(sub));
    EXPECT_EQ(dock->parentWidget(), &window);
    EXPECT_LT(window.pageStack()->indexOf(dock), 0) << "back in its band, not in a tab";
    EXPECT_EQ(dock->geometry().bottom(), window.height() - 2);
    EXPECT_EQ(dock->width(), window.width());
}

// ---- about --------------------------------------------------------------------------------------

// The about dialog has a close of its own, which is also how it ends where
// no window manager frames windows (the dialog frame leaves Escape alone).
TEST_F(Shell, the_about_dialog_ends_with_its_own_close)
{
    TitleBar bar;
    bool ran = false;
    bool closeShown = false;
    int stillOpenAfterEscape = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        ran = true;
        dialog->show();
        QToolButton *close = dialog->getDialogTitle()->closeButton();
        closeShown = close->isVisible() && dialog->rect().contains(close->geometry().translated(
                                                   dialog->getDialogTitle()->pos()));
        QTest::keyClick(dialog, Qt::Key_Escape);
        stillOpenAfterEscape = dialog->isVisible();
        savePicture(dialog, QStringLiteral("about_dialog.png"));
        QSignalSpy finished(dialog, &QDialog::finished);
        close->click();
        return finished.isEmpty() ? 0 : finished.first().value(0).toInt();
    });
    bar.openAbout();
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(closeShown);
    EXPECT_TRUE(stillOpenAfterEscape);
}

// The start-up notice of the recordings a killed run left: those the next
// start recovered, and those whose disk it could not reach or write yet. A
// box the operator closes, naming every file whole (the waiting ones with
// their folders, cut in the middle when long); eight files of a kind by
// name, then how many more.
TEST_F(Shell, the_recovered_recordings_notice_names_each_file_whole)
{
    QStringList recovered;
    for (int i = 1; i <= 10; ++i)
        recovered << QStringLiteral("/records/20240305/%1_Camera %1_2024030508%2.mp4").arg(i).arg(i, 4, 10, QLatin1Char('0'));
    const QString deepFolder = QStringLiteral("/media/operator/Second record disk/Lumivest/records/Schedule/20240305");
    QStringList waiting;
    for (int i = 11; i <= 19; ++i)
        waiting << QStringLiteral("%1/%2_Loading bay north_2024030508%3.mp4").arg(deepFolder).arg(i).arg(i, 4, 10, QLatin1Char('0'));
    struct Case {
        const char *picture;
        QStringList recovered;
        QStringList waiting;
        int title;
        QStringList shown;
        QStringList notShown;
    };
    const Case cases[] = {
        {"recovered_recordings_notice.png", recovered, {}, 3723,
         {QStringLiteral("8_Camera 8_20240305080008.mp4"), QStringLiteral("(+2)")},
         {QStringLiteral("9_Camera 9"), QStringLiteral("/records/")}},
        {"waiting_recordings_notice.png", {}, waiting.mid(0, 2), 3725,
         {QStringLiteral("12_Loading bay north_20240305080012.mp4"), QStringLiteral("/media/operator/")},
         {QStringLiteral("Camera")}},
        {"recovered_and_waiting_recordings_notice.png", recovered.mid(0, 1), waiting, 3723,
         {QStringLiteral("1_Camera 1_20240305080001.mp4"), QStringLiteral("18_Loading bay north"), QStringLiteral("(+1)")},
         {QStringLiteral("19_Loading bay north")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        const QString text = kvcutrec::message(c.recovered, c.waiting);
        const QString title = kvcutrec::messageTitle(c.recovered, c.waiting);
        bool ran = false;
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            ran = true;
            dialog->show();
            QCoreApplication::processEvents();
            savePicture(dialog, QLatin1String(c.picture));
            auto *box = dialog->findChild<Widget_ConfirmBox *>();
            EXPECT_NE(box, nullptr);
            if (!box)
                return -1;
            QLabel *label = box->messageLabel();
            EXPECT_EQ(label->text(), text);
            // Every line shows whole inside the box.
            const QFontMetrics fm(label->font());
            for (const QString &line : text.split(QLatin1Char('\n')))
                EXPECT_LE(fm.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
            EXPECT_TRUE(dialog->rect().contains(label->mapTo(dialog, label->rect().bottomRight())));
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_FALSE(box->cancelButton()->isHidden());
            return 0;
        });
        kvshell::notice(text, title, nullptr);
        kvwidgets::setDialogRunner(nullptr);
        ASSERT_TRUE(ran);
        EXPECT_EQ(title, LoadStringFromID(c.title));
        EXPECT_EQ(text.contains(LoadStringFromID(3720).section(QLatin1Char('\n'), 0, 0)), !c.recovered.isEmpty());
        EXPECT_EQ(text.contains(LoadStringFromID(3724).section(QLatin1Char('\n'), 0, 0)), !c.waiting.isEmpty());
        for (const QString &s : c.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString();
        for (const QString &s : c.notShown)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
}

// ---- the message pop-up ----------------------------------------------------------------------

// A snapshot's notice shows the link to the saved picture readable on the
// theme's pop-up: the link's colour stands out from the ground, and its
// text lies inside the window.
TEST_F(Shell, the_snapshot_notice_shows_its_path_readable)
{
    Model_MsgHelper messages;
    const QString path = QStringLiteral("/home/operator/Lumivest/picture/Manual Capture/20240305/1_0_Simulated "
                                        "recorder_Camera 1_20240305100000_1.png");
    messages.setMsg(path, true, 1, false, 60000, true);
    Widget_Popup *notice = messages.popup();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    QApplication::processEvents();
    const QImage shot = notice->grab().toImage();
    kvtest::savePicture(shot, QStringLiteral("snapshot_notice.png"));
    QLabel *link = notice->textLabel();
    ASSERT_TRUE(link->isVisible());
    const QRect inside = QRect(link->mapTo(notice, QPoint(0, 0)), link->size());
    EXPECT_TRUE(notice->rect().contains(inside));
    // The link's visible text fits its label and its colour stands out.
    QTextDocument html;
    html.setHtml(link->text());
    EXPECT_LE(link->fontMetrics().horizontalAdvance(html.toPlainText()), link->width());
    const QRgb ground = shot.pixel(inside.left() + 1, inside.top() + 1);
    QRgb ink = ground;
    double best = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const double c = kvtest::contrastRatio(shot.pixel(x, y), ground);
            if (c > best) {
                best = c;
                ink = shot.pixel(x, y);
            }
        }
    EXPECT_GE(best, 4.5) << "link " << QColor(ink).name().toStdString() << " on " << QColor(ground).name().toStdString();
    notice->closeResponse();
}

// The bar's user, resolution and tab menus are the client's menus: the
// edition that frames menus frames them too, and a close request only hides.
TEST_F(Shell, the_title_bar_menus_are_the_clients_menus_in_the_menu_framing_edition)
{
    KvControlEditions editions;
    editions.harlund = true;
    kvSetControlEditionsOverride(&editions);
    {
        KvWindBase window(nullptr, true);
        TitleBar *bar = window.titleBar();
        const QList<QMenu *> menus{bar->userMenu(), bar->sizeMenu(), bar->tabMenu()};
        for (QMenu *menu : menus) {
            ASSERT_TRUE(qobject_cast<kvPopMenuWidget *>(menu)) << menu->metaObject()->className();
            EXPECT_TRUE(menu->styleSheet().contains(QLatin1String("#23a3a4")));
        }
        ASSERT_EQ(bar->sizeMenu()->actions().size(), 3);
        EXPECT_FALSE(bar->sizeMenu()->actions().at(0)->isVisible()) << "1024 x 768 stays hidden";
        QPointer<QMenu> user = bar->userMenu();
        user->show();
        user->close();
        EXPECT_TRUE(user) << "closing the menu keeps it";
        EXPECT_FALSE(user->isVisible());
    }
    kvSetControlEditionsOverride(nullptr);
}

// ---- tab strip ---------------------------------------------------------------------------------

TEST_F(Shell, overflowing_tabs_go_to_the_menu_and_come_back_after_home)
{
    KvWindBase window(nullptr, true);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    TitleBar *bar = window.titleBar();
    bar->fixFirstTab(true);
    QList<QWidget *> pages;
    for (int i = 0; i < 25; ++i) {
        auto *page = new QWidget;
        page->setObjectName(QString("page%1").arg(i));
        pages << page;
        window.insertTab(i == 0 ? 0 : bar->count(), page, QString(), QString(), QString("Page %1").arg(i), false);
    }
    QApplication::processEvents();
    ASSERT_EQ(bar->count(), 25);
    EXPECT_TRUE(bar->dropDownButton()->isVisible());
    ASSERT_LT(bar->visibleTabNum(), 25);
    EXPECT_EQ(bar->tabMenu()->actions().size(), 25 - bar->visibleTabNum());
    QAction *last = bar->tabMenu()->actions().last();
    const QString chosen = last->text();
    const int chosenPage = chosen.mid(5).toInt();
    last->trigger();
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(bar->getText(1), chosen);
    EXPECT_EQ(window.getCurrentWidget(), pages[chosenPage]);
    EXPECT_LT(1, bar->visibleTabNum());

    // Removing the current tab selects the one before it.
    bar->setCurrentIndex(3);
    QWidget *before = static_cast<QWidget *>(bar->getData(2).value<void *>());
    emit bar->tabCloseRequested(3);
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_EQ(window.getCurrentWidget(), before);
}

namespace {
// Whether every tab of the strip stands in its slot: the first at `origin`,
// each next one `pitch` further. `resting` takes the slots the tabs are
// sliding to (a removal made with the slide).
bool stripLaidOut(TitleBar *bar, int origin, int pitch, bool resting, QString *why)
{
    *why = QStringLiteral("tabs at");
    bool laidOut = true;
    for (int i = 0; i < bar->count(); ++i) {
        const int x = (resting ? bar->tabAt(i)->restingRect() : bar->tabAt(i)->geometry()).x();
        *why += QStringLiteral(" %1").arg(x);
        laidOut = laidOut && x == origin + i * pitch;
    }
    return laidOut;
}
} // namespace

// Making a tab current switches the page, which runs the event loop: what
// is painted, written to the test dump and pressed there is the strip as it
// stands. An insertion or a removal puts every tab in its slot first.
TEST_F(Shell, the_strip_is_laid_out_before_a_tab_becomes_current)
{
    KvWindBase window(nullptr, true);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    TitleBar *bar = window.titleBar();
    bar->fixFirstTab(true);
    const auto open = [&](int index, const QString &name) {
        auto *page = new QWidget;
        page->setObjectName(name);
        window.insertTab(index, page, QString(), QString(), name, false);
    };
    open(0, QStringLiteral("home"));
    open(bar->count(), QStringLiteral("live"));
    QApplication::processEvents();
    ASSERT_EQ(bar->count(), 2);
    const int origin = bar->tabAt(0)->geometry().x();
    const int pitch = bar->tabAt(1)->geometry().x() - origin;
    ASSERT_GT(pitch, bar->tabAt(0)->width());
    bool resting = false;
    QStringList unplaced;
    int switches = 0;
    QObject::connect(bar, &TitleBar::currentChanged, &window, [&] {
        ++switches;
        QString why;
        if (!stripLaidOut(bar, origin, pitch, resting, &why))
            unplaced << QStringLiteral("current %1: %2").arg(bar->currentIndex()).arg(why);
    });
    // Pages opened from the home page take the place next to it.
    open(1, QStringLiteral("devices"));
    open(1, QStringLiteral("logs"));
    ASSERT_EQ(bar->count(), 4);
    // The current tab closed, then one beside the current one.
    emit bar->tabCloseRequested(bar->currentIndex());
    bar->setCurrentIndex(0);
    emit bar->tabCloseRequested(1);
    ASSERT_EQ(bar->count(), 2);
    // A tab dragged out of the strip: the others slide to their slots.
    open(1, QStringLiteral("playback"));
    resting = true;
    bar->removeTab(1, true);
    EXPECT_GE(switches, 6);
    EXPECT_TRUE(unplaced.isEmpty()) << unplaced.join(QLatin1Char('\n')).toStdString();
}

namespace {
// A page that plays video only while shown, as the e-map monitor does.
class VideoPage : public QWidget {
    Q_OBJECT
public:
    QList<bool> calls;
    Q_INVOKABLE void setVideoVisible(bool visible) { calls << visible; }
};
} // namespace

TEST_F(Shell, a_page_with_video_is_told_when_it_is_shown_and_left)
{
    KvWindBase window(nullptr, true);
    window.resize(1280, 800);
    window.show();
    TitleBar *bar = window.titleBar();
    auto *plain = new QWidget;
    auto *video = new VideoPage;
    window.insertTab(0, plain, QString(), QString(), QStringLiteral("Plain"), false);
    window.insertTab(1, video, QString(), QString(), QStringLiteral("Video"), false);
    bar->setCurrentIndex(0);
    video->calls.clear();
    bar->setCurrentIndex(1);
    EXPECT_EQ(window.getCurrentWidget(), video);
    EXPECT_EQ(video->calls, QList<bool>{true});
    bar->setCurrentIndex(0);
    EXPECT_EQ(video->calls, (QList<bool>{true, false}));
    // A page without the method is switched as before.
    EXPECT_EQ(window.getCurrentWidget(), plain);
}

TEST_F(Shell, remove_all_tabs_ends_and_keeps_the_home_tab)
{
    KvWindBase window(nullptr, false);
    for (int i = 0; i < 5; ++i) {
        auto *page = new QWidget(&window);
        page->setObjectName(QString("p%1").arg(i));
        window.addTab(page, QString("P%1").arg(i));
    }
    window.removeAllTab();
    EXPECT_EQ(window.titleBar()->count(), 1);
}

// Main and sub windows keep the platform's frame, whose buttons stand in
// for the title bar's hidden ones; maximised, the whole frame lies on the
// screen.
TEST_F(Shell, windows_keep_the_platform_frame_in_every_state)
{
    for (bool sub : {false, true}) {
        SCOPED_TRACE(sub);
        KvWindBase window(nullptr, sub);
        EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(window.windowFlags() & Qt::BypassWindowManagerHint);
        window.show();
        window.maxWindowRespone();
        const QRect screen = QApplication::desktop()->availableGeometry(&window);
        // The frame begins at the screen's corner (the window's minimum size
        // may reach past a small test screen).
        EXPECT_EQ(window.frameGeometry().topLeft(), screen.topLeft());
        EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
        window.showMinResponse();
        EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
    }
}

TEST_F(Shell, drag_payload_must_name_a_window_of_this_process)
{
    KvWindBase window(nullptr, true);
    auto payload = [](const void *address, int size) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.writeRawData(reinterpret_cast<const char *>(&address), size);
        QMimeData *mime = new MimeData;
        mime->setData(TitleBar::kDragMimeType, bytes);
        return std::unique_ptr<QMimeData>(mime);
    };
    EXPECT_EQ(KvWindBase::dragRecordFromMime(payload(window.dragRecord(), 8).get()), window.dragRecord());
    int stranger = 0;
    EXPECT_EQ(KvWindBase::dragRecordFromMime(payload(&stranger, 8).get()), nullptr);
    EXPECT_EQ(KvWindBase::dragRecordFromMime(payload(window.dragRecord(), 4).get()), nullptr);
    QMimeData other;
    other.setText("tab-drag-data");
    EXPECT_EQ(KvWindBase::dragRecordFromMime(&other), nullptr);
}

// ---- main window -----------------------------------------------------------------------------

TEST_F(Shell, main_window_opens_pages_once_and_limits_live_views)
{
    MainWindow window;
    ASSERT_EQ(window.titleBar()->count(), 1);
    EXPECT_EQ(window.titleBar()->getText(0), "Home");
    window.openSubWindow(3, true);
    window.openSubWindow(3, true);
    EXPECT_EQ(tabsWithKey(window, "Local_Log"), 1);
    window.openSubWindow(14, true);
    window.openSubWindow(23, true);
    window.openSubWindow(-1, true);
    EXPECT_EQ(window.titleBar()->count(), 2);
    for (int i = 0; i < 6; ++i)
        window.openSubWindow(0, false);
    EXPECT_EQ(tabsWithKey(window, "Mainview"), 4);
    window.openSubWindow(0, true);
    EXPECT_EQ(tabsWithKey(window, "Mainview"), 4);
    EXPECT_NE(window.isPageExist("Local_Log"), nullptr);
    window.removeAllTab();
    EXPECT_EQ(window.titleBar()->count(), 1);
    EXPECT_EQ(window.isPageExist("Local_Log"), nullptr);
}

TEST_F(Shell, hot_keys_open_pages_unless_locked)
{
    MainWindow window;
    QKeyEvent ctrlB(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
    QApplication::sendEvent(&window, &ctrlB);
    EXPECT_EQ(tabsWithKey(window, "Mainview"), 1);
    window.LockResponse();
    QKeyEvent ctrlD(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(&window, &ctrlD);
    EXPECT_EQ(tabsWithKey(window, "System_Config"), 0);
    window.UnlockResponse();
    QApplication::sendEvent(&window, &ctrlD);
    EXPECT_EQ(tabsWithKey(window, "System_Config"), 1);
    KvShellServices::instance()->setRightsSource([] { return KvUserRights{}; });
    QKeyEvent ctrlG(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier);
    QApplication::sendEvent(&window, &ctrlG);
    EXPECT_EQ(tabsWithKey(window, "Device_Management"), 0);
}

// Folding and unfolding the alarm list keeps its band at the bottom, and
// both, like moving the list into a tab, put the urgent alarm list back at the
// top right under the title bar.
TEST_F(Shell, folding_the_alarm_list_keeps_its_band_and_the_urgent_list_in_place)
{
    MainWindow window;
    window.resize(1280, 800);
    QWidget *urgent = KvWindBase::Alarmdialog;
    ASSERT_NE(urgent, nullptr);
    const QPoint topRight(window.width() - urgent->width() - 1, 58);
    const QPoint elsewhere(5, 5);
    urgent->move(elsewhere);
    window.btnHideClicked(true);
    EXPECT_EQ(window.alarmDock()->geometry(), QRect(0, 769, 1280, 30));
    EXPECT_EQ(urgent->pos(), topRight);
    urgent->move(elsewhere);
    window.btnHideClicked(false);
    EXPECT_EQ(window.alarmDock()->geometry(), QRect(0, 570, 1280, 230));
    EXPECT_EQ(urgent->pos(), topRight);
    urgent->move(elsewhere);
    window.btnMaxClicked();
    EXPECT_GE(window.pageStack()->indexOf(window.alarmDock()), 0);
    EXPECT_EQ(urgent->pos(), topRight);
    // Closing the alarm tab puts the list back in its band, and the urgent
    // list back at the top right.
    urgent->move(elsewhere);
    int alarmTab = -1;
    for (int i = 0; i < window.titleBar()->count(); ++i)
        if (static_cast<QWidget *>(window.titleBar()->getData(i).value<void *>()) == window.alarmDock())
            alarmTab = i;
    ASSERT_GE(alarmTab, 0);
    window.removeTab(alarmTab, true);
    EXPECT_LT(window.pageStack()->indexOf(window.alarmDock()), 0);
    EXPECT_EQ(urgent->pos(), topRight);
}

// The local player's dialog, titled string 2273, shows the player picture in
// its title bar.
TEST_F(Shell, the_local_player_dialog_shows_its_title_and_picture)
{
    MainWindow window;
    Dialog_Base *player = nullptr;
    for (Dialog_Base *d : window.findChildren<Dialog_Base *>())
        if (d->contentWidget() && d->contentWidget()->inherits("Widget_Menu_OpenVideo"))
            player = d;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getDialogTitle()->title(), LoadStringFromID(2273));
    const QLabel *icon = player->getDialogTitle()->iconLabel();
    ASSERT_NE(icon->pixmap(), nullptr);
    const QImage expected(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/info_player"), true));
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(icon->pixmap()->toImage().convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(player->windowModality(), Qt::WindowModal);
}

// A disk that stays full is told again only after twelve seconds.
TEST_F(Shell, a_full_disk_is_told_at_most_every_twelve_seconds)
{
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    kv::ManualClock clock;
    kv::setClock(&clock);
    {
        MainWindow window;
        kvtest::takeShownMessage(helper);
        const QString told = kvLocalDiskMng::diskFullText(QStringLiteral("/srv/records"));
        window.diskFullMessage(QStringLiteral("/srv/records"));
        EXPECT_EQ(kvtest::takeShownMessage(helper), told);
        clock.advanceMs(5000);
        window.diskFullMessage(QStringLiteral("/srv/records"));
        EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());
        clock.advanceMs(7000);
        window.diskFullMessage(QStringLiteral("/srv/records"));
        EXPECT_EQ(kvtest::takeShownMessage(helper), told);
    }
    kv::setClock(nullptr);
    Model_MsgHelper::setInstance(nullptr);
}

// The pictures a live window shows before its video: the BMP bytes of the
// theme's loading picture for 0, of its normal picture for any other value.
TEST_F(Shell, the_waiting_pictures_are_the_themes_bitmaps)
{
    MainWindow window;
    const struct {
        int which;
        const char *name;
    } rows[] = {{0, "common/Loading"}, {1, "common/normal"}, {7, "common/normal"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.which);
        const QByteArray bytes = window.getImage(row.which)->data();
        ASSERT_TRUE(bytes.startsWith("BM"));
        const QImage expected(ResFun::GetBmpResUrlByName(QLatin1String(row.name), true));
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32),
                  expected.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_NE(window.getImage(0)->data(), window.getImage(1)->data());
}

TEST_F(Shell, dialog_watch_raises_the_newest_and_stops_with_the_last)
{
    MainWindow window;
    QWidget a;
    QWidget b;
    MainWindow::addordeletetopwidget(&a, true);
    MainWindow::addordeletetopwidget(&b, true);
    EXPECT_TRUE(MainWindow::dialogWatchRunning());
    MainWindow::addordeletetopwidget(&b, false);
    EXPECT_TRUE(MainWindow::dialogWatchRunning());
    MainWindow::addordeletetopwidget(&a, false);
    EXPECT_FALSE(MainWindow::dialogWatchRunning());
}

// The dialog watch brings the newest dialog forward: a dialog's frame for
// its content, a file chooser itself (not the window that asked for it),
// and above the chooser the modal box it opened ("file not found").
TEST_F(Shell, dialog_watch_keeps_a_chooser_over_its_asker_and_its_box_over_the_chooser)
{
    MainWindow window;
    QDialog asker;
    asker.resize(400, 300);
    asker.show();
    QWidget *content = new QWidget(&asker);
    QDialog chooser(&asker);
    chooser.resize(300, 200);
    const auto frontIs = [](QWidget *w) {
        return kvtest::waitUntil([w] { return QApplication::activeWindow() == w; }, 5000);
    };

    MainWindow::addordeletetopwidget(content, true);
    MainWindow::DetectWidget();
    EXPECT_TRUE(frontIs(&asker)) << "a content is raised with its frame";

    chooser.show();
    MainWindow::addordeletetopwidget(&chooser, true);
    asker.activateWindow();
    ASSERT_TRUE(frontIs(&asker));
    MainWindow::DetectWidget();
    EXPECT_TRUE(frontIs(&chooser)) << "the chooser went behind the window that asked for it";

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Open"), QStringLiteral("File not found."), QMessageBox::Ok,
                    &chooser);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(kvtest::waitUntil([&] { return QApplication::activeModalWidget() == &box; }, 5000));
    chooser.activateWindow();
    MainWindow::DetectWidget();
    EXPECT_TRUE(frontIs(&box)) << "the box went behind the chooser";
    box.hide();

    MainWindow::addordeletetopwidget(&chooser, false);
    MainWindow::addordeletetopwidget(content, false);
    EXPECT_FALSE(MainWindow::dialogWatchRunning());
}

TEST_F(Shell, window_status_restores_live_pages_and_current_tab)
{
    WindowStatus main;
    main.isMainWindow = true;
    main.windowGeometry = QRect(40, 30, 1300, 820);
    ViewStatus first;
    first.viewType = 1;
    first.mainViewName = "Lobby";
    first.mainViews << MainViewStatus{};
    ViewStatus second = first;
    second.mainViewName.clear();
    second.isCurView = true;
    main.views << first << second;
    KvWindowStatusFile::saveWidgetsStatus(*GlobalArg::statusConfigPath(), {main}, false);
    MainWindow::s_bOpenPreview = false;
    MainWindow window;
    ASSERT_EQ(window.titleBar()->count(), 3);
    EXPECT_EQ(tabsWithKey(window, "Mainview"), 2);
    EXPECT_TRUE(MainWindow::s_bOpenPreview);
    EXPECT_EQ(window.titleBar()->getText(window.titleBar()->currentIndex()), "Live View");
    EXPECT_EQ(window.geometry(), QRect(40, 30, 1300, 820));
    window.saveWindowsStatus();
    const QList<WindowStatus> saved = KvWindowStatusFile::readWidgetsStatus(*GlobalArg::statusConfigPath());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].views.size(), 2);
    EXPECT_EQ(saved[0].maxTabIndex, 2);
}

// A press on the home tab made while a slow page was being built is handled
// when the new tab becomes current (the tab switch runs the event loop): the
// home tab wins, and the page shown is the current tab's, not the new page
// under a highlighted home tab.
TEST_F(Shell, a_tab_pressed_while_a_page_opens_shows_its_own_page)
{
    MainWindow window;
    window.resize(1280, 800);
    window.showMaxReq();
    QApplication::processEvents();
    TitleBar *bar = window.titleBar();
    ASSERT_EQ(bar->currentIndex(), 0);
    KvTab *home = bar->tabAt(0);
    const QPointF inside(10, 10);
    QCoreApplication::postEvent(home, new QMouseEvent(QEvent::MouseButtonPress, inside, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(home, new QMouseEvent(QEvent::MouseButtonRelease, inside, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
    window.openSubWindow(6, true);
    QApplication::processEvents();
    ASSERT_GT(bar->count(), 1);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(window.pageStack()->currentWidget(),
              static_cast<QWidget *>(bar->getData(bar->currentIndex()).value<void *>()));
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_EQ(bar->tabAt(i)->status() == KvTab::Current, i == bar->currentIndex()) << i;
}

TEST_F(Shell, pictures_of_the_main_window_and_home_page)
{
    MainWindow window;
    window.resize(1600, 900);
    window.showMaxReq();
    window.openSubWindow(0, true);
    window.openSubWindow(1, true);
    window.openSubWindow(6, true);
    window.titleBar()->setCurrentIndex(0);
    QApplication::processEvents();
    const QString mainPath = savePicture(&window, "shell_main_window.png");
    EXPECT_FALSE(QImage(mainPath).isNull());
    const QString homePath = savePicture(window.homePage(), "shell_home_page.png");
    EXPECT_FALSE(QImage(homePath).isNull());
    window.openSubWindow(3, true);
    window.btnHideClicked(false);
    QApplication::processEvents();
    EXPECT_FALSE(QImage(savePicture(&window, "shell_page_and_alarm_list.png")).isNull());
}

// ---- small controls ------------------------------------------------------------------------------

TEST_F(Shell, channel_picker_select_all_follows_the_rows)
{
    SelChannelWidget picker;
    picker.initChsList({{0, "zero"}, {1, "Door"}, {2, "Gate"}, {3, "Yard"}}, true);
    ASSERT_EQ(picker.list()->count(), 3);
    EXPECT_EQ(picker.list()->item(0)->text(), "CH1");
    EXPECT_EQ(picker.selectAllBox()->checkState(), Qt::Checked);
    picker.list()->item(1)->setCheckState(Qt::Unchecked);
    picker.checkChannel(picker.list()->item(1));
    EXPECT_EQ(picker.selectAllBox()->checkState(), Qt::Unchecked);
    QList<int> numbers;
    picker.getChkChannelinfo(numbers);
    EXPECT_EQ(numbers, (QList<int>{1, 3}));
    picker.setChsList({1});
    QList<int> rows;
    picker.getChkChannels(rows);
    EXPECT_EQ(rows, QList<int>{0});
    picker.setChkChannels({0, 1, 2});
    EXPECT_EQ(picker.selectAllBox()->checkState(), Qt::Checked);
    picker.show();
    picker.close();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.list()->count(), 3);

    SelChannelWidget empty;
    empty.initChsList({}, false);
    QList<int> none;
    empty.getChkChannels(none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(empty.selectAllBox()->checkState(), Qt::Checked);
}

TEST_F(Shell, combo_box_wheel_leaves_the_choice)
{
    KvXPComboBox box;
    box.addItems({"a", "b", "c"});
    box.setCurrentIndex(1);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &wheel);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(box.palette().color(QPalette::HighlightedText), QColor(0, 0, 0));
}

// ---- closing ---------------------------------------------------------------------------------

TEST_F(Shell, closing_screen_gives_up_on_busy_workers_after_its_bound)
{
    // A worker that never stops must not keep the client from quitting.
    kv::setTimeScale(100);
    bool closed = false;
    auto *flash = new KvCloseFlash([] { return QStringList{"device worker"}; });
    QObject::connect(flash, &KvCloseFlash::closeMain, [&] { closed = true; });
    flash->setAttribute(Qt::WA_DeleteOnClose);
    flash->showCloseFlash();
    EXPECT_TRUE(kvtest::waitUntil([&] { return closed; }, 5000));
    kv::setTimeScale(1);
}

TEST_F(Shell, restart_after_an_export_import_installs_every_staged_part)
{
    kv::setTimeScale(100);
    const QString app = QFileInfo(KvAppSettings::instance()->fileName()).absolutePath();
    const QString folder = app + "/sqldatabase";
    QDir().mkpath(folder);
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    write(folder + "/Alarm.db", "current alarm");
    write(folder + "/Local.db", "current local");
    // An export imported in this run: the alarm database, the layouts and a picture.
    QTemporaryDir out;
    kvdbexport::Contents contents;
    contents.alarm = {true, QByteArray("imported alarm")};
    contents.screen = {true, QByteArray("<screens/>")};
    contents.pictures = {{QStringLiteral("plan.png"), QByteArray("picture")}};
    ASSERT_TRUE(kvdbexport::writeExport(out.filePath("base.bin"), contents, QStringLiteral("4711080")));
    ASSERT_EQ(kvdbexport::importExport(out.filePath("base.bin"), QStringLiteral("4711080"), kvdbexport::Installation(app)),
              kvdbexport::ImportResult::Staged);
    ASSERT_TRUE(QFile::exists(folder + "/newAlarm.db"));
    {
        MainWindow window;
        window.showMaxReq();
        window.closeWindowRespone(true);
    }
    DeviceIteminfo::s_bLogoutAllDev = false; // the closing client's mark
    EXPECT_EQ(read(folder + "/Alarm.db"), "imported alarm");
    EXPECT_EQ(read(folder + "/Local.db"), "current local"); // nothing staged for it
    EXPECT_EQ(read(app + "/screen.xml"), "<screens/>");
    EXPECT_EQ(read(app + "/E-Map/plan.png"), "picture");
    EXPECT_FALSE(QFile::exists(folder + "/newAlarm.db"));
    EXPECT_FALSE(QDir(app + "/E-Map.new").exists());
    kv::setTimeScale(1);
}

TEST_F(Shell, restart_after_import_swaps_the_database_and_closes_the_windows)
{
    kv::setTimeScale(100);
    const QString folder = QFileInfo(KvAppSettings::instance()->fileName()).absolutePath() + "/sqldatabase";
    QDir().mkpath(folder);
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(folder + "/base.db", "current");
    // Imported in this run, through the import's own staging, which takes
    // only a base database of this client.
    dbtest::loadPlugins();
    QTemporaryDir source;
    const QString saved = dbtest::copyTemplate(QStringLiteral("base.db"), source.path());
    ASSERT_FALSE(saved.isEmpty());
    const QByteArray imported = dbtest::fileBytes(saved);
    ASSERT_EQ(kvdbexport::stagePlainDatabase(saved, kvdbexport::Installation(QFileInfo(folder).absolutePath())),
              kvdbexport::ImportResult::Staged);
    {
        MainWindow window;
        window.showMaxReq();
        window.openSubWindow(0, true);
        window.closeWindowRespone(true);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.closeAllowed());
        QFile base(folder + "/base.db");
        ASSERT_TRUE(base.open(QIODevice::ReadOnly));
        EXPECT_EQ(base.readAll(), imported);
        // The window status was saved with the live page.
        const auto saved = KvWindowStatusFile::readWidgetsStatus(*GlobalArg::statusConfigPath());
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0].views.size(), 1);
    }
    DeviceIteminfo::s_bLogoutAllDev = false; // the closing client's mark
    QFile old(folder + "/oldbase.db");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "current");

    // A staging file no import of this run wrote (an earlier run's, whose
    // restart never came) is not installed by a later restart; it used to
    // be, however old.
    write(folder + "/newbase.db", "left by an earlier run");
    {
        MainWindow window;
        window.showMaxReq();
        window.closeWindowRespone(true);
    }
    DeviceIteminfo::s_bLogoutAllDev = false;
    QFile base(folder + "/base.db");
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    EXPECT_EQ(base.readAll(), imported);
    // Nor does it delete the copy of the database the import replaced.
    EXPECT_EQ(dbtest::fileBytes(folder + "/oldbase.db"), "current");
    kv::setTimeScale(1);
}

#include "shell_gui_test.moc"

namespace {
// The live-view tab's window digit and its add button take the places the
// tab gives them on every resize: the close button at the top right corner,
// the add button's top-left corner 17 pixels left of the right edge and 21
// above the bottom, the digit's 20 x 16 label at the left edge on that line;
// in the plain tab and in the wide one of the editions with a view title.
TEST_F(Shell, the_live_tab_places_its_close_and_add_buttons_and_digit_on_resize)
{
    MainWindow window;
    window.resize(1280, 800);
    window.showMaxReq();
    window.openSubWindow(0, true);
    QApplication::processEvents();
    TitleBar *bar = window.titleBar();
    KvTab *live = nullptr;
    for (int i = 0; i < bar->count() && !live; ++i)
        if (bar->tabAt(i)->findChildren<KvPushButton *>().size() == 2 && bar->tabAt(i)->getText() == "Live View")
            live = bar->tabAt(i);
    ASSERT_NE(live, nullptr);
    QLabel *digit = nullptr;
    for (QLabel *l : live->findChildren<QLabel *>())
        if (l->text() == "1")
            digit = l;
    ASSERT_NE(digit, nullptr);
    KvPushButton *add = nullptr;
    KvPushButton *close = nullptr;
    for (KvPushButton *b : live->findChildren<KvPushButton *>())
        (b->size() == QSize(20, 20) ? add : close) = b;
    ASSERT_NE(add, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(digit->isVisible() && add->isVisible());
    for (int width : {live->width(), live->width() + 60}) {
        SCOPED_TRACE(width);
        live->setFixedWidth(width);
        QApplication::processEvents();
        const int w = live->width();
        const int h = live->height();
        EXPECT_EQ(close->geometry(), QRect(w - 17, 0, 16, 16));
        EXPECT_EQ(add->geometry(), QRect(w - 17, h - 21, 20, 20));
        EXPECT_EQ(digit->geometry(), QRect(0, h - 21, 20, 16));
    }
    live->setFixedWidth(56);
    QApplication::processEvents();
    const QImage tab = live->grab().toImage().scaled(live->size() * 4);
    EXPECT_TRUE(tab.save(kvtest::pictureDir() + QStringLiteral("/title_bar_live_tab_x4.png")));
    savePicture(&window, "title_bar_live_tab.png");
}
} // namespace
