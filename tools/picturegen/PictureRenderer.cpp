/*
 * Draws manifest entries into images with QPainter, from SVG icons found under a root folder or
 * from built-in shapes named "builtin:argument". validate should pass first, since the drawing
 * code does not report bad symbols or options. renderStrip and renderAnimation then pick a look
 * per frame and call renderFrame, which paints background, plate, symbol, badge and accent line in
 * that order; only disc strips go straight to drawPtzDisc. Sizes in an entry are unscaled pixels,
 * and the scale factor is multiplied in while drawing. The icon index is filled in the constructor
 * and only read afterwards.
 */
#include "PictureRenderer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvpic {

namespace {

// The dark theme's picture colours: light symbols on dark grey, the blue of
// the style sheet's buttons for pressed and current states.
const QColor kForeground(0xe6, 0xe8, 0xeb);
const QColor kHoverForeground(0xff, 0xff, 0xff);
const QColor kOnForeground(0x7a, 0xb0, 0xff);
const QColor kDisabledForeground(0x6b, 0x70, 0x78);
const QColor kHoverPlate(0x4a, 0x50, 0x59);
const QColor kPressedPlate(0x33, 0x6e, 0xd3);
const QColor kTilePlate(0x35, 0x3a, 0x41);
const QColor kTileBorder(0x4f, 0x56, 0x61);
const QColor kTileActivePlate(0x33, 0x6e, 0xd3);
const QColor kSwatchBorder(0x8a, 0x90, 0x99);
const QColor kLogoPlate(0x33, 0x6e, 0xd3);

// 96 dots per inch divided by 0.0254 metres per inch is about 3780.
constexpr int kDotsPerMeter96Dpi = 3780;
constexpr int kAccentLinePx = 3;
constexpr double kBadgeShare = 0.5;      // badge side / picture side
constexpr double kBadgedSymbolShare = 0.82; // a badged symbol moves up and left
constexpr double kTileSymbolShare = 0.5; // home tile: symbol side / tile width
constexpr double kTileSymbolTop = 0.14;  // home tile: symbol top / tile height
constexpr int kTileRadiusPx = 8;
// Limits each side of a grid, so parseGrid never allocates more than 256 cells.
constexpr int kMaxGridCells = 16;
constexpr int kDefaultDelayMs = 80;

const char *const kTextFont = "DejaVu Sans";

// One window of a grid layout: its top left cell and the number of cells it spans both across and
// down.
struct GridWindow {
    int row;
    int column;
    int span;
};

// "RxC/r,c,s/..." : a rows × columns grid in which each r,c,s block merges a
// square of s × s cells at (r, c), as the video grid layouts do.
bool parseGrid(const QString &arg, int *rows, int *columns, std::vector<GridWindow> *windows,
               QString *error)
{
    // The pattern admits only digits in the fixed places, so each block below is sure to split
    // into exactly three numbers.
    static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)((?:/\\d+,\\d+,\\d+)*)$"));
    const QRegularExpressionMatch m = re.match(arg);
    if (!m.hasMatch()) {
        *error = QStringLiteral("grid wants RxC[/row,column,span...], got \"%1\"").arg(arg);
        return false;
    }
    const int r = m.captured(1).toInt();
    const int c = m.captured(2).toInt();
    if (r < 1 || c < 1 || r > kMaxGridCells || c > kMaxGridCells) {
        *error = QStringLiteral("grid of %1x%2 cells is outside 1..%3").arg(r).arg(c).arg(kMaxGridCells);
        return false;
    }
    // Each cell holds 1 for a window of its own, 0 when a block covers it, or the span at a
    // block's top left corner. "3x3/0,0,2" becomes the rows 2 0 1, 0 0 1 and 1 1 1, which makes
    // six windows.
    std::vector<int> cells(static_cast<size_t>(r * c), 1);
    const QStringList blocks = m.captured(3).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &b : blocks) {
        const QStringList n = b.split(QLatin1Char(','));
        const int br = n[0].toInt();
        const int bc = n[1].toInt();
        const int bs = n[2].toInt();
        // A span of 1 would change nothing and is refused. Rows and columns count from 0, so in a
        // 3x3 grid a span of 2 may start at 1 but not at 2.
        if (bs < 2 || br + bs > r || bc + bs > c) {
            *error = QStringLiteral("grid block %1 does not fit the grid").arg(b);
            return false;
        }
        for (int i = br; i < br + bs; ++i) {
            for (int j = bc; j < bc + bs; ++j) {
                // Anything but 1 is already taken: 0 is a covered cell, a larger value another
                // block's corner.
                if (cells[static_cast<size_t>(i * c + j)] != 1) {
                    *error = QStringLiteral("grid block %1 overlaps another block").arg(b);
                    return false;
                }
                cells[static_cast<size_t>(i * c + j)] = 0;
            }
        }
        // The corner is set after the loop, which has just zeroed it along with the rest of the
        // block.
        cells[static_cast<size_t>(br * c + bc)] = bs;
    }
    // The outputs are written only once all blocks have passed. Windows come out row by row.
    windows->clear();
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) {
            const int v = cells[static_cast<size_t>(i * c + j)];
            if (v > 0)
                windows->push_back({i, j, v});
        }
    }
    *rows = r;
    *columns = c;
    return true;
}

