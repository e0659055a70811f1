#pragma once
// A channel node: one channel of one device placed in one group (or an entry
// of the face device tree, or a channel of the channel-adding source tree).
#include "KvDbRecords.h"
#include "kvItemData.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QTimer>

class DeviceIteminfo;
class kvGroupData;

class kvChannelData : public kvItemData, public KvChannelRecord {
    Q_OBJECT
public:
    // Delay before a sleeping or lost channel reports that its video stopped.
    static constexpr int kVideoTimerMs = 1000;

    explicit kvChannelData(QObject *parent = nullptr);
    ~kvChannelData() override;

    quint64 getID() const override { return m_id; }
    void setID(quint64 id) override { m_id = id; }
    QString itemName() const override { return m_name; }
    void setTreeItemName(const QString &name) override { m_name = name; }

    quint64 getGroupID() const { return m_groupId; }
    void setGroupID(quint64 id) { m_groupId = id; }
    quint64 getDeviceID() const { return m_deviceId; }
    void setDeviceID(quint64 id) { m_deviceId = id; }
    quint64 getNO() const { return m_no; }
    void setNO(quint64 no) { m_no = no; }
    qint64 getStreamType() const { return qint64(m_streamType); }
    void setStreamType(qint64 type) { m_streamType = quint64(type); }
    int getReserve2() const { return m_reserve2; }
    void setReserve2(int value) { m_reserve2 = value; }
    bool getHasRecord() const { return m_hasRecord; }
    void setHasRecord(bool on) { m_hasRecord = on; }
    // The stream the device's abilities and model force on the live view
    // (set when the device builds its channels); -1 when none.
    qint64 getForcedStream() const { return m_forcedStream; }
    void setForcedStream(qint64 stream) { m_forcedStream = stream; }

    int getPreviewStatus() const { return m_previewStatus; }
    bool getOnline() const { return m_online; }
    void setOnline(bool on) { m_online = on; }
    int getRecordStatus() const { return m_recordStatus; }
    bool isOnMap() const { return m_onMap; }
    void setOnMap(bool on) { m_onMap = on; }
    bool isCapturedFacesEntry() const { return m_capturedFaces; }
    void setCapturedFacesEntry(bool on) { m_capturedFaces = on; }
    Qt::CheckState getLocalRecordEnable() const { return m_localRecordEnable; }
    void setLocalRecordEnable(Qt::CheckState state) { m_localRecordEnable = state; }
    bool getIsStart() const { return m_isStart; }
    void setIsStart(bool on) { m_isStart = on; }
    QList<int> alarmList() const;
    QTimer *videoTimer() { return &m_videoTimer; }

    void *getRecordMonID() const { return m_recordMonId; }
    void setRecordMonID(void *handle) { m_recordMonId = handle; }
    void *getRecordSecondMonID() const { return m_recordSecondMonId; }
    void setRecordSecondMonID(void *handle) { m_recordSecondMonId = handle; }
    void setRecordDayID(void *) {}
    void copyData(kvChannelData *) {}
    void updateAlaramIcon() {}
    void stopRemoteRecordSearch() {}

    bool isOnline() const override;
    QIcon icon(int role) override;
    QIcon ficon() override;
    QString color() const override;
    bool compare(const QRegExp &pattern, int kind) override;
    // The decision of the import dialog's source filter for this node.
    bool isImportSource(const QRegExp &pattern) const;

    DeviceIteminfo *getDevice() const;
    QString getDeviceName() const;
    kvGroupData *getGroup() const;
    bool isCustomGroupChannel() const;
    bool isShowChannelItem(const QRegExp &pattern) const;
    bool isZeroChannel() const;
    bool isSwitchChannel() const;
    bool isInitChannel() const;
    int getChnLimitNum(bool ignoreGroup) const;

    void setPreviewStatus(int status, bool update);
    void syncStatusWithDevice(int state);
    void synChnAndRecordStatus(int offline, int recordStatus);
    void updateAlarmList(int kind, bool add);
    void setLocalPbChannelData(const kvChannelData *source);
    int getPreviewFishMode() const { return m_previewFishEyeMode; }
    int getPlayBackFishMode() const { return m_playBackEyeMode; }
    int getLocalPlayBackFishMode() const { return m_localPlayBackEyeMode; }
    void setPreviewFishMode(int mode);
    void setPlayBackFishMode(int mode);
    void setLocalPlayBackFishMode(int mode);

    // PTZ preset bookkeeping of the run (never stored): the preset numbers
    // in the order they were set, their count and their dwell seconds.
    QList<int> m_presetList;
    int m_presetCount = 0;
    QMap<int, int> m_presetTimes;

signals:
    void destroyItem();
    void updateListItemIcon(int no);
    void updatePreviewDrawPicReq(int no);
    void videoState(bool stopped);
    void switchAlarmStatus();

public slots:
    void OnAlarmTimeOut() {}
    void OnSimpleTimeOut() {}

private:
    void onVideoTimer();
    bool writeFishMode(int &field, int mode);

    QIcon m_icon;
    QTimer m_videoTimer;
    int m_previewStatus = 0;
    void *m_recordMonId = nullptr;
    void *m_recordSecondMonId = nullptr;
    bool m_online = false;
    bool m_onMap = false;
    bool m_capturedFaces = false;
    int m_recordStatus = 0;
    QList<int> m_alarmList;
    mutable QMutex m_mutex;
    Qt::CheckState m_localRecordEnable = Qt::Unchecked;
    bool m_isStart = false;
    qint64 m_forcedStream = -1;
};
