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

// Speed codes 1 to 10: the label a window shows and the "operation type"
// that asks for the speed (1-4 slow, 5 normal, 6-9 fast, 10 single frame).
struct SpeedRow {
    const char *label;
    const char *operation;
};
constexpr int kSpeedCodes = 11;
constexpr SpeedRow kSpeeds[kSpeedCodes] = {{"", ""},
                                           {">>1/16", "16 times slower"},
                                           {">>1/8", "8 times slower"},
                                           {">>1/4", "4 times slower"},
                                           {">>1/2", "2 times slower"},
                                           {"", "normal"},
                                           {">>2x", "2 times faster"},
                                           {">>4x", "4 times faster"},
                                           {">>8x", "8 times faster"},
                                           {">>16x", "16 times faster"},
                                           {">>>", "single frame"}};

// Requests to the device session are compact one-line JSON texts.
inline QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace kvpb