// An empty result means the symbol is an icon name; drawSymbol and validateSymbol both branch on
// that.
QString builtinName(const QString &symbol)
{
    const int colon = symbol.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : symbol.left(colon);
}

// Only the first colon separates, so "text:1:2" has the argument "1:2".
QString builtinArg(const QString &symbol)
{
    const int colon = symbol.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : symbol.mid(colon + 1);
}

// The largest square that fits, placed in the middle: a 40x24 box at the origin gives a 24x24
// square at x 8.
QRectF centredSquare(const QRectF &r)
{
    const double side = std::min(r.width(), r.height());
    return QRectF(r.x() + (r.width() - side) / 2.0, r.y() + (r.height() - side) / 2.0, side, side);
}

// Rounds the edges instead of the size, so rectangles that share an edge still meet after
// rounding. From 0.4 to 10.6 becomes 0 to 11. The corner constructor of QRect takes the last pixel
// inside, hence the -1.
QRect snapped(const QRectF &r)
{
    const int x0 = static_cast<int>(std::lround(r.left()));
    const int y0 = static_cast<int>(std::lround(r.top()));
    const int x1 = static_cast<int>(std::lround(r.right()));
    const int y1 = static_cast<int>(std::lround(r.bottom()));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// A size of zero would give a null image that no painter can draw on, so each side is at least 1.
// The fill is needed because a new QImage has undefined contents.
QImage transparentImage(int w, int h)
{
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDotsPerMeterX(kDotsPerMeter96Dpi);
    img.setDotsPerMeterY(kDotsPerMeter96Dpi);
    return img;
}

// Text as outlines, scaled to fit the box: independent of font hinting and
// the same on every run.
void fillText(QPainter *p, const QString &text, const QRectF &box, const QColor &colour,
              Qt::Alignment align)
{
    QFont font(QString::fromLatin1(kTextFont));
    font.setBold(true);
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF br = path.boundingRect();
    // Text without any outline has no size to scale by; returning here avoids a division by zero
    // below.
    if (br.isEmpty())
        return;
    // The smaller ratio keeps the proportions and fits both sides. An outline of 200x70 in a 40x40
    // box gets 0.2 and becomes 40x14, placed 13 pixels down.
    const double s = std::min(box.width() / br.width(), box.height() / br.height());
    const double w = br.width() * s;
    const double h = br.height() * s;
    double x = box.x() + (box.width() - w) / 2.0;
    if (align & Qt::AlignLeft)
        x = box.x();
    const double y = box.y() + (box.height() - h) / 2.0;
    // Points pass through these calls from the last to the first: the outline's corner moves to
    // the origin, is scaled, and then goes to its place in the box. The shift is needed because
    // text is laid out from its baseline, not its top left corner.
    QTransform t;
    t.translate(x, y);
    t.scale(s, s);
    t.translate(-br.x(), -br.y());
    p->fillPath(t.map(path), colour);
}

// All measures are shares of the square's side, so the logo looks alike at any size. The plate
// colour is fixed; fg colours only the ring and the dot.
void drawLogo(QPainter *p, const QRectF &box, const QColor &fg)
{
    const QRectF sq = centredSquare(box);
    const double s = sq.width();
    p->setPen(Qt::NoPen);
    p->setBrush(kLogoPlate);
    p->drawRoundedRect(sq, s * 0.22, s * 0.22);
    const QPointF c = sq.center();
    // The pen is centred on the circle, so the ring covers radii from 0.225 to 0.315 of the side
    // and leaves a gap to the dot at 0.11.
    QPen ring(fg, s * 0.09);
    p->setPen(ring);
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(c, s * 0.27, s * 0.27);
    p->setPen(Qt::NoPen);
    p->setBrush(fg);
    p->drawEllipse(c, s * 0.11, s * 0.11);
}

void drawDome(QPainter *p, const QRectF &box, const QColor &fg)
{
    // A ceiling mount with a half-ball below it and the lens in the ball.
    const QRectF sq = centredSquare(box);
    const double s = sq.width();
    const double x = sq.x();
    const double y = sq.y();
    QPainterPath mount;
    mount.addRoundedRect(QRectF(x + 0.06 * s, y + 0.18 * s, 0.88 * s, 0.16 * s), 0.05 * s, 0.05 * s);
    const double r = 0.4 * s;
    const QPointF c(x + 0.5 * s, y + 0.34 * s);
    QPainterPath ball;
    ball.moveTo(c.x() - r, c.y());
    // Starting at 180 degrees and sweeping 180 counter-clockwise runs from the left through the
    // bottom to the right, which is the lower half. The ball starts at 0.34 of the side, exactly
    // where the mount ends.
    ball.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180.0, 180.0);
    ball.closeSubpath();
    const QPointF lensCentre(x + 0.5 * s, y + 0.54 * s);
    QPainterPath lens;
    lens.addEllipse(lensCentre, 0.13 * s, 0.13 * s);
    QPainterPath pupil;
    pupil.addEllipse(lensCentre, 0.06 * s, 0.06 * s);
    // Combined into one path so that the area around the pupil is a real hole showing the
    // background, not a patch of some colour.
    p->fillPath(mount.united(ball).subtracted(lens).united(pupil), fg);
}

