// Drops on the basic page's windows: a window onto another of the grid
// changes their places; a channel onto a window searches its day there and
// plays it; a device group opens its first channels.
#include "widget_basic_playback.h"

#include "DeviceIteminfo.h"
#include "KvCalendars.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvItemData.h"
#include "kvTreeModel.h"

#include <QGridLayout>

namespace {
constexpr int kMsgPlaying = 1189;
constexpr int kMsgOnvifGroup = 2583;
constexpr int kMsgOpened = 2605;
// A dropped device fills at most the four windows of the first layout.
constexpr int kDropChannels = 4;
constexpr int kOneLayout = 1;
} // namespace

void widget_basic_playback::RepeatMonthSearch()
{
    if (!m_remoteSource)
        searchCalendarRecFilesByMonth();
}

void widget_basic_playback::openDragDevResp(kvGroupData *group)
{
    if (!group)
        return;
    if (VideoisPlaying()) {
        message(kMsgPlaying);
        return;
    }
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo *device = devices ? devices->getDevItemByGrpID(group->getID()) : nullptr;
    if (device && device->getfactoryType() == 3) {
        message(kMsgOnvifGroup);
        return;
    }
    QList<kvChannelData *> channels;
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
        model->getChnsByGroupID(channels, group->getID());
    openCurDevChannels(channels);
}

void widget_basic_playback::openCurDevChannels(const QList<kvChannelData *> &channels)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!model)
        return;
    for (kvChannelData *checked : model->getPlaybackCheckLs(false)) {
        const QModelIndex index = model->indexFromObject(checked);
        if (index.isValid())
            model->setData(index, 0, kvTree::PlaybackByProgramRole);
    }
    int opened = 0;
    for (kvChannelData *channel : channels) {
        if (opened == kDropChannels)
            break;
        const QModelIndex index = channel ? model->indexFromObject(channel) : QModelIndex();
        if (!index.isValid())
            continue;
        model->setData(index, 2, kvTree::PlaybackByProgramRole);
        ++opened;
    }
    searchCalendarRecFilesByMonth();
    // The day search raises the waiting dialog itself when a search goes out;
    // raised before it, a refused search would leave it up for its 30 s.
    searchRecFilesByDay();
    if (m_calendar->curDateHasRecord()) {
        playAll();
        SetScreenLayout(kOneLayout);
        message(kMsgOpened);
    }
}

void widget_basic_playback::changeFramPositionRsp(Widget_Playback_Video *source, Widget_Playback_Video *target)
{
    const int from = m_order.indexOf(source);
    const int to = m_order.indexOf(target);
    if (from < 0 || to < 0 || from == to)
        return;
    m_order.swapItemsAt(from, to);
    setDragVideoLayout(to);
}

void widget_basic_playback::searchResponseByDrag(kvChannelData *channel, QWidget *target, bool single)
{
    if (!channel)
        return;
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    // The time lines show the day searched last; a drop made after another
    // day was picked in the calendar starts over, or the new channel's day
    // would stand beside the old day's bars.
    const QDate searched = m_timeCtrl->m_searchDate;
    if (searched.isValid() && searched != m_calendar->getSelectDate()) {
        if (model) {
            for (kvChannelData *checked : model->getPlaybackCheckLs(false)) {
                const QModelIndex index = model->indexFromObject(checked);
                if (index.isValid())
                    model->setData(index, 0, kvTree::PlaybackByProgramRole);
            }
        }
        m_calendar->clearAllRecordFlag();
        for (Widget_Playback_Video *w : qAsConst(m_windows)) {
            m_timeCtrl->ClearWndRecFile(w->getWndIndex());
            w->showVideoCtrlBar(false);
            w->clearChannel();
        }
    }
    if (model) {
        const QModelIndex index = model->indexFromObject(channel);
        if (index.isValid())
            model->setData(index, Qt::Checked, kvTree::PlaybackByProgramRole);
    }
    // An open synchronous session plays fixed windows together; a new
    // channel cannot join it.
    if (m_syncMode && m_syncSession) {
        message(kMsgPlaying);
        return;
    }
    searchRecFilesByMonth(channel, true);
    // The wait is modal and ends with the last answer: a month search that
    // could not go out has none to end it.
    if (m_sent > 0)
        emit basicStartDialog();
    auto *window = qobject_cast<Widget_Playback_Video *>(target);
    if (!window || !m_windows.contains(window))
        return;
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        if (w->getChannel() == channel)
            return;
    clearSearchParam();
    m_searchKind = DropDaySearch;
    m_timeCtrl->ClearWndRecFile(window->getWndIndex());
    window->stop();
    window->setChannel(channel);
    if (search(channel, window->getWndIndex(), QStringLiteral("main stream"))) {
        m_dropWindow = window;
        m_dropSingle = single;
        emit basicStartDialog();
    }
    m_calendar->setEnabled(!VideoisPlaying());
}
