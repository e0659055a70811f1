#pragma once
// Aids of the face scene tests: encoded pictures of one colour, picture
// records, pushed AI elements and a fixed clock for the scene pages.
#include "AiTestAids.h"
#include "kvAISceneEnv.h"
#include "kvAttendancePicInfo.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonObject>

namespace facescene {

inline QByteArray jpeg(const QColor &colour, int w = 64, int h = 64)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 95);
    return bytes;
}

inline bool near(QColor a, QColor b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pins the pages' clock at `now` for the life of the object.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &now) { kvaiscene::env().now = [now] { return now; }; }
    ~FixedClock() { kvaiscene::env().now = nullptr; }
};

// A pushed element of one object type on a channel, with a picture.
inline QJsonObject pushed(int type, int chn, uint endTime, const QColor &colour = Qt::red)
{
    QJsonObject o{{"Type", type}, {"Chn", chn}, {"EndTime", double(endTime)}};
    const QString b64 = QString::fromLatin1(jpeg(colour).toBase64());
    if (type == 0) {
        o.insert("Image2", b64);
        o.insert("Image1", b64);
    } else {
        o.insert("ObjectImage", b64);
    }
    return o;
}

} // namespace facescene
