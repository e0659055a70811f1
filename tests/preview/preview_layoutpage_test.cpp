// The live view page with the layout menu: the operator switches layouts
// and edits a custom layout; the custom layout and the page's layout index
// come back in a second run on the same settings folder (the registry and
// the custom slot of the layout table start empty again, as in a new process).
#include "PreviewFixture.h"
#include "KvTestSupport.h"

#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvMainViewStatus.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvXPComboBox.h"
#include "KvAlarmConfigBtn.h"
#include "KvFaceAlarmReport.h"
#include "KvClientSvgPushBtn.h"
#include "DeviceIteminfo.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "customlayout/kvcustomcutwidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

using namespace pvtest;

namespace {

class LayoutPage : public Preview {
protected:
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        kvcustomcutwidget::clearRegistry();
        KvVideoScreenLayoutManager::instance()->getLayout(21)->SetScreens({}, 0, 0);
        Preview::TearDown();
    }
    // What a new process has before the main window reads screen.xml.
    static void newProcess()
    {
        kvcustomcutwidget::clearRegistry();
        KvVideoScreenLayoutManager::instance()->getLayout(21)->SetScreens({}, 0, 0);
    }
    static int windowsOf(KvVideoScreenLayout *l) { return l ? l->count() : -1; }
};

TEST_F(LayoutPage, switched_and_custom_layouts_survive_a_restart)
{
    MainViewStatus saved;
    {
        // First run: nothing stored yet.
        kvcustomcutwidget::ImportInfo();
        KvPreview page;
        page.resize(1400, 800);
        page.show();
        // A built-in layout from the menu.
        page.showLayoutMenu();
        ASSERT_TRUE(page.layoutMenu()->isVisible());
        page.layoutMenu()->layoutButton(QStringLiteral("9"))->click();
        EXPECT_FALSE(page.layoutMenu()->isVisible());
        EXPECT_EQ(page.layoutIndex(), 4);
        EXPECT_EQ(windowsOf(page.grid()->currentLayout()), 9);
        // The editor from the menu: a 4 x 4 layout with its top-left 2 x 2 merged.
        kvwidgets::setDialogRunner([](Dialog_Base *d) {
            if (auto *ask = qobject_cast<KvAddCustomLayout *>(d->contentWidget())) {
                ask->nameEdit()->setText(QStringLiteral("Hall"));
                ask->okButton()->click();
                return int(ResultAccepted);
            }
            auto *editor = qobject_cast<kvcustomcutwidget *>(d->contentWidget());
            if (!editor)
                return int(ResultCancelled);
            editor->AddLayout();
            editor->sizeBox()->setCurrentIndex(1);
            QTest::mousePress(editor->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
            QTest::mouseRelease(editor->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
            editor->MergeScreen();
            return int(ResultCancelled);
        });
        page.showLayoutMenu();
        page.layoutMenu()->editButton()->click();
        page.showLayoutMenu();
        QToolButton *custom = page.layoutMenu()->customButton(0);
        ASSERT_FALSE(custom->isHidden());
        EXPECT_EQ(custom->text(), QStringLiteral("Hall"));
        custom->click();
        EXPECT_EQ(page.layoutIndex(), 21);
        KvVideoScreenLayout *l = page.grid()->currentLayout();
        ASSERT_TRUE(l && l->isCustom());
        EXPECT_EQ(l->count(), 13);
        EXPECT_EQ(l->getScreenRowSize(0, 0), 2);
        page.grab().save(kvtest::pictureDir() + QStringLiteral("/layoutpage_custom.png"));
        page.getLastStatus(saved);
        EXPECT_EQ(saved.screenIndex, 21);
    }
    ASSERT_TRUE(QFile::exists(kvcustomcutwidget::screenFilePath()));

    // Second run on the same folder.
    newProcess();
    EXPECT_FALSE(KvVideoScreenLayoutManager::instance()->getLayout(21)->count() > 0);
    kvcustomcutwidget::ImportInfo();
    KvPreview again;
    again.restoreLastStatus(saved);
    EXPECT_EQ(again.layoutIndex(), 21);
    KvVideoScreenLayout *l = again.grid()->currentLayout();
    ASSERT_TRUE(l && l->isCustom());
    EXPECT_EQ(l->count(), 13);
    EXPECT_EQ(l->getScreencolumnSize(0, 0), 2);
    again.showLayoutMenu();
    EXPECT_EQ(again.layoutMenu()->customButton(0)->text(), QStringLiteral("Hall"));
}

TEST_F(LayoutPage, a_custom_slot_without_a_stored_layout_is_not_offered_and_a_saved_index_to_it_is_safe)
{
    newProcess();
    kvcustomcutwidget::ImportInfo();
    KvPreview page;
    page.showLayoutMenu();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(page.layoutMenu()->customButton(i)->isHidden());
    MainViewStatus status;
    status.screenIndex = 21;
    page.restoreLastStatus(status);
    // The emptied slot has no windows: the page keeps a layout that has.
    EXPECT_GT(windowsOf(page.grid()->currentLayout()), 0);
}

} // namespace

namespace {

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class LiveLink : public Preview {
protected:
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("function-customize/WebLink"), QString());
        KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
        Preview::TearDown();
    }
};

