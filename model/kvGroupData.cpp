/*
 * Decides how a group node looks and whether a tree filter shows it. A filter question enters
 * through compare or showGroupEnable, which weighs item type, group type, status, the abilities
 * copied onto the node, and the device behind the group. That device is not kept in the node: it
 * is looked up by the group's ID through kvTreeEnv at each question, so the answers follow the
 * current ID. The child checks at the end look at direct children and serve the filter kinds
 * concerned with offline channels and speaker selection.
 */
#include "kvGroupData.h"

#include "kvChannelData.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"

#include <QRegExp>

namespace {
// Group types that mark a custom group.
constexpr int kCustomGroupType = 2;
constexpr int kCustomRootGroupType = 10;

bool matches(const QString &text, const QRegExp &pattern)
{
    // The search is not anchored: the pattern "cam" finds "Front cam 2". Case handling is whatever
    // the QRegExp carries.
    return text.indexOf(pattern) != -1;
}
} // namespace

kvGroupData::kvGroupData(QObject *parent) : kvItemData(parent)
{
    m_itemType = kvTree::Group;
    m_name = QStringLiteral("init_root");
    // The icon is made by icon(), which every view asks; a theme picture made
    // here for every node of a large site cost more than the rest of its load.
}

kvGroupData::~kvGroupData()
{
    // A deleted group can no longer be found by its ID.
    if (m_itemType == kvTree::Group) {
        // This runs while the group's own fields are still alive, so its ID can still be read; the
        // child nodes are deleted later, by the QObject destructor. The model may already be gone,
        // hence the null test.
        if (kvTreeModel *model = kvTreeModel::getGroupModel())
            model->forgetGroup(this);
    }
}

QIcon kvGroupData::icon(int role)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    if (role == kvTree::SpeakerGroupIconRole) {
        m_icon = env->grpSpeakerIcon(m_status);
        return m_icon;
    }
    // A local copy lets the two fixed roles force the online (0) or offline (1) picture without
    // touching the node's real status.
    int status = m_status;
    if (role == kvTree::GroupOnlineIconRole)
        status = 0;
    else if (role == kvTree::GroupOfflineIconRole)
        status = 1;
    m_icon = env->grpIcon(status);
    return m_icon;
}

QIcon kvGroupData::ficon()
{
    return kvTreeEnv::instance()->themePng(QStringLiteral("Switch/remotegroup"));
}

