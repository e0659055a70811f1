// The scene of the attendance page's device: its record in TAttendanceScene
// (type 1), its application (channels, groups, commute times) and the two
// choosers by which the operator picks channels and face groups.
#include "kvAISceneAttendance.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvDialogRunner.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "kvAISceneEnv.h"
#include "kvAISceneScreen.h"
#include "kvAlarmOutWidget.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttendanceSceneCycle.h"
#include "kvAttentdanceSceneTable.h"
#include "kvChannelData.h"
#include "kvAISceneWidgetShow.h"

#include <QPushButton>
#include <memory>

namespace {
constexpr int kSceneTextNoDevicePicked = 621;
constexpr int kSceneTextChannel = 1051;
constexpr int kSceneTextChannels = 1631;
constexpr int kSceneTextGroups = 1632;
constexpr qint64 kSceneHiddenGroup = 4;
const char kSceneStranger[] = "Stranger";
const char kSceneGroupsMsg[] = "FDGroup_getGroupConfig_VMS";
constexpr int kSceneGroupsType = 99;

QString channelName(DeviceIteminfo *device, quint64 number)
{
    QString name = device->getBoardChName(int(number));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.replace(QStringLiteral("CH"), LoadStringFromID(kSceneTextChannel));
    return name;
}

QString chooserStyle(bool groups)
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.jade)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #00b450;}");
    if (e.gold)
        return QStringLiteral(".Dialog_Base{background-color: #777777; border:1px solid #414345;}");
    if (e.maroon)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #932900;}");
    if (e.graphite)
        return groups ? QStringLiteral(".Dialog_Base{background-color: #535353; border:1px solid #424242;}")
                      : QStringLiteral(".Dialog_Base{background-color: #535353; border:1px solid #666666;}");
    if (e.violet && !groups)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #7414b8;}");
    if (e.tangerine && !groups)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #ef5b11;}");
    return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #0f4cb2;}");
}

bool listedGroup(qint64 id, const QJsonObject &group)
{
    return id != kSceneHiddenGroup && group.value(QStringLiteral("Name")).toString() != QLatin1String(kSceneStranger);
}

// Runs a chooser framed next to `button`; true when the operator accepted.
// The chooser belongs to its dialog and goes with it: the ticked items are
// read into `selected` before it does.
bool runChooser(kvAlarmOutWidget *chooser, const QString &title, bool groups, QWidget *page, QPushButton *button,
                QStringList *selected)
{
    Dialog_Base frame(chooser, title, page, true, 0);
    frame.setStyleSheet(chooserStyle(groups));
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    frame.move(at.x() + button->width() + 6, at.y());
    QObject::connect(chooser, &kvAlarmOutWidget::changePos, &frame, [&frame, button] {
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        frame.move(corner.x() + button->width() + 6, corner.y() + button->height() - frame.height());
    });
    if (kvwidgets::runDialog(&frame) != 0)
        return false;
    *selected = chooser->getSelectedItems();
    return true;
}
} // namespace

void kvAISceneAttendance::onRefreshClicked()
{
    m_cycle->m_curGroupId = 0;
    m_cycle->clearFaceIds();
    if (!m_pCurDevice)
        return;
    if (FaceOperateObj *shared = Model_ServiceLocator::getFaceOperateObj())
        shared->getGroupInfo(m_pCurDevice, QLatin1String(kSceneGroupsMsg), kSceneGroupsType);
}

void kvAISceneAttendance::updateGroup(quint64 deviceId)
{
    if (m_pCurDevice && quint64(m_pCurDevice->m_id) == deviceId)
        setcurGroupChannel(deviceId);
}

void kvAISceneAttendance::setcurGroupChannel(quint64 deviceId)
{
    m_cycle->m_groupIds.clear();
    m_channels.clear();
    m_pWidGroup->clearRayout();
    m_pWidFaceShow->clearRayout();
    m_pWidAllGroupdata->setCurData(0, 0, 0, -1);
    kvAttentdanceSceneTable *table = Model_ServiceLocator::getAttentanceSceneData();
    std::unique_ptr<attendanceScene> scene(table ? table->getAttendanceScene(deviceId, kSceneType) : nullptr);
    const QList<kvChannelData *> all = kvaiscene::channelsOf(deviceId);
    // A stored row is known by its id, not by its name: a device without a
    // name stores an empty ThemeName, and its saved choice must still apply.
    if (scene && scene->ID != 0) {
        if (!scene->ChannelIDList.isEmpty()) {
            for (const QString &part : scene->ChannelIDList.split(QLatin1Char('-'))) {
                const quint64 no = part.toULongLong();
                for (kvChannelData *c : all)
                    if (c->m_no == no)
                        m_channels << c;
            }
        }
        if (!scene->GroupIDList.isEmpty() && m_pCurDevice) {
            for (const QString &part : scene->GroupIDList.split(QLatin1Char('-'))) {
                const int id = part.toInt();
                if (m_pCurDevice->m_faceGroups.contains(id))
                    m_cycle->m_groupIds << id;
            }
        }
    } else {
        m_channels = all;
    }
    setCurCommuteTime();
    m_pWidPreview->setChannelVideo(m_channels);
    m_cycle->setcurGroupdata();
    m_cycle->startCycle();
}