TEST_F(LiveLink, the_web_link_edition_shows_the_firms_address_and_a_click_opens_it)
{
    const struct {
        const char *edition;
        const char *address;
        bool shown;
    } rows[] = {
        {"lumivest", "https://firm.example/", false},
        {"WEBLINK", "https://firm.example/", true},
        {"WEBLINK", "", false},
        {"WEBLINK", "javascript:alert(1)", false},
        {"WEBLINK", "file:///etc/passwd", false},
        {"WEBLINK", "https://firm.example/?a=1&b=2", true},
        {"WEBLINK", "https://firm.example/\"><b>x</b>", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.edition) + " " + row.address);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("function-customize/WebLink"),
                                                   QString::fromLatin1(row.address));
        KvPreview page;
        page.resize(1400, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
        auto *link = page.findChild<QLabel *>(QStringLiteral("m_pLablink"));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->isVisible(), row.shown);
        if (!row.shown)
            continue;
        EXPECT_FALSE(link->openExternalLinks());
        const QString escaped = QString::fromLatin1(row.address).toHtmlEscaped();
        EXPECT_EQ(link->text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        const QPoint at(link->width() / 2, link->height() / 2);
        QTest::mouseMove(link, at);
        QTest::mouseClick(link, Qt::LeftButton, {}, at);
        kvtest::waitUntil([&] { return !catcher.opened.isEmpty(); }, 5000);
        ASSERT_EQ(catcher.opened.size(), 1);
        EXPECT_EQ(catcher.opened.first(), QUrl(QString::fromLatin1(row.address)));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        if (QByteArray(row.address) == "https://firm.example/")
            page.grab().save(kvtest::pictureDir() + QStringLiteral("/live_view_web_link.png"));
    }
}

// The face alarm panel follows its page into another window: it lets go of
// the old window's title bar, binds the new one's, and takes the new window's
// widest size (800 from 1281 pixels, 540 below). Windows of the same width
// change nothing else.
TEST_F(LayoutPage, the_face_panel_rebinds_to_the_window_its_page_moves_into)
{
    QWidget first, same, narrow;
    first.resize(1400, 800);
    same.resize(1400, 800);
    narrow.resize(1200, 800);
    using Bind = std::pair<QWidget *, bool>;
    std::vector<Bind> binds;
    KvFaceAlarmReport::hooks().isMainWindow = [&](QWidget *top) {
        return top == &first || top == &same || top == &narrow;
    };
    KvFaceAlarmReport::hooks().bindTitleBar = [&](KvFaceAlarmReport *, QWidget *top, bool bind) {
        binds.emplace_back(top, bind);
    };
    {
        KvPreview page(&first);
        auto *panel = page.findChild<KvFaceAlarmReport *>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(binds, (std::vector<Bind>{{&first, true}}));
        EXPECT_EQ(panel->maximumWidth(), 800);
        const int width = panel->width();

        binds.clear();
        page.setParent(&same);
        EXPECT_EQ(binds, (std::vector<Bind>{{&first, false}, {&same, true}}));
        EXPECT_EQ(panel->maximumWidth(), 800);
        EXPECT_EQ(panel->width(), width);

        binds.clear();
        page.setParent(&narrow);
        EXPECT_EQ(binds, (std::vector<Bind>{{&same, false}, {&narrow, true}}));
        EXPECT_EQ(panel->maximumWidth(), 540);
    }
    KvFaceAlarmReport::resetHooks();
}

