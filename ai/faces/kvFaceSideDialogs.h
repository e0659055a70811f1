#pragma once
// The modal side windows the face forms open: a content in the client's
// dialog frame, the alarm channel selector and the voice prompt editor of a
// face.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class DeviceIteminfo;
class QWidget;
class Widget_VoicePrompts;

namespace kvfaces {

// Runs content (taken over) in a Dialog_Base titled title; its result.
int runFramed(QWidget *content, const QString &title, QWidget *parent);
// The same, the frame activated and raised over parent before it runs.
int runFramedRaised(QWidget *content, const QString &title, QWidget *parent);

// The alarm channel selector over the device's channels, started from
// current (empty: fallback); on OK writes the chosen bytes into bytes and
// returns true.
bool runChannelAlarm(QWidget *parent, DeviceIteminfo *dev, const QJsonArray &fallback, QJsonArray &bytes);

// The picker of the device's snapped faces (one picture when single), with
// the face-picture engine raised while it is open; its result, and on
// acceptance the checked snapshots in chosen.
int runSnapshotPicker(QWidget *parent, DeviceIteminfo *dev, bool single, QList<QJsonObject> &chosen);

struct VoicePrompts {
    QJsonArray tm;
    QJsonArray chn;
    QJsonArray sel;
};
// The voice prompt editor in face mode; attach connects the device's
// replies to the editor. True (and prompts updated) on its OK.
bool runVoicePrompts(QWidget *parent, DeviceIteminfo *dev, VoicePrompts &prompts,
                     const std::function<void(Widget_VoicePrompts *)> &attach);

} // namespace kvfaces
