// The file management page over the real tree model and real files: a search
// through its worker, delete, tab changes and the Search In choice.
#include "views_fixture.h"

#include "FileManagementWork.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvDateTimeEdit.h"
#include "KvLocalFilesHooks.h"
#include "KvPictureView.h"
#include "KvTestSupport.h"
#include "KvClientStyleSheet.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "KvFileDialog.h"
#include "PlayTestUtil.h"
#include "devBase.h"
#include "Widget_FileManagement.h"
#include "Widget_FileSearch.h"
#include "kvBaseLineEdit.h"

#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shows a real page over the tree that ViewsFixture builds, with a temporary picture root and
// settings file. Messages land in m_shown and the positions asked for the busy dialog in m_busyAt,
// so tests can check both without a dialog on screen.
class FilePage : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        ASSERT_TRUE(m_install.isValid());
        *GlobalArg::programName() = QStringLiteral("Lumivest");
        *GlobalArg::settingConfigPath() = m_install.appDir() + QStringLiteral("/lumivest.ini");
        // The settings path has to be in place before this, so that the page built below reads the
        // temporary settings and not those of an earlier test.
        KvAppSettingItemBase::closeSettings();
        ASSERT_NE(KvAppSettings::instance(), nullptr);
        m_capture = m_install.root() + QStringLiteral("/pictures");
        QDir().mkpath(m_capture);
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/picture"), m_capture);
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/video"), m_install.root() + QStringLiteral("/videos"));
        KvLocalFilesHooks::setMessageSink([this](const QString &text, bool, int) { m_shown << text; });
        m_page = std::make_unique<Widget_FileManagement>();
        // Of the two callbacks, the first only notes the position it is given and the second does
        // nothing, so a search opens no dialog that could cover the page or take its clicks.
        m_page->worker()->setBusyDialog({[this](QObject *, QPoint pos, int) { m_busyAt << pos; }, [] {}});
        m_page->resize(1200, 800);
        m_page->show();
        // The tests send mouse clicks by position and grab pictures, which need a window that is
        // laid out and on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get(), kvtest::deadlineMs(5000)));
    }
    void TearDown() override
    {
        // The page goes first, while the settings, the message sink and the base fixture's tree
        // model that it uses are still there.
        m_page.reset();
        KvLocalFilesHooks::setMessageSink(nullptr);
        KvAppSettingItemBase::closeSettings();
        ViewsFixture::TearDown();
    }

    // Saves a small real image named the way the search reads it, with the channel as the first
    // field. On 5 March 2024, channel 100 and second 1 give 100_0_D_C_20240305100001_0.png,
    // because 100000 + 1 reads as 10:00:01; second must therefore stay within 0 to 59. The day is
    // today's, since the tests leave the page's search times as they are.
    QString snapshot(quint64 channel, int second)
    {
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString path = m_capture + QStringLiteral("/Manual Capture/") + day
            + QStringLiteral("/%1_0_D_C_%2%3_0.png").arg(channel).arg(day).arg(100000 + second);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(path);
        return path;
    }

    // Clicks a node of the page's tree as the operator does; false when the
    // node is not shown.
    bool clickInTree(kvItemData *node)
    {
        // A row under a collapsed parent has no rectangle to click, so everything is expanded
        // first. The view shows a proxy model, hence the mapping from the source index; a node
        // that is filtered out maps to an invalid one.
        m_page->treeView()->expandAll();
        const QModelIndex index = qobject_cast<QSortFilterProxyModel *>(m_page->treeView()->model())
                                      ->mapFromSource(m_model->getModelIndex(node));
        if (!index.isValid())
            return false;
        // The click goes to the viewport because visualRect is given in viewport coordinates.
        QTest::mouseClick(m_page->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_page->treeView()->visualRect(index).center());
        return true;
    }

    // Presses the tab's search button and returns the requests that the worker was sent. It
    // expects an empty result list and no recorded message, as either one ends the wait at once;
    // callers check the files themselves, because running out of time is not reported here.
    QList<KvFileSearch> searchFrom(Widget_FileSearch *tab)
    {
        QList<KvFileSearch> sent;
        QObject::connect(m_page->worker(), &FileManagementWork::searchRequest, m_page.get(),
                         [&](const KvFileSearch &r) { sent << r; });
        // The connection above has to exist before the click, or the request would be missed.
        tab->searchButton()->click();
        kvtest::waitUntil([&] { return !tab->pictureView()->files().isEmpty() || !m_shown.isEmpty(); }, 10000);
        return sent;
    }

    kvtest::TempInstall m_install;
    QString m_capture;
    QStringList m_shown;
    QList<QPoint> m_busyAt;
    std::unique_ptr<Widget_FileManagement> m_page;
};

