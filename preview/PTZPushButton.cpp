#include "PTZPushButton.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include <cmath>

namespace ptz_disc {
bool s_centreToggle = true;
constexpr double kSinLow = 0.36627252908604757;  // about 21.49 degrees
constexpr double kSinHigh = 0.9022675940990952;  // about 64.46 degrees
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
    if (m_slices.isEmpty())
        drawDisc(p);
    QWidget::paintEvent(event);
}

// Without a sprite sheet the disc draws itself: a ring of eight arrows around
// the centre, the pressed part lit.
void PTZPushButton::drawDisc(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ring(0x2b, 0x3a, 0x48);
    const QColor lit(0x3d, 0x8e, 0xb9);
    const QColor arrow(0xd8, 0xe2, 0xea);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double outer = std::min(width(), height()) / 2.0 - 1;
    const double inner = std::sqrt(std::max(0.0, (c.x() - kRingInset) * (c.y() - kRingInset)));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(c, outer, outer);
    // Angles of the codes 1..9 (degrees, counter-clockwise from the right).
    static const int kAngles[] = {90, 45, 0, 315, -1, 270, 225, 180, 135};
    if (m_shownSlice >= 1 && m_shownSlice <= 9 && m_shownSlice != kCentre) {
        const int a = kAngles[m_shownSlice - 1];
        p.setBrush(lit);
        p.drawPie(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), (a - 22) * 16, 45 * 16);
    }
    p.setBrush(palette().color(QPalette::Window));
    p.drawEllipse(c, inner, inner);
    p.setBrush(m_shownSlice == kCentre ? lit : ring);
    p.drawEllipse(c, std::sqrt(kCentreRadius2), std::sqrt(kCentreRadius2));
    p.setBrush(arrow);
    const double mid = (outer + inner) / 2.0;
    const double size = std::max(3.0, (outer - inner) / 4.0);
    for (int code = 1; code <= 9; ++code) {
        if (code == kCentre)
            continue;
        const double r = kAngles[code - 1] * M_PI / 180.0;
        const QPointF dir(std::cos(r), -std::sin(r));
        const QPointF side(-dir.y(), dir.x());
        const QPointF tip = c + dir * (mid + size);
        const QPointF base = c + dir * (mid - size);
        const QPointF tri[3] = {tip, base + side * size, base - side * size};
        p.drawPolygon(tri, 3);
    }
}
