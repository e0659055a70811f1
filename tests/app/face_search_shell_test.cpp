// The shell and the face search pages: page 5 opens the face search page,
// page 15 the AI search window, through the creators start-up installs, and
// the window's repeat-visitors tab holds the repeat visitors page; the
// face-record backup of the search page hands its tasks to the remote
// playback page's backup list, opening that page when it is not open.
#include "KvAppFaceSearch.h"
#include "KvAppPlayback.h"
#include "KvBackupFaceRecordWidget.h"
#include "KvFaceID.h"
#include "KvFaceImageWidget.h"
#include "KvFlowlayout.h"
#include "KvPictureRecords.h"
#include "KvSearchPicWidget.h"
#include "KvRepeatVisitors.h"
#include "KvShellServices.h"
#include "KvOperatorFont.h"
#include "KvTestSupport.h"
#include "License_Plate_Dection.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "Widget_Playback.h"
#include "kvFaceSearch.h"
#include "kvPlayVideoBackupWidget.h"
#include "Model_MsgHelper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kRemotePlaybackPage = 1;

class FaceSearchShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void SetUp() override
    {
        Model_MsgHelper::setInstance(&helper);
        kvappfacesearch::install();
        kvplayback::installPage();
        KvShellServices::instance()->setRightsSource([this] { return rights; });
    }
    void TearDown() override
    {
        KvShellServices::instance()->setRightsSource(nullptr);
        KvShellServices::instance()->registerPage(KvFaceID::kPageNumber, nullptr);
        KvShellServices::instance()->registerPage(kvFaceSearch::kPageNumber, nullptr);
        KvShellServices::instance()->registerPage(kRemotePlaybackPage, nullptr);
        KvBackupFaceRecordWidget::setPlaybackHandOff(nullptr);
        kvFaceSearch::setPlateTabFactory(nullptr);
        kvFaceSearch::setRepeatVisitorsTabFactory(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }

    Model_MsgHelper helper;
    KvUserRights rights = KvUserRights::superUser();
};

TEST_F(FaceSearchShell, pages_five_and_fifteen_open_the_face_search_pages)
{
    MainWindow window;
    window.openSubWindow(KvFaceID::kPageNumber, true);
    auto *face = qobject_cast<KvFaceID *>(window.isPageExist(QStringLiteral("Face_ID")));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isFaceSearch());
    window.openSubWindow(kvFaceSearch::kPageNumber, true);
    auto *ai = qobject_cast<kvFaceSearch *>(window.isPageExist(QStringLiteral("AI_Search")));
    ASSERT_NE(ai, nullptr);
    EXPECT_NE(ai->facePage(), nullptr);
    // The plate tab holds the plate capture search once shown.
    ai->tabButton(kvFaceSearch::kLicensePlateTab)->click();
    QWidget *plates = ai->page(kvFaceSearch::kLicensePlateTab);
    ASSERT_NE(plates, nullptr);
    EXPECT_TRUE(qobject_cast<License_Plate_Dection *>(plates) || plates->findChild<License_Plate_Dection *>());
}

