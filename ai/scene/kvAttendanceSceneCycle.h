#pragma once
// The data half of the attendance scene page: for the scene's face groups of
// one device it asks, one request at a time, the ids of each group's added
// faces, today's snapshots that matched them (50 per page) and the face
// information of everyone seen (50 ids per page), then rebuilds the summary,
// the group cards and the face cards. People recognised live who have no
// card yet are looked up together every 5 s. Each step takes only the reply
// whose MsgId it waits for, so a late reply of an earlier cycle is dropped.
#include "kvAttendancePicInfo.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTime>

class DeviceIteminfo;
class KvAttendanceObj;
class QTimer;

class kvAttendanceSceneCycle : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr int kMessageType = 102;
    static constexpr int kLiveLookupMs = 5000;

    explicit kvAttendanceSceneCycle(QObject *parent = nullptr);
    ~kvAttendanceSceneCycle() override;

    void setDevice(DeviceIteminfo *device);
    DeviceIteminfo *device() const { return m_pCurDevice; }

    // Starts a cycle over the scene's groups (`m_groupIds`).
    void startCycle();
    // Forgets the face ids gathered by a walk.
    void clearFaceIds();
    // One step of the walk over the groups: asks the next group's face ids.
    void OnAttendanceGroupPicAdd();
    // Rebuilds the group cards from `m_groupIds` (all groups of the device
    // but "Stranger" and id 4 when it is empty, which then fills it).
    void setcurGroupdata();
    // Deletes the face cards, the group cards' list and the people seen.
    void clearCards();
    // Latest last time first.
    static bool caseInsensitiveLessThan(const AttendancePicInfo *a, const AttendancePicInfo *b);
    // The face cards of page `page` (from 1) with `perPage` cards a page.
    QList<AttendancePicInfo *> facePage(int page, int perPage) const;
    int facePageCount(int perPage) const;

    QTimer *faceInfoTimer() const { return m_pFaceInfoTimer; }

    // The scene and what a cycle gathered (read by the page and tests).
    QList<int> m_groupIds;
    qint64 m_curGroupId = 0;
    QJsonArray m_faceIds;
    QMap<qint64, QJsonArray> m_groupFaceIds;
    QList<QJsonObject> m_faceInfos;
    int m_nSnapRemain = 0;
    int m_nSnapStartIndex = 0;
    QMap<qint64, KvAttendanceObj *> m_attendanceObjs;
    QList<qint64> m_matchedFaceIds;
    int m_nFaceIdRemain = 0;
    int m_nFaceIdPageIndex = 0;
    QList<qint64> m_waitingFaceIds;
    QMap<qint64, AttendanceStruct *> m_groupStructs;
    QList<AttendanceStruct *> m_groupList;
    QList<AttendancePicInfo *> m_picInfos;
    QTime m_OnDutyTime;
    QTime m_OffDutyTime;
    // The MsgId the running cycle waits for; empty between cycles.
    QString m_awaited;

public slots:
    void Attendance_rspSlot(QJsonObject reply);
    // One live recognition ("FaceInfo" item) of the current device.
    void curDeviceattendanceChange(QJsonObject event);
    // The 5 s lookup of the people seen live.
    void onFaceInfoTimeout();

signals:
    void summaryChanged(int total, int present, int absent);
    // The group cards changed: the panel shows their first page.
    void groupsChanged();
    // The face cards changed: the panel shows their first page.
    void cardsChanged();
    // A walk step without a device.
    void noDevice();

private:
    bool send(const QJsonObject &data, const QString &msgType, const QString &path);
    void parseAddedFacesId(const QJsonObject &data);
    // Adds an id to m_faceIds unless it is there already.
    void addFaceId(const QJsonValue &id);
    void OnAttendanceSearchReq();
    void parseSearchSnapedFaces(const QJsonObject &data);
    void GetAttendanceSnapsByPage();
    void parseGetSnapedFaces(const QJsonObject &data);
    void setPicInfo(const QJsonArray &snaps);
    void addDayRecord(qint64 id, const QDateTime &start, const QDateTime &end, const QJsonValue &snapId, int channel);
    void GetFaceInfoByPage();
    bool sendFaceInfo(const QString &msgId, const QList<qint64> &ids);
    void parseAddedFacesById(const QJsonObject &data);
    void GetFaceInfoById(const QList<qint64> &ids);
    void parseNewAddedFacesById(const QJsonObject &data);
    void OnSearchOk();
    void deleteAttendanceObjs();
    void deleteGroupCards();
    void sortCards();

    DeviceIteminfo *m_pCurDevice = nullptr;
    QTimer *m_pFaceInfoTimer = nullptr;
    // The ids of m_faceIds, for the look-up while de-duplicating.
    QSet<qint64> m_faceIdSet;
};
