#pragma once
// The picture manifest: one picture per line,
//   <name> <kind> <width> <height> <frames> <symbol> [key=value ...]
// '#' at the start of a field begins a comment. See pictures.manifest in the
// theme folder for the meaning of symbols and options.
#include <QList>
#include <QMap>
#include <QString>

namespace kvpic {

enum class PictureKind {
    Png = 1,
    Svg,
    Gif,
    Bmp,
};

// The file extension of a kind ("png", "svg", "gif", "bmp").
QString kindExtension(PictureKind kind);

struct PictureEntry {
    int line = 0;                  // 1-based line in the manifest
    QString name;                  // "home/Header/TabClose"
    PictureKind kind = PictureKind::Png;
    int width = 0;                 // of one frame, in pixels
    int height = 0;
    int frames = 1;                // strip of states (gif: animation frames)
    QString symbol;                // Adwaita icon name or "builtin:argument"
    QMap<QString, QString> options;

    // name + "." + extension: the file and resource alias of the picture.
    QString fileName() const;
};

// Limits that keep a typo from asking for a huge picture.
constexpr int kMaxSidePx = 2048;
constexpr int kMaxStripFrames = 4;   // normal, hover, pressed, disabled
constexpr int kPtzDiscFrames = 10;   // ptzdisc: at rest, then each of its nine zones pressed
constexpr int kMaxGifFrames = 64;

// Parses one manifest line. Returns false with an error (without the line
// number) when the line is malformed; a blank or comment-only line gives true
// and leaves *isEntry false.
bool parseManifestLine(const QString &text, int line, PictureEntry *entry, bool *isEntry,
                       QString *error);

// Parses a whole manifest. Errors are "<line>: <message>", one per bad line;
// duplicate pictures (same name and kind) are errors too.
bool parseManifest(const QString &text, QList<PictureEntry> *entries, QStringList *errors);

} // namespace kvpic
