// The rule page's picture: where it sits, the counting line and rectangle
// painted over it, and their editing with the mouse. The rule is kept in
// device units; a shape whose maxima are missing (0) is neither drawn nor
// edited, since every conversion divides by them.
#include "kvSceneCCountWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvXPComboBox.h"
#include "kvAiSetupEditorLook.h"
#include "kvAiSetupGeometry.h"
#include "kvSetupCCountWidget.h" // the line frame of a counting line

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace ccCanvas {
// A pointer step of up to 3 picture pixels on both axes counts as no movement. The other lengths
// in this group are in device units.
constexpr int kMoveSlack = 3;
// A dragged corner must stay this far from the line's midpoint along the line, and this far from
// the line itself.
constexpr int kCornerMin = 50;
constexpr int kMinHalfLength = 100;
// The minimum for a newly drawn line is twice kMinHalfLength, so a line accepted on release also
// passes the length check when one of its ends is dragged later.
constexpr int kMinLineLength = 200;
constexpr int kNewAcross = 75;
// At the minimum length of 200 this gives 0.375 * 200 = 75, which is above kCornerMin and below
// the half length of 100, so a new rectangle already meets the limits for dragged corners.
constexpr double kNewAlong = 0.375;
constexpr int kTextInvalid = 1499;
const QColor kYellow(255, 255, 0);
const QColor kArrow(80, 241, 241);

QPen pen(const QColor &c, int width = 1) { return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }

// Points are numbered from 1. A missing or non-numeric member reads as 0, so an absent point comes
// back as (0,0).
QPoint pt(const QJsonObject &o, int k)
{
    return QPoint(o.value(QStringLiteral("x%1").arg(k)).toInt(), o.value(QStringLiteral("y%1").arg(k)).toInt());
}
void setPt(QJsonObject &o, int k, QPoint p)
{
    o.insert(QStringLiteral("x%1").arg(k), p.x());
    o.insert(QStringLiteral("y%1").arg(k), p.y());
}
// Reads shape.items.<key>.max. If any step of that path is missing the result is 0, which the
// callers take as "no maximum".
int maxOf(const QJsonObject &shape, const char *key)
{
    return shape.value(QStringLiteral("items")).toObject().value(QLatin1String(key)).toObject().value(QStringLiteral("max")).toInt();
}
} // namespace ccCanvas

using kvaisetup::editor::toDevice;
using kvaisetup::editor::toPicture;

// The ranges of x1 and y1 stand for all points of their shape: the L pair scales the line's two
// ends, the R pair the rectangle's four corners.
kvSceneCCountWidget::Maxima kvSceneCCountWidget::maxima() const
{
    const QJsonObject rule = m_rangeMap.value(channelKey()).value(QStringLiteral("rule_info"));
    const QJsonObject line = rule.value(QStringLiteral("rule_line")).toObject();
    const QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
    return {ccCanvas::maxOf(line, "x1"), ccCanvas::maxOf(line, "y1"), ccCanvas::maxOf(rect, "x1"),
            ccCanvas::maxOf(rect, "y1")};
}

// Line and rectangle are drawn and edited together, so missing maxima for either one switch off
// both.
bool kvSceneCCountWidget::usable(const Maxima &m) const
{
    return kvaisetup::editor::usable(m.xL, m.yL, m_pixmap.size()) &&
           kvaisetup::editor::usable(m.xR, m.yR, m_pixmap.size());
}

// The right and bottom edges count as inside, so a position equal to the width or height is
// accepted.
bool kvSceneCCountWidget::inPicture(QPoint p) const
{
    return p.x() >= 0 && p.x() <= m_pixmap.width() && p.y() >= 0 && p.y() <= m_pixmap.height();
}

QPoint kvSceneCCountWidget::pictureOf(const QPoint &widgetPos) const { return widgetPos - m_picOrigin; }

// QMap::value() hands out a copy, so the changed values have to be inserted again or the edit
// would be lost. The channel's other values are kept.
void kvSceneCCountWidget::storeRule(const QJsonObject &rule)
{
    const QString k = channelKey();
    QMap<QString, QVariant> values = m_dataMap.value(k);
    values.insert(QStringLiteral("rule_info"), rule);
    m_dataMap.insert(k, values);
}

void kvSceneCCountWidget::resizeEvent(QResizeEvent *event)
{
    setFixedSize(kPageWidth, kPageHeight);
    QWidget::resizeEvent(event);
}