// A direction other than down, up or left draws to the right; validateSymbol admits only the four
// names.
void drawArrow(QPainter *p, const QString &dir, const QRectF &box, const QColor &fg)
{
    const QRectF sq = centredSquare(box);
    auto at = [&sq](double fx, double fy) {
        return QPointF(sq.x() + fx * sq.width(), sq.y() + fy * sq.height());
    };
    QPolygonF tri;
    if (dir == QLatin1String("down"))
        tri << at(0.2, 0.32) << at(0.8, 0.32) << at(0.5, 0.72);
    else if (dir == QLatin1String("up"))
        tri << at(0.2, 0.68) << at(0.8, 0.68) << at(0.5, 0.28);
    else if (dir == QLatin1String("left"))
        tri << at(0.68, 0.2) << at(0.68, 0.8) << at(0.28, 0.5);
    else
        tri << at(0.32, 0.2) << at(0.32, 0.8) << at(0.72, 0.5);
    p->setPen(Qt::NoPen);
    p->setBrush(fg);
    p->drawPolygon(tri);
}

// A small chart: three rising bars, or a broken line over a base line.
void drawChart(QPainter *p, const QString &kind, const QRectF &box, const QColor &fg)
{
    const QRectF sq = centredSquare(box);
    auto at = [&sq](double fx, double fy) {
        return QPointF(sq.x() + fx * sq.width(), sq.y() + fy * sq.height());
    };
    p->setBrush(Qt::NoBrush);
    // The stroke never gets thinner than one pixel, so the lines stay visible in small pictures.
    p->setPen(QPen(fg, qMax(1.0, sq.width() * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->drawLine(at(0.1, 0.9), at(0.9, 0.9));
    if (kind == QLatin1String("bars")) {
        p->setPen(Qt::NoPen);
        p->setBrush(fg);
        // Bar heights as shares of the side. The bars end at 0.86, the upper edge of the base
        // line, which is centred on 0.9 and 0.08 thick.
        const double heights[] = {0.35, 0.6, 0.8};
        for (int i = 0; i < 3; ++i)
            p->drawRect(QRectF(at(0.16 + i * 0.25, 0.86 - heights[i]), at(0.34 + i * 0.25, 0.86)));
        return;
    }
    QPolygonF line;
    line << at(0.12, 0.72) << at(0.38, 0.42) << at(0.6, 0.6) << at(0.88, 0.16);
    p->drawPolyline(line);
}

void drawGrid(QPainter *p, const QString &arg, const QRectF &box, const QColor &fg, int scale)
{
    int rows = 0;
    int columns = 0;
    std::vector<GridWindow> windows;
    QString error;
    if (!parseGrid(arg, &rows, &columns, &windows, &error))
        return;   // validate() refused it before drawing
    const double cw = box.width() / columns;
    const double ch = box.height() / rows;
    // The gap is 15 percent of the shorter cell side, rounded down, but at least one unscaled
    // pixel. In a 32x32 box with 2x2 cells it is 2, so the windows run from 0 to 14 and from 16 to
    // 30.
    const int gap = std::max(scale, static_cast<int>(std::floor(std::min(cw, ch) * 0.15)));
    for (const GridWindow &w : windows) {
        // Positions are rounded from the cell edges and the gap is taken off the right and bottom
        // only, so a merged block lines up with the single windows beside it.
        const int x0 = static_cast<int>(std::lround(box.x() + w.column * cw));
        const int y0 = static_cast<int>(std::lround(box.y() + w.row * ch));
        const int x1 = static_cast<int>(std::lround(box.x() + (w.column + w.span) * cw)) - gap;
        const int y1 = static_cast<int>(std::lround(box.y() + (w.row + w.span) * ch)) - gap;
        if (x1 > x0 && y1 > y0)
            p->fillRect(QRect(x0, y0, x1 - x0, y1 - y0), fg);
    }
}

// The PTZ direction disc, one frame per state of the disc widget: frame 0 at
// rest, frame k with zone k pressed (1 up, 2 up right, 3 right, 4 down right,
// 5 centre, 6 down, 7 down left, 8 left, 9 up left). The ring and the centre
// follow the widget's press zones: the centre within 20 pixels, the ring
// from the half side less 25 pixels out to the edge. "ptz" shows the eight
// directions in blue; "coax" (the coaxial menu keys) shows only the four keys
// a coaxial camera answers, in amber, with a menu mark in the centre.
constexpr double kDiscCentreRadiusPx = 20.0;
// The hit zones of the disc widget use this distance, so changing it here alone would make the
// drawn ring differ from the area that reacts.
constexpr double kDiscRingInsetPx = 25.0;

void drawPtzDisc(QPainter *p, const QString &kind, const QRectF &frame, int pressed, int scale)
{
    const bool coax = kind == QLatin1String("coax");
    const QColor ring = coax ? QColor(0x4a, 0x3b, 0x22) : QColor(0x2b, 0x3a, 0x48);
    const QColor lit = coax ? QColor(0xd9, 0x8e, 0x2b) : QColor(0x3d, 0x8e, 0xb9);
    const QColor mark = coax ? QColor(0xf3, 0xd9, 0xa8) : QColor(0xd8, 0xe2, 0xea);
    const QPointF c = frame.center();
    // One unscaled pixel is held back so that the smoothed rim is not cut off at the frame's edge.
    const double outer = std::min(frame.width(), frame.height()) / 2.0 - scale;
    const double inset = kDiscRingInsetPx * scale;
    // The geometric mean of the two half sides less the inset, which for a square frame is simply
    // that difference. A 100x100 frame at scale 1 gives outer 49, inner 25 and centre 20.
    const double inner = std::sqrt(std::max(0.0, (frame.width() / 2.0 - inset) * (frame.height() / 2.0 - inset)));
    const double centre = kDiscCentreRadiusPx * scale;
    // Zone codes 1..9 by angle (degrees, counter-clockwise from the right); 5 is the centre.
    static const int kAngles[] = {90, 45, 0, 315, -1, 270, 225, 180, 135};
    // The coaxial disc answers only up, right, down and left; its diagonals get neither an arrow
    // nor a lit slice.
    auto answered = [coax](int code) { return !coax || code == 1 || code == 3 || code == 6 || code == 8; };
    QPainterPath band;
    band.addEllipse(c, outer, outer);
    QPainterPath hole;
    hole.addEllipse(c, inner, inner);
    band = band.subtracted(hole);
    p->setPen(Qt::NoPen);
    p->fillPath(band, ring);
    // Frame 0 fails this test and shows no lit zone. Code 5 must be kept out because its angle
    // entry is only a placeholder.
    if (pressed >= 1 && pressed <= 9 && pressed != 5 && answered(pressed)) {
        const int a = kAngles[pressed - 1];
        // A wedge from the middle, 45 degrees wide around the zone's angle, is cut down to the
        // ring. Code 2 sits at 45 degrees and covers 22.5 to 67.5.
        QPainterPath slice;
        slice.moveTo(c);
        slice.arcTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), a - 22.5, 45.0);
        slice.closeSubpath();
        p->fillPath(slice.intersected(band), lit);
    }
    p->setBrush(pressed == 5 ? lit : ring);
    p->drawEllipse(c, centre, centre);
    p->setBrush(mark);
    if (coax) {
        // The menu key: three short bars.
        const double bar = centre * 0.9;
        const double thick = std::max(1.0 * scale, centre * 0.16);
        for (int i = -1; i <= 1; ++i)
            p->drawRoundedRect(QRectF(c.x() - bar / 2.0, c.y() + i * centre * 0.38 - thick / 2.0, bar, thick),
                               thick / 2.0, thick / 2.0);
    } else {
        p->drawEllipse(c, centre * 0.3, centre * 0.3);
    }
    // The arrows straddle the middle of the ring. With outer 49 and inner 25 the plain disc gets
    // size 6, so a tip lies at radius 43 and its base at 31; the coaxial disc gets size 8.
    const double mid = (outer + inner) / 2.0;
    const double size = std::max(3.0 * scale, (outer - inner) / (coax ? 3.0 : 4.0));
    for (int code = 1; code <= 9; ++code) {
        if (code == 5 || !answered(code))
            continue;
        const double r = kAngles[code - 1] * M_PI / 180.0;
        // The sine is negated because y grows downwards in the image while the angles run
        // counter-clockwise.
        const QPointF dir(std::cos(r), -std::sin(r));
        // The arrow's direction turned by a right angle, used to spread the two base corners.
        const QPointF side(-dir.y(), dir.x());
        const QPointF tip = c + dir * (mid + size);
        const QPointF base = c + dir * (mid - size);
        const QPointF tri[3] = {tip, base + side * size, base - side * size};
        p->drawPolygon(tri, 3);
    }
}

} // namespace

