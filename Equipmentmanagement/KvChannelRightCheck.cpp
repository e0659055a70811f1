/*
 * Decides whether a right is granted on a tree node by joining the current user's rights with
 * those of the device account. kvChannelAllowed resolves the node through kvRightsChannelOf, which
 * packs the channel ID and a callback. The callback runs kvDevRemoteRight, which reads the masks
 * through kvRemoteRightAllows only for devices that impose them. No answer is cached here, so the
 * device is read when the callback runs.
 */
#include "KvChannelRightCheck.h"

#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

namespace {
constexpr int kBitsPerWord = 32;
constexpr int kExtraWords = 8;
constexpr int kDownloadKind = 3;
constexpr int kMediaProtocol = 2;
constexpr int kOwnVendor = 0;

struct KindMasks {
    bool user;
    quint32 low;
    const quint32 *extra;
};

bool masksOf(const DevRemoteRights &r, int kind, KindMasks *out)
{
    // An unlisted kind returns false and leaves out unfilled, which the caller turns into a
    // refusal. The extra pointer leads into r, so it is valid only while r lives.
    switch (kind) {
    case 0: *out = {r.UserPreview, r.PreviewChannel, r.PreviewChannel_EX}; return true;
    case 1: *out = {r.UserPlayBack, r.PlayBackChannel, r.PlayBackChannel_EX}; return true;
    case 2: *out = {r.UserPtzControl, r.PtzControlChannel, r.PtzControlChannel_Ex}; return true;
    case 3: *out = {r.UserBackup, r.BackupChannel, r.BackupChannel_EX}; return true;
    default: return false;
    }
}
} // namespace

bool kvRemoteRightAllows(const DevRemoteRights &rights, int kind, int channelNo)
{
    KindMasks m{};
    if (!masksOf(rights, kind, &m) || !m.user || channelNo < 0)
        return false;
    if (channelNo < kBitsPerWord)
        return (m.low >> channelNo) & 1u;
    // Channel 40 gives word 0, bit 8. Channel 287 gives word 7, bit 31, the last one covered; 288
    // gives word 8 and is refused.
    const int word = channelNo / kBitsPerWord - 1;
    if (word >= kExtraWords)
        return false;
    return (m.extra[word] >> (channelNo % kBitsPerWord)) & 1u;
}

bool kvDevRemoteRight(const DeviceIteminfo *device, int kind, int channelNo)
{
    if (!device || device->httpProtocol() != kMediaProtocol || device->getfactoryType() != kOwnVendor)
        return true;
    // Without a parameter wrapper the device counts as not checking by itself, so its masks
    // decide.
    if (device->m_paramWrap && device->m_paramWrap->isSupportDevConfirmPermission() && kind != kDownloadKind)
        return true;
    return kvRemoteRightAllows(device->getDevRemoteRights(), kind, channelNo);
}

KvRightsChannel kvRightsChannelOf(kvChannelData *node)
{
    KvRightsChannel out;
    if (node && node->isCustomGroupChannel()) {
        // The first device channel with the same device and number.
        kvChannelData *root = nullptr;
        if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel()) {
            for (kvChannelData *ch : tree->getAllChannel(kvTreeModel::DeviceGroupChs)) {
                if (ch->getDeviceID() == node->getDeviceID() && ch->getNO() == node->getNO()) {
                    root = ch;
                    break;
                }
            }
        }
        // When no device channel matches, node becomes null and the default result is returned.
        node = root;
    }
    if (!node)
        return out;
    out.found = true;
    out.groupChannelId = node->getID();
    const DeviceIteminfo *device = node->getDevice();
    const int channelNo = int(node->getNO());
    // Captures the device pointer and the number, not the node, so the device must outlive the
    // callback.
    out.deviceRight = [device, channelNo](int kind) { return kvDevRemoteRight(device, kind, channelNo); };
    return out;
}

bool kvChannelAllowed(KvCurUserRight::ChannelRight right, kvChannelData *node)
{
    // A client without local accounts logs in to a device directly and has
    // no rights object: the device's own rights still decide.
    if (Model_ServiceLocator::kv_nLoginType != 0)
        return KvCurUserRight::deviceAllows(right, kvRightsChannelOf(node));
    const KvCurUserRight *rights = Model_ServiceLocator::getCurUserRight();
    return rights && rights->isPermissionChannel(right, kvRightsChannelOf(node), false);
}