// The picture starts 10 pixels right of the type box and takes the rest of the page. If the box
// ends at 300, the origin is x = 310 and the picture is 1300 - 310 = 990 wide and 700 high.
void kvSceneCCountWidget::placePicture()
{
    const int right = m_CombCCtype->x() + m_CombCCtype->width();
    // This runs on every paint. Without the early return, the grey placeholder would replace the
    // current picture each time.
    if (right + 10 == m_picOrigin.x() && !m_pixmap.isNull())
        return;
    m_picOrigin = QPoint(right + 10, 0);
    QPixmap grey(qMax(1, width() - right - 10), qMax(1, height()));
    grey.fill(Qt::gray);
    m_pixmap = grey;
    // The render thread scales its pictures to these sizes, so they must follow every change of
    // the picture area.
    m_scaleWidth.store(m_pixmap.width());
    m_scaleHeight.store(m_pixmap.height());
    m_labHint->setFixedWidth(qMax(0, right));
}

// Painting also maintains state: it places the picture first, because every conversion below needs
// its size, and it records m_bRuleExists and m_checkRect, which mousePressEvent() uses to choose
// between editing and drawing.
void kvSceneCCountWidget::paintEvent(QPaintEvent *)
{
    placePicture();
    QPainter p(this);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    p.setFont(f);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.translate(m_picOrigin);
    const int W = m_pixmap.width();
    const int H = m_pixmap.height();
    // Keeps shapes, handles and labels that reach past the picture from being painted over the
    // form.
    p.setClipRect(QRect(0, 0, W, H));
    p.drawPixmap(0, 0, m_pixmap);

    const QString k = channelKey();
    if (!m_dataMap.contains(k) || !m_rangeMap.contains(k))
        return;
    const Maxima m = maxima();
    if (!usable(m))
        return;
    const QJsonObject rule = ruleInfo();
    const QJsonObject line = rule.value(QStringLiteral("rule_line")).toObject();
    const QPoint d1 = ccCanvas::pt(line, 1);
    const QPoint d2 = ccCanvas::pt(line, 2);
    // Coinciding ends mean there is no line. deleteRect() produces this state by setting both to
    // (0,0).
    if (d1 == d2)
        return;
    const QSize size = m_pixmap.size();
    const QPoint p1 = toPicture(d1.x(), d1.y(), m.xL, m.yL, size);
    const QPoint p2 = toPicture(d2.x(), d2.y(), m.xL, m.yL, size);
    p.setBrush(Qt::NoBrush);
    p.setPen(ccCanvas::pen(m_bSelected ? Qt::red : ccCanvas::kYellow));
    p.drawLine(p1, p2);
    if (m_bSelected) {
        kvaisetup::editor::drawHandle(p, p1);
        kvaisetup::editor::drawHandle(p, p2);
    }
    QPoint v1;
    QPoint v2;
    kvaisetup::getVerline(p1, p2, v1, v2);
    // The sides depend on the direction of the line: A is v1 if the first end lies left of the
    // second, otherwise v2, which includes a vertical line.
    const QPoint a = p1.x() < p2.x() ? v1 : v2;
    const QPoint b = p1.x() < p2.x() ? v2 : v1;
    p.setPen(ccCanvas::pen(ccCanvas::kYellow));
    p.drawText(a + QPoint(1, 1), QStringLiteral("A"));
    p.drawText(b + QPoint(1, 1), QStringLiteral("B"));
    const QString type = rule.value(QStringLiteral("rule_type")).toString();
    // Any other rule type is drawn without an arrow. The arrow is given the line's midpoint and
    // the point of the side being counted towards.
    if (type == QLatin1String("A->B") || type == QLatin1String("B->A")) {
        p.setPen(ccCanvas::pen(ccCanvas::kArrow));
        kvaisetup::editor::drawArrow(p, QPoint((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2),
                                     type == QLatin1String("A->B") ? b : a);
    }
    // During a draw only the line follows the mouse. The rectangle gets its corners in
    // releaseNewLine(), so it is not painted before that, and the rule does not count as existing
    // yet.
    if (m_bDrawing)
        return;
    m_bRuleExists = true;
    m_checkRect = kvaisetup::editor::drawCheckBox(p, p1, size);
    kvaisetup::editor::drawNumberLabel(p, p1, size, QStringLiteral("1"));
    if (m_bSelected)
        kvaisetup::editor::drawCheckMark(p, m_checkRect);
    const QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
    QPoint c[4];
    QPoint dc[4];
    for (int i = 0; i < 4; ++i) {
        dc[i] = ccCanvas::pt(rect, i + 1);
        c[i] = toPicture(dc[i].x(), dc[i].y(), m.xR, m.yR, size);
    }
    for (int i = 0; i < 4; ++i) {
        p.setPen(ccCanvas::pen(m_bSelected ? Qt::red : ccCanvas::kYellow));
        p.setBrush(Qt::NoBrush);
        p.drawLine(c[i], c[(i + 1) % 4]);
        if (m_bSelected)
            kvaisetup::editor::drawHandle(p, c[i]);
    }
    // The check uses the device points and not the rounded picture points, so the verdict does not
    // depend on the picture's size.
    if (!kvaisetup::judgeRuleRect(dc[0], dc[1], dc[2], dc[3])) {
        p.setPen(ccCanvas::pen(Qt::black));
        p.drawText(QPoint(5, 20), LoadStringFromID(ccCanvas::kTextInvalid));
    }
}

// Decides what the coming drag will do and keeps it in m_hitMode until release. With no rule
// present a press starts a new line; with one present, the check box toggles the selection, and
// only a selected rule can be edited.
void kvSceneCCountWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = pictureOf(event->pos());
    const QString k = channelKey();
    if (!inPicture(pos) || !m_dataMap.contains(k))
        return;
    const Maxima m = maxima();
    if (!usable(m))
        return;
    QJsonObject rule = ruleInfo();
    if (m_bRuleExists) {
        // deleteRect() leaves an empty rectangle here, so a removed rule's check box cannot be
        // hit.
        if (!m_checkRect.isEmpty() && m_checkRect.contains(pos)) {
            m_bSelected = !m_bSelected;
            update();
            return;
        }
        if (m_bSelected) {
            const QSize size = m_pixmap.size();
            const QJsonObject line = rule.value(QStringLiteral("rule_line")).toObject();
            const QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
            const QPoint d1 = ccCanvas::pt(line, 1);
            const QPoint d2 = ccCanvas::pt(line, 2);
            const QPoint l1 = toPicture(d1.x(), d1.y(), m.xL, m.yL, size);
            const QPoint l2 = toPicture(d2.x(), d2.y(), m.xL, m.yL, size);
            QPoint c[4];
            for (int i = 0; i < 4; ++i) {
                const QPoint d = ccCanvas::pt(rect, i + 1);
                c[i] = toPicture(d.x(), d.y(), m.xR, m.yR, size);
            }
            int hit = HitNone;
            // The first match wins, so the order matters: corners, line ends, the line, then the
            // area of the rectangle. The small handles lie on the larger shapes and could not be
            // grabbed if those were tested first. HitCorner1 + i relies on the four corner modes
            // being consecutive.
            for (int i = 0; i < 4 && hit == HitNone; ++i) {
                if (kvaisetup::editor::handleHit(pos, c[i]))
                    hit = HitCorner1 + i;
            }
            if (hit == HitNone && kvaisetup::editor::handleHit(pos, l1))
                hit = HitEnd1;
            if (hit == HitNone && kvaisetup::editor::handleHit(pos, l2))
                hit = HitEnd2;
            if (hit == HitNone && kvaisetup::editor::onLineBand(pos, l1, l2))
                hit = HitMove;
            if (hit == HitNone && kvaisetup::judgeIfMove(pos, c[0], c[1], c[2], c[3]))
                hit = HitMove;
            if (hit != HitNone)
                m_hitMode = hit;
        }
    } else {
        m_bDrawing = true;
        m_hitMode = HitDraw;
    }
    if (m_hitMode != HitNone) {
        m_pressPt = pos;
        m_lastPt = pos;
    }
    storeRule(rule);
    update();
    event->accept();
}

