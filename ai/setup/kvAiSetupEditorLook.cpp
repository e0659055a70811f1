#include "kvAiSetupEditorLook.h"

#include "kvAiSetupGeometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <limits>

namespace kvaisetup {
namespace editor {

namespace {

const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kCyan(80, 241, 241);
constexpr int kNoticeWidth = 500;
constexpr int kNoticeHeight = 30;
constexpr double kWingAt = 7.0 * 0.125; // the arrow wings start at seven eighths of the shaft

QPen pen(const QColor &c, int width = 1) { return QPen(QBrush(c), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }

int clampToInt(qint64 v)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), v, std::numeric_limits<int>::max()));
}

int scaled(int value, int num, int den) { return den == 0 ? 0 : clampToInt(qint64(value) * num / den); }

int side(int v, int extent) { return v < extent / 2 ? 1 : -1; }

} // namespace

bool usable(int xMax, int yMax, QSize picture)
{
    return xMax > 0 && yMax > 0 && picture.width() > 0 && picture.height() > 0;
}

QPoint toPicture(int x, int y, int xMax, int yMax, QSize picture)
{
    if (!usable(xMax, yMax, picture))
        return QPoint();
    return QPoint(scaled(x, picture.width(), xMax), scaled(y, picture.height(), yMax));
}

QPoint toDevice(QPoint p, int xMax, int yMax, QSize picture)
{
    if (!usable(xMax, yMax, picture))
        return QPoint();
    return QPoint(scaled(p.x(), xMax, picture.width()), scaled(p.y(), yMax, picture.height()));
}

QPoint toDeviceStep(QPoint delta, int xMax, int yMax, QSize picture) { return toDevice(delta, xMax, yMax, picture); }

bool handleHit(QPoint p, QPoint c)
{
    return p.x() >= c.x() - kHandleBefore && p.x() <= c.x() + kHandleAfter && p.y() >= c.y() - kHandleBefore &&
           p.y() <= c.y() + kHandleAfter;
}

bool onLineBand(QPoint p, QPoint e1, QPoint e2)
{
    if (qAbs(e1.y() - e2.y()) > kFlatLineRise)
        return judgeIfMove(p, e1 - QPoint(kBandHalf, 0), e2 - QPoint(kBandHalf, 0), e2 + QPoint(kBandHalf, 0),
                           e1 + QPoint(kBandHalf, 0));
    return judgeIfMove(p, e1 - QPoint(0, kBandHalf), e2 - QPoint(0, kBandHalf), e2 + QPoint(0, kBandHalf),
                       e1 + QPoint(0, kBandHalf));
}

void beginPicture(QPainter &painter, QPoint origin, const QPixmap &picture)
{
    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(origin);
    painter.setClipRect(QRect(0, 0, picture.width(), picture.height()), Qt::ReplaceClip);
    painter.drawPixmap(0, 0, picture);
}

QPen shapePen(bool selected) { return pen(selected ? kRed : kYellow); }

void drawHandle(QPainter &painter, QPoint c)
{
    painter.save();
    painter.setPen(pen(kBlack, 2));
    painter.setBrush(kRed);
    painter.drawEllipse(QRect(QPoint(c.x() - kHandleBefore, c.y() - kHandleBefore),
                              QPoint(c.x() + kHandleAfter, c.y() + kHandleAfter)));
    painter.restore();
}

QRect drawCheckBox(QPainter &painter, QPoint anchor, QSize picture)
{
    const int sx = side(anchor.x(), picture.width());
    const int sy = side(anchor.y(), picture.height());
    painter.setPen(pen(kRed));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(anchor.x(), anchor.y(), kCheckBoxSize * sx, kCheckBoxSize * sy));
    const int left = sx > 0 ? anchor.x() : anchor.x() - kCheckBoxSize;
    const int top = sy > 0 ? anchor.y() : anchor.y() - kCheckBoxSize;
    return QRect(left, top, kCheckBoxSize, kCheckBoxSize);
}

