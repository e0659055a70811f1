#pragma once
// The two tables of the IP speakers: TSpeakerChannel in "base" (which camera
// channels belong to which speaker) and TSpeakerAlarmConfig in "Alarm" (the
// ten alarm audio rows of a speaker). The classes hold no state: loads are
// posted to the connection's worker and answer with an event, writes wait
// for the worker and are all or nothing.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>

class kvDataBase;

// One alarm audio row of an IP speaker.
struct speakerAlarmConfig {
    qint64 DeviceID = 0;
    qint64 number = 0;     // row 1 to 10 of the speaker's alarm audio page
    qint64 AlarmType = -1; // ALARM_TYPE; -1: none
    int Type = 1;          // 1 audio file, 2 text to speech
    QString Path;          // the file (Type 1) or the text (Type 2)
    qint64 PlayCount = 1;

    bool operator==(const speakerAlarmConfig &o) const
    {
        return DeviceID == o.DeviceID && number == o.number && AlarmType == o.AlarmType && Type == o.Type &&
               Path == o.Path && PlayCount == o.PlayCount;
    }
};

namespace kvspeakertables {
constexpr int kAudioFile = 1;
constexpr int kAudioText = 2;
constexpr int kRowsPerSpeaker = 10;
// One prepared statement and the values of each of its runs.
struct Step {
    QString sql;
    QList<QVariantList> rows;
};
// Runs every statement of the steps in one transaction: true when all of
// them and the commit succeeded; otherwise nothing of the batch stays
// written. An empty batch is true. Runs on the connection's worker.
bool runBatch(kvDataBase *db, const QList<Step> &steps);
} // namespace kvspeakertables

class kvSpeakerChannelTable : public QObject {
    Q_OBJECT
public:
    explicit kvSpeakerChannelTable(QObject *parent = nullptr);

    // Fills map (speaker id -> its channel ids, repeated pairs folded) on the
    // "base" worker, then posts event 1059 to receiver. map must outlive the
    // load and stay untouched until the event.
    void getRelationData(QMap<qint64, QList<qint64>> &map, QObject *receiver);
    bool addSpeakerRelation(QMap<qint64, QList<qint64>> relations);
    bool deleteSpeakerRelation(QMap<qint64, QList<qint64>> relations);
    // Deletes one set of pairs and inserts another in one transaction.
    bool replaceSpeakerRelation(QMap<qint64, QList<qint64>> removed, QMap<qint64, QList<qint64>> added);
    static void notifyUI(int type, int operation, bool result, QObject *receiver);
};

class kvSpeakerAlarmConfigTable : public QObject {
    Q_OBJECT
public:
    explicit kvSpeakerAlarmConfigTable(QObject *parent = nullptr);

    // Appends every row on the "Alarm" worker, then posts event 1060.
    void getSpeakerAlarmConfigData(QList<speakerAlarmConfig> &list, QObject *receiver);
    bool addSpeakerAlarmConfig(QList<speakerAlarmConfig> rows);
    bool deleteSpeakerAlarmConfig(QList<speakerAlarmConfig> rows);
    bool updateSpeakerAlarmConfig(QList<speakerAlarmConfig> rows);
    static void notifyUI(int type, int operation, bool result, QObject *receiver);
};
