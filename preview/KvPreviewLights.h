#pragma once
// The live view page's picture of the channel lights (white light, siren,
// red-blue light) of devices reached over HTTP: the last successful read
// reply per device and channel, and the write bodies built from it.
//
// Replies are kept under the device and the channel they name, so a late
// reply for a channel the operator has left neither changes the buttons of
// the channel now selected nor is written back to it.
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QString>

class KvPreviewLights {
public:
    static constexpr int kReadType = 124;
    static constexpr int kWriteType = 125;
    static constexpr int kTimeoutSec = 20;
    static constexpr const char *kReadPath = "/API/PreviewChannel/Floodlight2AudioAlarm/Get";
    static constexpr const char *kWritePath = "/API/PreviewChannel/Floodlight2AudioAlarm/Set";

    struct Switches {
        bool light = false;
        bool siren = false;
        bool redBlue = false;
    };

    static QJsonObject readBody(const QString &channel);
    // Stores a read reply; false when it is refused (status not 0, result
    // not "success", empty data). The channel is the one the reply names.
    bool analyseLightInfo(quint64 device, const QJsonObject &reply, int status, QString *channel = nullptr);
    bool hasInfo(quint64 device, const QString &channel) const;
    QJsonObject info(quint64 device, const QString &channel) const;
    Switches switches(quint64 device, const QString &channel) const;
    bool hasLightValue(quint64 device, const QString &channel) const;
    bool hasAudioAlarmValue(quint64 device, const QString &channel) const;
    // The stored form: changes the stored data and returns the whole stored
    // reply to send; empty when nothing is stored for the channel.
    QJsonObject writeStored(quint64 device, const QString &channel, const QString &key, const QJsonValue &value,
                            const QString &operation);
    // The red-blue form: a new body, the stored state unchanged.
    QJsonObject writeRedBlue(quint64 device, const QString &channel, bool on) const;
    // A device's alarm report names the three switches: they go into the
    // stored data (when a read reply is stored for the channel).
    void mergeSwitches(quint64 device, const QString &channel, bool light, bool siren, bool redBlue);
    static bool writeSucceeded(const QJsonObject &reply, int status);

private:
    using Key = QPair<quint64, QString>;
    QMap<Key, QJsonObject> m_lightInfo;
};
