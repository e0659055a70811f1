#pragma once
#include <QMap>
#include <QObject>
#include <functional>

class KvUser;
class KvChannelRight;

// What a channel test needs of a channel: the device channel it stands for
// (a custom-group node already mapped to its root channel) and its device's
// own rights. The device layer fills it from a tree node.
struct KvRightsChannel {
    bool found = false;         // false: no channel, or a custom-group node without its device channel
    quint64 groupChannelId = 0; // TGroupChannel row of the device channel
    // The device account's right of a kind (0 live view, 1 playback, 2 PTZ,
    // 3 download) on this channel; null when the device imposes nothing.
    std::function<bool(int kind)> deviceRight;
};

// The rights of the logged-in local user. The administrator (user type 0)
// may use every feature; any other user has its own flag per feature and its
// own rights per channel (table TChannelRight). Without a user every right
// is refused.
class KvCurUserRight : public QObject {
    Q_OBJECT
public:
    enum class ChannelRight {
        LiveView = 1,
        PTZ,
        Capture,
        Record,
        Playback,
        Download,
        LocalRecordSchedule,
        LocalPlayback,
    };
    // Device kinds of remote right, as the device layer numbers them.
    static constexpr int kNoDeviceRight = -1;
    static int deviceKindOf(ChannelRight right);

    // Loads the channel rights of an ordinary user; the administrator has none.
    explicit KvCurUserRight(KvUser *user, QObject *parent = nullptr);
    ~KvCurUserRight() override;

    KvUser *user() const { return m_user; }
    bool isSuperUser() const;

    bool isPermissionAlrmConfig() const;
    bool isPermissionLogOP() const;
    bool isPermissionAISearchOP() const;
    bool isPermissionAISceneOP() const;
    bool isPermissionDataAnalyzeOP() const;
    bool isPermissionTopologyOP() const;
    bool isPermissionAttendanceOP() const;
    bool isPermissionAIConfigOP() const;
    bool isPermissionEmapOP() const;
    bool isPermissionDevice() const;
    bool isPermissionLocalRecordSchedule() const;
    bool isPermissionFaceOP() const;
    bool isPermissionVehicleOP() const;
    bool isPermissionUploadCloudOP() const;
    // Adding and deleting users: anyone but an ordinary user.
    bool isPermissionAddUser() const;
    bool isPermissionDeleteUser() const;

    // One right on one channel. directLogin: the client runs on a direct
    // device login, where only the device's own rights count (with or
    // without a local user).
    bool isPermissionChannel(ChannelRight right, const KvRightsChannel &channel, bool directLogin) const;

    // The device's own part of a channel test: a channel that is not found
    // is refused, a right without a device kind is granted.
    static bool deviceAllows(ChannelRight right, const KvRightsChannel &channel);

    // The user's right for a group channel, or null.
    const KvChannelRight *searchChannleRight(quint64 groupChannelId) const;
    // Takes the right (replacing the one held for that channel).
    void addRightsforChannel(quint64 groupChannelId, KvChannelRight *right);

private:
    bool allows(bool KvUser::*flag) const;

    KvUser *m_user;
    QMap<quint64, KvChannelRight *> m_channelRights;
};