// The page's edition rules, each edition selected by its own name.
class LiveEditions : public Preview {
protected:
    void TearDown() override
    {
        DeviceIteminfo::b_supportFaceAlarm = false;
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/liveDefaultStream"), 1);
        KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
        Preview::TearDown();
    }
    static void edition(const char *name)
    {
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(name), QStringLiteral("1.0.0"), false, false);
    }
    static KvClientSvgPushBtn *tool(KvPreview &page, const char *name)
    {
        return page.findChild<KvClientSvgPushBtn *>(QString::fromLatin1(name));
    }
    static QSplitter *splitterOf(KvPreview &page) { return page.findChild<QSplitter *>(); }
    // A page on screen; null when it never became visible.
    static std::unique_ptr<KvPreview> openPage()
    {
        auto page = std::make_unique<KvPreview>();
        page->resize(1400, 800);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)))
            return nullptr;
        return page;
    }
};

TEST_F(LiveEditions, background_alarm_picture_button_splitter_and_first_scale_follow_the_edition)
{
    const struct {
        const char *edition;
        QColor background;
        bool alarmPictureButton;
        bool freeSplitter;
        int firstScale;
    } rows[] = {
        {"lumivest", QColor(245, 247, 248), false, false, 0},
        {"NORMAL", QColor(245, 247, 248), true, false, 0},
        {"QUARN", QColor(245, 247, 248), true, false, 0},
        {"HIDEALARMPICTURE", QColor(245, 247, 248), true, false, 0},
        {"GREYSCHEME", QColor(119, 119, 119), false, false, 0},
        {"SILVERSCHEME", QColor(185, 185, 185), false, false, 0},
        {"GRAPHITESCHEME", QColor(73, 73, 73), false, false, 0},
        {"DARKSCHEME", QColor(83, 83, 83), true, false, 1},
        {"FREESPLITTER", QColor(245, 247, 248), false, true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        edition(row.edition);
        std::unique_ptr<KvPreview> shown = openPage();
        ASSERT_TRUE(shown);
        KvPreview &page = *shown;
        EXPECT_EQ(page.palette().color(QPalette::Window), row.background);
        EXPECT_EQ(tool(page, "m_peasyMode")->isVisible(), row.alarmPictureButton);
        EXPECT_TRUE(tool(page, "m_pBtnSwitchScale")->isVisible());
        ASSERT_NE(splitterOf(page), nullptr);
        EXPECT_EQ(splitterOf(page)->handle(1)->isEnabled(), row.freeSplitter);
        EXPECT_EQ(page.displayScale(), row.firstScale);
        if (QByteArray(row.edition) == "DARKSCHEME")
            page.grab().save(kvtest::pictureDir() + QStringLiteral("/live_view_dark_scheme.png"));
    }
}

// Denvar and Tolva offer no manual alarm, device information or mobile
// stream on the page; Tolva's cruise chooser is 150 wide and its cruise
// button reads 630. The tool bar's tab order is the same in every edition.
TEST_F(LiveEditions, denvar_and_tolva_hide_their_buttons_and_the_tab_order_is_set)
{
    const struct {
        const char *edition;
        bool hidden;
        int chooserMin;
        int chooserMax;
        int cruiseTip;
    } rows[] = {
        {"lumivest", false, 105, 105, 812},
        {"DENVAR", true, 105, 105, 812},
        {"TOLVA", true, 150, 150, 630},
    };
    const char *const order[] = {"m_pBtnOpenAll", "m_pBtnVolume",  "m_pBtnStopAll",  "m_pComSwitch",
                                 "m_pBtnAutoSwitchScreen", "m_pBtnPrve", "m_pEditPage", "m_pBtnNext",
                                 "m_pBtnLayout", "m_pBtnSaveView", "m_pBtnFullScreen"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        edition(row.edition);
        std::unique_ptr<KvPreview> shown = openPage();
        ASSERT_TRUE(shown);
        KvPreview &page = *shown;
        EXPECT_EQ(tool(page, "m_pBtnManual")->isHidden(), row.hidden);
        EXPECT_EQ(tool(page, "m_pBtnDevInfo")->isHidden(), row.hidden);
        QToolButton *mobile = nullptr;
        for (QToolButton *b : page.findChildren<QToolButton *>(QStringLiteral("streamBtn")))
            if (b->text() == QStringLiteral("MobileStream"))
                mobile = b;
        ASSERT_NE(mobile, nullptr);
        EXPECT_EQ(mobile->isHidden(), row.hidden);
        QComboBox *chooser = page.cruiseChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->minimumWidth(), row.chooserMin);
        EXPECT_EQ(chooser->maximumWidth(), row.chooserMax);
        EXPECT_EQ(chooser->minimumHeight(), 35);
        EXPECT_EQ(tool(page, "m_pBtnAutoSwitchScreen")->toolTip(), LoadStringFromID(row.cruiseTip));
        for (size_t i = 1; i < sizeof order / sizeof *order; ++i) {
            QWidget *from = page.findChild<QWidget *>(QString::fromLatin1(order[i - 1]));
            QWidget *to = page.findChild<QWidget *>(QString::fromLatin1(order[i]));
            ASSERT_TRUE(from && to) << order[i];
            // The next widget of the chain that is not part of `from` itself.
            QWidget *next = from->nextInFocusChain();
            while (next != from && from->isAncestorOf(next))
                next = next->nextInFocusChain();
            EXPECT_EQ(next, to) << order[i - 1] << " -> " << order[i];
        }
        for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
            page.resize(size);
            QCoreApplication::processEvents();
            page.grab().save(kvtest::pictureDir() + QStringLiteral("/live_view_edition_%1_%2.png")
                                                      .arg(QString::fromLatin1(row.edition).toLower())
                                                      .arg(size.width()));
        }
    }
}

