/*
 * Turns manifest text into checked PictureEntry values. parseManifest walks the lines and hands
 * them to parseManifestLine, which splits a line into fields, checks them from left to right and
 * stops at the first fault. The line parser fills a local entry and copies it out only at the end,
 * so a refused line leaves the caller's entry as it was. Symbols are stored as written: whether an
 * icon or built-in exists is left to PictureRenderer::validate, while sizes, frame counts, option
 * keys and colours are settled here.
 */
#include "PictureManifest.h"

#include <QColor>
#include <QRegularExpression>
#include <QSet>

namespace kvpic {

namespace {

// Number of required fields, and so also the index at which the key=value options begin.
constexpr int kFieldCount = 6;

const QStringList &colourOptions()
{
    static const QStringList keys = {QStringLiteral("fg"), QStringLiteral("bg"),
                                     QStringLiteral("plate"), QStringLiteral("badgefg"),
                                     QStringLiteral("accent")};
    return keys;
}

// The colour keys come from colourOptions(), so a key added there is both accepted and
// colour-checked. A key added only here is accepted with whatever value it carries.
const QStringList &knownOptions()
{
    static const QStringList keys = colourOptions() + QStringList{
        QStringLiteral("badge"), QStringLiteral("look"), QStringLiteral("layout"),
        QStringLiteral("pad"), QStringLiteral("delay")};
    return keys;
}

// Splits on blanks and drops everything from a field that starts with '#'.
// A '#' inside a field (a colour such as fg=#ffffff) is not a comment.
QStringList fieldsOf(const QString &text)
{
    // For example "a png 16 16 1 logo: #old fg=red" yields six fields; the break drops "fg=red"
    // along with the comment.
    QStringList fields;
    const QStringList raw = text.split(QRegularExpression(QStringLiteral("\\s+")),
                                       Qt::SkipEmptyParts);
    for (const QString &f : raw) {
        if (f.startsWith(QLatin1Char('#')))
            break;
        fields << f;
    }
    return fields;
}

// The match is case-sensitive, and *kind is left alone when false is returned.
bool parseKind(const QString &text, PictureKind *kind)
{
    if (text == QLatin1String("png"))
        *kind = PictureKind::Png;
    else if (text == QLatin1String("svg"))
        *kind = PictureKind::Svg;
    else if (text == QLatin1String("gif"))
        *kind = PictureKind::Gif;
    else if (text == QLatin1String("bmp"))
        *kind = PictureKind::Bmp;
    else
        return false;
    return true;
}

// Both bounds are inclusive, and *value is written only on success.
bool parseInt(const QString &text, int lo, int hi, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

// Resource names become file paths below the output folder: plain path
// segments only, no "..", no absolute paths, nothing XML or a shell would
// treat specially.
bool validName(const QString &name)
{
    // A segment may not start with a dot and may not be empty, so "/a", "a//b", "../a" and
    // ".hidden" all fail here.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9_+\\-][A-Za-z0-9_+.\\-]*(/[A-Za-z0-9_+\\-][A-Za-z0-9_+.\\-]*)*$"));
    if (!re.match(name).hasMatch())
        return false;
    // The pattern still lets dots follow each other inside a segment, as in "a..b"; this loop
    // refuses those.
    for (const QString &seg : name.split(QLatin1Char('/'))) {
        if (seg.contains(QLatin1String("..")))
            return false;
    }
    return true;
}

} // namespace

QString kindExtension(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Png: return QStringLiteral("png");
    case PictureKind::Svg: return QStringLiteral("svg");
    case PictureKind::Gif: return QStringLiteral("gif");
    case PictureKind::Bmp: return QStringLiteral("bmp");
    }
    return QString();
}

QString PictureEntry::fileName() const
{
    return name + QLatin1Char('.') + kindExtension(kind);
}

bool parseManifestLine(const QString &text, int line, PictureEntry *entry, bool *isEntry,
                       QString *error)
{
    *isEntry = false;
    const QStringList f = fieldsOf(text);
    // Blank and comment-only lines succeed with *isEntry still false, which tells parseManifest to
    // skip them without an error.
    if (f.isEmpty())
        return true;
    if (f.size() < kFieldCount) {
        *error = QStringLiteral("expected <name> <kind> <width> <height> <frames> <symbol>, got %1 field(s)")
                     .arg(f.size());
        return false;
    }
    PictureEntry e;
    e.line = line;
    e.name = f[0];
    if (!validName(e.name)) {
        *error = QStringLiteral("bad picture name \"%1\"").arg(e.name);
        return false;
    }
    if (!parseKind(f[1], &e.kind)) {
        *error = QStringLiteral("unknown kind \"%1\" (png, svg, gif or bmp)").arg(f[1]);
        return false;
    }
    if (!parseInt(f[2], 1, kMaxSidePx, &e.width)) {
        *error = QStringLiteral("bad width \"%1\" (1 to %2)").arg(f[2]).arg(kMaxSidePx);
        return false;
    }
    if (!parseInt(f[3], 1, kMaxSidePx, &e.height)) {
        *error = QStringLiteral("bad height \"%1\" (1 to %2)").arg(f[3]).arg(kMaxSidePx);
        return false;
    }
    // The frame limit depends on the symbol, so the last required field is looked at before the
    // count. A png may have 4 frames, a png with a "ptzdisc:" symbol 10, and a gif 64 whatever its
    // symbol.
    const bool disc = f[5].startsWith(QLatin1String("ptzdisc:"));
    const int maxFrames = e.kind == PictureKind::Gif ? kMaxGifFrames : disc ? kPtzDiscFrames : kMaxStripFrames;
    if (!parseInt(f[4], 1, maxFrames, &e.frames)) {
        *error = QStringLiteral("bad frame count \"%1\" (1 to %2 for %3)")
                     .arg(f[4]).arg(maxFrames).arg(f[1]);
        return false;
    }
    // Strip frames lie side by side, so 3 frames of 1024 pixels would need 3072 and are refused.
    // Gif frames share one area and are exempt.
    if (e.kind != PictureKind::Gif && e.width * e.frames > kMaxSidePx) {
        *error = QStringLiteral("strip of %1 frames is wider than %2 pixels")
                     .arg(e.frames).arg(kMaxSidePx);
        return false;
    }
    e.symbol = f[5];
    for (int i = kFieldCount; i < f.size(); ++i) {
        const int eq = f[i].indexOf(QLatin1Char('='));
        // indexOf gives -1 without a '=' and 0 for an empty key; the second test catches an empty
        // value. Only the first '=' separates, so "a=b=c" is key "a" with value "b=c".
        if (eq <= 0 || eq == f[i].size() - 1) {
            *error = QStringLiteral("option \"%1\" is not key=value").arg(f[i]);
            return false;
        }
        const QString key = f[i].left(eq);
        const QString value = f[i].mid(eq + 1);
        if (!knownOptions().contains(key)) {
            *error = QStringLiteral("unknown option \"%1\"").arg(key);
            return false;
        }
        if (e.options.contains(key)) {
            *error = QStringLiteral("option \"%1\" given twice").arg(key);
            return false;
        }
        if (colourOptions().contains(key) && !QColor::isValidColor(value)) {
            *error = QStringLiteral("option %1: \"%2\" is not a colour").arg(key, value);
            return false;
        }
        e.options.insert(key, value);
    }
    *entry = e;
    *isEntry = true;
    return true;
}

bool parseManifest(const QString &text, QList<PictureEntry> *entries, QStringList *errors)
{
    entries->clear();
    // The error list is appended to, not cleared, so success is judged by whether it grew during
    // this call.
    const int errorsBefore = errors->size();
    QSet<QString> seen;
    // A carriage return left at the end of a line counts as a blank in fieldsOf and disappears
    // there.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        PictureEntry e;
        bool isEntry = false;
        QString error;
        if (!parseManifestLine(lines[i], i + 1, &e, &isEntry, &error)) {
            errors->append(QStringLiteral("%1: %2").arg(i + 1).arg(error));
            continue;
        }
        if (!isEntry)
            continue;
        // The key includes the extension, so one name may appear as both png and svg. Of two equal
        // file names the first is kept.
        if (seen.contains(e.fileName())) {
            errors->append(QStringLiteral("%1: picture \"%2\" is listed twice").arg(i + 1).arg(e.fileName()));
            continue;
        }
        seen.insert(e.fileName());
        entries->append(e);
    }
    return errors->size() == errorsBefore;
}

} // namespace kvpic