TEST_F(FilePage, search_through_the_worker_shows_the_files_of_the_clicked_channel)
{
    const QString door = snapshot(100, 1);
    snapshot(110, 2); // another channel
    Widget_FileSearch *tab = m_page->pictureTab();
    ASSERT_TRUE(clickInTree(m_door));
    // The click reaches both tabs.
    EXPECT_EQ(m_page->videoTab()->channelID, 100);
    EXPECT_EQ(tab->channelID, 100);
    const QList<KvFileSearch> sent = searchFrom(tab);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(tab->pictureView()->files(), QStringList({door}));
    // One search asks for the busy dialog once, at the place the page itself gives for it.
    ASSERT_EQ(m_busyAt.size(), 1);
    EXPECT_EQ(m_busyAt.first(), m_page->waitingDialogPos());
    QTest::qWait(50);
    m_page->grab().save(kvtest::pictureDir() + QStringLiteral("/localfiles_file_page.png"));
    // The page as the client shows it, under its style sheet.
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    m_page->grab().save(kvtest::pictureDir() + QStringLiteral("/localfiles_file_page_client_style.png"));
}

// The brightest pixel of a tree row's name, right of its icon.
int brightestInName(KvTreeView *tree, const QModelIndex &index)
{
    // The icon's width is cut off the left and one pixel off the top and bottom, so that a light
    // icon or a neighbouring row cannot pass for light text. A row starting at x = 40 with a 16
    // pixel icon is measured from x = 56.
    return kvtest::brightestGray(tree->viewport()->grab().toImage(),
                                 tree->visualRect(index).adjusted(tree->iconSize().width(), 1, 0, -1));
}

TEST_F(FilePage, tree_names_are_readable_on_the_client_dark_style)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    KvTreeView *tree = m_page->treeView();
    tree->expandAll();
    // A selected row may be drawn in other colours, and the check is about unselected ones.
    tree->clearSelection();
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(tree->model());
    QTest::qWait(50);
    // Unselected rows of a group and of a channel: light names on the dark tree,
    // not the model's black node colour.
    for (kvItemData *node : {static_cast<kvItemData *>(m_lobby), static_cast<kvItemData *>(m_hall)}) {
        const QModelIndex index = proxy->mapFromSource(m_model->getModelIndex(node));
        ASSERT_TRUE(index.isValid());
        EXPECT_GE(brightestInName(tree, index), 160) << node->itemName().toStdString();
    }
}

TEST_F(FilePage, deleted_devices_search_lists_every_device_group_channel_and_finds_the_others)
{
    snapshot(100, 1);
    const QString gone = snapshot(999, 2); // a channel no longer in the tree
    Widget_FileSearch *tab = m_page->pictureTab();
    // Entry 1 is the deleted-devices choice. It does not depend on a clicked node, so the tree is
    // disabled while this tab is in front.
    tab->searchInBox()->setCurrentIndex(1);
    EXPECT_FALSE(m_page->treeView()->isEnabled());
    // The video tab still searches the tree: switching enables it, back disables.
    m_page->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(m_page->treeView()->isEnabled());
    m_page->tabs()->setCurrentIndex(0);
    EXPECT_FALSE(m_page->treeView()->isEnabled());
    const QList<KvFileSearch> sent = searchFrom(tab);
    ASSERT_EQ(sent.size(), 1);
    // In this mode the request carries the channels to leave out: 100 is listed, so its file is
    // not shown, while 999 is missing from the list and its file is found.
    const QList<quint64> ids = sent.first().channels();
    EXPECT_TRUE(ids.contains(100));
    EXPECT_TRUE(ids.contains(101));
    EXPECT_FALSE(ids.contains(200)); // custom-group channel
    EXPECT_EQ(tab->pictureView()->files(), QStringList({gone}));
}

