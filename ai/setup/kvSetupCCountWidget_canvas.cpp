// The rule canvas of the cross-counting page: the counting line is dragged
// out on the picture, its rectangle follows it; once selected through its
// check box, corners, line ends or the whole rule are dragged. The rule lives
// in device coordinates in the channel's "rule_info" value.
#include "kvSetupCCountWidget.h"

#include "CXmlLanguage.h"
#include "kvAiSetupEditorLook.h"
#include "kvAiSetupGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {

// Picture pixels per axis: a pointer step of (3, 3) since the last handled position is ignored, a
// step of (4, 0) is applied.
constexpr int kMoveThreshold = 3;
constexpr int kCornerMinDistance = 50;
constexpr int kMinHalfLength = 100;
// Equals twice kMinHalfLength, so a freshly drawn line and one reshaped by an end obey the same
// lower limit, 200 device units.
constexpr int kMinLineLength = 200;
constexpr int kNewRectAcross = 75;
// Share of the line length from the midpoint to each new corner. It stays below 0.5, so new
// corners lie between the line ends, and at the minimum length of 200 it gives 75, above
// kCornerMinDistance.
constexpr double kNewRectAlong = 0.375;
constexpr int kInvalidRuleText = 1499;
constexpr int kPictureTop = 30;
constexpr int kDeleteRowWidth = 180;

// Sine and cosine of the line's angle plus its midpoint, shared by both conversions so that they
// use the same rotation.
struct LineFrame {
    float s = 0;
    float c = 0;
    QPoint mid;
};

