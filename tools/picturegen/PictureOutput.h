#pragma once
// Turns drawn pictures into file bytes and lists them in a Qt resource file.
#include "PictureManifest.h"
#include "PictureRenderer.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvpic {

// The resource prefix under which the theme's pictures live.
QString defaultResourcePrefix();

// The bytes of one picture file in its kind's format. Same entry, same bytes.
QByteArray pictureBytes(const PictureRenderer &renderer, const PictureEntry &entry);

// A .qrc that lists every picture as <prefix>/<name>.<ext>, the file paths
// relative to the .qrc's own folder (where the pictures are written).
QByteArray qrcBytes(const QList<PictureEntry> &entries, const QString &prefix);

// Writes bytes unless the file already holds exactly them, so that an
// unchanged picture keeps its time stamp. Creates the folders on the way.
bool writeIfChanged(const QString &path, const QByteArray &bytes, QString *error);

} // namespace kvpic
