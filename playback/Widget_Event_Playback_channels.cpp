// Channels of the event tab: the channel tree with the event check boxes in
// normal login, the login device's channel check boxes in device-login mode,
// and the workstation's month marks from the stored day flags.
#include "Widget_Event_Playback.h"

#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDateTimeEdit.h"
#include "KvLocalAlarmTable.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "CXmlLanguage.h"
#include "Widget_Playback_Option.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvChannelTreePane.h"
#include "kvDevLoginBoxes.h"
#include "kvLocalFlagDays.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QCheckBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kvpb_eventchannels {

// Compared with kv_nLoginType in buildChannelPane; this value selects the check boxes of one login
// device in place of the channel tree.
constexpr int kDirectLogin = 1;
constexpr int kEventCheckMode = 4;
constexpr int kMaxCheckedBoxes = Widget_Event_Playback::kMaxChannels;
constexpr int kMsgTooManyBoxes = 282;
constexpr int kEventMsgMs = 3000;

} // namespace kvpb_eventchannels

using namespace kvpb_eventchannels;

// Returns whether the pane has something to choose channels from. With a device login that is
// m_checkBoxMode, which stays false when no login device was found; the tree path returns true
// even without a group model.
bool Widget_Event_Playback::buildChannelPane()
{
    if (Model_ServiceLocator::kv_nLoginType == kDirectLogin) {
        m_PlayBackMode->hide();
        m_fiterChannel->hide();
        addDevLoginChannels();
        return m_checkBoxMode;
    }
    QAction *find = m_fiterChannel->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))),
                                              QLineEdit::TrailingPosition);
    connect(find, &QAction::triggered, this, &Widget_Event_Playback::FilterOrg);
    // Filtering runs on each text change, so the tree narrows while the operator types; the icon
    // repeats it for the text as it stands.
    connect(m_fiterChannel, &QLineEdit::textChanged, this, &Widget_Event_Playback::FilterOrg);
    m_tree = kvpb::makeChannelTree(m_fiterChannel->parentWidget(), this, kEventCheckMode, &m_proxy);
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    m_paneLayout->insertWidget(1, m_tree, 1);
    connect(m_tree, &QTreeView::doubleClicked, this, &Widget_Event_Playback::onTreeViewDoubleClicked);
    // A check change repaints the tree; it starts no month search here.
    if (model)
        connect(model, &kvTreeModel::UpdataEventPlayView, m_tree->viewport(), qOverload<>(&QWidget::update));
    return true;
}

void Widget_Event_Playback::FilterOrg() { kvpb::filterChannelTree(m_proxy, m_tree, m_fiterChannel->text()); }

void Widget_Event_Playback::onTreeViewDoubleClicked(const QModelIndex &index)
{
    kvpb::toggleTreeRow(m_proxy, m_tree, index);
}

// Without a device argument the login device of the service locator is used. The boxes are built
// once: the first call that has a device sets m_checkBoxMode, and later calls return before a
// second scroll area is added.
void Widget_Event_Playback::addDevLoginChannels(DeviceIteminfo *device)
{
    m_loginDevice = device ? device : Model_ServiceLocator::getDevForDevLogin();
    if (!m_loginDevice || m_checkBoxMode)
        return;
    m_checkBoxMode = true;
    QScrollArea *scroll =
        kvpb::buildChannelBoxes(m_loginDevice, m_channelBoxes, [this](QCheckBox *box) { devChStateChange(box); });
    m_paneLayout->insertWidget(1, scroll, 1);
}

QList<kvChannelData *> Widget_Event_Playback::getDevLoginCkChannel() const
{
    return kvpb::checkedBoxChannels(m_loginDevice, m_channelBoxes);
}

// applyBoxCheck returns false when it turns the change down at the limit of kMaxCheckedBoxes, and
// the operator is then told for three seconds.
void Widget_Event_Playback::devChStateChange(QCheckBox *box)
{
    if (kvpb::applyBoxCheck(m_loginDevice, m_channelBoxes, box, kMaxCheckedBoxes, kvTree::EventPlaybackRole))
        return;
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(kMsgTooManyBoxes), kEventMsgMs);
}

// ---- workstation month flags -------------------------------------------------------------------

void Widget_Event_Playback::searchLocalMonth(const QList<kvChannelData *> &channels, const QDate &date, bool persian)
{
    // Without the flag table nothing is sent and m_sent stays as it was, so no answer is waited
    // for.
    KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags();
    if (!flags)
        return;
    for (kvChannelData *c : channels) {
        if (!c)
            continue;
        flags->searchFlagsByMon(date, c->getID(), this);
        // m_sent counts requests, not channels, because onLocalFlags ends the wait by comparing
        // answers with it. Three channels make 3 requests, or 6 with the Persian calendar.
        ++m_sent;
        // A Persian month begins in one Gregorian month and ends in the next, so one Gregorian
        // month of flags cannot cover it.
        if (persian) {
            flags->searchFlagsByMon(date.addMonths(-1), c->getID(), this);
            ++m_sent;
        }
    }
}

void Widget_Event_Playback::onLocalFlags(QEvent *event)
{
    // The cast is unchecked, so the caller must pass nothing but a QLocalPbDataEvent.
    auto *e = static_cast<QLocalPbDataEvent *>(event);
    const QDate shown = m_markedField ? m_markedField->GetCalendar()->GetCurrentDate() : QDate();
    const QList<localflag> days = e->payload.value<QList<localflag>>();
    // Year and month are both compared, so December of last year is not taken for this December.
    // Answers for another month than the one shown go to m_prevMonthFlags, which serves the
    // Persian calendar's second request.
    if (e->date.year() == shown.year() && e->date.month() == shown.month())
        m_curMonthFlags[e->first] = days;
    else
        m_prevMonthFlags[e->first] = days;
    // Answers of a pass that a later search replaced are kept but not counted.
    if (m_searchKind != MonthSearch || m_remote || m_sent == 0)
        return;
    // The wait ends with the answer that brings the count up to m_sent, whichever channel it
    // belongs to.
    if (++m_answered >= m_sent)
        StopWaitForDialg();
}

void Widget_Event_Playback::setLocalRecordFlags(int which)
{
    if (!m_markedField)
        return;
    QDate first;
    QDate last;
    // The calendar supplies the ends of the month it shows, and both flag maps are passed on,
    // since such a month can draw on two Gregorian ones.
    m_markedField->GetCalendar()->GetFirstAndLastOfMonth(first, last);
    for (const QDate &day :
         kvpb::localFlagDatesOf(m_curMonthFlags, m_prevMonthFlags, m_searchConfig->getLocalType(),
                                m_markedField->GetCalendar()->GetCurrentDate(), first, last, which, false))
        m_markedField->setRecordFlag(day);
}

void Widget_Event_Playback::clearStaleLocalMarks()
{
    // Nothing is cleared unless the selected day carries a mark.
    if (!m_markedField || !m_markedField->curDateHasRecord())
        return;
    const QDate day = m_markedField->getDateTime().date();
    m_markedField->clearRecordFlag(day);
    // The stored flags go together with the calendar's mark, because setLocalRecordFlags draws the
    // marks from stored flags.
    kvpb::clearLocalVideoFlags(day, checkedChannels(), m_searchConfig->getLocalType());
}
