// Groups and devices dropped on the smart page's window: the page searches
// one channel only, so a drop of several channels is refused; a channel the
// operator may not play back is refused with its name. In device-login mode
// check boxes of the login device's channels take the tree's place.
#include "CXmlLanguage.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Smart.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvDevLoginBoxes.h"
#include "kvGroupData.h"
#include "kvItemData.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kvpb_smartdrop {

constexpr int kMsgMs = 3000;
constexpr int kMsgOneChannel = 1263;
constexpr int kMsgNoSmartSearch = 1316;
constexpr int kMsgAlreadyPlaying = 1189;
constexpr int kMsgNoRightOne = 279;
constexpr int kMsgNoRightSeveral = 251;
constexpr int kMsgNoAuthority = 180;
constexpr int kMaxDropped = 16;
constexpr int kMaxCheckedBoxes = 1;
constexpr int kSmartChecked = 2;
constexpr int kSmartUnchecked = 0;

// Shows the text for three seconds; without a message helper it is dropped silently.
void say(const QString &text)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, kMsgMs);
}

// The channel's playback check in the shared tree (2 checked, 0 not).
void setPlaybackCheck(kvChannelData *channel, bool checked)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!model || !channel)
        return;
    const QModelIndex index = model->indexFromObject(channel);
    // A channel that is not in the shared tree has no valid index and is left alone.
    if (index.isValid())
        model->setData(index, checked ? Qt::Checked : Qt::Unchecked, kvTree::PlaybackByProgramRole);
}

} // namespace kvpb_smartdrop

// Resolves the group to channels, drops out at the first refusal, and then either resumes the
// channel the window already holds or hands it to openCurDevChannels. m_groupSource, when set,
// replaces the tree lookup entirely. An empty group passes every test and ends without any effect.
void Widget_Playback_Smart::openDragDevResp(kvGroupData *group)
{
    using namespace kvpb_smartdrop;
    if (!group)
        return;
    QList<kvChannelData *> channels;
    if (m_groupSource) {
        channels = m_groupSource(group);
    } else if (kvTreeModel *model = Model_ServiceLocator::getGroupModel()) {
        model->getChnsByGroupID(channels, group->getID());
    }
    // Tested before anything is changed, so a refused drop leaves the window, the tree checks and
    // the marks as they were.
    if (channels.size() > 1) {
        say(LoadStringFromID(kMsgOneChannel));
        return;
    }
    if (channels.size() == 1) {
        DeviceIteminfo *d = channels.first()->getDevice();
        // Only a device that has a parameter wrap can be refused here; a channel with no device or
        // no wrap goes on to the next test.
        if (d && d->m_paramWrap && !d->m_paramWrap->isSupportSmartSearch()) {
            m_btnSearch->setEnabled(true);
            say(LoadStringFromID(kMsgNoSmartSearch));
            return;
        }
    }
    for (kvChannelData *c : qAsConst(channels)) {
        if (c == m_window->getChannel() && m_window->isPlaying()) {
            say(LoadStringFromID(kMsgAlreadyPlaying));
            return;
        }
    }
    QList<kvChannelData *> kept;
    QList<kvChannelData *> refused;
    for (kvChannelData *c : qAsConst(channels)) {
        if (kept.size() < kMaxDropped && KvPreviewEnv::hasRight(KvPreviewEnv::Playback, c))
            kept << c;
        else
            refused << c;
    }
    if (!refused.isEmpty()) {
        const QString who = refused.size() == 1
                                ? LoadStringFromID(kMsgNoRightOne) + refused.first()->itemName() + QLatin1Char(' ')
                                : LoadStringFromID(kMsgNoRightSeveral);
        say(who + LoadStringFromID(kMsgNoAuthority));
    }
    bool shown = false;
    // Walks backwards because removeAt(i) shifts only the entries behind i, which have been
    // visited already.
    for (int i = kept.size() - 1; i >= 0; --i) {
        kvChannelData *c = kept.at(i);
        if (c != m_window->getChannel())
            continue;
        // The window already holds it, stopped: search its month and play it again.
        setPlaybackCheck(c, true);
        searchRecFilesByMonth(c);
        m_window->setSelected(true);
        if (!m_window->isPlaying())
            m_window->play();
        kept.removeAt(i);
        shown = true;
    }
    if (shown)
        emit smartStartDialog();
    // The channel resumed above was taken out of kept, so it is not opened a second time; with
    // nothing left this call does nothing.
    openCurDevChannels(kept);
}