QString defaultIconRoot()
{
    return QStringLiteral("/usr/share/icons/Adwaita/scalable");
}

// Builds the index from icon name to file path, looking one folder level below the root. If the
// root does not exist, the index stays empty and every plain icon name is later reported as
// unknown.
PictureRenderer::PictureRenderer(const QString &iconRoot)
{
    // Folders and files in sorted order: the first of two equal stems wins,
    // the same one on every run.
    QDir root(iconRoot);
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders) {
        QDir d(root.filePath(folder));
        const QStringList files = d.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            // Removes the four characters of ".svg".
            const QString stem = file.left(file.size() - 4);
            if (!m_icons.contains(stem))
                m_icons.insert(stem, d.filePath(file));
        }
    }
}

// Returns an empty string when nothing is found. An exact name wins; otherwise "user-trash" is
// also tried as "user-trash-symbolic", while a name that already has the suffix gets no second
// try.
QString PictureRenderer::iconPath(const QString &name) const
{
    const QString exact = m_icons.value(name);
    if (!exact.isEmpty())
        return exact;
    if (!name.endsWith(QLatin1String("-symbolic")))
        return m_icons.value(name + QLatin1String("-symbolic"));
    return QString();
}

// The look option beats the name's suffix, so "look=normal" draws a picture called "home/Tab_on"
// in its normal state.
Look PictureRenderer::baseLook(const PictureEntry &entry)
{
    const QString look = entry.options.value(QStringLiteral("look"));
    if (look == QLatin1String("hover"))
        return Look::Hover;
    if (look == QLatin1String("pressed"))
        return Look::Pressed;
    if (look == QLatin1String("disabled"))
        return Look::Disabled;
    if (look == QLatin1String("on"))
        return Look::On;
    if (look == QLatin1String("normal"))
        return Look::Normal;
    // Only the part after the last slash counts, so a folder whose name ends in "_on" has no
    // effect.
    const QString stem = entry.name.section(QLatin1Char('/'), -1);
    if (stem.endsWith(QLatin1String("_on")))
        return Look::On;
    if (stem.endsWith(QLatin1String("_hover")))
        return Look::Hover;
    if (stem.endsWith(QLatin1String("_pressed")))
        return Look::Pressed;
    if (stem.endsWith(QLatin1String("_disabled")))
        return Look::Disabled;
    return Look::Normal;
}

