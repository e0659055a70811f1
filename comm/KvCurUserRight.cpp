/*
 * Answers whether the logged-in local user may use a feature or a channel. The user type decides
 * first: type 0 passes the feature tests outright, while other types are judged by a flag of the
 * user or by the channel rows loaded at construction. A channel test then adds the rights of the
 * device account, and both sides must agree; on a direct device login the device part alone
 * decides. The object owns the channel rows, so a pointer from a lookup is valid until that row is
 * replaced or the object is destroyed.
 */
#include "KvCurUserRight.h"

#include "KvChannelRightTable.h"
#include "KvUser.h"

namespace {
constexpr int kDeviceLiveView = 0;
constexpr int kDevicePlayback = 1;
constexpr int kDevicePtz = 2;
constexpr int kDeviceDownload = 3;

bool flagOf(const KvChannelRight &r, KvCurUserRight::ChannelRight right)
{
    using R = KvCurUserRight::ChannelRight;
    switch (right) {
    case R::LiveView: return r.LiveView;
    case R::PTZ: return r.PTZControl;
    case R::Capture: return r.Capture;
    case R::Record: return r.Record;
    case R::Playback: return r.Playback;
    case R::Download: return r.DownloadRecord;
    case R::LocalRecordSchedule: return r.RemoteRecord; // the column keeps the local record schedule right
    case R::LocalPlayback: return r.LocalPlayBack;
    }
    // Reached only by a value outside the enumeration, which is refused. The switch has no
    // default, so a compiler can warn when a new enumerator lacks its case.
    return false;
}
} // namespace

int KvCurUserRight::deviceKindOf(ChannelRight right)
{
    switch (right) {
    case ChannelRight::LiveView: return kDeviceLiveView;
    case ChannelRight::Playback: return kDevicePlayback;
    case ChannelRight::PTZ: return kDevicePtz;
    case ChannelRight::Download: return kDeviceDownload;
    // Capture, Record and the two local rights end here, so deviceAllows() grants them without
    // asking the device.
    default: return kNoDeviceRight;
    }
}

KvCurUserRight::KvCurUserRight(KvUser *user, QObject *parent) : QObject(parent), m_user(user)
{
    // Type 0 needs no rows, because isPermissionChannel() answers for it before the row lookup.
    if (m_user && m_user->userType() != 0) {
        KvChannelRightTable table;
        m_channelRights = table.getChannelRights(m_user);
    }
}

KvCurUserRight::~KvCurUserRight() { qDeleteAll(m_channelRights); }

bool KvCurUserRight::isSuperUser() const { return m_user && m_user->userType() == 0; }

bool KvCurUserRight::allows(bool KvUser::*flag) const
{
    if (!m_user)
        return false;
    return m_user->userType() == 0 || m_user->*flag;
}

bool KvCurUserRight::isPermissionAlrmConfig() const { return allows(&KvUser::AlarmConfig); }
bool KvCurUserRight::isPermissionLogOP() const { return allows(&KvUser::LogOP); }
bool KvCurUserRight::isPermissionAISearchOP() const { return allows(&KvUser::AISearchOP); }
bool KvCurUserRight::isPermissionAISceneOP() const { return allows(&KvUser::AISceneOP); }
bool KvCurUserRight::isPermissionDataAnalyzeOP() const { return allows(&KvUser::DataAnalyzeOP); }
bool KvCurUserRight::isPermissionTopologyOP() const { return allows(&KvUser::TopologyOP); }
bool KvCurUserRight::isPermissionAttendanceOP() const { return allows(&KvUser::AttendanceOP); }
bool KvCurUserRight::isPermissionAIConfigOP() const { return allows(&KvUser::AIConfigOP); }
bool KvCurUserRight::isPermissionEmapOP() const { return allows(&KvUser::EmapOP); }
bool KvCurUserRight::isPermissionDevice() const { return allows(&KvUser::DeviceOP); }
bool KvCurUserRight::isPermissionLocalRecordSchedule() const { return allows(&KvUser::LocalRecScheOP); }
bool KvCurUserRight::isPermissionFaceOP() const { return allows(&KvUser::FaceOP); }
bool KvCurUserRight::isPermissionVehicleOP() const { return allows(&KvUser::VehicleOP); }
bool KvCurUserRight::isPermissionUploadCloudOP() const { return allows(&KvUser::UploadCloudOP); }
// Type 1 is the one refused; other types pass, type 0 included.
bool KvCurUserRight::isPermissionAddUser() const { return m_user && m_user->userType() != 1; }
bool KvCurUserRight::isPermissionDeleteUser() const { return isPermissionAddUser(); }

bool KvCurUserRight::deviceAllows(ChannelRight right, const KvRightsChannel &channel)
{
    if (!channel.found)
        return false;
    const int kind = deviceKindOf(right);
    // An empty std::function throws when called, so it is tested first. Capture maps to -1 and is
    // granted without a call; PTZ asks deviceRight(2).
    return kind == kNoDeviceRight || !channel.deviceRight || channel.deviceRight(kind);
}

bool KvCurUserRight::isPermissionChannel(ChannelRight right, const KvRightsChannel &channel, bool directLogin) const
{
    if (directLogin)
        return deviceAllows(right, channel);
    if (!channel.found || !m_user)
        return false;
    // Wrapped in a lambda so that the device is asked only after the local row has granted the
    // right.
    auto device = [&] { return deviceAllows(right, channel); };
    if (isSuperUser())
        return device();
    const KvChannelRight *own = searchChannleRight(channel.groupChannelId);
    // Everything missing denies: no row for the channel, no flag.
    if (!own || !flagOf(*own, right))
        return false;
    return device();
}

const KvChannelRight *KvCurUserRight::searchChannleRight(quint64 groupChannelId) const
{
    return m_channelRights.value(groupChannelId, nullptr);
}

void KvCurUserRight::addRightsforChannel(quint64 groupChannelId, KvChannelRight *right)
{
    if (!right)
        return;
    KvChannelRight *old = m_channelRights.value(groupChannelId, nullptr);
    // The held pointer may be handed in again; deleting it then would leave a dangling entry in
    // the map.
    if (old != right)
        delete old;
    m_channelRights.insert(groupChannelId, right);
}
