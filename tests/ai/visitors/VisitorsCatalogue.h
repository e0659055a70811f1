#pragma once
// The device catalogue of the repeat visitors end-to-end tests: snapped
// faces of four people with their pictures and feature ids, two of them
// library faces of group 1, as both simulators read it.
#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace visitorstest {

const QDateTime kMorning(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

inline QString jpeg(int n)
{
    QImage image(60, 72, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 67) % 360, 140, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

// People: p0 four times, p1 three times, p2 twice (within 30 s), p3 once.
// p0 and p1 are library faces of group 1 (ids 2^33 + 1 and 501).
inline QJsonObject catalogue()
{
    const QList<int> visits{4, 3, 2, 1};
    const qint64 big = (qint64(1) << 33) + 1;
    const QList<qint64> faceIds{big, 501};
    QJsonArray faces;
    int n = 0;
    for (int person = 0; person < visits.size(); ++person)
        for (int v = 0; v < visits.at(person); ++v, ++n) {
            const qint64 start = kMorning.addSecs(person * 3600 + v * (person == 2 ? 10 : 600)).toSecsSinceEpoch();
            QJsonObject face{{"UUId", QStringLiteral("c%1").arg(n)},
                             {"Person", QStringLiteral("p%1").arg(person)},
                             {"FtId", 1000 + n},
                             {"Chn", 0},
                             {"StartTime", double(start)},
                             {"EndTime", double(start + 3)},
                             {"SnapId", 70 + n},
                             {"FaceImage", jpeg(person)},
                             {"Background", jpeg(person + 10)}};
            if (person < faceIds.size()) {
                face.insert("MatchedFaceId", double(faceIds.at(person)));
                face.insert("GrpId", 1);
            }
            faces.append(face);
        }
    QJsonArray added;
    for (int person = 0; person < faceIds.size(); ++person)
        added.append(QJsonObject{{"Id", double(faceIds.at(person))},
                                 {"GrpId", 1},
                                 {"Person", QStringLiteral("p%1").arg(person)},
                                 {"Name", QStringLiteral("Person %1").arg(person)}});
    return {{"faces", faces}, {"added", added}, {"groups", QJsonArray{QJsonObject{{"Id", 1}, {"Name", "Staff"}}}}};
}

} // namespace visitorstest