// Seven editions have a group tree between the device and the view trees:
// the generic one, Quarn, Sorvik, the one without alarm pictures, the silver
// scheme and the two group tree editions; the other editions with custom
// groups (Corlan, Wexham, Pelvin, Trasko) have none.
TEST_F(LiveEditions, the_group_tree_editions_add_the_group_tree)
{
    const QList<QByteArray> groupTreeEditions = {"NORMAL",       "QUARN",      "SORVIK",    "HIDEALARMPICTURE",
                                                 "SILVERSCHEME", "GROUPTREEA", "GROUPTREEB"};
    for (const char *name : {"lumivest", "NORMAL", "SORVIK", "CORLAN", "QUARN", "WEXHAM", "PELVIN", "TRASKO",
                             "HIDEALARMPICTURE", "SILVERSCHEME", "GROUPTREEA", "GROUPTREEB", "DARKSCHEME"}) {
        SCOPED_TRACE(name);
        edition(name);
        const bool groups = groupTreeEditions.contains(QByteArray(name));
        std::unique_ptr<KvPreview> shown = openPage();
        ASSERT_TRUE(shown);
        KvPreview &page = *shown;
        EXPECT_EQ(page.groupTree() != nullptr, groups);
        QStringList titles;
        for (QLabel *label : page.findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty() && (label->text() == LoadStringFromID(2560) || label->text() == LoadStringFromID(2561) ||
                                       label->text() == LoadStringFromID(2562)))
                titles << label->text();
        EXPECT_EQ(titles.contains(LoadStringFromID(2561)), groups) << titles.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(titles.contains(LoadStringFromID(2560)));
        if (QByteArray(name) == "NORMAL")
            page.grab().save(kvtest::pictureDir() + QStringLiteral("/live_view_group_tree.png"));
    }
}

