// Saved views and the view cruise on the live view page: saving the current
// grid page as a view, opening a view once the grid's windows have stopped,
// and stepping through the views of a cruise plan with their dwell times.
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvClock.h"
#include "KvCruisePlans.h"
#include "KvPreview.h"
#include "KvXPComboBox.h"
#include "KvPreviewCommon.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kvTreeItem.h"
#include "previewtreelist.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>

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


// ---- view cruise ------------------------------------------------------------------------------

void KvPreview::initCruise()
{
    m_pCruiseTimer = new QTimer(this);
    m_pCruiseTimer->setSingleShot(true);
    connect(m_pCruiseTimer, &QTimer::timeout, this, &KvPreview::OnTimeOut);
    connect(this, &KvPreview::SwitchViewTimerStartSig, m_pCruiseTimer, qOverload<int>(&QTimer::start));
    connect(this, &KvPreview::SwitchViewStopAllOverSig, this, &KvPreview::SwitchViewStopAllOverSlot);
    m_pComSwitch = new KvXPComboBox(this);
    m_pComSwitch->setObjectName(QStringLiteral("m_pComSwitch"));
    m_pComSwitch->setMinimumSize(105, 35);
    if (const KvAppSettings *s = KvAppSettings::instance(); s && s->isTolva)
        m_pComSwitch->setFixedWidth(150);
    else
        m_pComSwitch->setMaximumWidth(105);
    m_pComSwitch->hide();
    KvCruisePlans *plans = Model_ServiceLocator::getCruisePlans();
    if (plans && !deviceLogin()) {
        for (KvCruisePlan *p : plans->m_plans) {
            m_pComSwitch->addItem(QIcon(), p->name, p->ID);
            // A count of a cruise running on another page stays: resetting it
            // would let the plan editor delete views that the running cruise
            // still holds and steps to.
            if (!m_allCruiseStrategy.contains(p->ID))
                m_allCruiseStrategy[p->ID] = 0;
        }
        connect(plans, &KvCruisePlans::planOPReq, this, &KvPreview::OnPlanOPRsp);
    }
    if (m_pComSwitch->count() == 0)
        m_pComSwitch->addItem(QIcon(), text(155), -1);
}

void KvPreview::showCruiseLook(bool running)
{
    m_pComSwitch->setEnabled(!running);
    const QString image = running ? QStringLiteral("preview/TourStop") : QStringLiteral("preview/auto-switch-screen");
    button(QStringLiteral("m_pBtnAutoSwitchScreen"))
        ->LoadImagePath(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), QString(), 4, 2);
}

bool KvPreview::startCruise()
{
    const qint64 id = m_pComSwitch->currentData().toLongLong();
    if (id == -1) {
        // No plan to run: the operator is told and the cruise stays off.
        Dialog_Base ask(new Widget_ConfirmBox(text(kMsgNoCruisePlan)), text(kTitleNoCruisePlan), this, true, 0);
        kvwidgets::runDialog(&ask);
        return false;
    }
    KvCruisePlans *plans = Model_ServiceLocator::getCruisePlans();
    KvCruisePlan *plan = plans && id != -1 ? plans->plan(id) : nullptr;
    if (!plan || plan->views.isEmpty())
        return false;
    m_nCruisePlan = id;
    m_cruiseViews = plan->views;
    m_nCruisePos = 0;
    m_bCruise = true;
    m_bCruisePaused = false;
    ++m_allCruiseStrategy[id];
    m_pVideoScreen->SetCuriseStatus(true);
    showCruiseLook(true);
    OnSwitchScreenViewRsp(m_cruiseViews.first());
    return true;
}

void KvPreview::stopCruise()
{
    if (!m_bCruise)
        return;
    m_bCruise = false;
    m_bCruisePaused = false;
    stopCruiseTimer();
    m_pVideoScreen->SetCuriseStatus(false);
    m_pVideoScreen->stopDelayTime();
    showCruiseLook(false);
    if (m_allCruiseStrategy.value(m_nCruisePlan) > 0)
        --m_allCruiseStrategy[m_nCruisePlan];
    m_nCruisePlan = -1;
}