// The angle comes from the slope alone, so swapping p1 and p2 gives the same frame: the first axis
// points towards larger x, or along growing y for a vertical line. Corner numbers therefore do not
// depend on the direction in which the line was dragged.
LineFrame lineFrame(QPoint p1, QPoint p2)
{
    float theta;
    // A vertical line has no finite slope; this branch keeps the division below from dividing by
    // zero.
    if (p1.x() == p2.x())
        theta = 1.57075f;
    else if (p1.y() == p2.y())
        theta = 0.0f;
    else
        theta = std::atan(float(p1.y() - p2.y()) / float(p1.x() - p2.x()));
    return {std::sin(theta), std::cos(theta), QPoint((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2)};
}

// Reads the pair "x<k>", "y<k>" of a rule_rect (k 1 to 4) or rule_line (k 1 to 2) object.
QPoint pointOf(const QJsonObject &o, int k)
{
    return QPoint(kvAiSetupPage::integer(o.value(QStringLiteral("x%1").arg(k))),
                  kvAiSetupPage::integer(o.value(QStringLiteral("y%1").arg(k))));
}

void setPointOf(QJsonObject &o, int k, QPoint p)
{
    o.insert(QStringLiteral("x%1").arg(k), p.x());
    o.insert(QStringLiteral("y%1").arg(k), p.y());
}

// Reads items.<axis>.max from a shape's range description. The callers ask for x1 and y1 only, and
// those limits serve the shape's other points as well.
int maxOf(const QJsonObject &shapeRange, const char *axis)
{
    return kvAiSetupPage::integer(
        shapeRange.value(QLatin1String("items")).toObject().value(QLatin1String(axis)).toObject().value(QLatin1String("max")));
}

double lengthOf(QPoint a, QPoint b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

namespace kvaisetup {

// Rotates both the point and the midpoint by the negative line angle and subtracts. For a line
// (100,500) to (500,500) the midpoint is (300,500), so p = (400,600) gives (100,100).
void toMidLineCoordinate(QPoint p1, QPoint p2, QPoint p, QPoint &out)
{
    const LineFrame f = lineFrame(p1, p2);
    // The rotated midpoint is cut to whole numbers before the subtraction and the result is cut
    // again, so a trip through toMFCCoordinate and back can differ by a unit.
    const int mx = int(f.mid.x() * f.c + f.mid.y() * f.s);
    const int my = int(f.mid.y() * f.c - f.mid.x() * f.s);
    out.setX(int((p.x() * f.c + p.y() * f.s) - mx));
    out.setY(int((p.y() * f.c - p.x() * f.s) - my));
}

// The inverse step: rotates the offset by the line angle and adds the midpoint. With the line
// (100,500) to (500,500), q = (100,100) returns to (400,600).
void toMFCCoordinate(QPoint p1, QPoint p2, QPoint q, QPoint &out)
{
    const LineFrame f = lineFrame(p1, p2);
    out.setX(int(f.mid.x() + (q.x() * f.c - q.y() * f.s)));
    out.setY(int(f.mid.y() + (q.y() * f.c + q.x() * f.s)));
}

} // namespace kvaisetup

kvSetupCCountWidget::Maxima kvSetupCCountWidget::maxima() const
{
    const QJsonObject rule = m_rangeMap.value(m_curChannel).value(QStringLiteral("rule_info"));
    const QJsonObject rect = rule.value(QLatin1String("rule_rect")).toObject();
    const QJsonObject line = rule.value(QLatin1String("rule_line")).toObject();
    return {maxOf(rect, "x1"), maxOf(rect, "y1"), maxOf(line, "x1"), maxOf(line, "y1")};
}

bool kvSetupCCountWidget::canvasUsable(const Maxima &m) const
{
    // Missing maxima or a null picture would divide by zero: the mouse is ignored then.
    return kvaisetup::editor::usable(m.xR, m.yR, m_pixmap.size()) &&
           kvaisetup::editor::usable(m.xL, m.yL, m_pixmap.size());
}

// Expects p relative to the picture's corner, that is, with m_picOrigin already subtracted. Both
// borders count as inside.
bool kvSetupCCountWidget::inPicture(QPoint p) const
{
    return p.x() >= 0 && p.x() <= m_pixmap.width() && p.y() >= 0 && p.y() <= m_pixmap.height();
}

// Returns a copy; a change takes effect only after the edited object goes back through storeRule.
QJsonObject kvSetupCCountWidget::ruleObject() const
{
    return m_valueMap.value(m_curChannel).value(QStringLiteral("rule_info")).value<QJsonObject>();
}

void kvSetupCCountWidget::storeRule(const QJsonObject &rule)
{
    // The index operator creates an entry for an unknown channel, so the mouse handlers check
    // m_valueMap.contains before an edit gets here.
    m_valueMap[m_curChannel].insert(QStringLiteral("rule_info"), QVariant::fromValue(rule));
}

QPoint kvSetupCCountWidget::toDev(QPoint p, int xMax, int yMax) const
{
    return kvaisetup::editor::toDevice(p, xMax, yMax, m_pixmap.size());
}

QPoint kvSetupCCountWidget::toPic(QPoint d, int xMax, int yMax) const
{
    return kvaisetup::editor::toPicture(d.x(), d.y(), xMax, yMax, m_pixmap.size());
}

// Takes device coordinates and tests them on the picture scale. The lower bound is 1, stricter
// than the 0 that inPicture accepts for the pointer.
bool kvSetupCCountWidget::cornerInPicture(QPoint d, int xMax, int yMax) const
{
    const QPoint p = toPic(d, xMax, yMax);
    return p.x() >= 1 && p.x() <= m_pixmap.width() && p.y() >= 1 && p.y() <= m_pixmap.height();
}

// Removes the rule by zeroing its points while keeping the other fields of rule_info, such as
// rule_type. Equal line ends are what paintEvent takes as "no rule", so without the zeroing the
// next paint would set m_ruleShown again and block drawing a new line.
void kvSetupCCountWidget::deleteRect()
{
    QVariantMap values = m_valueMap.value(m_curChannel);
    QJsonObject rule = values.value(QStringLiteral("rule_info")).value<QJsonObject>();
    QJsonObject rect = rule.value(QLatin1String("rule_rect")).toObject();
    QJsonObject line = rule.value(QLatin1String("rule_line")).toObject();
    for (int k = 1; k <= 4; ++k)
        setPointOf(rect, k, QPoint());
    for (int k = 1; k <= 2; ++k)
        setPointOf(line, k, QPoint());
    rule.insert(QStringLiteral("rule_rect"), rect);
    rule.insert(QStringLiteral("rule_line"), line);
    values.insert(QStringLiteral("rule_info"), QVariant::fromValue(rule));
    m_valueMap.insert(m_curChannel, values);
    m_selected = false;
    m_ruleShown = false;
    m_labelRect = QRect();
}

void kvSetupCCountWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_picOrigin;
    const Maxima m = maxima();
    // Runs before any conversion, since toPic and toDev need usable maxima and picture size.
    if (!inPicture(p) || !m_valueMap.contains(m_curChannel) || !canvasUsable(m))
        return;
    QJsonObject rule = ruleObject();
    const QJsonObject rect = rule.value(QLatin1String("rule_rect")).toObject();
    const QJsonObject line = rule.value(QLatin1String("rule_line")).toObject();
    if (m_ruleShown) {
        // The check box only toggles the selection. Returning here leaves m_editMode at EditNone,
        // so the following release does not touch the rule.
        if (m_labelRect.isValid() && m_labelRect.contains(p)) {
            m_selected = !m_selected;
            update();
            return;
        }
        if (m_selected) {
            const QPoint l1 = toPic(pointOf(line, 1), m.xL, m.yL);
            const QPoint l2 = toPic(pointOf(line, 2), m.xL, m.yL);
            QPoint c[5];
            for (int k = 1; k <= 4; ++k)
                c[k] = toPic(pointOf(rect, k), m.xR, m.yR);
            // Corners are tried first, then line ends, then the line band or the inside of the
            // rectangle, so a handle wins over the area it lies on. The loop stops at the first
            // hit, and k can be stored directly because EditCorner1 to EditCorner4 are 1 to 4.
            for (int k = 1; k <= 4 && m_editMode == EditNone; ++k) {
                if (kvaisetup::editor::handleHit(p, c[k]))
                    m_editMode = k;
            }
            if (m_editMode == EditNone && kvaisetup::editor::handleHit(p, l1))
                m_editMode = EditLineStart;
            else if (m_editMode == EditNone && kvaisetup::editor::handleHit(p, l2))
                m_editMode = EditLineEnd;
            else if (m_editMode == EditNone &&
                     (kvaisetup::editor::onLineBand(p, l1, l2) || kvaisetup::judgeIfMove(p, c[1], c[2], c[3], c[4])))
                m_editMode = EditMove;
        }
    } else {
        // Drawing starts only while no rule is shown, which limits a channel to one rule here; the
        // old one must be deleted first.
        m_drawing = true;
        m_editMode = EditDraw;
    }
    // m_pressPoint stays fixed as the start of a drawn line, while m_lastPoint follows the pointer
    // to give each drag step.
    if (m_editMode != EditNone)
        m_pressPoint = m_lastPoint = p;
    storeRule(rule);
    update();
}

void kvSetupCCountWidget::stepCorner(int n, QJsonObject &rect, const QJsonObject &line, const Maxima &m)
{
    const QPoint q = toDev(m_movePoint, m.xR, m.yR);
    const QPoint l1 = pointOf(line, 1);
    const QPoint l2 = pointOf(line, 2);
    QPoint uv;
    kvaisetup::toMidLineCoordinate(l1, l2, q, uv);
    const int half = int(0.5 * lengthOf(l1, l2));
    const int u = uv.x();
    const int v = uv.y();
    bool ok = false;
    switch (n) {
    case 1:
        ok = u >= kCornerMinDistance && v >= kCornerMinDistance && u <= half;
        break;
    case 2:
        ok = u <= -kCornerMinDistance && v >= kCornerMinDistance && u >= -half;
        break;
    case 3:
        ok = u <= -kCornerMinDistance && v <= -kCornerMinDistance && u >= -half;
        break;
    default:
        ok = u >= kCornerMinDistance && v <= -kCornerMinDistance && u <= half;
        break;
    }
    if (!ok)
        return;
    // Kept along with the device point, because stepLineEnd rebuilds the corners from these
    // offsets.
    m_cornerOffsets[n] = uv;
    setPointOf(rect, n, q);
}

// Shifts the whole rule or nothing: all six points are tested before the first is written, so a
// step that would push one out of the picture cannot distort the shape. m_cornerOffsets needs no
// update, as the offsets are relative to the line, which moves along.
void kvSetupCCountWidget::stepMove(QPoint delta, QJsonObject &rect, QJsonObject &line, const Maxima &m)
{
    QPoint points[6];
    for (int k = 1; k <= 4; ++k)
        points[k - 1] = toPic(pointOf(rect, k), m.xR, m.yR);
    points[4] = toPic(pointOf(line, 1), m.xR, m.yR);
    points[5] = toPic(pointOf(line, 2), m.xR, m.yR);
    for (const QPoint &pt : points) {
        const QPoint moved = pt + delta;
        if (moved.x() < 1 || moved.x() > m_pixmap.width() || moved.y() < 1 || moved.y() > m_pixmap.height())
            return;
    }
    const QPoint d = kvaisetup::editor::toDeviceStep(delta, m.xR, m.yR, m_pixmap.size());
    for (int k = 1; k <= 4; ++k)
        setPointOf(rect, k, pointOf(rect, k) + d);
    for (int k = 1; k <= 2; ++k)
        setPointOf(line, k, pointOf(line, k) + d);
}

// Works on local copies and writes line and rectangle only after every test has passed, so a
// refused step leaves both unchanged.
void kvSetupCCountWidget::stepLineEnd(bool start, QPoint delta, QJsonObject &rect, QJsonObject &line, const Maxima &m)
{
    const QPoint d = kvaisetup::editor::toDeviceStep(delta, m.xR, m.yR, m_pixmap.size());
    QPoint l1 = pointOf(line, 1);
    QPoint l2 = pointOf(line, 2);
    (start ? l1 : l2) += d;
    const double half = 0.5 * lengthOf(l1, l2);
    if (half < kMinHalfLength)
        return;
    for (int k = 1; k <= 4; ++k) {
        // The line may not become shorter than its rectangle: a corner offset of 150 along the
        // line needs a length of at least 300.
        if (half < qAbs(m_cornerOffsets[k].x()))
            return;
    }
    QPoint corners[5];
    for (int k = 1; k <= 4; ++k) {
        // The offsets stay the same while the frame turns and shifts with the new line, so the
        // rectangle follows the line at its old size.
        kvaisetup::toMFCCoordinate(l1, l2, m_cornerOffsets[k], corners[k]);
        if (!cornerInPicture(corners[k], m.xR, m.yR))
            return;
    }
    setPointOf(line, 1, l1);
    setPointOf(line, 2, l2);
    for (int k = 1; k <= 4; ++k)
        setPointOf(rect, k, corners[k]);
}

void kvSetupCCountWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_picOrigin;
    const Maxima m = maxima();
    if (!inPicture(p) || !canvasUsable(m))
        return;
    m_movePoint = p;
    const QPoint delta = p - m_lastPoint;
    // m_lastPoint is not advanced here, so slow movement adds up: two steps of 2 pixels make 4 and
    // pass.
    if (qAbs(delta.x()) <= kMoveThreshold && qAbs(delta.y()) <= kMoveThreshold)
        return;
    if (!m_valueMap.contains(m_curChannel))
        return;
    QJsonObject rule = ruleObject();
    QJsonObject rect = rule.value(QLatin1String("rule_rect")).toObject();
    QJsonObject line = rule.value(QLatin1String("rule_line")).toObject();
    if (m_editMode == EditDraw) {
        // Both ends are rewritten from press point and pointer on each step, so the line can be
        // followed live; the rectangle is built on release.
        setPointOf(line, 1, toDev(m_pressPoint, m.xL, m.yL));
        setPointOf(line, 2, toDev(m_movePoint, m.xL, m.yL));
    } else if (m_editMode >= EditCorner1 && m_editMode <= EditCorner4) {
        stepCorner(m_editMode, rect, line, m);
    } else if (m_editMode == EditMove) {
        stepMove(delta, rect, line, m);
    } else if (m_editMode == EditLineStart || m_editMode == EditLineEnd) {
        stepLineEnd(m_editMode == EditLineStart, delta, rect, line, m);
    }
    rule.insert(QStringLiteral("rule_rect"), rect);
    rule.insert(QStringLiteral("rule_line"), line);
    storeRule(rule);
    m_lastPoint = m_movePoint;
    update();
}

