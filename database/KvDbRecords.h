#pragma once
#include <QList>
#include <QString>
#include <functional>

// Row data of the device, group and group-channel tables. The device object
// and the tree nodes of the layers above derive from these records; those
// layers install factories so that loads create their own objects.

struct KvDeviceRecord
{
    virtual ~KvDeviceRecord() = default;
    qlonglong m_id = 0;
    QString m_name;
    QString m_address;
    QString m_deviceId;
    int m_idType = 0;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    uint m_channelNum = 0;
    bool m_isVirtualDevice = false;
    int m_factoryType = 0;
    bool m_encode = false;
    QString m_agreementType;
    QString m_equipmentType;
    int m_loginType = 0;
    QString m_p2pId;
    quint64 m_groupId = 0;
    bool m_supportFaceOp = false;
    uint m_analogNum = 0;
    quint16 m_webPort = 80;
    quint16 m_mediaPort = 9000;
    bool m_enableHttpCheck = true;
    int m_devType = 0;
    int m_loginPortType = 3;
    bool m_checkSelPortType = false;
    QString m_version;
    bool m_autoLogin = false;
    bool m_p2pIdChecked = false;
};

struct KvGroupRecord
{
    virtual ~KvGroupRecord() = default;
    quint64 m_id = 0;
    QString m_name;
    quint64 m_parentId = 0;
    // 1 a device's own group, 2 a custom group, 10 the custom-group root.
    int m_groupType = 1;
};

struct KvChannelRecord
{
    // Fisheye display mode of every new channel and of rows older than the column.
    static constexpr int kDefaultFishEyeMode = 41;

    virtual ~KvChannelRecord() = default;
    quint64 m_id = 0;
    QString m_name;
    quint64 m_groupId = 0;
    quint64 m_deviceId = 0;
    quint64 m_no = 0;
    quint64 m_streamType = ~quint64(0);
    int m_reserve2 = 0;
    bool m_hasRecord = false;
    int m_previewFishEyeMode = kDefaultFishEyeMode;
    int m_playBackEyeMode = kDefaultFishEyeMode;
    int m_localPlayBackEyeMode = kDefaultFishEyeMode;
};

// Hooks installed at start-up by the layers above the database.
namespace KvDbHooks {
using DeviceFactory = std::function<KvDeviceRecord *()>;
using GroupFactory = std::function<KvGroupRecord *()>;
using ChannelFactory = std::function<KvChannelRecord *()>;
using StringSource = std::function<QString(int)>;
// Deletes the alarm configuration of channels (channel ids, true) or devices
// (device ids, false); the alarm layer queues it on "Alarm".
using AlarmConfigRemover = std::function<void(const QList<quint64> &, bool)>;

void setDeviceFactory(DeviceFactory f);
void setGroupFactory(GroupFactory f);
void setChannelFactory(ChannelFactory f);
void setStringSource(StringSource f);
void setAlarmConfigRemover(AlarmConfigRemover f);

KvDeviceRecord *newDevice();
KvGroupRecord *newGroup();
KvChannelRecord *newChannel();
QString loadString(int id);
void removeAlarmConfig(const QList<quint64> &ids, bool channels);
} // namespace KvDbHooks
