#pragma once
// Whole-file reads and writes of the local configuration tests, and base
// databases of the client to import.
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace lctest {

inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders on the way.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A small picture file's bytes in the format ("PNG", "JPG", "BMP").
inline QByteArray picture(const QColor &colour, const char *format)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A base database of this client: the shipped template, keyed with the
// client's database password, holding one group named `marker` (so two
// such files differ).
inline bool makeClientBase(const QString &path, const QString &marker)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::copy(dbtest::templatePath(QStringLiteral("base.db")), path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString c = QStringLiteral("make-") + marker;
    if (!dbtest::openDirect(c, QStringLiteral("SQLITECIPHER"), path, DataBaseWrap::databasePassword()))
        return false;
    bool ok = false;
    dbtest::column(c, QStringLiteral("INSERT INTO TGroup(Name, parentID, GroupType) VALUES('%1', 0, 1)").arg(marker),
                   &ok);
    dbtest::closeDirect(c);
    return ok;
}

} // namespace lctest
