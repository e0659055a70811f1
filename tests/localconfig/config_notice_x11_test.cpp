// Notices over the local configuration window on the display's real
// screen: the client's messages (a full disk found while the operator edits
// the storage tab) cover none of the window's buttons, at the room a
// 1600 x 1000 and a 1280 x 800 screen leave a page.
#include "ConfigWindowAids.h"
#include "KvTestSupport.h"

#include "Widget_Config.h"
#include "Widget_Config_File.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

// Named, not anonymous: the test program builds its sources in unity batches.
namespace config_notice_x11_test {

constexpr int kDiskFullText = 1130;

using ConfigNotice = ConfigWindowTest;

// The page area of the main window on each screen (its frame, title bar
// and alarm bar taken off), as the storage tab's size test takes it.
struct Room {
    const char *screen;
    QSize size;
};
const Room kRooms[] = {{"1600x1000", QSize(1598, 889)}, {"1280x800", QSize(1278, 689)}};

TEST_F(ConfigNotice, a_full_disk_notice_covers_none_of_the_buttons_of_any_tab)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int tried = 0;
    for (const Room &room : kRooms) {
        if (room.size.width() > screen.width() || room.size.height() > screen.height()) {
            std::printf("room of a %s screen: larger than this display\n", room.screen);
            continue;
        }
        ++tried;
        Widget_Config window;
        window.setGeometry(QRect(screen.topLeft(), room.size));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
        for (int tab = 0; tab < window.tabWidget()->count(); ++tab) {
            SCOPED_TRACE(QStringLiteral("%1, tab %2").arg(QLatin1String(room.screen)).arg(tab).toStdString());
            window.tabWidget()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            // What the client says when the picture folder's disk is full.
            Msg()->setMsg(window.filePage()->picturePath() + QLatin1Char(' ') + LoadStringFromID(kDiskFullText), 3000);
            Widget_Popup *popup = Msg()->popup();
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(popup->isVisible());
            // Messages open at the screen's free corner, risen above what
            // they would cover there: on the screen, over no button.
            const QRect placed(popup->pos(), popup->size());
            EXPECT_TRUE(screen.contains(placed));
            for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
                if (!button->isVisible())
                    continue;
                const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_FALSE(r.intersects(placed))
                    << button->metaObject()->className() << " '" << button->text().toStdString() << "' at " << r.x()
                    << "," << r.y();
            }
            // The screen's room as the operator sees it: the window at its
            // top left, the notice where it opened.
            QImage shot(screen.size(), QImage::Format_RGB32);
            shot.fill(Qt::black);
            QPainter painter(&shot);
            painter.drawImage(window.mapToGlobal(QPoint(0, 0)) - screen.topLeft(), window.grab().toImage());
            painter.drawImage(placed.topLeft() - screen.topLeft(), popup->grab().toImage());
            painter.end();
            kvtest::savePicture(shot, QStringLiteral("localconfig_disk_full_notice_tab_%1_%2.png")
                                          .arg(tab)
                                          .arg(QLatin1String(room.screen)));
            popup->hide();
        }
    }
    if (tried == 0)
        GTEST_SKIP() << "the display holds neither room";
}

} // namespace config_notice_x11_test