TEST_F(FilePage, delete_removes_selected_files_without_asking_and_nothing_without_selection)
{
    // Files of a removed channel, found by the deleted-devices search.
    const QString a = snapshot(998, 1);
    const QString b = snapshot(998, 2);
    Widget_FileSearch *tab = m_page->pictureTab();
    tab->searchInBox()->setCurrentIndex(1);
    searchFrom(tab);
    ASSERT_EQ(tab->pictureView()->files().size(), 2);
    QSignalSpy removed(m_page->worker(), &FileManagementWork::removeFile);
    // Nothing is selected yet, so the worker must not be asked to remove anything.
    m_page->deleteFiles();
    EXPECT_EQ(removed.count(), 0);
    QTest::mouseClick(tab->pictureView(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
    // The order of the two thumbnails is not fixed here, so the test reads which file the click
    // selected and expects the other one to stay.
    const QString picked = tab->pictureView()->getSelectedFiles().value(0);
    // The spy is made before the delete starts. Its wait only ends on a signal that arrives while
    // it is waiting, so the test relies on the worker reporting back through the event loop.
    QSignalSpy finished(m_page->worker(), &FileManagementWork::removeFileFinished);
    m_page->deleteFiles();
    ASSERT_TRUE(finished.wait(kvtest::deadlineMs(10000)));
    EXPECT_FALSE(QFileInfo::exists(picked));
    EXPECT_TRUE(QFileInfo::exists(picked == a ? b : a));
    EXPECT_EQ(tab->pictureView()->files(), QStringList({picked == a ? b : a}));
}

// Save as on the video tab converts one recording through the session of its
// channel's device: the page hands the worker the group of the clicked
// channel, and the worker finds the channel there by the file's first field.
TEST_F(FilePage, save_as_converts_a_recording_through_the_device_of_the_clicked_channel)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The leading 100 is the channel number of m_door, which is how the worker finds the channel
    // for the conversion.
    const QString src = m_install.root() + QStringLiteral("/videos/Manual Record/20240305/100_1_D_C_20240305100000_1.rf");
    QDir().mkpath(QFileInfo(src).absolutePath());
    ASSERT_TRUE(playtest::writeH264Record(src.toStdString(), 1700000000000000ull));
    kvDev session(0);
    // The device borrows a session that lives on this test's stack; it is detached again in the
    // last line, before the session is destroyed.
    m_env.deviceById(501)->m_conn = &session;
    m_page->tabs()->setCurrentIndex(1);
    Widget_FileSearch *tab = m_page->videoTab();
    ASSERT_TRUE(clickInTree(m_door));
    // The recording is put straight into the view, so no search is needed.
    tab->updatePicureView({src});
    QTest::mouseClick(tab->pictureView(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
    ASSERT_EQ(tab->pictureView()->getSelectedFiles(), QStringList({src}));
    const QString dst = out.path() + QStringLiteral("/door.mp4");
    // Takes the place of the modal dialog: it picks the target and accepts at once, where a real
    // dialog would block the test. The runner refers to local variables, so it is removed right
    // after the click.
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->selectFile(dst);
        return int(QDialog::Accepted);
    });
    m_page->findChild<QPushButton *>(QStringLiteral("m_pSaveAsBtn"))->click();
    KvFileDialog::setDialogRunner(nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_shown.isEmpty(); }, 30000));
    // On success the message is the target path itself. Any other text fails here, and all
    // recorded messages are printed with it.
    EXPECT_EQ(m_shown.first(), dst) << m_shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(m_page->worker()->isConverting());
    EXPECT_TRUE(QFileInfo(dst).size() > 0);
    m_env.deviceById(501)->m_conn = nullptr;
}