void KvPreview::stopCruiseTimer()
{
    if (m_pCruiseTimer)
        m_pCruiseTimer->stop();
}

void KvPreview::resumeCruise()
{
    if (KvView *v = m_cruiseViews.value(m_nCruisePos, nullptr))
        OnSwitchScreenViewRsp(v);
}

void KvPreview::OnSwitchScreenViewRsp(KvView *view)
{
    afterStopAll([view](KvPreview *page) { emit page->SwitchViewStopAllOverSig(view); });
}

void KvPreview::SwitchViewStopAllOverSlot(KvView *view)
{
    if (!m_bCruise || m_bCruisePaused)
        return;
    const qint64 id = m_pComSwitch->currentData().toLongLong();
    KvCruisePlans *plans = Model_ServiceLocator::getCruisePlans();
    KvCruisePlan *plan = plans && id != -1 ? plans->plan(id) : nullptr;
    if (!plan) {
        OnSwitchBtnClick();
        return;
    }
    if (!plan->views.contains(view)) {
        // The plan changed under the cruise: continue with its current views.
        m_cruiseViews = plan->views;
        if (m_cruiseViews.isEmpty()) {
            OnSwitchBtnClick();
            return;
        }
        if (m_nCruisePos >= m_cruiseViews.size())
            m_nCruisePos = 0;
        OnSwitchScreenViewRsp(m_cruiseViews.at(m_nCruisePos));
        return;
    }
    m_pCurView = view;
    const QList<KvVideoScreen::CHANNEL_VIEWINFO> list = viewOpeningList(view->windows);
    switchScreenLayout(view->screenIndex);
    if (list.isEmpty())
        openCruiseForViewOver(); // nothing to open: the dwell starts at once
    else
        m_pVideoScreen->openChannelsForView(list);
}

void KvPreview::openCruiseForViewOver()
{
    QSharedPointer<kvconRef> ref = m_pageRef;
    KvPreview *self = this;
    Model_ServiceLocator::GetDevThread()->postWork(
        [ref, self]() {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [ref, self] {
                    if (ref->cancelled.loadAcquire() || !self->m_bCruise || self->m_bCruisePaused)
                        return;
                    if (KvView *v = self->m_cruiseViews.value(self->m_nCruisePos, nullptr))
                        emit self->SwitchViewTimerStartSig(kv::scaledMs(v->time * 1000));
                },
                Qt::QueuedConnection);
            return true;
        },
        QSharedPointer<kvconRef>());
}

void KvPreview::OnTimeOut()
{
    stopCruiseTimer();
    if (!m_bCruise || m_cruiseViews.isEmpty())
        return;
    if (++m_nCruisePos >= m_cruiseViews.size())
        m_nCruisePos = 0;
    OnSwitchScreenViewRsp(m_cruiseViews.at(m_nCruisePos));
}

void KvPreview::OnPlanOPRsp(qint64 id, QString name, int op)
{
    if (op == KvCruisePlans::kRenamed) {
        const int i = m_pComSwitch->findData(id);
        if (i >= 0)
            m_pComSwitch->setItemText(i, name);
    } else if (op == KvCruisePlans::kAdded) {
        if (m_pComSwitch->count() == 1 && m_pComSwitch->itemData(0).toLongLong() == -1) {
            m_pComSwitch->removeItem(0);
            if (!m_allCruiseStrategy.isEmpty())
                m_allCruiseStrategy.erase(m_allCruiseStrategy.begin());
        }
        m_pComSwitch->addItem(QIcon(), name, id);
        m_allCruiseStrategy[id] = 0;
    } else {
        const int i = m_pComSwitch->findData(id);
        if (i >= 0)
            m_pComSwitch->removeItem(i);
        if (m_pComSwitch->count() == 0)
            m_pComSwitch->addItem(QIcon(), text(155), -1);
    }
}
