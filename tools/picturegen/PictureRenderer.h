#pragma once
// Draws the pictures of the manifest: Adwaita symbolic icons recoloured for
// the dark theme, or small built-in drawings, with the state looks that button
// strips and "_on"/"_hover" names ask for.
#include "PictureManifest.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

namespace kvpic {

// Where Debian's adwaita-icon-theme keeps its scalable icons.
QString defaultIconRoot();

// Time between the frames of a gif animation ("delay" option, else 80 ms).
int animationDelayMs(const PictureEntry &entry);

enum class Look {
    Normal = 1,
    Hover,
    Pressed,
    Disabled,
    On,        // the current/selected variant ("_on" names)
};

class PictureRenderer {
public:
    explicit PictureRenderer(const QString &iconRoot = defaultIconRoot());

    // Checks the symbol, the badge and the options of an entry; an unknown
    // icon name or built-in, or a value out of range, gives false and a reason.
    bool validate(const PictureEntry &entry, QString *error) const;

    // The picture as it is stored: a strip of entry.frames frames side by side
    // (width × frames by height), drawn at scale times the pixel size.
    // gif entries give one frame per animation step instead (renderAnimation),
    // the symbol turned by 360° / frames from one step to the next.
    QImage renderStrip(const PictureEntry &entry, int scale = 1) const;
    QList<QImage> renderAnimation(const PictureEntry &entry) const;

    // How many icons were found under the icon root (0: wrong folder, or the
    // icon theme is not installed).
    int iconCount() const { return m_icons.size(); }

    // The look a single-frame picture takes from its name or its "look" option.
    static Look baseLook(const PictureEntry &entry);

private:
    QString iconPath(const QString &name) const;
    bool validateSymbol(const QString &symbol, QString *error) const;
    QImage renderFrame(const PictureEntry &entry, Look look, int scale, double rotationDeg) const;
    void drawSymbol(QImage *layer, const QString &symbol, const QRectF &box, const QColor &fg,
                    int scale) const;
    void drawIcon(QImage *layer, const QString &path, const QRectF &box, const QColor &fg) const;

    QHash<QString, QString> m_icons;   // icon name (file stem) -> file path
};

} // namespace kvpic