// Turns the dragged line into a full rule or discards it. A line (100,500) to (500,500) has length
// 400, so along is 150 and the corners become (450,575), (150,575), (150,425) and (450,425).
void kvSetupCCountWidget::finishDrawing()
{
    const Maxima m = maxima();
    QJsonObject rule = ruleObject();
    const QJsonObject line = rule.value(QLatin1String("rule_line")).toObject();
    const QPoint l1 = pointOf(line, 1);
    const QPoint l2 = pointOf(line, 2);
    const double length = lengthOf(l1, l2);
    const int along = int(kNewRectAlong * length);
    m_cornerOffsets[1] = QPoint(along, kNewRectAcross);
    m_cornerOffsets[2] = QPoint(int(-kNewRectAlong * length), kNewRectAcross);
    m_cornerOffsets[3] = QPoint(int(-kNewRectAlong * length), -kNewRectAcross);
    m_cornerOffsets[4] = QPoint(along, -kNewRectAcross);
    // canvasUsable comes first and the loop below runs only while accepted holds, so
    // cornerInPicture is not reached with unusable maxima. A line end with a zero coordinate is
    // refused as well.
    bool accepted = canvasUsable(m) && length >= kMinLineLength && l1.x() != 0 && l1.y() != 0 && l2.x() != 0 &&
                    l2.y() != 0;
    QPoint corners[5];
    for (int k = 1; k <= 4 && accepted; ++k) {
        kvaisetup::toMFCCoordinate(l1, l2, m_cornerOffsets[k], corners[k]);
        accepted = cornerInPicture(corners[k], m.xR, m.yR);
    }
    if (!accepted) {
        deleteRect();
        return;
    }
    QJsonObject rect = rule.value(QLatin1String("rule_rect")).toObject();
    for (int k = 1; k <= 4; ++k)
        setPointOf(rect, k, corners[k]);
    rule.insert(QStringLiteral("rule_rect"), rect);
    storeRule(rule);
}