// Serves both the main symbol and the badge. The built-in names here have to match the branches of
// drawSymbol, which draws nothing for a name it does not know.
bool PictureRenderer::validateSymbol(const QString &symbol, QString *error) const
{
    const QString builtin = builtinName(symbol);
    const QString arg = builtinArg(symbol);
    if (builtin.isEmpty()) {
        if (iconPath(symbol).isEmpty()) {
            *error = QStringLiteral("unknown symbol \"%1\": no such Adwaita icon and no built-in "
                                    "(text:, arrow:, chart:, color:, fill:, frame:, grid:, logo:, dome:, ptzdisc:, wordmark:)")
                         .arg(symbol);
            return false;
        }
        return true;
    }
    if (builtin == QLatin1String("text") || builtin == QLatin1String("wordmark")) {
        if (arg.isEmpty()) {
            *error = QStringLiteral("%1: needs some text").arg(symbol);
            return false;
        }
        return true;
    }
    if (builtin == QLatin1String("arrow")) {
        static const QStringList dirs = {QStringLiteral("up"), QStringLiteral("down"),
                                         QStringLiteral("left"), QStringLiteral("right")};
        if (!dirs.contains(arg)) {
            *error = QStringLiteral("%1: direction is up, down, left or right").arg(symbol);
            return false;
        }
        return true;
    }
    if (builtin == QLatin1String("chart")) {
        if (arg != QLatin1String("bars") && arg != QLatin1String("line")) {
            *error = QStringLiteral("%1: chart is bars or line").arg(symbol);
            return false;
        }
        return true;
    }
    if (builtin == QLatin1String("color") || builtin == QLatin1String("frame")) {
        if (!QColor::isValidColor(arg)) {
            *error = QStringLiteral("%1: \"%2\" is not a colour").arg(symbol, arg);
            return false;
        }
        return true;
    }
    if (builtin == QLatin1String("fill")) {
        const QStringList colours = arg.split(QLatin1Char(','));
        // One colour fills evenly, two make a vertical gradient, as in "fill:#222222,#444444".
        if (colours.size() > 2) {
            *error = QStringLiteral("%1: one colour or two (top,bottom)").arg(symbol);
            return false;
        }
        for (const QString &c : colours) {
            if (!QColor::isValidColor(c)) {
                *error = QStringLiteral("%1: \"%2\" is not a colour").arg(symbol, c);
                return false;
            }
        }
        return true;
    }
    if (builtin == QLatin1String("grid")) {
        int rows = 0;
        int columns = 0;
        std::vector<GridWindow> windows;
        // The parsed grid is thrown away here; drawGrid parses the argument again when it draws.
        return parseGrid(arg, &rows, &columns, &windows, error);
    }
    if (builtin == QLatin1String("ptzdisc")) {
        if (arg != QLatin1String("ptz") && arg != QLatin1String("coax")) {
            *error = QStringLiteral("%1: disc is ptz or coax").arg(symbol);
            return false;
        }
        return true;
    }
    if (builtin == QLatin1String("logo") || builtin == QLatin1String("dome")) {
        if (!arg.isEmpty()) {
            *error = QStringLiteral("%1: takes no argument").arg(symbol);
            return false;
        }
        return true;
    }
    *error = QStringLiteral("unknown built-in symbol \"%1\"").arg(builtin);
    return false;
}

