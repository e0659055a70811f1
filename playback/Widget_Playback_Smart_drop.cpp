// Groups and devices dropped on the smart page's window: the page searches
// one channel only, so a drop of several channels is refused; a channel the
// operator may not play back is refused with its name.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Smart.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QPushButton>

namespace kvpb_smartdrop {

constexpr int kMsgMs = 3000;
constexpr int kMsgOneChannel = 1263;
constexpr int kMsgNoSmartSearch = 1316;
constexpr int kMsgAlreadyPlaying = 1189;
constexpr int kMsgNoRightOne = 279;
constexpr int kMsgNoRightSeveral = 251;
constexpr int kMsgNoAuthority = 180;
constexpr int kMaxDropped = 16;

void say(const QString &text)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, kMsgMs);
}

} // namespace kvpb_smartdrop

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
    if (channels.size() > 1) {
        say(LoadStringFromID(kMsgOneChannel));
        return;
    }
    if (channels.size() == 1) {
        DeviceIteminfo *d = channels.first()->getDevice();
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
    for (int i = kept.size() - 1; i >= 0; --i) {
        kvChannelData *c = kept.at(i);
        if (c != m_window->getChannel())
            continue;
        // The window already holds it, stopped: search its month and play it again.
        searchRecFilesByMonth(c);
        m_window->setSelected(true);
        if (!m_window->isPlaying())
            m_window->play();
        kept.removeAt(i);
        shown = true;
    }
    if (shown)
        emit smartStartDialog();
    openCurDevChannels(kept);
}

void Widget_Playback_Smart::openCurDevChannels(const QList<kvChannelData *> &channels)
{
    int opened = 0;
    for (kvChannelData *c : channels) {
        if (opened++ >= kvpb_smartdrop::kMaxDropped)
            break;
        m_window->setSelected(true);
        searchResponseByDrag(c);
    }
}