TEST_F(LiveEditions, the_alarm_picture_button_switches_the_grids_alarm_pictures)
{
    for (const char *name : {"NORMAL", "HIDEALARMPICTURE"}) {
        SCOPED_TRACE(name);
        edition(name);
        const bool hiddenAtStart = QByteArray(name) == "HIDEALARMPICTURE";
        std::unique_ptr<KvPreview> shown = openPage();
        ASSERT_TRUE(shown);
        KvPreview &page = *shown;
        KvClientSvgPushBtn *button = tool(page, "m_peasyMode");
        EXPECT_EQ(page.alarmPicturesHidden(), hiddenAtStart);
        EXPECT_EQ(page.grid()->isHideAlarmPic(), hiddenAtStart);
        EXPECT_EQ(button->toolTip(), LoadStringFromID(hiddenAtStart ? 3220 : 3221));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(page.alarmPicturesHidden(), !hiddenAtStart);
        EXPECT_EQ(page.grid()->isHideAlarmPic(), !hiddenAtStart);
        EXPECT_EQ(button->toolTip(), LoadStringFromID(hiddenAtStart ? 3221 : 3220));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(page.grid()->isHideAlarmPic(), hiddenAtStart);
    }
}

TEST_F(LiveEditions, the_edition_without_alarm_pictures_offers_layouts_up_to_64_windows)
{
    for (const char *name : {"NORMAL", "HIDEALARMPICTURE"}) {
        SCOPED_TRACE(name);
        edition(name);
        const bool limited = QByteArray(name) == "HIDEALARMPICTURE";
        std::unique_ptr<KvPreview> shown = openPage();
        ASSERT_TRUE(shown);
        KvPreview &page = *shown;
        QTest::mouseClick(tool(page, "m_pBtnLayout"), Qt::LeftButton);
        KvVideoScreenLayoutMenu *menu = page.layoutMenu();
        ASSERT_TRUE(kvtest::waitUntil([&] { return menu->isVisible(); }, 5000));
        EXPECT_TRUE(menu->layoutButton(QStringLiteral("64"))->isVisible());
        EXPECT_EQ(menu->layoutButton(QStringLiteral("128"))->isVisible(), !limited);
        EXPECT_EQ(menu->size(), QSize(290, 320));
        menu->hide();
    }
}

TEST_F(LiveEditions, the_proportion_pop_up_opens_over_its_button_and_sets_the_page_scale)
{
    edition("NORMAL");
    std::unique_ptr<KvPreview> shown = openPage();
    ASSERT_TRUE(shown);
    KvPreview &page = *shown;
    KvClientSvgPushBtn *button = tool(page, "m_pBtnSwitchScale");
    QTest::mouseClick(button, Qt::LeftButton);
    KvSwitchScale *popup = page.switchScalePopup();
    ASSERT_TRUE(kvtest::waitUntil([&] { return popup->isVisible(); }, 5000));
    // Its bottom-right corner on the button's top-right corner (the pop-up
    // may grow by its frame once polished).
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
    const QPoint end = popup->frameGeometry().bottomRight() + QPoint(1, 1);
    EXPECT_LE((end - corner).manhattanLength(), 4) << end.x() << "," << end.y();
    popup->m_pBtnScale43->click();
    EXPECT_EQ(page.displayScale(), 2);
    popup->m_pBtnOriginal->click();
    EXPECT_EQ(page.displayScale(), 1);
    popup->hide();
}