// Covers what the manifest parser leaves open: symbols, badge, look, layout, pad and delay. Colour
// options are not looked at again, since parseManifestLine has already tested them.
bool PictureRenderer::validate(const PictureEntry &entry, QString *error) const
{
    if (!validateSymbol(entry.symbol, error))
        return false;
    const QMap<QString, QString> &o = entry.options;
    if (o.contains(QStringLiteral("badge"))) {
        // Collected separately so that the message can say the fault is in the badge and not in
        // the main symbol.
        QString badgeError;
        if (!validateSymbol(o.value(QStringLiteral("badge")), &badgeError)) {
            *error = QStringLiteral("badge: ") + badgeError;
            return false;
        }
    }
    if (o.contains(QStringLiteral("look"))) {
        static const QStringList looks = {QStringLiteral("normal"), QStringLiteral("hover"),
                                          QStringLiteral("pressed"), QStringLiteral("disabled"),
                                          QStringLiteral("on")};
        if (!looks.contains(o.value(QStringLiteral("look")))) {
            *error = QStringLiteral("look is normal, hover, pressed, disabled or on");
            return false;
        }
    }
    if (o.contains(QStringLiteral("layout"))) {
        const QString layout = o.value(QStringLiteral("layout"));
        if (layout != QLatin1String("icon") && layout != QLatin1String("tile")) {
            *error = QStringLiteral("layout is icon or tile");
            return false;
        }
    }
    if (o.contains(QStringLiteral("pad"))) {
        bool ok = false;
        const int pad = o.value(QStringLiteral("pad")).toInt(&ok);
        // The pad is in unscaled pixels and applies on both sides, so a 24x16 picture takes at
        // most 7, which leaves 2 pixels of height.
        if (!ok || pad < 0 || 2 * pad >= std::min(entry.width, entry.height)) {
            *error = QStringLiteral("pad must leave room for the symbol");
            return false;
        }
    }
    if (o.contains(QStringLiteral("delay"))) {
        bool ok = false;
        const int delay = o.value(QStringLiteral("delay")).toInt(&ok);
        // Any delay on a png, svg or bmp is refused, even one within the range.
        if (entry.kind != PictureKind::Gif || !ok || delay < 20 || delay > 10000) {
            *error = QStringLiteral("delay is for gif animations, 20 to 10000 ms");
            return false;
        }
    }
    return true;
}

void PictureRenderer::drawIcon(QImage *layer, const QString &path, const QRectF &box,
                               const QColor &fg) const
{
    // Snapping to whole pixels lets the icon be drawn at its final size and copied without
    // resampling.
    const QRect target = snapped(centredSquare(box));
    if (target.width() < 1 || target.height() < 1)
        return;
    // The icon gets an image of its own because the recolouring below affects everything already
    // painted there; done on the layer, it would also tint what lies underneath.
    QImage icon = transparentImage(target.width(), target.height());
    {
        QSvgRenderer svg(path);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, target.width(), target.height()));
        // Symbolic icons are one dark colour: keep their shape, take our colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(icon.rect(), fg);
    }
    QPainter p(layer);
    p.drawImage(target.topLeft(), icon);
}

// Paints onto what the layer already holds and opens its own painter, so the caller must not have
// one active on the same layer. The colour, fill and frame built-ins bring their own colours and
// ignore fg.
void PictureRenderer::drawSymbol(QImage *layer, const QString &symbol, const QRectF &box,
                                 const QColor &fg, int scale) const
{
    const QString builtin = builtinName(symbol);
    const QString arg = builtinArg(symbol);
    if (builtin.isEmpty()) {
        drawIcon(layer, iconPath(symbol), box, fg);
        return;
    }
    QPainter p(layer);
    p.setRenderHint(QPainter::Antialiasing);
    if (builtin == QLatin1String("text")) {
        fillText(&p, arg, box, fg, Qt::AlignCenter);
    } else if (builtin == QLatin1String("wordmark")) {
        // The logo takes a square as high as the box and the text the rest. In a 200x40 box the
        // logo is 40 wide, the gap 8, and the text gets 152 by 22.4 starting at x 48.
        const QRectF mark(box.x(), box.y(), box.height(), box.height());
        drawLogo(&p, mark, fg);
        const double gap = box.height() * 0.2;
        const QRectF textBox(mark.right() + gap, box.y() + box.height() * 0.22,
                             box.width() - mark.width() - gap, box.height() * 0.56);
        fillText(&p, arg, textBox, fg, Qt::AlignLeft);
    } else if (builtin == QLatin1String("arrow")) {
        drawArrow(&p, arg, box, fg);
    } else if (builtin == QLatin1String("chart")) {
        drawChart(&p, arg, box, fg);
    } else if (builtin == QLatin1String("color")) {
        // Pulled in by half the pen width, since the outline is centred on the edge and would
        // otherwise reach outside the box.
        const QRectF sq = centredSquare(box).adjusted(scale * 0.5, scale * 0.5, -scale * 0.5, -scale * 0.5);
        p.setPen(QPen(kSwatchBorder, scale));
        p.setBrush(QColor(arg));
        p.drawRoundedRect(sq, sq.width() * 0.15, sq.width() * 0.15);
    } else if (builtin == QLatin1String("fill")) {
        const QStringList colours = arg.split(QLatin1Char(','));
        // A fill covers the whole layer and ignores the box, so pad has no effect on it.
        const QRectF all(0, 0, layer->width(), layer->height());
        if (colours.size() == 2) {
            QLinearGradient g(all.topLeft(), all.bottomLeft());
            g.setColorAt(0.0, QColor(colours[0]));
            g.setColorAt(1.0, QColor(colours[1]));
            p.fillRect(all, g);
        } else {
            p.fillRect(all, QColor(colours[0]));
        }
    } else if (builtin == QLatin1String("frame")) {
        // Without smoothing the border falls on whole pixels and stays sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(arg), scale));
        p.setBrush(Qt::NoBrush);
        // A drawn rectangle comes out larger than its size by one pen width, so the right and
        // bottom edges are pulled in to keep the border within the box.
        p.drawRect(snapped(box).adjusted(0, 0, -scale, -scale));
    } else if (builtin == QLatin1String("grid")) {
        p.setRenderHint(QPainter::Antialiasing, false);
        drawGrid(&p, arg, box, fg, scale);
    } else if (builtin == QLatin1String("logo")) {
        drawLogo(&p, box, fg);
    } else if (builtin == QLatin1String("dome")) {
        drawDome(&p, box, fg);
    } else if (builtin == QLatin1String("ptzdisc")) {
        // Uses the full layer, not the padded box, because the ring is measured from the frame's
        // edge. Only the resting state is drawn here; renderStrip draws the pressed ones.
        drawPtzDisc(&p, arg, QRectF(0, 0, layer->width(), layer->height()), 0, scale);
    }
}