QString kvGroupData::color() const
{
    return kvTreeEnv::instance()->editions().pirrel ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

bool kvGroupData::compare(const QRegExp &pattern, int kind)
{
    return showGroupEnable(pattern, kind, true);
}

bool kvGroupData::showGroupEnable(const QRegExp &pattern, int kind, bool usePattern)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    DeviceIteminfo *dev = getDevice();
    const int devType = dev ? env->deviceType(dev) : -1;
    const int t = m_itemType;
    const int s = m_status;
    // Without usePattern any name passes, and the cases below then rest on type, status and
    // abilities alone.
    const bool nameOk = !usePattern || matches(m_name, pattern);
    const kvTreeEnv::Editions ed = env->editions();

    // Comes before the custom group and root tests, so these devices' groups stay hidden under
    // every kind, even those that ask for no name.
    if (dev && (devType == kvTreeEnv::kDevTypeSwitch || devType == kvTreeEnv::kDevTypeInitial))
        return false;
    if (dev && devType == kvTreeEnv::kDevTypeSpeaker && kind != 20)
        return false;
    // The same test as isCustomGroup; change both together.
    const bool custom = m_groupType == kCustomGroupType || m_groupType == kCustomRootGroupType || t == kvTree::CustomRoot;
    // Kind 13 gets here only in an edition with custom groups; elsewhere it falls through and ends
    // in false for all nodes. The import target filter does not depend on the edition.
    if ((kind == 13 && ed.customGroupEdition) || kind == kvTree::kImportTargetFilter)
        return custom ? nameOk : false;
    // From here on no custom group is left, so the cases below deal with the other nodes only.
    if (custom)
        return false;

    switch (kind) {
    case 0: case 1: case 2: case 4: case 16:
        return t == kvTree::SourceDevice ? false : nameOk;
    case 3:
        return t != kvTree::DeviceRoot;
    case 5:
        if (t == kvTree::DeviceRoot)
            return true;
        if (t == kvTree::FaceDevGroup)
            return false;
        // Status must be exactly 0, which is stricter than isOnline(), where anything but 1
        // passes. Kind 7 asks the same of face device groups, which this kind turns away.
        return (faceCapable && s == 0) ? nameOk : false;
    case 6:
        if (t == kvTree::DeviceRoot)
            return true;
        if (t == kvTree::FaceDevGroup)
            return false;
        return ((humanVehicleCapable || lineDeviceLoggedIn) && s == 0) ? nameOk : false;
    case 7:
        if (t != kvTree::FaceDevGroup)
            return false;
        return (faceCapable && s == 0) ? nameOk : false;
    case 8:
        if (t == kvTree::DeviceRoot)
            return true;
        return (faceCapable && loginInfoKnown && s == 0) ? nameOk : false;
    case 9:
    case 10:
    case 11: {
        if (t == kvTree::DeviceRoot)
            return true;
        const bool able = kind == 9 ? humanVehicleCapable : (kind == 10 ? crossCountCapable : heatMapCapable);
        // A logged-in line device stands in for the missing ability, but the login information
        // must still have arrived. Example for kind 10: crossCountCapable false,
        // lineDeviceLoggedIn true, loginInfoKnown true and status 0 leave the decision to the
        // name.
        return ((able || lineDeviceLoggedIn) && loginInfoKnown && s == 0) ? nameOk : false;
    }
    case 12:
        return crossCountCapable ? nameOk : false;
    case 13:
        return false;
    case kvTree::kImportSourceFilter:
        // A source device shows while one of its channels does.
        return false;
    case 14:
    case 15:
        if (ed.onlineOnly && s != 0)
            return false;
        return nameOk;
    case 17:
        if (t == kvTree::DeviceRoot)
            return true;
        // The null test on dev must stay ahead of realProtocol, which is asked about that device.
        if (plateCapable && s == 0 && dev && env->realProtocol(dev) != kvTreeEnv::kMediaPortProtocol)
            return nameOk;
        return false;
    case 18:
    case 19: {
        if (t == kvTree::DeviceRoot)
            return true;
        if (s == 1)
            return false;
        const int role = kind == 18 ? kvTree::AlarmLinkLeftRole : kvTree::AlarmLinkRightRole;
        // A group already checked for this side is hidden. The right state starts as checked in
        // the kvItemData constructor, so kind 19 hides a group until that state is changed.
        if (checkState(role) == Qt::Checked)
            return false;
        // A group without any channels counts as all offline and is hidden too.
        return !isChildAllOffline();
    }
    case 20:
        if (t == kvTree::DeviceRoot)
            return nameOk;
        if (dev && devType == kvTreeEnv::kDevTypeSpeaker)
            return nameOk;
        return false;
    case 21:
        if (t == kvTree::DeviceRoot)
            return true;
        if (!isOnline())
            return false;
        return !isChildAllOffline();
    case 22:
        if (t == kvTree::DeviceRoot)
            return true;
        // Both levels must be selected: the group's own speaker state and that of at least one
        // direct child.
        if (getSpeakerSelState() == 0)
            return false;
        return isIPSpeakerChildChHaveSel();
    default:
        return nameOk;
    }
}

void kvGroupData::setLocalPbGropData(const kvGroupData *source)
{
    if (!source)
        return;
    setID(source->getID());
    setGroupName(source->getGroupName());
    setTreeItemName(source->itemName());
    setDevName(source->getDevName());
    // The copy counts as online whatever the source's status was. Parent, group type and abilities
    // are not taken over.
    m_status = 0;
}

DeviceIteminfo *kvGroupData::getDevice() const
{
    return kvTreeEnv::instance()->deviceByGroupId(m_id);
}

static bool groupDeviceHasType(const kvGroupData *group, int type)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    DeviceIteminfo *dev = group->getDevice();
    // A group without a device is of no device type, so the three callers answer false for it.
    return dev && env->deviceType(dev) == type;
}

bool kvGroupData::isSwitchDevGroup() const
{
    return groupDeviceHasType(this, kvTreeEnv::kDevTypeSwitch);
}

bool kvGroupData::isIPSpeakerDevGroup() const
{
    return groupDeviceHasType(this, kvTreeEnv::kDevTypeSpeaker);
}

bool kvGroupData::isInitialDevGroup() const
{
    return groupDeviceHasType(this, kvTreeEnv::kDevTypeInitial);
}

bool kvGroupData::isCustomGroup() const
{
    return m_groupType == kCustomGroupType || m_groupType == kCustomRootGroupType || m_itemType == kvTree::CustomRoot;
}

bool kvGroupData::isOnline() const
{
    // Roots and source devices are never online by this test, whatever their status.
    return m_itemType == kvTree::Group && m_status != 1;
}

bool kvGroupData::isChildAllOffline() const
{
    for (kvItemData *child : m_children) {
        // The cast yields null for null entries and for children that are not channels, so neither
        // can make the group count as online.
        auto *ch = qobject_cast<kvChannelData *>(child);
        if (ch && ch->isOnline())
            return false;
    }
    return true;
}

bool kvGroupData::isIPSpeakerChildChHaveSel() const
{
    for (kvItemData *child : m_children)
        if (child && child->getSpeakerSelState() != 0)
            return true;
    return false;
}