void kvAISceneAttendance::setCurCommuteTime()
{
    if (kvAttendanceConfigTable *config = Model_ServiceLocator::getAttentanceConfigData()) {
        const auto basic = config->getbasic();
        m_cycle->m_OnDutyTime = basic.On_duty_time;
        m_cycle->m_OffDutyTime = basic.Off_duty_time;
    }
}

void kvAISceneAttendance::saveDeviceInfo()
{
    kvAttentdanceSceneTable *table = Model_ServiceLocator::getAttentanceSceneData();
    if (!m_pCurDevice || !table)
        return;
    QStringList channels;
    for (const kvChannelData *c : qAsConst(m_channels))
        channels << QString::number(c->m_no);
    QStringList groups;
    for (int id : qAsConst(m_cycle->m_groupIds))
        groups << QString::number(id);
    attendanceScene record;
    record.DeviceID = m_pCurDevice->m_id;
    record.ThemeName = m_pCurDevice->m_name;
    record.ChannelIDList = channels.join(QLatin1Char('-'));
    record.GroupIDList = groups.join(QLatin1Char('-'));
    record.Type = kSceneType;
    std::unique_ptr<attendanceScene> stored(table->getAttendanceScene(quint64(m_pCurDevice->m_id), kSceneType));
    // Known by its id (see setcurGroupChannel): a nameless device keeps one
    // row, where keying by the name would add a row at every save.
    if (stored && stored->ID != 0) {
        record.ID = stored->ID;
        table->ModifyAttendanceScene(&record);
    } else {
        table->addAttendanceScene(&record);
    }
}

void kvAISceneAttendance::chooseChannels()
{
    if (!m_pCurDevice) {
        kvaiscene::message(LoadStringFromID(kSceneTextNoDevicePicked), false);
        return;
    }
    DeviceIteminfo *device = m_pCurDevice;
    const quint64 deviceId = quint64(device->m_id);
    QStringList names;
    for (const kvChannelData *c : kvaiscene::channelsOf(deviceId))
        names << channelName(device, c->m_no);
    QStringList preset;
    for (const kvChannelData *c : qAsConst(m_channels))
        preset << channelName(device, c->m_no);
    auto *chooser = new kvAlarmOutWidget(names, preset, true);
    QStringList selected;
    if (!runChooser(chooser, LoadStringFromID(kSceneTextChannels), false, this, m_pBtnSelectChn, &selected)
        || m_pCurDevice != device)
        return;
    // The channels are looked up again by their numbers: the tree may have
    // dropped some while the chooser was open.
    m_channels.clear();
    for (kvChannelData *c : kvaiscene::channelsOf(deviceId)) {
        const QString name = channelName(device, c->m_no);
        for (const QString &s : selected)
            if (s == name)
                m_channels << c;
    }
    saveDeviceInfo();
    m_pWidPreview->setChannelVideo(m_channels);
    applyLayout();
}

void kvAISceneAttendance::chooseGroups()
{
    if (!m_pCurDevice) {
        kvaiscene::message(LoadStringFromID(kSceneTextNoDevicePicked), false);
        return;
    }
    DeviceIteminfo *device = m_pCurDevice;
    const QMap<qint64, QJsonObject> groups = device->m_faceGroups;
    QStringList names;
    QStringList preset;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (!listedGroup(it.key(), it.value()))
            continue;
        const QString name = it.value().value(QStringLiteral("Name")).toString();
        names << name;
        for (int id : qAsConst(m_cycle->m_groupIds))
            if (id == it.key())
                preset << name;
    }
    auto *chooser = new kvAlarmOutWidget(names, preset, true);
    QStringList selected;
    if (!runChooser(chooser, LoadStringFromID(kSceneTextGroups), true, this, m_pBtnSelectGro, &selected)
        || m_pCurDevice != device)
        return;
    m_cycle->m_groupIds.clear();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (!listedGroup(it.key(), it.value()))
            continue;
        for (const QString &s : selected)
            if (s == it.value().value(QStringLiteral("Name")).toString())
                m_cycle->m_groupIds << int(it.key());
    }
    saveDeviceInfo();
    onRefreshClicked();
}