void drawCheckMark(QPainter &painter, const QRect &box)
{
    const int l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    const QPoint bottom(l + (r - l) / 2, b - 2);
    painter.setPen(pen(kYellow, 2));
    painter.drawLine(QPoint(l + 2, t + (b - t) / 2), bottom);
    painter.drawLine(bottom, QPoint(r - 2, t + 2));
}

void drawAreaLabel(QPainter &painter, QPoint anchor, QSize picture, const QString &text)
{
    const int sx = side(anchor.x(), picture.width());
    const int sy = side(anchor.y(), picture.height());
    const int w = QFontMetrics(painter.font()).boundingRect(text).width();
    painter.setPen(pen(kBlack));
    painter.drawText(QPoint(sx > 0 ? anchor.x() + kCheckBoxSize : anchor.x() - kCheckBoxSize - w,
                            sy > 0 ? anchor.y() + kCheckBoxSize : anchor.y()),
                     text);
}

void drawNumberLabel(QPainter &painter, QPoint anchor, QSize picture, const QString &number)
{
    const int sx = side(anchor.x(), picture.width());
    const int sy = side(anchor.y(), picture.height());
    painter.setBrush(kWhite);
    painter.setPen(pen(kRed));
    painter.drawEllipse(QRect(anchor.x() + kCheckBoxSize * sx, anchor.y(), 16 * sx, 16 * sy));
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QPoint(anchor.x() + (sx > 0 ? 21 : -30), anchor.y() + (sy > 0 ? 14 : -3)), number);
}

QColor noticeColour(const QPaintDevice *device)
{
    // The band above the picture is the page itself, and the notice is the
    // only word that an invalid rule will be saved as zeros: it takes the
    // page's own text colour, so that a dark page does not swallow it.
    if (const auto *page = dynamic_cast<const QWidget *>(device))
        return page->palette().color(QPalette::Active, page->foregroundRole());
    return kBlack;
}

void drawInvalidNotice(QPainter &painter, const QString &text)
{
    const QColor colour = noticeColour(painter.device());
    painter.save();
    painter.setClipRect(QRect(0, -kNoticeHeight, kNoticeWidth, kNoticeHeight), Qt::ReplaceClip);
    painter.setPen(pen(colour));
    painter.drawText(QPoint(0, -5), text);
    painter.restore();
}

void drawArrow(QPainter &painter, QPoint from, QPoint tip)
{
    const QPoint s(int(std::trunc(from.x() + (tip.x() - from.x()) * kWingAt)),
                   int(std::trunc(from.y() + (tip.y() - from.y()) * kWingAt)));
    QPoint wing1;
    QPoint wing2;
    PointRotate(s, tip, 45, wing1);
    PointRotate(s, tip, 315, wing2);
    painter.drawLine(from, tip);
    painter.drawLine(tip, wing1);
    painter.drawLine(tip, wing2);
}

void drawDirection(QPainter &painter, QPoint e1, QPoint e2, const QString &ruleType, bool bothWays)
{
    QPoint out1;
    QPoint out2;
    getVerline(e1, e2, out1, out2);
    drawSides(painter, e1, e2, out2, out1, ruleType, bothWays);
}

void drawSides(QPainter &painter, QPoint e1, QPoint e2, QPoint a, QPoint b, const QString &ruleType, bool bothWays)
{
    const QPoint mid((e1.x() + e2.x()) / 2, (e1.y() + e2.y()) / 2);
    painter.setPen(pen(kYellow));
    painter.drawText(a + QPoint(1, 1), QStringLiteral("A"));
    painter.drawText(b + QPoint(1, 1), QStringLiteral("B"));
    painter.setPen(pen(kCyan));
    const bool both = bothWays && ruleType == QLatin1String("A<-->B");
    if (ruleType == QLatin1String("A->B") || both)
        drawArrow(painter, mid, b);
    if (ruleType == QLatin1String("B->A") || both)
        drawArrow(painter, mid, a);
}

namespace {

QPoint corner(const QJsonObject &rect, int k)
{
    return QPoint(rect.value(QStringLiteral("x%1").arg(k)).toInt(), rect.value(QStringLiteral("y%1").arg(k)).toInt());
}

void setCorner(QJsonObject &rect, int k, QPoint d)
{
    rect.insert(QStringLiteral("x%1").arg(k), d.x());
    rect.insert(QStringLiteral("y%1").arg(k), d.y());
}

} // namespace