void kvSetupCCountWidget::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    if (m_editMode == EditDraw)
        finishDrawing();
    // Cleared on any release, including one outside the picture, and before update(), so that the
    // next paint shows the finished rule with its check box.
    m_drawing = false;
    m_editMode = EditNone;
    update();
}

void kvSetupCCountWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    QPainter painter(this);
    // Centres the picture over the row of 180 pixels that starts at the delete button: button x
    // 500 and width 704 give 500 - 262 = 238. The mouse handlers subtract this origin, so it is
    // refreshed on each paint, before the early returns below.
    m_picOrigin = QPoint(m_BtnDelete->x() - (m_pixmap.width() - kDeleteRowWidth) / 2, kPictureTop);
    kvaisetup::editor::beginPicture(painter, m_picOrigin, m_pixmap);
    const Maxima m = maxima();
    if (!canvasUsable(m))
        return;
    const QJsonObject rule = ruleObject();
    const QJsonObject line = rule.value(QLatin1String("rule_line")).toObject();
    const QString ruleType = rule.value(QLatin1String("rule_type")).toString();
    if (pointOf(line, 1) == pointOf(line, 2))
        return;
    const QPoint l1 = toPic(pointOf(line, 1), m.xL, m.yL);
    const QPoint l2 = toPic(pointOf(line, 2), m.xL, m.yL);
    painter.setPen(kvaisetup::editor::shapePen(m_selected));
    painter.drawLine(l1, l2);
    if (m_selected) {
        kvaisetup::editor::drawHandle(painter, l1);
        kvaisetup::editor::drawHandle(painter, l2);
    }
    QPoint out1;
    QPoint out2;
    kvaisetup::getVerline(l1, l2, out1, out2);
    // Which side gets "A" depends on which line end lies further left; for a vertical line the
    // second choice applies and A is out2.
    const QPoint a = l1.x() < l2.x() ? out1 : out2;
    const QPoint b = l1.x() < l2.x() ? out2 : out1;
    painter.setPen(QPen(QBrush(QColor(255, 255, 0)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawText(a + QPoint(1, 1), QStringLiteral("A"));
    painter.drawText(b + QPoint(1, 1), QStringLiteral("B"));
    painter.setPen(QPen(QBrush(QColor(80, 241, 241)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPoint mid((l1.x() + l2.x()) / 2, (l1.y() + l2.y()) / 2);
    // The arrow starts at the line's middle and points to the side being entered; for other rule
    // types none is drawn.
    if (ruleType == QLatin1String("A->B"))
        kvaisetup::editor::drawArrow(painter, mid, b);
    else if (ruleType == QLatin1String("B->A"))
        kvaisetup::editor::drawArrow(painter, mid, a);
    // During a drag only the line, its side letters and the arrow appear. m_ruleShown stays false
    // until a paint after the release.
    if (m_drawing)
        return;
    // Painting is what marks the rule as present and places the check box, so mousePressEvent
    // relies on the state left by the last paint.
    m_ruleShown = true;
    m_labelRect = kvaisetup::editor::drawCheckBox(painter, l1, m_pixmap.size());
    kvaisetup::editor::drawNumberLabel(painter, l1, m_pixmap.size(), QStringLiteral("1"));
    if (m_selected)
        kvaisetup::editor::drawCheckMark(painter, m_labelRect);
    const QJsonObject rect = rule.value(QLatin1String("rule_rect")).toObject();
    QPoint c[5];
    for (int k = 1; k <= 4; ++k)
        c[k] = toPic(pointOf(rect, k), m.xR, m.yR);
    for (int k = 1; k <= 4; ++k) {
        painter.setPen(kvaisetup::editor::shapePen(m_selected));
        painter.setBrush(Qt::NoBrush);
        // k % 4 + 1 closes the outline: corner 4 connects back to corner 1.
        painter.drawLine(c[k], c[k % 4 + 1]);
        if (m_selected)
            kvaisetup::editor::drawHandle(painter, c[k]);
    }
    if (!kvaisetup::judgeRuleRect(pointOf(rect, 1), pointOf(rect, 2), pointOf(rect, 3), pointOf(rect, 4)))
        kvaisetup::editor::drawInvalidNotice(painter, LoadStringFromID(kInvalidRuleText));
}
