#pragma once
// Small things the playback windows and pages share.
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace kvpb {

constexpr int kDefaultWindows = 16;    // playback windows when the settings name none
constexpr int kTimeBufferBytes = 64;   // a session's current play time text
constexpr int kPlayStateStopped = 0;
constexpr int kPlayStatePaused = 1;    // paused or stepping at another speed
constexpr int kPlayStatePlaying = 2;
constexpr char kDateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Requests to the device session are compact one-line JSON texts.
inline QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace kvpb
