// The live view page with the layout menu: the operator switches layouts
// and edits a custom layout; the custom layout and the page's layout index
// come back in a second run on the same settings folder (the registry and
// the custom slot of the layout table start empty again, as in a new process).
#include "PreviewFixture.h"

#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvMainViewStatus.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvXPComboBox.h"
#include "customlayout/kvcustomcutwidget.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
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

} // namespace

#include "preview_layoutpage_test.moc"
