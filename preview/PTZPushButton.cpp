#include "PTZPushButton.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace ptz_disc {
bool s_centreToggle = true;
constexpr double kSinLow = 0.36627252908604757;  // about 21.49 degrees
constexpr double kSinHigh = 0.9022675940990952;  // about 64.46 degrees
// The theme's disc pictures draw their ring and centre on these bounds.
constexpr double kCentreRadius2 = 400.0;         // within 20 pixels
constexpr double kRingInset = 25.0;
} // namespace ptz_disc

using namespace ptz_disc;

PTZPushButton::PTZPushButton(QWidget *parent) : QWidget(parent)
{
    m_styleTemplate = QStringLiteral("QWidget{border-image:url(%1) %2;}");
}

bool PTZPushButton::centreToggle() { return s_centreToggle; }
void PTZPushButton::resetCentreToggle() { s_centreToggle = true; }

void PTZPushButton::setBorderImage(const QString &path, const int &size)
{
    const QPixmap picture(path);
    qDebug() << "PTZ disc picture" << picture.height() << picture.width();
    m_imagePath = path;
    // A new picture replaces the slices of the last one: the coaxial switch
    // changes the disc's picture back and forth, and slices kept from every
    // switch would pile up without end and cut a picture of another size at
    // the first one's places.
    m_slices.clear();
    if (size > 0) {
        const int rows = picture.height() / size;
        const int columns = std::max(0, picture.width() / size);
        const int w = picture.width();
        const int h = picture.height();
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
                m_slices << QStringLiteral("%1 %2 %3 %4")
                                .arg(size * i)
                                .arg(w - size * (j + 1))
                                .arg(h - size * (i + 1))
                                .arg(size * j);
    }
    showSlice(0);
}

void PTZPushButton::showSlice(int slice)
{
    m_shownSlice = slice;
    if (m_slices.isEmpty()) {
        setStyleSheet(QString());
        update();
        return;
    }
    setStyleSheet(m_styleTemplate.arg(m_imagePath, slice < m_slices.size() ? m_slices.at(slice) : QString()));
}

PTZPushButton::Zone PTZPushButton::zoneAt(const QPointF &p, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    const double cx = 0.5 * w;
    const double cy = 0.5 * h;
    const double dx = std::fabs(p.x() - cx);
    const double dy = std::fabs(p.y() - cy);
    const double d2 = dx * dx + dy * dy;
    if (d2 < kCentreRadius2)
        return {kCentre, QStringLiteral("Ptz_Cmd_CircleCenter")};
    if (!((cx - kRingInset) * (cy - kRingInset) < d2 && d2 < w * h * 0.25))
        return {};
    const double s = dy / std::sqrt(d2);
    const bool right = p.x() > cx;
    const bool left = p.x() < cx;
    const bool up = p.y() < cy;
    const bool down = p.y() > cy;
    if (s < kSinLow) {
        if (right)
            return {3, QStringLiteral("Ptz_Cmd_Right")};
        if (left)
            return {8, QStringLiteral("Ptz_Cmd_Left")};
    } else if (s > kSinLow && s < kSinHigh) {
        if (right && up)
            return {2, QStringLiteral("Ptz_Cmd_UpRight")};
        if (left && up)
            return {9, QStringLiteral("Ptz_Cmd_UpLeft")};
        if (left && down)
            return {7, QStringLiteral("Ptz_Cmd_DownLeft")};
        if (right && down)
            return {4, QStringLiteral("Ptz_Cmd_DownRight")};
    } else if (s > kSinHigh) {
        if (up)
            return {1, QStringLiteral("Ptz_Cmd_Up")};
        if (down)
            return {6, QStringLiteral("Ptz_Cmd_Down")};
    }
    return {};
}

void PTZPushButton::pressOrRelease(const QPointF &pos, bool pressed)
{
    const Zone z = zoneAt(pos, QSizeF(width(), height()));
    if (z.code == 0)
        return;
    if (pressed) {
        showSlice(z.code);
        emit posPtzCurise(z.code, z.code == kCentre ? s_centreToggle : true, z.command);
        s_centreToggle = !s_centreToggle;
        return;
    }
    showSlice(0);
    if (z.code == kCentre)
        return;
    emit posPtzCurise(z.code, false, z.command);
    s_centreToggle = !s_centreToggle;
}

void PTZPushButton::mousePressEvent(QMouseEvent *event) { pressOrRelease(event->localPos(), true); }

void PTZPushButton::mouseReleaseEvent(QMouseEvent *event) { pressOrRelease(event->localPos(), false); }

void PTZPushButton::paintEvent(QPaintEvent *event)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    QWidget::paintEvent(event);
}
