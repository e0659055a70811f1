/*
 * Stateless helpers for the setup pages: each result follows from the arguments, except that the
 * editionLook overload without one reads kvColourEdition. judgeRuleRect runs one side test over
 * both diagonals, and sortChannelNames orders names by the number channelKey takes from them.
 * Points are screen pixels with y growing downward, and computed points have their fractions cut,
 * not rounded.
 */
#include "kvAiSetupGeometry.h"

#include "KvLookEditions.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace kvaisetup {

namespace {

constexpr double kDevicePi = 3.1415;
constexpr int kHalfMark = 30;        // half the length of the A/B mark segment
constexpr int kIpChannelOffset = 16; // IP channels follow the 16 analogue ones
constexpr int kDeleteButtonsWidth = 180;
constexpr int kDeleteButtonsGap = 36; // between the picture and the buttons

// Whether P and Q lie strictly on opposite sides of the line through A and B;
// a point on the line fails.
bool oppositeSides(QPoint a, QPoint b, QPoint p, QPoint q)
{
    // An upright line has no slope, so the sides are compared by x here; this also keeps dx below
    // from being zero.
    if (a.x() == b.x())
        return (p.x() < a.x() && q.x() > a.x()) || (p.x() > a.x() && q.x() < a.x());
    const double dx = double(b.x() - a.x());
    const double k = double(b.y() - a.y()) / dx;
    const double m = double(a.y() * b.x() - b.y() * a.x()) / dx;
    const double yP = m + k * p.x();
    const double yQ = m + k * q.x();
    // A point exactly on the line meets both this test and the next, so one of the two rejects the
    // pair whichever side the other point is on.
    if (p.y() >= yP && q.y() >= yQ)
        return false;
    if (p.y() <= yP && q.y() <= yQ)
        return false;
    return true;
}

} // namespace

bool judgeRuleRect(QPoint p1, QPoint p2, QPoint p3, QPoint p4)
{
    // Both tests are needed: for (0,0), (10,0), (3,3), (0,10) the first passes, but p1 and p3 lie
    // on the same side of p2-p4, so the dented shape is refused.
    return oppositeSides(p1, p3, p2, p4) && oppositeSides(p2, p4, p1, p3);
}

bool judgeIfMove(QPoint p, QPoint q1, QPoint q2, QPoint q3, QPoint q4)
{
    const std::pair<QPoint, QPoint> edges[] = {{q1, q2}, {q2, q3}, {q3, q4}, {q4, q1}};
    int count = 0;
    for (const auto &e : edges) {
        const QPoint a = e.first;
        const QPoint b = e.second;
        // Skipping level edges keeps the divisor of x below from being zero.
        if (a.y() == b.y())
            continue;
        if (p.y() < std::min(a.y(), b.y()) || p.y() > std::max(a.y(), b.y()))
            continue;
        const double x = a.x() + double(b.x() - a.x()) * double(p.y() - a.y()) / double(b.y() - a.y());
        // In the square (0,0), (10,0), (10,10), (0,10) the point (5,5) has one edge to its right,
        // so it is inside; (10,5) has none.
        if (x > p.x())
            ++count;
    }
    return count % 2 == 1;
}

void PointRotate(QPoint p, QPoint c, double angleDeg, QPoint &out)
{
    const double rad = angleDeg * kDevicePi / 180;
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    // With c = (100,100), p = (110,100) and 90 degrees the result is (100,90), straight above c. p
    // and c are copies, so out may be the caller's own p.
    out.setX(int(std::trunc(c.x() + (std::sin(rad) * dy + std::cos(rad) * dx))));
    out.setY(int(std::trunc(c.y() + (std::cos(rad) * dy - std::sin(rad) * dx))));
}

void getVerline(QPoint p1, QPoint p2, QPoint &out1, QPoint &out2)
{
    const int mx = (p1.x() + p2.x()) / 2;
    const int my = (p1.y() + p2.y()) / 2;
    if (p1.x() == p2.x()) {
        out1 = QPoint(mx + kHalfMark, my);
        out2 = QPoint(mx - kHalfMark, my);
        return;
    }
    if (p1.y() == p2.y()) {
        out1 = QPoint(mx, my - kHalfMark);
        out2 = QPoint(mx, my + kHalfMark);
        return;
    }
    // From (100,100) to (200,200) the marks are (128,171) and (171,128). On a slanted line the
    // order of p1 and p2 decides which end is out1; the two cases above fix it.
    const float a = atan2f(float(p1.y()) - float(p2.y()), float(p1.x()) - float(p2.x()));
    const float s = sinf(a);
    const float c = cosf(a);
    out1 = QPoint(int(std::trunc(s * kHalfMark + mx)), int(std::trunc(my - c * kHalfMark)));
    out2 = QPoint(int(std::trunc(mx - s * kHalfMark)), int(std::trunc(c * kHalfMark + my)));
}

ChannelKey channelKey(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch m = digits.match(name);
    ChannelKey k;
    if (!m.hasMatch())
        return k;
    bool ok = false;
    int n = m.captured().toInt(&ok, 10);
    if (!ok)
        n = 0;
    k.hasKey = true;
    // "CH16" gives 15 and "IP1" gives 16, so IP channels sort straight after the analogue ones.
    k.key = n - 1 + (name.contains(QLatin1String("IP")) ? kIpChannelOffset : 0);
    return k;
}

QStringList sortChannelNames(QStringList names)
{
    struct Entry {
        ChannelKey key;
        QString name;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(names.size()));
    for (const QString &n : names)
        entries.push_back({channelKey(n), n});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.key.hasKey != b.key.hasKey)
            return a.key.hasKey;
        if (a.key.hasKey)
            return a.key.key < b.key.key;
        return a.name < b.name;
    });
    names.clear();
    for (const Entry &e : entries)
        names << e.name;
    return names;
}

EditionLook editionLook(int colourEdition)
{
    struct Row {
        QColor colour;
        const char *styleSheet;
    };
    const Row rows[] = {
        {QColor(119, 119, 119), ""},
        {QColor(185, 185, 185), ""},
        {QColor(73, 73, 73), "QLabel{color:#ffffff;}QCheckBox{color:#ffffff;}"},
        {QColor(83, 83, 83), ""},
        {QColor(234, 234, 234), ""},
        {QColor(211, 229, 218), ""},
        {QColor(221, 208, 231), ""},
        {QColor(242, 225, 207), ""},
    };
    // 0, negative numbers and numbers past the table share the default look, which also keeps the
    // index below within rows.
    if (colourEdition < 1 || colourEdition > int(std::size(rows)))
        return {QColor(214, 226, 236), QString()};
    const Row &r = rows[colourEdition - 1];
    return {r.colour, QString::fromLatin1(r.styleSheet)};
}

EditionLook editionLook() { return editionLook(kvColourEdition()); }

DeleteButtonMargins deleteButtonMargins(int pictureWidth, int pictureHeight)
{
    // A 320 x 240 picture gives top 276 and side 70; the side stays non-negative only for widths
    // from 180 up.
    return {pictureHeight + kDeleteButtonsGap, (pictureWidth - kDeleteButtonsWidth) / 2};
}

} // namespace kvaisetup
