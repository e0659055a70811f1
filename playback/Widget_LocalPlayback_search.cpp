// Month and day searches of the local playback page and the drops of
// channels and groups that search.
#include "Widget_LocalPlayback.h"

#include "CXmlLanguage.h"
#include "KvCalendars.h"
#include "KvChannelRightCheck.h"
#include "KvCustomEvent.h"
#include "KvDateTimeEdit.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "Widget_LocalPlayback_Video.h"
#include "kvBaseComboBox.h"
#include "KvBaseToolBox.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvRecordTYpeWidget.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"
#include "KvClientSvgPushBtn.h"

#include <QDebug>
#include <QPushButton>
#include <QStackedWidget>

namespace {

constexpr int kLsWaitSeconds = 60;
// A month mask holds one bit for each possible day, with bit 0 for day 1.
constexpr int kLsMaxDayBit = 31;
constexpr int kLsMsgNoChannel = 1115;
constexpr int kLsMsgNoMonthRecord = 767;
constexpr int kLsMsgNoDayRecord = 1035;
constexpr int kLsMsgPlaying = 768;
constexpr int kLsMsgBadSpan = 473;
constexpr int kLsMsgNothingFound = 152;
constexpr int kLsMsgSomeWithout = 153;
constexpr int kLsMsgNoRight = 180;
constexpr int kLsMsgGroupPlaying = 1189;
// At this many checked channels the list counts as full, and a dropped group takes over entries
// instead of adding to them.
constexpr int kLsFullCheckList = 16;

} // namespace

// A source set on the page takes precedence over the channel tree; recordTypes and mayPlayBack
// follow the same pattern. Without a tree model the list is empty.
QList<kvChannelData *> Widget_LocalPlayback::checkedChannels() const
{
    if (m_checkedSource)
        return m_checkedSource();
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    return model ? model->getLocalPlaybackCheckLs() : QList<kvChannelData *>();
}

QList<qint64> Widget_LocalPlayback::recordTypes() const
{
    return m_typeSource ? m_typeSource() : m_pRecordType->getLocalRecordType();
}

bool Widget_LocalPlayback::mayPlayBack(kvChannelData *channel) const
{
    return m_rightCheck ? m_rightCheck(channel) : kvChannelAllowed(KvCurUserRight::ChannelRight::LocalPlayback, channel);
}

void Widget_LocalPlayback::startWait()
{
    const QRect r = m_pVideosStackedWidget->rect();
    m_pWaiting->startWaitForDialg(m_pVideosStackedWidget->mapToGlobal(r.center()), m_pVideosStackedWidget,
                                  kLsWaitSeconds);
}

void Widget_LocalPlayback::stopWait() { m_pWaiting->stopWaitForDialg(); }

// Marks the days of the month shown in the calendar: a mask of 5, binary 101, marks days 1 and 3.
// Marks are only added here, so the masks of several channels can be laid over each other.
void Widget_LocalPlayback::setRecordFlags(quint64 mask)
{
    KvCalendar *c = calendar();
    if (!mask || !c)
        return;
    const QDate shown = c->GetCurrentDate();
    for (int b = 0; b < kLsMaxDayBit; ++b) {
        // A bit past the end of a short month gives an invalid date and is skipped.
        const QDate day(shown.year(), shown.month(), b + 1);
        if ((mask >> b) & 1u && day.isValid())
            c->setRecordFlag(day);
    }
}

void Widget_LocalPlayback::localPbMonthSearchReqslot(kvChannelData *channel, bool checked)
{
    m_monthManualFiles.clear();
    localPbMonthSearchRespone(channel, checked);
    if (checked && channel) {
        // Both counters have to be in place before startWait, whose event loop delivers the answer
        // that customEvent counts.
        m_nExpected = 1;
        m_nReceived = 0;
        startWait();
    }
}