// There is one window, so each channel of the list takes it over from the one before and the last
// one opened stays.
void Widget_Playback_Smart::openCurDevChannels(const QList<kvChannelData *> &channels)
{
    int opened = 0;
    for (kvChannelData *c : channels) {
        // The count is compared before it is raised: 16 channels are opened, and the 17th finds
        // opened at 16 and ends the loop.
        if (opened++ >= kvpb_smartdrop::kMaxDropped)
            break;
        if (kvChannelData *shown = m_window->getChannel()) {
            // The outgoing channel must lose its check before the new one is opened, while
            // getChannel() still names it.
            kvpb_smartdrop::setPlaybackCheck(shown, false);
            searchRecFilesByMonth(shown);
        }
        kvpb_smartdrop::setPlaybackCheck(c, true);
        m_window->setSelected(true);
        searchResponseByDrag(c);
    }
}

// ---- device-login check boxes ----

void Widget_Playback_Smart::addDevLoginChannels(DeviceIteminfo *device)
{
    m_loginDevice = device ? device : Model_ServiceLocator::getDevForDevLogin();
    if (!m_loginDevice || m_checkBoxMode)
        return;
    // The boxes are built once; this flag turns later calls away before a second set could be
    // created.
    m_checkBoxMode = true;
    QScrollArea *scroll =
        kvpb::buildChannelBoxes(m_loginDevice, m_channelBoxes, [this](QCheckBox *box) { devChStateChange(box); });
    // The boxes take the tree's place; the login device plays with the
    // speed pop-up instead of the step buttons.
    m_tree->hide();
    m_filter->hide();
    button(QStringLiteral("m_pBtnPlayControl"))->show();
    for (const char *name : {"m_pBtnSlower", "m_pBtnFaster", "m_pBtnReverse"})
        button(QLatin1String(name))->hide();
    // The tree's index is read before the insertion, so the boxes land directly in front of the
    // hidden tree and take the stretch it gives up below.
    m_paneLayout->insertWidget(m_paneLayout->indexOf(m_tree), scroll, 1);
    m_paneLayout->setStretchFactor(m_tree, 0);
}

kvChannelData *Widget_Playback_Smart::getDevLoginChannel(int index) const
{
    // Gives null without a login device and also when the remote channel is not a kvChannelData,
    // so callers have to test the result.
    return m_loginDevice ? dynamic_cast<kvChannelData *>(m_loginDevice->getDevRemoteChannel(index)) : nullptr;
}

QList<kvChannelData *> Widget_Playback_Smart::getDevLoginCkChannel() const
{
    return kvpb::checkedBoxChannels(m_loginDevice, m_channelBoxes);
}

// A box's position in m_channelBoxes is also its channel index on the login device.
void Widget_Playback_Smart::devChStateChange(QCheckBox *box)
{
    using namespace kvpb_smartdrop;
    const int index = m_channelBoxes.indexOf(box);
    if (index < 0)
        return;
    // The count includes the box that has just changed. With one box checked and a second one
    // clicked it reaches 2, above the limit of 1, so the second is cleared and the first stays
    // checked.
    int checked = 0;
    for (QCheckBox *b : qAsConst(m_channelBoxes))
        checked += b->isChecked() ? 1 : 0;
    if (checked > kMaxCheckedBoxes) {
        box->setChecked(false);
        say(LoadStringFromID(kMsgOneChannel));
        return;
    }
    kvChannelData *channel = getDevLoginChannel(index);
    if (!channel)
        return;
    channel->setCheckState(kvTree::SmartPlaybackRole, box->isChecked() ? kSmartChecked : kSmartUnchecked);
    // The marks belong to the channel that was checked: they go with it.
    m_dayMarks.clear();
    m_calendar->clearAllRecordFlag();
    // Unchecking starts no search, so the calendar stays without marks until another box is
    // checked.
    if (box->isChecked())
        searchRecFilesByMonth(channel);
}