// Draws one frame at the given scale. The rotation turns only the symbol layer, with its badge,
// about the frame's centre.
QImage PictureRenderer::renderFrame(const PictureEntry &entry, Look look, int scale,
                                    double rotationDeg) const
{
    const int w = entry.width * scale;
    const int h = entry.height * scale;
    const QMap<QString, QString> &o = entry.options;
    const bool tile = o.value(QStringLiteral("layout")) == QLatin1String("tile");
    const bool hasFg = o.contains(QStringLiteral("fg"));
    const QColor optFg = hasFg ? QColor(o.value(QStringLiteral("fg"))) : kForeground;

    // A colour set with fg survives the on and pressed looks and is lightened by a quarter on
    // hover. The disabled grey replaces it in any case.
    QColor fg = optFg;
    switch (look) {
    case Look::Normal: break;
    case Look::On: fg = hasFg ? optFg : kOnForeground; break;
    case Look::Hover: fg = hasFg ? optFg.lighter(125) : kHoverForeground; break;
    case Look::Pressed: fg = hasFg ? optFg : kHoverForeground; break;
    case Look::Disabled: fg = kDisabledForeground; break;
    }
    // An active tile has a blue plate, so its symbol turns white even if the entry sets fg.
    if (tile && look != Look::Normal && look != Look::Disabled)
        fg = kHoverForeground;

    QImage frame = transparentImage(w, h);
    {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        if (o.contains(QStringLiteral("bg")))
            p.fillRect(frame.rect(), QColor(o.value(QStringLiteral("bg"))));
        const QRectF all(0, 0, w, h);
        if (tile) {
            // Hover, pressed and on look the same on a tile: a blue plate without a border.
            const bool active = look == Look::Hover || look == Look::Pressed || look == Look::On;
            // Half the border's width, so that the outline lies fully inside the frame.
            const double inset = scale * 0.5;
            p.setPen(active ? Qt::NoPen : QPen(kTileBorder, scale));
            p.setBrush(active ? kTileActivePlate : kTilePlate);
            p.drawRoundedRect(all.adjusted(inset, inset, -inset, -inset), kTileRadiusPx * scale,
                              kTileRadiusPx * scale);
        } else {
            // Stays invalid when no plate is wanted, which the isValid() test below relies on. The
            // hover and pressed plates replace the entry's own, and a disabled picture gets none.
            QColor plate;
            if (look == Look::Hover)
                plate = kHoverPlate;
            else if (look == Look::Pressed)
                plate = kPressedPlate;
            else if (o.contains(QStringLiteral("plate")) && look != Look::Disabled)
                plate = QColor(o.value(QStringLiteral("plate")));
            if (plate.isValid()) {
                const double r = std::min(w, h) * 0.18;
                p.setPen(Qt::NoPen);
                p.setBrush(plate);
                p.drawRoundedRect(all, r, r);
            }
        }
    }

    // The symbol on a layer of its own, so that a badge can cut a ring into
    // it and an animation can turn it without turning the background.
    const int pad = (o.contains(QStringLiteral("pad")) ? o.value(QStringLiteral("pad")).toInt()
                                                       : std::min(entry.width, entry.height) / 10)
                    * scale;
    // Without a pad option the margin is a tenth of the shorter side, rounded down before scaling.
    // A 24x24 picture at scale 2 gets 2 times 2, so 4 pixels, and a 40x40 box.
    QRectF box(pad, pad, w - 2 * pad, h - 2 * pad);
    if (tile) {
        // A tile ignores pad and places its symbol by shares of the tile: 120x100 gives a 60x60
        // square at x 30, y 14, with the space below left free.
        const double side = std::round(w * kTileSymbolShare);
        box = QRectF(std::round((w - side) / 2.0), std::round(h * kTileSymbolTop), side, side);
    }
    // Resizing the box keeps its top left corner, so the symbol gives up room at the lower right,
    // where the badge goes.
    const bool badged = o.contains(QStringLiteral("badge"));
    if (badged)
        box.setSize(box.size() * kBadgedSymbolShare);
    QImage layer = transparentImage(w, h);
    drawSymbol(&layer, entry.symbol, box, fg, scale);
    if (badged) {
        // On a tile the division undoes the shrinking, which gives back the symbol's full square.
        // Elsewhere the badge may reach halfway into the margin.
        const QRectF area = tile ? QRectF(box.topLeft(), box.size() / kBadgedSymbolShare)
                                 : QRectF(0, 0, w, h).adjusted(pad / 2, pad / 2, -pad / 2, -pad / 2);
        // On a tile the badge belongs to the symbol's square, not to the whole
        // tile, or it would cover the symbol.
        const double side = tile ? std::min(area.width(), area.height()) : std::min(w, h);
        // For a plain 48x48 picture with the default pad of 4, the area runs from 2 to 46 and the
        // badge is 24 wide, from 22 to 46. The cleared circle has radius 14.4, which leaves a ring
        // of 2.4 pixels around it.
        const int bs = static_cast<int>(std::lround(side * kBadgeShare));
        const QRectF badgeBox(area.right() - bs, area.bottom() - bs, bs, bs);
        {
            // A ring of background around the badge keeps the two apart.
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            // Clear makes pixels transparent whatever the brush colour, but a brush must be set
            // for the circle to be filled. This has to come after the symbol and before the badge,
            // or it would miss the one or wipe out the other.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(badgeBox.center(), bs * 0.6, bs * 0.6);
        }
        QColor badgeFg = o.contains(QStringLiteral("badgefg")) ? QColor(o.value(QStringLiteral("badgefg")))
                                                               : fg;
        // Overrides badgefg too, so that a disabled picture is grey throughout.
        if (look == Look::Disabled)
            badgeFg = kDisabledForeground;
        drawSymbol(&layer, o.value(QStringLiteral("badge")), badgeBox, badgeFg, scale);
    }
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (rotationDeg != 0.0) {
        // Moves the origin to the centre for the turn and back again, since rotate() turns about
        // the origin.
        p.translate(w / 2.0, h / 2.0);
        p.rotate(rotationDeg);
        p.translate(-w / 2.0, -h / 2.0);
    }
    p.drawImage(0, 0, layer);
    // The accent line below must stay level at the bottom edge, so the rotation is dropped first.
    p.resetTransform();
    if (o.contains(QStringLiteral("accent")))
        p.fillRect(QRect(0, h - kAccentLinePx * scale, w, kAccentLinePx * scale),
                   QColor(o.value(QStringLiteral("accent"))));
    return frame;
}

