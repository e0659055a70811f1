#include "kvPlaybackPopups.h"

#include "KvVolumeWidget.h"

#include <QCursor>
#include <QRect>
#include <QWidget>

namespace kvpbpop {

namespace {
constexpr int kOptionsGapX = 7;
constexpr int kOptionsDropY = 85;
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

} // namespace kvpbpop
