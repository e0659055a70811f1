#pragma once
// The ten alarm audio rows of each IP speaker, for the whole run: a
// class-wide map from the speaker's device object to its rows, loaded from
// TSpeakerAlarmConfig at start and written back on every save.
#include "KvStartupServices.h"
#include "kvSpeakerTables.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class DeviceIteminfo;

class kvSpeakerAlarmConfig : public QObject, public KvStartupSelfLoad {
    Q_OBJECT
public:
    explicit kvSpeakerAlarmConfig(QObject *parent = nullptr);

    void load() override { getSqlAlarmConfigData(); }
    void getSqlAlarmConfigData();

    // A copy of the speaker's rows; ten default rows when it has none stored;
    // empty for null.
    static QList<speakerAlarmConfig> getSpeakerAlarmConfig(DeviceIteminfo *speaker);
    static QList<speakerAlarmConfig> defaultRows(qint64 deviceId);
    // Stores the rows (insert on the first save, update later). The map
    // changes only when the table took the rows; false otherwise.
    static bool updateSpeakerAlarmConfig(DeviceIteminfo *speaker, QList<speakerAlarmConfig> rows);
    static void deleteSpeakerAlarmConfig(DeviceIteminfo *speaker);
    // Whether a stored text row speaks exactly this text; false for "".
    static bool existedAudioText(const QString &text);
    // What the first row of the alarm type plays: its file, or its text, to
    // be spoken into a file where it is queued (so an alarm never waits for
    // the speech program), and its play count. False when the speaker plays
    // nothing for the type.
    struct AlarmAudio {
        bool spoken = false;
        QString source;
        int playCount = 1;
    };
    static bool speakerAlarmAudio(DeviceIteminfo *speaker, int alarmType, AlarmAudio &audio);

    static QMap<DeviceIteminfo *, QList<speakerAlarmConfig>> s_speakerAlarmConfigMap;

protected:
    void customEvent(QEvent *event) override;

private:
    void deviceDeleted(quint64 id);
    // The first row of the alarm type with something to play; null when none.
    static const speakerAlarmConfig *alarmRow(DeviceIteminfo *speaker, int alarmType);

    QList<speakerAlarmConfig> m_loaded;
};