// Checking a channel marks the days of its manual recordings at once and starts an index search
// whose answer arrives in customEvent. Unchecking removes the channel's mask and redraws the rest.
// The wait and the counters are left to the callers.
void Widget_LocalPlayback::localPbMonthSearchRespone(kvChannelData *channel, bool checked)
{
    KvCalendar *c = calendar();
    if (!channel || !c)
        return;
    if (checked) {
        const QDate shown = c->GetCurrentDate();
        const QDate first(shown.year(), shown.month(), 1);
        const QDate last(shown.year(), shown.month(), first.daysInMonth());
        if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
            m_monthManualFiles = manual->GetManualRecordbyChid(channel->getID(), first, last);
        quint64 mask = 0;
        for (const KvLocalRecordFileInfo &f : qAsConst(m_monthManualFiles)) {
            const QDate day = (f.saveStartTime.isValid() ? f.saveStartTime : f.start).date();
            // A recording dated outside the shown month would otherwise mark the same day number
            // in the wrong month. Day 5 sets bit 4.
            if (day.isValid() && day.month() == shown.month() && day.year() == shown.year())
                mask |= quint64(1) << (day.day() - 1);
        }
        if (mask) {
            setRecordFlags(mask);
            m_monthMasks[channel->getID()] = mask;
        }
        KvLocalRecordFileInfoTable table;
        table.searchRecByMon(channel->getID(), first, last, this);
        m_pBtnPlaySingle->setEnabled(false);
        return;
    }
    m_monthMasks.remove(channel->getID());
    m_monthManualFiles.clear();
    // Channels can share days, so the marks are rebuilt from the remaining masks: if one channel
    // has days 1 and 3 and another only 3, dropping the first leaves day 3 marked.
    c->clearAllRecordFlag();
    for (auto it = m_monthMasks.cbegin(); it != m_monthMasks.cend(); ++it)
        setRecordFlags(it.value());
}

// Repeats the month search for all checked channels, expecting one answer for each, and starts a
// single wait once all of them are counted.
void Widget_LocalPlayback::searchCalendarRecFilesByMonth()
{
    m_nExpected = 0;
    m_nReceived = 0;
    m_monthMasks.clear();
    const QList<kvChannelData *> channels = checkedChannels();
    if (channels.isEmpty())
        return;
    m_monthManualFiles.clear();
    for (kvChannelData *channel : channels) {
        localPbMonthSearchRespone(channel, true);
        ++m_nExpected;
    }
    if (m_nExpected > 0)
        startWait();
}

// Receives the end of synchronous playback and the answers of month and day searches. The wait
// ends, or the day search moves on, when as many answers have come as were expected.
void Widget_LocalPlayback::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == kSyncEndEvent) {
        mySlot();
        return;
    }
    if (type != KvLocalRecordFileInfoTable::kMonthDaysEvent && type != KvLocalRecordFileInfoTable::kDayFilesEvent)
        return QFrame::customEvent(event);
    // The cast relies on the type test above; other events have already gone to the base class.
    auto *e = static_cast<QLocalPbDataEvent *>(event);
    if (type == KvLocalRecordFileInfoTable::kMonthDaysEvent) {
        setRecordFlags(e->second);
        m_monthMasks[e->first] = e->second;
        if (++m_nReceived == m_nExpected)
            stopWait();
        return;
    }
    // The rows of one search of a day search: they join the list of the
    // window that searched that channel, here on the GUI thread. An answer of
    // a search that a newer one replaced is not counted.
    if (!m_searchTargets.contains(e->first))
        return;
    // The target is a guarded pointer, so rows for a window that is gone are dropped. The answer
    // is still counted, or the search would not finish.
    if (Widget_LocalPlayback_Video *w = m_searchTargets.value(e->first)) {
        for (const KvLocalRecordFileInfo &row : e->payload.value<QList<KvLocalRecordFileInfo>>())
            w->recordFileList()->append(new KvLocalRecordFileInfo(row));
    }
    if (++m_nReceived == m_nExpected)
        onSearchFinished();
}

void Widget_LocalPlayback::onSearchFinished()
{
    // Every window of this search checks its files and reports; the first
    // report ends the search, later ones only count on. Windows of earlier
    // searches keep their rows. A window dropped on plays once its own files
    // are checked, whenever that is.
    QList<Widget_LocalPlayback_Video *> targets;
    // Channels can share a target window, and it must be asked to check its files only once.
    for (const QPointer<Widget_LocalPlayback_Video> &w : qAsConst(m_searchTargets))
        if (w && !targets.contains(w.data()))
            targets << w.data();
    m_nExpectedFinish = 1;
    m_nExpected = 1;
    m_nReceived = 0;
    // Filled before the loop, because a window may report while it is being asked. The loop runs
    // over the separate list, since onWindowFinished removes entries from m_finishing.
    m_finishing = targets;
    for (Widget_LocalPlayback_Video *w : qAsConst(targets))
        w->resetTimeCtrlBarRespone();
}