TEST_F(LiveEditions, the_three_strategy_edition_cycles_main_sub_and_mobile_streams)
{
    const struct {
        const char *edition;
        int stored; // "gen/liveDefaultStream" at the start
        QList<int> tips; // the stream button's tooltips, click by click
        QList<int> strategies;
    } rows[] = {
        {"NORMAL", 1, {2948, 2949, 2948, 2949}, {1, 0, 1, 0}},
        {"THREESTRATEGY", 1, {3296, KvPreview::kTipMobileForAll, 2949, 3296}, {1, 2, 0, 1}},
        // A stored mobile stream: the CIF picture, read back as the last
        // strategy of the cycle; the next click gives the main stream.
        {"NORMAL", 2, {2948, 2949}, {1, 0}},
        {"THREESTRATEGY", 2, {KvPreview::kTipMobileForAll, 2949}, {2, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        SCOPED_TRACE(row.stored);
        edition(row.edition);
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/liveDefaultStream"), row.stored);
        std::unique_ptr<KvPreview> shown = openPage();
        ASSERT_TRUE(shown);
        KvPreview &page = *shown;
        KvClientSvgPushBtn *button = tool(page, "m_pBtnSdHd");
        for (int i = 0; i < row.tips.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(button->toolTip(), LoadStringFromID(row.tips[i]));
            EXPECT_EQ(page.getCurStreamStrategy(), row.strategies[i]);
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
}

TEST_F(LiveEditions, the_ai_alarm_button_shows_and_hides_the_panel_once_a_device_reports_face_alarms)
{
    edition("NORMAL");
    {
        std::unique_ptr<KvPreview> shown = openPage();
        ASSERT_TRUE(shown);
        KvPreview &page = *shown;
        EXPECT_FALSE(tool(page, "m_pShowAiAlarmPage")->isVisible());
        // A device reports face alarms later: the message service shows the button.
        if (Model_MsgHelper *m = Msg()) {
            m->supportFaceAlarmResp();
            EXPECT_TRUE(tool(page, "m_pShowAiAlarmPage")->isVisible());
        }
    }
    DeviceIteminfo::b_supportFaceAlarm = true;
    std::unique_ptr<KvPreview> shown = openPage();
    ASSERT_TRUE(shown);
    KvPreview &page = *shown;
    KvClientSvgPushBtn *button = tool(page, "m_pShowAiAlarmPage");
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(page.grid()->isFaceWidgetHidden());
    EXPECT_EQ(button->toolTip(), LoadStringFromID(2231));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(page.grid()->isFaceWidgetHidden());
    EXPECT_EQ(button->toolTip(), LoadStringFromID(2232));
    QWidget *panel = page.findChild<KvFaceAlarmReport *>();
    ASSERT_NE(panel, nullptr);
    // The whole panel lies inside the page, beside the grid.
    EXPECT_TRUE(kvtest::waitUntil([&] { return panel->isVisible() && panel->width() > 0; }, 5000));
    const QRect panelOnPage(panel->mapTo(&page, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(page.rect().contains(panelOnPage)) << panelOnPage.x() << "+" << panelOnPage.width();
    EXPECT_LE(page.grid()->mapTo(&page, QPoint(page.grid()->width(), 0)).x(), panelOnPage.x());
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/live_view_ai_alarm_panel.png"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(page.grid()->isFaceWidgetHidden());
    EXPECT_EQ(button->toolTip(), LoadStringFromID(2231));
}

// The narrow bar at the page's right end: hidden after set-up, drawn from the
// theme's "preview/showFace", and a click shows a hidden face panel (the bar
// then shows "preview/hideFace") and hides a shown one.
TEST_F(LiveEditions, the_face_bar_at_the_page_end_toggles_the_face_panel)
{
    edition("NORMAL");
    std::unique_ptr<KvPreview> shown = openPage();
    ASSERT_TRUE(shown);
    KvPreview &page = *shown;
    auto *bar = page.findChild<QToolButton *>(QStringLiteral("showorhide"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_LE(bar->maximumWidth(), 10);
    EXPECT_EQ(bar->text(), QStringLiteral("..."));
    EXPECT_TRUE(bar->styleSheet().contains(QLatin1String("rgb(149, 165, 185)")));
    auto look = [](const QIcon &icon) { return icon.pixmap(QSize(10, 44)).toImage(); };
    const QImage showFace = look(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/showFace"))));
    const QImage hideFace = look(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/hideFace"))));
    ASSERT_FALSE(showFace.isNull());
    ASSERT_NE(showFace, hideFace);
    EXPECT_EQ(look(bar->icon()), showFace);
    ASSERT_TRUE(page.grid()->isFaceWidgetHidden());
    bar->click();
    EXPECT_FALSE(page.grid()->isFaceWidgetHidden());
    EXPECT_EQ(look(bar->icon()), hideFace);
    bar->click();
    EXPECT_TRUE(page.grid()->isFaceWidgetHidden());
    EXPECT_EQ(look(bar->icon()), showFace);
}

} // namespace

#include "preview_layoutpage_test.moc"
