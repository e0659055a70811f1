// The basic playback page on workstation recordings: the record source
// switch, the days of a month with kept recordings, and the day search of
// the local record tables whose answers become each window's files, which
// the window repairs and draws before the search completes.
#include "CXmlLanguage.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "devBase.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Option.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvChannelData.h"
#include "kvLocalFlagDays.h"
#include "kvPlaybackCommon.h"
#include "widget_basic_playback.h"

namespace kvpb_basiclocal {
constexpr int kTipRemote = 213;
constexpr int kTipLocal = 626;
// searchLocal sorts the chosen kinds by these two numbers; a number other than these is taken as
// an alarm type.
constexpr qint64 kScheduledKind = 100;
constexpr qint64 kManualKind = 200;
// The whole day, as the options panel's time fields write it.
const char kDayBegin[] = "00:00:00";
// Compared as text with the options panel's times, so both constants must keep the panel's exact
// format.
const char kDayEnd[] = "23:59:59";
} // namespace kvpb_basiclocal

void widget_basic_playback::setPlaybackState(bool remote)
{
    using namespace kvpb_basiclocal;
    // The buttons are tested because the source may be set before they are made. Clipping and
    // reverse play are offered for remote recordings only.
    if (m_btnClipVideo)
        m_btnClipVideo->setVisible(remote);
    if (m_btnReverse)
        m_btnReverse->setVisible(remote);
    if (m_btnPlayBackMode) {
        m_btnPlayBackMode->LoadImagePath(
            ResFun::GetPngResUrlByName(QLatin1String(remote ? "playback/PB_remote" : "playback/PB_local"), true,
                                       QStringLiteral("svg")),
            QString(), 4, 2);
        m_btnPlayBackMode->setToolTip(LoadStringFromID(remote ? kTipRemote : kTipLocal));
    }
    // Playback stops while m_remoteSource still names the old source; only then do the windows and
    // the page change over.
    stopAllPlayBack(true);
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        w->setPlayMode(remote);
    m_btnSync->setEnabled(true);
    m_remoteSource = remote;
    m_searchConfig->isLocalPlayback(!remote);
    // Comes last, because the month search must see the new source and the options panel's new
    // state.
    searchCalendarRecFilesByMonth();
}

void widget_basic_playback::playLocalSync(bool applyScale)
{
    QList<void *> sessions;
    for (Widget_Playback_Video *w : qAsConst(m_windows)) {
        // Set on each window, also on one without files, which is then passed over.
        w->setSyncPlay(true);
        if (m_timeCtrl->getAllRecFilesCount(w->getWndIndex()) == 0)
            continue;
        if (w->play()) {
            if (applyScale)
                w->swtichDisplayScale(m_scale);
            // Only windows whose play() succeeded join; one that fails does not keep the others
            // from starting together.
            sessions << w->playHandle();
        }
    }
    // Nothing to join, or a session is already open: a second one would replace the handle held in
    // m_syncSession.
    if (sessions.isEmpty() || m_syncSession)
        return;
    _Stream_Params_ p;
    p.receiver = this;
    p.user = this;
    // Local files are played without a device, so the session is held with no device beside it.
    m_syncDevice = nullptr;
    m_syncSession = devBase::startLocalSyncPlay(sessions, 0, kvevent::LocalSyncPlayStatus, p);
    syncStarted();
}

// Checked, it asks for the channel's recorded days, and the answers arrive later in onLocalEvent.
// Unchecked, it drops the channel's days and redraws the marks at once.
void widget_basic_playback::localPbMonthSearchRespone(kvChannelData *channel, bool checked)
{
    if (!channel)
        return;
    if (checked) {
        KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags();
        if (!flags)
            return;
        const QDate month = m_calendar->GetCurrentDate();
        flags->searchFlagsByMon(month, channel->getID(), this);
        // Counts the requests under way; onLocalEvent settles them one by one, so each request
        // needs its own count.
        ++m_sent;
        // A Persian month lies across two Gregorian ones, so the month before is asked for as
        // well: with April current, March too, which makes two requests.
        if (m_persianMonths) {
            flags->searchFlagsByMon(month.addMonths(-1), channel->getID(), this);
            ++m_sent;
        }
        return;
    }
    m_curMonthFlags.remove(channel->getID());
    m_prevMonthFlags.remove(channel->getID());
    // A day may also be marked for another channel, so the marks are not taken off singly: all are
    // cleared and drawn again from the flags that remain.
    m_calendar->clearAllRecordFlag();
    setLocalRecordFlags(1);
    if (m_persianMonths)
        setLocalRecordFlags(2);
}

// Only adds marks; old ones must be cleared by the caller. It is called with 1, and for Persian
// months with 2 as well.
void widget_basic_playback::setLocalRecordFlags(int which)
{
    QDate first;
    QDate last;
    m_calendar->GetFirstAndLastOfMonth(first, last);
    for (const QDate &day : kvpb::localFlagDatesOf(m_curMonthFlags, m_prevMonthFlags, m_searchConfig->getLocalType(),
                                                   m_calendar->GetCurrentDate(), first, last, which, false))
        m_calendar->setRecordFlag(day);
}