void Widget_LocalPlayback::onWindowFinished()
{
    auto *w = qobject_cast<Widget_LocalPlayback_Video *>(sender());
    // Only a window still on the list counts, so a second report from it or a report from
    // elsewhere has no effect.
    if (!m_finishing.removeOne(w))
        return;
    if (++m_nReceived == m_nExpectedFinish)
        stopSearchFileByDay();
}

// Tests the conditions from the widest to the narrowest: a channel, a month with recordings, a day
// with recordings, then no playback running. The first that fails gives its message and ends the
// attempt.
void Widget_LocalPlayback::onBtnSearchClicked()
{
    const QList<kvChannelData *> channels = m_pLeftFrame->currentIndex() == 0 ? checkedChannels()
                                                                              : QList<kvChannelData *>();
    if (channels.isEmpty())
        return message(kLsMsgNoChannel);
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
        w->resetRecordFileLs();
    KvCalendar *c = calendar();
    if (!c || !c->curMonthHasRecord())
        return message(kLsMsgNoMonthRecord);
    if (!c->curDateHasRecord())
        return message(kLsMsgNoDayRecord);
    if (isVideoPlaying())
        return message(kLsMsgPlaying);
    searchFileByDay();
}

// Starts the searches of one channel for one window and returns how many answers to expect, which
// it also adds to m_nExpected. With index and manual records both chosen and an alarm search that
// starts, the result is 3.
int Widget_LocalPlayback::searchChannelFiles(kvChannelData *channel, Widget_LocalPlayback_Video *w,
                                             const QDateTime &begin, const QDateTime &end)
{
    w->setCurChannel(channel);
    w->setSearchTimeInterval(begin, end);
    // Registered before any search starts, because customEvent discards rows of a channel that has
    // no target.
    m_searchTargets.insert(channel->getID(), w);
    const QList<qint64> types = recordTypes();
    QList<quint64> alarmTypes;
    for (qint64 t : types)
        alarmTypes << quint64(t);
    int searches = 0;
    // One alarm search covers all chosen types together. It is counted only if it started, since
    // an answer that does not come would keep the wait open.
    if (KvLocalAlarmRecordFileInfoTable *alarms = Model_ServiceLocator::getAlarmRecordFile())
        if (alarms->searchRecByDay(alarmTypes, channel->getID(), begin, end, this))
            ++searches;
    for (qint64 t : types) {
        if (t == kIndexRecords) {
            KvLocalRecordFileInfoTable table;
            if (table.searchRecByDay(channel->getID(), begin, end, this))
                ++searches;
        } else if (t == kManualRecords) {
            if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile()) {
                manual->GetManualRecordbyChid(channel->getID(), begin, end, this);
                ++searches;
            }
        }
    }
    m_nExpected += searches;
    return searches;
}

// Emptying the targets makes customEvent ignore late rows of the replaced search, unless the same
// channel is searched again. The month masks are kept, as the calendar still shows them.
void Widget_LocalPlayback::resetSearch()
{
    m_nExpected = 0;
    m_nReceived = 0;
    m_nSearchedWindows = 0;
    m_bSearching = false;
    m_strNoPermission.clear();
    m_searchTargets.clear();
    m_finishing.clear();
}

