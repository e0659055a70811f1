#include "kvPlaybackPopups.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvFisheyeModeWidget.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvVolumeWidget.h"

#include <QCursor>
#include <QRect>
#include <QWidget>

namespace kvpbpop {

namespace {
constexpr int kOptionsGapX = 7;
constexpr int kOptionsDropY = 85;
constexpr int kFewestLayoutWindows = 5;
constexpr int kLayoutMenuRise = 150;
constexpr int kTitleFisheye = 88;
const QPoint kFisheyeDialogStart(600, 300);
} // namespace

void toggleVolume(KvVolumeWidget *volume, QWidget *soundButton, bool playing)
{
    if (!volume || !soundButton)
        return;
    if (volume->isOpen()) {
        volume->hide();
        volume->setOpen(false);
        return;
    }
    if (!playing)
        return;
    if (!volume->testAttribute(Qt::WA_Resized))
        volume->adjustSize();
    const QPoint top = soundButton->mapToGlobal(QPoint(0, 0));
    volume->move(top.x(), top.y() - 1 - volume->height());
    volume->show();
    volume->setOpen(true);
}

void volumeClosed(KvVolumeWidget *volume, QWidget *soundButton)
{
    if (!volume || !soundButton)
        return;
    const QRect button(soundButton->mapToGlobal(QPoint(0, 0)), soundButton->size());
    if (!button.contains(QCursor::pos()))
        volume->setOpen(false);
}

void showSearchOptions(QWidget *panel, QWidget *button)
{
    if (!panel || !button)
        return;
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    panel->move(at.x() + button->width() + kOptionsGapX, at.y() + kOptionsDropY - panel->height());
    panel->show();
}

KvVideoScreenLayoutMenu *makeLayoutMenu(QWidget *layoutButton, int windows)
{
    if (windows < kFewestLayoutWindows) {
        if (layoutButton)
            layoutButton->hide();
        return nullptr;
    }
    auto *menu = new KvVideoScreenLayoutMenu;
    menu->setLayoutNums(windows);
    menu->hide();
    return menu;
}

void showLayoutMenu(QWidget *menu, QWidget *layoutButton)
{
    if (!menu || !layoutButton)
        return;
    const QPoint at = layoutButton->mapToGlobal(QPoint(0, 0));
    menu->move(at.x() - menu->width(), at.y() - kLayoutMenuRise);
    menu->show();
}

Dialog_Base *makeFisheyeDialog(QWidget *page, KvFisheyeModeWidget *picker)
{
    auto *dialog = new Dialog_Base(LoadStringFromID(kTitleFisheye), page, false, 0);
    dialog->setContentWidget(picker);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    dialog->move(kFisheyeDialogStart);
    dialog->raise();
    dialog->hide();
    return dialog;
}

} // namespace kvpbpop