TEST_F(FilePage, filter_and_panel_toggle)
{
    m_page->filterEdit()->setText(QStringLiteral("yard"));
    QApplication::processEvents();
    bool sawYard = false;
    QAbstractItemModel *model = m_page->treeView()->model();
    // Visits each row at every depth through column 0. It is a std::function because the lambda
    // has to call itself by name. The filter is typed in lower case and still has to keep Yard,
    // while Hall must be gone.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (i.data().toString().contains(QStringLiteral("Yard"), Qt::CaseInsensitive))
                sawYard = true;
            EXPECT_FALSE(i.data().toString() == QStringLiteral("Hall")) << "filtered out";
            walk(i);
        }
    };
    walk(QModelIndex());
    EXPECT_TRUE(sawYard);
    EXPECT_TRUE(m_page->treePanel()->isVisible());
    m_page->showOrHideWidget();
    EXPECT_FALSE(m_page->treePanel()->isVisible());
    m_page->showOrHideWidget();
    EXPECT_TRUE(m_page->treePanel()->isVisible());
}

} // namespace

namespace {

// The expected look of one edition. showButton is inserted unchanged into the expected style sheet
// text and compared character by character, so its spacing counts: "135,135,135" and "135, 135,
// 135" are different values.
struct EditionColours
{
    const char *edition;
    QColor page;
    QColor form;
    const char *showButton;
};

class FilePageEditions : public FilePage
{
protected:
    void TearDown() override
    {
        // The edition stays set in the settings object after a test, so the one from the first row
        // is put back before the base class closes the settings.
        KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
        FilePage::TearDown();
    }
};

TEST_F(FilePageEditions, each_edition_tints_the_page_its_forms_and_the_panel_button)
{
    const EditionColours rows[] = {
        {"lumivest", QColor(245, 247, 248), QColor(245, 247, 248), "166, 191, 205"},
        {"TASKEL", QColor(119, 119, 119), QColor(129, 130, 132), "65, 67, 69"},
        {"GRISTAN", QColor(185, 185, 185), QColor(185, 185, 185), "166, 191, 205"},
        {"PELLAR", QColor(73, 73, 73), QColor(73, 73, 73), "166, 191, 205"},
        {"ORLIN", QColor(83, 83, 83), QColor(83, 83, 83), "107, 107, 107"},
        {"WENDAK", QColor(245, 247, 248), QColor(245, 247, 248), "161, 196, 174"},
        {"QUILLAN", QColor(245, 247, 248), QColor(245, 247, 248), "161, 196, 174"},
        {"BRUVIA", QColor(245, 247, 248), QColor(245, 247, 248), "135,135,135"},
        {"ZEMORA", QColor(245, 247, 248), QColor(245, 247, 248), "187, 165, 202"},
        {"FENDRAL", QColor(245, 247, 248), QColor(245, 247, 248), "235, 189, 159"},
    };
    for (const EditionColours &row : rows) {
        SCOPED_TRACE(row.edition);
        // The edition is set before the page is built, and each row gets a fresh page; m_page from
        // the fixture was built earlier and is not looked at here.
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false,
                                               false);
        Widget_FileManagement page;
        page.resize(1000, 600);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
        EXPECT_EQ(page.palette().color(QPalette::Window), row.page);
        EXPECT_EQ(page.pictureTab()->palette().color(QPalette::Window), row.form);
        EXPECT_EQ(page.videoTab()->palette().color(QPalette::Window), row.form);
        auto *button = page.findChild<QPushButton *>(QStringLiteral("showorhide"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->styleSheet(),
                  QStringLiteral("background-color: rgb(%1); border:0px;").arg(QLatin1String(row.showButton)));
        // What the operator sees: the page's own ground between its panels.
        const QImage shot = page.grab().toImage();
        // Samples a point three pixels in from the bottom right corner, (997, 597) in a 1000 by
        // 600 image. This catches a palette that is right while something else is painted over it.
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), row.page);
        // Only this edition has forms in a different colour from the page, (129, 130, 132) on
        // (119, 119, 119), so its picture is kept for looking at.
        if (QByteArray(row.edition) == "TASKEL")
            shot.save(kvtest::pictureDir() + QStringLiteral("/file_page_taskel.png"));
    }
}

} // namespace