void Widget_LocalPlayback::searchFileByDay()
{
    const QTime from = QTime::fromString(m_dataTimeEdit->getStartTime(), QStringLiteral("hh:mm:ss"));
    const QTime to = QTime::fromString(m_dataTimeEdit->getEndTime(), QStringLiteral("hh:mm:ss"));
    resetSearch();
    KvCalendar *c = calendar();
    const QDate day = c ? c->getSelectDate() : QDate();
    const QDateTime begin(day, from);
    const QDateTime end(day, to);
    // The comparison is strict, so equal start and end times are refused as well.
    if (!(begin < end))
        return message(kLsMsgBadSpan);
    const QList<kvChannelData *> channels = m_pLeftFrame->currentIndex() == 0 ? checkedChannels()
                                                                              : QList<kvChannelData *>();
    // Channel i belongs to window i, up to the number of windows. A refused channel leaves its
    // window unused: with the second of three refused, the others go to windows 0 and 2.
    for (int i = 0; i < channels.size() && i < m_nWndCount; ++i) {
        Widget_LocalPlayback_Video *w = getPlaybackWndByIndex(i);
        if (!w)
            continue;
        kvChannelData *channel = channels[i];
        if (!mayPlayBack(channel)) {
            m_strNoPermission += channel->itemName() + QLatin1Char(' ');
            continue;
        }
        ++m_nSearchedWindows;
        searchChannelFiles(channel, w, begin, end);
    }
    // No search was started, so there is nothing to wait for and the search button stays usable.
    if (m_nExpected <= 0)
        return displayNoPermissionChInfo();
    m_bSearching = true;
    m_pBtnSearch->setEnabled(false);
    startWait();
}

// Ends the day search on the first window's report: it compares the windows that have files with
// the number searched, then releases the wait and the search button. With 4 windows searched and 3
// holding files, the message about channels without recordings appears.
void Widget_LocalPlayback::stopSearchFileByDay()
{
    // The windows still checking their files when the first one reports
    // count by the rows their searches found (every search has answered).
    const auto hasFiles = [this](Widget_LocalPlayback_Video *w) {
        return w->getRecFileCount() > 0 || (m_finishing.contains(w) && !w->recordFileList()->isEmpty());
    };
    int n = 0;
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
        if (hasFiles(w))
            ++n;
    // Nothing found at all, or some searched channels without recordings.
    if (m_windows.isEmpty() || n == 0)
        message(kLsMsgNothingFound);
    else if (n < m_nSearchedWindows)
        message(kLsMsgSomeWithout);
    m_bSearching = false;
    // The targets can go now, but m_finishing stays: hasFiles still reads it below, and the
    // remaining windows have yet to report.
    m_searchTargets.clear();
    setControlBtnEnable(m_pCurWnd && hasFiles(m_pCurWnd));
    stopWait();
    displayNoPermissionChInfo();
    m_pBtnSearch->setEnabled(true);
}

void Widget_LocalPlayback::displayNoPermissionChInfo()
{
    // The names were collected during the search and are cleared by resetSearch, not here.
    if (m_strNoPermission.isEmpty())
        return;
    message(m_strNoPermission + LoadStringFromID(kLsMsgNoRight));
}

// Returns null when the drop must not go ahead. A channel already shown in some window is turned
// down silently; a missing right is reported with the channel's name.
Widget_LocalPlayback_Video *Widget_LocalPlayback::dropTarget(kvChannelData *channel, int index) const
{
    if (!channel)
        return nullptr;
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
        if (w->getChannel() == channel)
            return nullptr;
    Widget_LocalPlayback_Video *w = getPlaybackWndByIndex(index);
    if (w && !mayPlayBack(channel)) {
        message(channel->itemName() + QLatin1Char(' ') + LoadStringFromID(kLsMsgNoRight));
        return nullptr;
    }
    return w;
}

// Searches the whole day from 00:00:00 to 23:59:59, whatever the time fields say. The counters are
// not reset here, so the caller runs resetSearch once and a group can add up its searches.
int Widget_LocalPlayback::searchDropped(kvChannelData *channel, Widget_LocalPlayback_Video *w)
{
    KvCalendar *c = calendar();
    const QDate day = c ? c->getSelectDate() : QDate();
    w->resetRecordFileLs();
    // Marks the window as filled by a drop; playDragVideo clears the mark when it starts the
    // window.
    w->m_bDragSearch = true;
    ++m_nSearchedWindows;
    const int searches =
        searchChannelFiles(channel, w, QDateTime(day, QTime(0, 0, 0)), QDateTime(day, QTime(23, 59, 59)));
    if (m_nExpected > 0)
        m_bSearching = true;
    return searches;
}

void Widget_LocalPlayback::dragSearhRespone(kvChannelData *channel, int index)
{
    Widget_LocalPlayback_Video *w = dropTarget(channel, index);
    if (!w)
        return;
    resetSearch();
    // The wait is shown only when more than one answer is expected; a single search runs without
    // it.
    if (searchDropped(channel, w) > 1) {
        m_pBtnSearch->setEnabled(false);
        startWait();
    }
}