void AreaEditor::resetView()
{
    selected = false;
    shown = false;
    checkRect = QRect();
}

AreaEditor::Press AreaEditor::pressIdle(QPoint p, const QJsonObject &rect, Scale s, QSize picture)
{
    if (!shown) {
        vertexCount = 0;
        mode = Placing;
        drawing = true;
        return Press::Grabbed;
    }
    if (checkRect.isValid() && checkRect.contains(p)) {
        selected = !selected;
        return Press::Toggled;
    }
    if (!selected)
        return Press::Nothing;
    QPoint c[4];
    for (int k = 0; k < 4; ++k) {
        const QPoint d = corner(rect, k + 1);
        c[k] = toPicture(d.x(), d.y(), s.xMax, s.yMax, picture);
    }
    for (int k = 0; k < 4; ++k) {
        if (handleHit(p, c[k])) {
            mode = k + 1;
            return Press::Grabbed;
        }
    }
    if (judgeIfMove(p, c[0], c[1], c[2], c[3])) {
        mode = MovingArea;
        return Press::Grabbed;
    }
    return Press::Nothing;
}

void AreaEditor::pressInMode(QPoint p, QJsonObject &rect, Scale s, QSize picture)
{
    if (mode != Placing || vertexCount >= 4)
        return;
    ++vertexCount;
    setCorner(rect, vertexCount, toDevice(p, s.xMax, s.yMax, picture));
}

void AreaEditor::move(QPoint p, QPoint delta, QJsonObject &rect, Scale s, QSize picture) const
{
    if (mode == Placing) {
        if (vertexCount <= 3)
            setCorner(rect, vertexCount + 1, toDevice(p, s.xMax, s.yMax, picture));
    } else if (mode >= 1 && mode <= 4) {
        setCorner(rect, mode, toDevice(p, s.xMax, s.yMax, picture));
    } else if (mode == MovingArea) {
        for (int k = 1; k <= 4; ++k) {
            const QPoint d = corner(rect, k);
            const QPoint q = toPicture(d.x(), d.y(), s.xMax, s.yMax, picture) + delta;
            if (q.x() < m_minMove || q.y() < m_minMove || q.x() > picture.width() || q.y() > picture.height())
                return;
        }
        const QPoint step = toDeviceStep(delta, s.xMax, s.yMax, picture);
        for (int k = 1; k <= 4; ++k)
            setCorner(rect, k, corner(rect, k) + step);
    }
}

void AreaEditor::release()
{
    if (mode != Placing || vertexCount == 4) {
        vertexCount = 0;
        mode = Idle;
        drawing = false;
    }
}

void AreaEditor::paint(QPainter &painter, const QJsonObject &rect, Scale s, QSize picture, const QString &label,
                       const QString &invalidNotice)
{
    QPoint c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = corner(rect, k + 1);
    if (c[0] == QPoint() && c[1] == QPoint())
        return;
    painter.setPen(shapePen(selected));
    for (int k = 0; k < 4; ++k) {
        const QPoint a = c[k];
        const QPoint b = c[(k + 1) % 4];
        // While placing, the outline ends at the corner that follows the mouse.
        if ((drawing && b == QPoint()) || (a == QPoint() && b == QPoint()))
            return;
        const QPoint pa = toPicture(a.x(), a.y(), s.xMax, s.yMax, picture);
        painter.drawLine(pa, toPicture(b.x(), b.y(), s.xMax, s.yMax, picture));
        if (selected)
            drawHandle(painter, pa);
    }
    if (drawing)
        return;
    shown = true;
    const QPoint anchor = toPicture(c[0].x(), c[0].y(), s.xMax, s.yMax, picture);
    checkRect = drawCheckBox(painter, anchor, picture);
    drawAreaLabel(painter, anchor, picture, label);
    if (selected)
        drawCheckMark(painter, checkRect);
    if (!judgeRuleRect(c[0], c[1], c[2], c[3]))
        drawInvalidNotice(painter, invalidNotice);
}

} // namespace editor
} // namespace kvaisetup
