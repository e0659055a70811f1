#pragma once
// The stored set-up of a device's live AI scenes (kind 1 attendance, 2
// face) in TAttendanceScene of base.db. Every call is one blocking job.
#include <QObject>
#include <QString>

class QSqlQuery;

struct attendanceScene {
    qint64 ID = 0;
    qint64 DeviceID = 0;
    int Type = 0;            // 1 attendance scene, 2 face scene
    QString ThemeName;       // empty: no scene stored
    QString GroupIDList;     // face group ids joined by "-"
    QString ChannelIDList;   // channel ids joined by "-"
    QString StartTime = QStringLiteral("");
    QString EndTime = QStringLiteral("");
    int IndexTime = 0;
};

class kvAttentdanceSceneTable : public QObject {
    Q_OBJECT
public:
    explicit kvAttentdanceSceneTable(QObject *parent = nullptr);

    // Stores the scene and writes the new row id into it.
    void addAttendanceScene(attendanceScene *scene);
    void ModifyAttendanceScene(attendanceScene *scene);
    // The stored scene of that device and kind (the later row when two
    // match); a record with an empty ThemeName when none. The caller owns it.
    attendanceScene *getAttendanceScene(quint64 deviceId, int kind);

    static void repairSceneTableTable(QSqlQuery *query);
};
