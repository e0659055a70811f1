// Saved views on the live view page: saving the current grid page as a view
// and opening a saved view once the grid's windows have stopped.
#include "DeviceIteminfo.h"
#include "KvPreview.h"
#include "KvPreviewCommon.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kvTreeItem.h"
#include "previewtreelist.h"

#include <QCoreApplication>

using kvpv::text;

void KvPreview::afterStopAll(std::function<void(KvPreview *)> job)
{
    m_pVideoScreen->stopAllPreview();
    setSoundButtonOff();
    QSharedPointer<kvconRef> ref = m_pageRef;
    KvPreview *self = this;
    // The worker runs jobs in posting order: this one runs after the stop
    // jobs of the windows. Whether the page still exists is decided on the
    // GUI thread, where the page is destroyed.
    Model_ServiceLocator::GetDevThread()->postWork(
        [ref, self, job]() {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [ref, self, job] {
                    if (!ref->cancelled.loadAcquire())
                        job(self);
                },
                Qt::QueuedConnection);
            return true;
        },
        QSharedPointer<kvconRef>());
}

QList<KvVideoScreen::CHANNEL_VIEWINFO> KvPreview::viewOpeningList(const QMap<qint64, ViewChInfo> &windows)
{
    QList<KvVideoScreen::CHANNEL_VIEWINFO> list;
    for (auto it = windows.constBegin(); it != windows.constEnd(); ++it) {
        kvChannelData *ch = KvPreviewEnv::channelById(it.value().chId);
        if (!ch || !KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, ch))
            continue;
        ch->setStreamType(qint64(it.value().stream));
        KvVideoScreen::CHANNEL_VIEWINFO info;
        info.channel = ch;
        info.window = it.key();
        DeviceIteminfo *dev = ch->getDevice();
        info.p2p = dev && dev->isP2pLogin();
        list.append(info);
    }
    return list;
}

void KvPreview::OnAddViewClicked()
{
    if (!m_pViewTree)
        return;
    auto *item = new kvTreeItem;
    item->screenIndex = m_nLayoutIndex;
    m_pVideoScreen->getOpenChAndVideoIndex(item->channels);
    m_pViewTree->addoralter(item, previewtreelist::kSaveView);
}

void KvPreview::openViewDbClick(kvTreeItem *item)
{
    if (m_bCruise) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text(1195), kMsgMs);
        return;
    }
    if (!item)
        return;
    afterStopAll([item](KvPreview *page) { emit page->OpenViewDbClickStopAllOverSig(item); });
}

void KvPreview::OpenViewDbClickStopAllOverSlot(kvTreeItem *item)
{
    if (!m_pViewTree || !m_pViewTree->IsItemExist(item))
        return;
    m_pCurViewItem = item;
    const QList<KvVideoScreen::CHANNEL_VIEWINFO> list = viewOpeningList(item->channels);
    switchScreenLayout(item->screenIndex);
    m_pVideoScreen->openChannelsForView(list);
}

void KvPreview::openCruiseForViewOver() {}
