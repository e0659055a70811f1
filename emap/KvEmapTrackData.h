#pragma once
// The data of face tracking on a map: one sighting, the track of a map (the
// sightings ordered by start second), the compare picture as devices take
// it, the export of a track and the time spans of a sighting's playback.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class DeviceIteminfo;
class kvChannelData;

struct KvEmapFaceData {
    kvChannelData *channel = nullptr;
    QDateTime startTime; // UTC spec: the wall clock is the device's local time
    QDateTime endTime;
};

// Sightings by start second; equal seconds keep the newest insertion first.
using KvEmapTrack = QMultiMap<quint64, KvEmapFaceData>;

namespace kvemaptrack {

// Compare pictures the devices accept, in pixels per side.
constexpr int kMinSide = 80;
constexpr int kMaxSide = 800;
// What is sent: at most this size, as JPEG of this quality.
constexpr int kSentWidth = 150;
constexpr int kSentHeight = 200;
constexpr int kJpegQuality = 50;

struct ComparePicture {
    bool accepted = false;
    QByteArray bytes; // what goes to the devices (before Base64)
    QSize size;       // of the picture in `bytes`
};
// The picture file's bytes as the devices get them: refused outside the side
// limits, reduced to fit 150 x 200 when larger, else the file's own bytes.
ComparePicture prepareComparePicture(const QByteArray &fileBytes);
// {"Id": -1, "GrpId": 1, "Image1": base64}
QJsonObject compareFace(const QByteArray &pictureBytes);

// Puts a sighting in front of those of the same second.
void insertSighting(KvEmapTrack &track, quint64 startSecond, const KvEmapFaceData &data);
// A device's time in seconds as a UTC-spec date-time of the same wall clock.
QDateTime deviceTime(quint64 seconds);

// ---- export ----
// The header texts and one row per sighting, in track order: number, start,
// end, P2P id or address, device name, channel name.
QStringList exportHeader();
QList<QStringList> exportRows(const KvEmapTrack &track);
// One CSV field: quoted when it holds a comma, quote or line break (quotes
// doubled); a field that a spreadsheet would take for a formula (=, +, -, @)
// gets a leading apostrophe. Device and channel names come from the devices:
// written as they are, a comma or line break shifts the columns of the file
// and a name beginning with "=" runs as a formula where the file is opened.
QString csvField(const QString &text);
bool writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows);
// The first column is written as a number.
bool writeXlsx(const QString &path, const QStringList &header, const QList<QStringList> &rows);

// ---- playback of one sighting ----
struct PlaySpan {
    QDateTime tagStart;
    QDateTime tagEnd;
    QDateTime searchStart;
    QDateTime searchEnd;
};
// The tag starts 10 s before the sighting (not before its day) and lasts at
// least 10 s; the search reaches 10 minutes further on both sides, within
// the tag's days.
PlaySpan playSpan(const QDateTime &start, const QDateTime &end);

// A theme SVG picture's address.
QString svgPicture(const char *name);

// ---- month marks ----
// The days (1-based) that an "is_has_rec" array marks.
QList<int> markedDays(const QJsonObject &reply);

} // namespace kvemaptrack
