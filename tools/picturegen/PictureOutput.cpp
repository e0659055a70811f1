/*
 * Encodes drawn pictures in their file format, lists them in a Qt resource file and writes bytes
 * to disk. pictureBytes asks the renderer for a strip, or for separate frames in the case of a
 * gif, and picks the encoder by kind. An empty array stands for a failed encoding, so callers
 * should test for it before they pass the bytes to writeIfChanged, which would write an empty file
 * without complaint.
 */
#include "PictureOutput.h"

#include "GifWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

namespace kvpic {

namespace {

// BMP has no alpha: pictures without a background of their own sit on the
// theme's darkest grey.
const QColor kBmpBackground(0x16, 0x18, 0x1b);
// SVG pictures carry their drawing at twice the size, so that they stay
// sharp when a widget draws them larger.
constexpr int kSvgScale = 2;

// The image is written into memory through a QBuffer; the format is named explicitly because there
// is no file extension to derive it from.
QByteArray encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return QByteArray();
    return bytes;
}

// Wraps a PNG in an SVG whose nominal size stays at one pixel per unit. Three frames of 24x24 give
// a 72x24 view box around a 144x48 image.
QByteArray svgBytes(const PictureRenderer &renderer, const PictureEntry &entry)
{
    const QByteArray png = encodeWithQt(renderer.renderStrip(entry, kSvgScale), "PNG");
    if (png.isEmpty())
        return QByteArray();
    const int w = entry.width * entry.frames;
    const int h = entry.height;
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.2\" "
                          "baseProfile=\"tiny\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
               .arg(w)
               .arg(h)
               .toUtf8();
    out += QStringLiteral("<image x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" "
                          "preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,")
               .arg(w)
               .arg(h)
               .toUtf8();
    out += png.toBase64();
    out += "\"/>\n</svg>\n";
    return out;
}

QString xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

} // namespace

QString defaultResourcePrefix()
{
    return QStringLiteral("/png/res/darkgreen/png");
}

QByteArray pictureBytes(const PictureRenderer &renderer, const PictureEntry &entry)
{
    switch (entry.kind) {
    case PictureKind::Png:
        return encodeWithQt(renderer.renderStrip(entry), "PNG");
    case PictureKind::Svg:
        return svgBytes(renderer, entry);
    case PictureKind::Bmp: {
        const QImage strip = renderer.renderStrip(entry);
        // A new image has its own resolution, so the strip's is copied over; otherwise the BMP
        // header would not carry the same value as the other kinds.
        QImage flat(strip.size(), QImage::Format_RGB32);
        flat.setDotsPerMeterX(strip.dotsPerMeterX());
        flat.setDotsPerMeterY(strip.dotsPerMeterY());
        flat.fill(kBmpBackground);
        {
            // The inner scope ends the painter before the image is encoded.
            QPainter p(&flat);
            p.drawImage(0, 0, strip);
        }
        return encodeWithQt(flat, "BMP");
    }
    case PictureKind::Gif:
        return encodeGif(renderer.renderAnimation(entry), animationDelayMs(entry));
    }
    return QByteArray();
}

QByteArray qrcBytes(const QList<PictureEntry> &entries, const QString &prefix)
{
    QStringList files;
    for (const PictureEntry &e : entries)
        files << e.fileName();
    // Sorting makes the output independent of the order of the manifest lines, so moving a line
    // does not change the .qrc.
    std::sort(files.begin(), files.end());
    QByteArray out = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n";
    out += QStringLiteral("<qresource prefix=\"%1\">\n").arg(xmlEscaped(prefix)).toUtf8();
    for (const QString &f : files)
        out += QStringLiteral("  <file alias=\"%1\">%1</file>\n").arg(xmlEscaped(f)).toUtf8();
    out += "</qresource>\n</RCC>\n";
    return out;
}

bool writeIfChanged(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // The size is compared first, so a file of another length is never read in full.
        if (existing.size() == bytes.size() && existing.readAll() == bytes)
            return true;
        existing.close();
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the old picture in place. The tests run in this order because each step needs
    // the one before it.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

} // namespace kvpic