// Lays the frames side by side from left to right in one image, frame i starting at i times the
// scaled width.
QImage PictureRenderer::renderStrip(const PictureEntry &entry, int scale) const
{
    // The table has kMaxStripFrames entries. The manifest parser holds ordinary strips to that
    // count, so raising the limit means adding a look here.
    static const Look kStripLooks[kMaxStripFrames] = {Look::Normal, Look::Hover, Look::Pressed,
                                                      Look::Disabled};
    const int w = entry.width * scale;
    const int h = entry.height * scale;
    // The frame count of a gif is an animation length of up to 64, not a number of states, so it
    // must not index the look table.
    const int frames = entry.kind == PictureKind::Gif ? 1 : entry.frames;
    QImage strip = transparentImage(w * frames, h);
    QPainter p(&strip);
    // Discs may have up to 10 frames, more than the look table holds, and so must be finished
    // before the loop below. The frame index serves directly as the pressed zone.
    if (builtinName(entry.symbol) == QLatin1String("ptzdisc")) {
        // One frame per disc state, not per button look.
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < frames; ++i)
            drawPtzDisc(&p, builtinArg(entry.symbol), QRectF(i * w, 0, w, h), i, scale);
        return strip;
    }
    for (int i = 0; i < frames; ++i) {
        Look look = kStripLooks[i];
        // Only the first frame follows the look option or the name's suffix. A three-frame
        // "Tab_on" is drawn as on, hover and pressed.
        if (i == 0)
            look = baseLook(entry);
        p.drawImage(i * w, 0, renderFrame(entry, look, scale, 0.0));
    }
    return strip;
}

// Turns the symbol through one full circle. Eight frames stand at 0, 45 and so on up to 315
// degrees; 360 is left out because it would repeat the first frame when the animation loops. A
// single frame is not turned.
QList<QImage> PictureRenderer::renderAnimation(const PictureEntry &entry) const
{
    QList<QImage> frames;
    const Look look = baseLook(entry);
    for (int i = 0; i < entry.frames; ++i)
        frames << renderFrame(entry, look, 1, entry.frames > 1 ? i * 360.0 / entry.frames : 0.0);
    return frames;
}

// Falls back to kDefaultDelayMs when the option is missing or not a number. The range is not
// checked here but in validate.
int animationDelayMs(const PictureEntry &entry)
{
    bool ok = false;
    const int d = entry.options.value(QStringLiteral("delay")).toInt(&ok);
    return ok ? d : kDefaultDelayMs;
}

} // namespace kvpic