// Applies the drag step by step. Steps within the slack leave m_lastPt alone, so slow movement
// adds up: after two moves of 2 pixels, the first is ignored and the second is applied as a step
// of 4.
void kvSceneCCountWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = pictureOf(event->pos());
    if (!inPicture(pos))
        return;
    m_curPt = pos;
    const QPoint d = m_curPt - m_lastPt;
    if (qAbs(d.x()) <= ccCanvas::kMoveSlack && qAbs(d.y()) <= ccCanvas::kMoveSlack)
        return;
    if (!m_dataMap.contains(channelKey()))
        return;
    const Maxima m = maxima();
    QJsonObject rule = ruleInfo();
    if (usable(m))
        applyMove(rule, d, m);
    storeRule(rule);
    // The reference point advances even if applyMove() refused the step, so the next distance is
    // measured from here.
    m_lastPt = m_curPt;
    update();
    event->accept();
}

// Changes the rule according to m_hitMode. Drawing and corner drags use the pointer's position;
// moving the shape or a line end uses d, the step in picture pixels. A step that breaks a limit
// leaves the points as they were.
void kvSceneCCountWidget::applyMove(QJsonObject &rule, QPoint d, const Maxima &m)
{
    const QSize size = m_pixmap.size();
    const int W = size.width();
    const int H = size.height();
    QJsonObject line = rule.value(QStringLiteral("rule_line")).toObject();
    QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
    const QPoint l1 = ccCanvas::pt(line, 1);
    const QPoint l2 = ccCanvas::pt(line, 2);
    auto inside = [&](QPoint dev, bool strictLow) {
        const QPoint px = toPicture(dev.x(), dev.y(), m.xR, m.yR, size);
        return strictLow ? (px.x() > 0 && px.x() <= W && px.y() > 0 && px.y() <= H)
                         : (px.x() >= 1 && px.x() <= W && px.y() >= 1 && px.y() <= H);
    };
    if (m_hitMode == HitDraw) {
        ccCanvas::setPt(line, 1, toDevice(m_pressPt, m.xL, m.yL, size));
        ccCanvas::setPt(line, 2, toDevice(m_curPt, m.xL, m.yL, size));
    } else if (m_hitMode >= HitCorner1 && m_hitMode <= HitCorner4) {
        const QPoint q = toDevice(m_curPt, m.xR, m.yR, size);
        QPoint uv;
        // From here the corner is seen from the line: u runs along it and v across it, both
        // counted from its midpoint.
        kvaisetup::toMidLineCoordinate(l1, l2, q, uv);
        const QPoint dl = l1 - l2;
        const int h = int(std::trunc(0.5 * std::sqrt(double(dl.x()) * dl.x() + double(dl.y()) * dl.y())));
        const int u = uv.x();
        const int v = uv.y();
        const bool alongPlus = u >= ccCanvas::kCornerMin && u <= h;
        const bool alongMinus = u >= -h && u <= -ccCanvas::kCornerMin;
        // Each corner is held in its own quarter around the midpoint, so corners cannot swap
        // places or pass the line's ends. For a line of length 400, h is 200: corner 1 may go to u
        // = 120, v = 60, but not to u = 220 or v = 40.
        const bool ok[4] = {alongPlus && v >= ccCanvas::kCornerMin, alongMinus && v >= ccCanvas::kCornerMin,
                            alongMinus && v <= -ccCanvas::kCornerMin, alongPlus && v <= -ccCanvas::kCornerMin};
        const int k = m_hitMode - HitCorner1;
        if (ok[k]) {
            // The position relative to the line is kept too, because dragging a line end rebuilds
            // the corners from it.
            m_rectPt[k] = uv;
            ccCanvas::setPt(rect, k + 1, q);
        }
    } else if (m_hitMode == HitMove) {
        const QPoint step = toDevice(d, m.xR, m.yR, size);
        QPoint all[6] = {ccCanvas::pt(rect, 1), ccCanvas::pt(rect, 2), ccCanvas::pt(rect, 3), ccCanvas::pt(rect, 4),
                         l1, l2};
        // All six points are tested before any is changed, so the shape moves as a whole or stays
        // put and is never distorted at the picture's edge. Since line and rectangle shift by the
        // same step, m_rectPt stays valid.
        bool ok = true;
        for (const QPoint &dev : all) {
            const QPoint px = toPicture(dev.x(), dev.y(), m.xR, m.yR, size) + d;
            ok = ok && px.x() >= 1 && px.x() <= W && px.y() >= 1 && px.y() <= H;
        }
        if (ok) {
            for (int i = 0; i < 4; ++i)
                ccCanvas::setPt(rect, i + 1, all[i] + step);
            ccCanvas::setPt(line, 1, l1 + step);
            ccCanvas::setPt(line, 2, l2 + step);
        }
    } else if (m_hitMode == HitEnd1 || m_hitMode == HitEnd2) {
        const QPoint step = toDevice(d, m.xR, m.yR, size);
        const QPoint n1 = m_hitMode == HitEnd1 ? l1 + step : l1;
        const QPoint n2 = m_hitMode == HitEnd2 ? l2 + step : l2;
        const QPoint dl = n1 - n2;
        const double half = 0.5 * std::sqrt(double(dl.x()) * dl.x() + double(dl.y()) * dl.y());
        // Shortening the line to 180 gives a half length of 90 and is refused.
        bool ok = half >= ccCanvas::kMinHalfLength;
        QPoint corners[4];
        for (int i = 0; i < 4 && ok; ++i) {
            // The line must still reach past every corner: with a half length of 150, a corner at
            // u = 160 refuses the step. The corners are then turned and shifted with the line from
            // their kept relative positions.
            ok = half >= qAbs(m_rectPt[i].x());
            kvaisetup::toMFCCoordinate(n1, n2, m_rectPt[i], corners[i]);
            ok = ok && inside(corners[i], true);
        }
        if (ok) {
            ccCanvas::setPt(line, 1, n1);
            ccCanvas::setPt(line, 2, n2);
            for (int i = 0; i < 4; ++i)
                ccCanvas::setPt(rect, i + 1, corners[i]);
        }
    }
    // line and rect are copies taken from the rule, so they must be inserted again for the changes
    // to reach the caller.
    rule.insert(QStringLiteral("rule_line"), line);
    rule.insert(QStringLiteral("rule_rect"), rect);
}