TEST_F(FaceSearchShell, the_ai_search_windows_repeat_visitors_tab_holds_the_repeat_visitors_page)
{
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    window.openSubWindow(kvFaceSearch::kPageNumber, true);
    auto *ai = qobject_cast<kvFaceSearch *>(window.isPageExist(QStringLiteral("AI_Search")));
    ASSERT_NE(ai, nullptr);
    ASSERT_EQ(ai->page(kvFaceSearch::kRepeatVisitorsTab), nullptr);
    ai->tabButton(kvFaceSearch::kRepeatVisitorsTab)->click();
    auto *visitors = qobject_cast<KvRepeatVisitors *>(ai->page(kvFaceSearch::kRepeatVisitorsTab));
    ASSERT_NE(visitors, nullptr);
    EXPECT_TRUE(ai->stackedWidget()->currentWidget()->isAncestorOf(visitors));
    // Coming back to the tab keeps the page and what it holds.
    ai->tabButton(kvFaceSearch::kFaceTab)->click();
    ai->tabButton(kvFaceSearch::kRepeatVisitorsTab)->click();
    EXPECT_EQ(ai->page(kvFaceSearch::kRepeatVisitorsTab), visitors);
    EXPECT_EQ(ai->findChildren<KvRepeatVisitors *>().size(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(visitors->isVisible());
    window.grab().save(kvtest::pictureDir() + QStringLiteral("/ai_search_repeat_visitors.png"));
}

// The operator's window at 1280 x 1024 in the desktop's default font: the
// plate tab's tile area holds a full page of captures four tiles a row, each
// wide enough for its whole date and time.
TEST_F(FaceSearchShell, plate_capture_tiles_show_whole_titles_in_the_window_at_1280_by_1024)
{
    const kvtest::OperatorFont font;
    MainWindow window;
    window.resize(1280, 1024);
    window.show();
    window.openSubWindow(kvFaceSearch::kPageNumber, true);
    auto *ai = qobject_cast<kvFaceSearch *>(window.isPageExist(QStringLiteral("AI_Search")));
    ASSERT_NE(ai, nullptr);
    ai->tabButton(kvFaceSearch::kLicensePlateTab)->click();
    QCoreApplication::processEvents();
    auto *plates = ai->findChild<License_Plate_Dection *>();
    ASSERT_NE(plates, nullptr);
    auto *grid = plates->findChild<KvSearchPicWidget *>();
    ASSERT_NE(grid, nullptr);
    QImage picture(40, 50, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QList<PlatesImage> page;
    for (int i = 0; i < 28; ++i)
        page << PlatesImage::fromRecord({{"UUId", QStringLiteral("p%1").arg(i)}, {"Chn", 0},
                                         {"StartTime", 1715300000.0 + 3600 * 11 + i}, {"Plate", "AB-1234"},
                                         {"StrChn", "IP 1"}, {"ObjectImage", QString::fromLatin1(png.toBase64())}});
    grid->AddLicensePlateWidget(page, true);
    QCoreApplication::processEvents();
    int w = 0;
    int h = 0;
    const int columns = grid->calcPicSizeByUsable(grid->parentWidget()->parentWidget()->width() -
                                                      2 * grid->flowLayout()->contentsMargins().left() - 1,
                                                  w, h);
    EXPECT_TRUE(columns == 4 || columns == 7) << columns;
    EXPECT_GE(w, grid->fontMetrics().horizontalAdvance(KvSearchPicWidget::kWidestTitle) + KvSearchPicWidget::kTitleRoom);
    const QList<KvFaceImageWidget *> tiles = grid->plateTiles();
    ASSERT_EQ(tiles.size(), 28);
    for (KvFaceImageWidget *tile : tiles) {
        const QLabel *title = tile->m_pLabTime;
        EXPECT_TRUE(title->toolTip().isEmpty()) << "tile " << tile->width() << " px, title " << title->width()
                                                << " px: " << title->text().toStdString();
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
        EXPECT_EQ(tile->width(), w);
        // The plate and channel line below the picture reads whole too.
        EXPECT_TRUE(tile->m_pLabCh->toolTip().isEmpty()) << tile->m_pLabCh->toolTip().toStdString();
    }
    window.grab().save(kvtest::pictureDir() + QStringLiteral("/ai_search_plate_tiles_1280.png"));
}

TEST_F(FaceSearchShell, record_backups_reach_the_remote_playback_page)
{
    MainWindow window;
    EXPECT_EQ(window.isPageExist(QStringLiteral("Remote_PlayBack")), nullptr);
    const KvBackupFaceRecordWidget::HandOff &handOff = KvBackupFaceRecordWidget::playbackHandOff();
    ASSERT_TRUE(bool(handOff));
    handOff(nullptr, {}, false);
    auto *playback = window.findChild<Widget_Playback *>();
    ASSERT_NE(playback, nullptr);
    // The operator sees the new tasks: the page shows its backup tab.
    EXPECT_TRUE(playback->tabWidget()->currentWidget()->isAncestorOf(playback->backupPage()));
    // A later backup finds the open page through its key and opens no second one.
    EXPECT_EQ(window.isPageExist(QStringLiteral("Remote_PlayBack")), playback);
    handOff(nullptr, {}, false);
    EXPECT_EQ(window.findChildren<Widget_Playback *>().size(), 1);
}

} // namespace