void widget_basic_playback::clearStaleLocalMarks()
{
    using namespace kvpb_basiclocal;
    // Only a search over the full day can show that the day is empty. One from 08:00:00 to
    // 12:00:00 says nothing about the afternoon, so the mark then stays.
    if (!m_calendar->curDateHasRecord() || m_searchConfig->getStartTime() != QLatin1String(kDayBegin) ||
        m_searchConfig->getEndTime() != QLatin1String(kDayEnd))
        return;
    const QDate day = m_calendar->getSelectDate();
    m_calendar->clearRecordFlag(day);
    kvpb::clearLocalVideoFlags(day, checkedChannels(), m_searchConfig->getLocalType());
}

// Sends up to three queries and returns true if at least one went out. Kinds 100 and 7 give two:
// the scheduled table, and the alarm table with type 7.
bool widget_basic_playback::searchLocal(kvChannelData *channel, int wndIndex, const QDateTime &begin,
                                        const QDateTime &end)
{
    using namespace kvpb_basiclocal;
    const quint64 id = channel->getID();
    int sent = 0;
    const QList<qint64> kinds = m_searchConfig->getLocalRecordType();
    const bool allKinds = kinds.isEmpty();
    if (allKinds || kinds.contains(kScheduledKind)) {
        auto *table = new KvLocalRecordFileInfoTable(this);
        sent += table->searchRecByDay(id, begin, end, this) ? 1 : 0;
    }
    if (allKinds || kinds.contains(kManualKind)) {
        if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile()) {
            // This call's outcome is not looked at, so it counts as sent, and the day is complete
            // only once its answer has come.
            manual->GetManualRecordbyChid(id, begin, end, this);
            ++sent;
        }
    }
    if (KvLocalAlarmRecordFileInfoTable *alarms = Model_ServiceLocator::getAlarmRecordFile()) {
        QList<quint64> types;
        for (qint64 k : kinds)
            if (k != kScheduledKind && k != kManualKind)
                types << quint64(k);
        if (!types.isEmpty() && alarms->searchRecByDay(types, id, begin, end, this))
            ++sent;
    }
    if (sent == 0)
        return false;
    // Keyed by channel, so a channel has one pending day search. A new one takes over the entry
    // and starts with a fresh count and no files.
    LocalDaySearch &pending = m_localSearches[id];
    pending.wndIndex = wndIndex;
    pending.expected = sent;
    pending.answered = 0;
    pending.files.clear();
    // The window's entry among the outstanding searches counts its bars at
    // the completion step; it has no device session to stop.
    auto *record = new KvPlaybackSearch;
    record->wndIndex = wndIndex;
    record->channelKey = id;
    m_searches.insert(record, nullptr);
    return true;
}

void widget_basic_playback::onLocalEvent(QEvent *event)
{
    // The cast is unchecked: only events of this type may be passed in. Their first value is the
    // channel id the maps are keyed by.
    auto *e = static_cast<QLocalPbDataEvent *>(event);
    if (int(event->type()) == kvevent::LocalRecordDays) {
        // Flags of an earlier month stay apart from the shown month's.
        const QDate shown = m_calendar->GetCurrentDate();
        const QList<localflag> days = e->payload.value<QList<localflag>>();
        // Year and month must both match. With April 2024 shown, an answer for March 2024 goes to
        // the previous month's flags, and so does one for April 2023.
        if (e->date.year() == shown.year() && e->date.month() == shown.month())
            m_curMonthFlags[e->first] = days;
        else
            m_prevMonthFlags[e->first] = days;
        // An answer that comes after the page has turned to another search or to the remote source
        // still stores its flags but no longer counts.
        if (m_searchKind == MonthSearch && !m_remoteSource && m_sent > 0)
            answered();
        return;
    }
    auto it = m_localSearches.find(e->first);
    if (it == m_localSearches.end())
        return; // a search of an earlier pass
    it->files += e->payload.value<QList<KvLocalRecordFileInfo>>();
    // With two queries expected, the first answer only adds its files; the second makes 2 < 2
    // false and the window is filled.
    if (++it->answered < it->expected)
        return;
    Widget_Playback_Video *w = m_windows.value(it->wndIndex);
    const QList<KvLocalRecordFileInfo> files = it->files;
    // The files were copied out first, since erasing ends the entry. It must be gone before the
    // window starts its repair, because onLocalWindowRepaired takes a remaining entry as a search
    // still open.
    m_localSearches.erase(it);
    if (!w)
        return;
    // The same window passes here at each day search. Without the unique connection one repair
    // would be counted down several times.
    connect(w, &Widget_Playback_Video::repairFileFinish, this, &widget_basic_playback::onLocalWindowRepaired,
            Qt::UniqueConnection);
    // Raised before the files are handed over, so that a repair finishing within that call already
    // finds its count.
    ++m_localRepairs;
    w->setLocalFiles(files);
    w->resetTimeCtrlBarRespone();
}

void widget_basic_playback::onLocalWindowRepaired()
{
    // A signal with no repair counted is ignored, which keeps the counter from going below zero.
    if (m_localRepairs <= 0)
        return;
    // Both must be done. If the first window is repaired while a second channel still waits for
    // its answers, the count is 0 but the wait goes on.
    if (--m_localRepairs == 0 && m_localSearches.isEmpty())
        StopWaitForDialg();
}