// Ends a draw by giving the line its rectangle, or by removing the rule if the result is not
// acceptable. A line of length 400 gets corners at 150 along and 75 across on either side of its
// midpoint.
void kvSceneCCountWidget::releaseNewLine(const Maxima &m)
{
    QJsonObject rule = ruleInfo();
    const QJsonObject line = rule.value(QStringLiteral("rule_line")).toObject();
    const QPoint l1 = ccCanvas::pt(line, 1);
    const QPoint l2 = ccCanvas::pt(line, 2);
    const QPoint dl = l1 - l2;
    const double length = std::sqrt(double(dl.x()) * dl.x() + double(dl.y()) * dl.y());
    const int a = int(std::trunc(ccCanvas::kNewAlong * length));
    // The signs follow the corner order that applyMove() enforces: (+,+), (-,+), (-,-), (+,-).
    const QPoint frame[4] = {{a, ccCanvas::kNewAcross}, {-a, ccCanvas::kNewAcross}, {-a, -ccCanvas::kNewAcross},
                             {a, -ccCanvas::kNewAcross}};
    const QSize size = m_pixmap.size();
    // A click without a drag ends here as well, as the line is then too short. An end with a
    // device coordinate of 0 is also refused.
    bool ok = usable(m) && length >= ccCanvas::kMinLineLength && l1.x() != 0 && l1.y() != 0 && l2.x() != 0 &&
              l2.y() != 0;
    QPoint corners[4];
    for (int i = 0; i < 4 && ok; ++i) {
        m_rectPt[i] = frame[i];
        kvaisetup::toMFCCoordinate(l1, l2, frame[i], corners[i]);
        const QPoint px = toPicture(corners[i].x(), corners[i].y(), m.xR, m.yR, size);
        ok = px.x() > 0 && px.x() <= size.width() && px.y() > 0 && px.y() <= size.height();
    }
    if (!ok) {
        deleteRect();
        return;
    }
    QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
    for (int i = 0; i < 4; ++i)
        ccCanvas::setPt(rect, i + 1, corners[i]);
    rule.insert(QStringLiteral("rule_rect"), rect);
    storeRule(rule);
}

// Edits of an existing rule were stored during the moves, so only a new line needs finishing. The
// mode must be read before it is reset below.
void kvSceneCCountWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_hitMode == HitDraw)
        releaseNewLine(maxima());
    m_bDrawing = false;
    m_hitMode = HitNone;
    update();
    event->accept();
}

// Clears the shape by zeroing its points; other members of the rule, such as rule_type, stay. The
// flags are reset even without data for the channel, so the next accepted press starts a new line.
// Repainting is left to the caller.
void kvSceneCCountWidget::deleteRect()
{
    const QString k = channelKey();
    if (m_dataMap.contains(k)) {
        QJsonObject rule = ruleInfo();
        QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
        QJsonObject line = rule.value(QStringLiteral("rule_line")).toObject();
        for (int i = 1; i <= 4; ++i)
            ccCanvas::setPt(rect, i, QPoint());
        ccCanvas::setPt(line, 1, QPoint());
        ccCanvas::setPt(line, 2, QPoint());
        rule.insert(QStringLiteral("rule_rect"), rect);
        rule.insert(QStringLiteral("rule_line"), line);
        storeRule(rule);
    }
    m_bSelected = false;
    m_bRuleExists = false;
    m_checkRect = QRect(0, 0, -1, -1);
}