// Checks the group's channels in the tree, searches the selected day for each in the next idle
// window, and widens the layout to fit. One channel of the group that is already playing refuses
// the whole drop.
void Widget_LocalPlayback::openDragDevResp(kvGroupData *group)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!group || !model)
        return;
    QList<kvChannelData *> channels;
    model->getChnsByGroupID(channels, group->getID());
    for (const Widget_LocalPlayback_Video *w : qAsConst(m_windows))
        if (w->m_bPlaying && channels.contains(w->getChannel()))
            return message(kLsMsgGroupPlaying);
    // The checks as they were before the drop: a full list (one channel per
    // window) gives up the channel of each idle window to the group.
    const QList<kvChannelData *> checked = model->getLocalPlaybackCheckLs();
    const auto setCheck = [model](kvChannelData *c, int value) {
        model->setData(model->getModelIndex(c), value, kvTree::LocalPlaybackRole);
    };
    int p = 0;
    for (kvChannelData *c : qAsConst(channels)) {
        for (int k = p; k < m_windows.size(); ++k) {
            if (m_windows[k]->m_bPlaying)
                continue;
            // The size comes from the list taken before the drop, so checks changed in this loop
            // do not switch the branch halfway.
            if (checked.size() == kLsFullCheckList && k < checked.size()) {
                setCheck(checked[k], Qt::Unchecked);
                setCheck(c, Qt::Checked);
                ++p;
            }
            break;
        }
        if (checked.size() < kLsFullCheckList) {
            setCheck(c, Qt::Checked);
            ++p;
        }
        qDebug() << "month time:  " << QTime::currentTime();
    }
    KvCalendar *c = calendar();
    if (!c || !c->curDateHasRecord()) {
        // Without recordings on the selected day the group is not shown, so its channels are
        // unchecked again.
        for (kvChannelData *channel : qAsConst(channels))
            setCheck(channel, Qt::Unchecked);
        return message(kLsMsgNoDayRecord);
    }
    // One search for the whole group: a refused channel (no right, or shown
    // already) keeps its window idle and leaves the others' counts alone.
    // Each chosen window plays once its own files are checked (its finish
    // report), never while its searches are still answering.
    resetSearch();
    bool wait = false;
    p = 0;
    for (kvChannelData *channel : qAsConst(channels)) {
        int k = p;
        while (k < m_windows.size() && m_windows[k]->m_bPlaying)
            ++k;
        if (k >= m_windows.size())
            break;
        // The call stands before "|| wait" on purpose: the other way round, the first channel that
        // needs a wait would short-circuit the searches of those after it.
        if (Widget_LocalPlayback_Video *w = dropTarget(channel, m_windows[k]->getWndIndex()))
            wait = searchDropped(channel, w) > 1 || wait;
        // A refused channel uses up its window too, so the next channel moves on to the following
        // one.
        p = k + 1;
        qDebug() << "day time:  " << QTime::currentTime();
    }
    // Takes the first layout from index 1 on that holds the whole group: for 6 channels, with 4 at
    // index 2 and 9 at index 3, that is 3. If none is large enough, the search below starts from
    // the end of the list.
    int layout = m_layoutCounts.size();
    for (int i = 1; i < m_layoutCounts.size(); ++i) {
        if (m_layoutCounts[i] >= channels.size()) {
            layout = i;
            break;
        }
    }
    // Steps down until the layout exists and needs no more windows than the page has.
    while (layout > 0) {
        KvVideoScreenLayout *l = m_pLayoutManager->getLayout(layout);
        if (l && l->count() <= m_nWndCount && layout < m_layoutCounts.size())
            break;
        --layout;
    }
    // The layout number is only kept or raised, so a small group does not shrink the grid the user
    // has open.
    if (layout >= m_nCurLayout)
        SetScreenLayout(layout);
    // The wait runs its own event loop: it starts only once every search of
    // the group is counted.
    if (wait) {
        // Disabled before the wait begins, because stopSearchFileByDay enables the button again
        // and can run inside the wait's event loop.
        m_pBtnSearch->setEnabled(false);
        startWait();
    }
}
