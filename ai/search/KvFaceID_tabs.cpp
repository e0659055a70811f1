// The device tabs of the face search page: building them from the checked
// channels, switching, closing, the sort order and the page's teardown.
#include "KvFaceID.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvFaceDevBtn.h"
#include "KvFacePicWidget.h"
#include "KvFacePlaybackWidget.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>

namespace {

// The sort caption, the sort box, the stretch and the two backup buttons.
constexpr int kFixedTabBoxItems = 5;
constexpr int kTextNoPlayDuringSort = 604;
constexpr int kTextBadPage = 192;
constexpr int kTextNoSwitchWhilePlaying = 1260;

FaceOperateObj *tabOpsOf(DeviceIteminfo *dev)
{
    return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr;
}

} // namespace

KvFaceID::~KvFaceID()
{
    QList<DeviceIteminfo *> stopped;
    for (FaceDevTab *tab : qAsConst(m_devBtnMap))
        if (tabOpsOf(tab->device) && !stopped.contains(tab->device))
            stopped.append(tab->device);
    m_session.sendStopSearches(stopped);
    for (DeviceIteminfo *dev : qAsConst(stopped))
        tabOpsOf(dev)->m_lstComparePic.clear();
    if (m_pTreeModel)
        m_pTreeModel->ClearTreeForFaceOrVehicle(m_bFaceSearch);
    closefacedialog();
    qDeleteAll(m_devBtnMap);
    m_devBtnMap.clear();
    delete ui;
}

void KvFaceID::closefacedialog()
{
    if (!m_faceDialog)
        return;
    Dialog_Base *dialog = m_faceDialog;
    m_faceDialog = nullptr;
    dialog->setParent(nullptr);
    delete dialog;
    --m_playDialogCount;
}

QList<KvFaceDevBtn *> KvFaceID::devTabs() const
{
    QList<KvFaceDevBtn *> out;
    for (int i = 0; i < ui->m_pDevBtnHBox->count(); ++i)
        if (auto *btn = qobject_cast<KvFaceDevBtn *>(ui->m_pDevBtnHBox->itemAt(i)->widget()))
            out.append(btn);
    return out;
}

bool KvFaceID::deviceHasTab(DeviceIteminfo *dev) const
{
    for (FaceDevTab *tab : m_devBtnMap)
        if (tab->device == dev)
            return true;
    return false;
}

void KvFaceID::connectDevice(DeviceIteminfo *dev, bool on)
{
    if (dev) {
        disconnect(dev, &DeviceIteminfo::FaceMonthSearchReq, this, &KvFaceID::recvFaceMonthSearch);
        if (on)
            connect(dev, &DeviceIteminfo::FaceMonthSearchReq, this, &KvFaceID::recvFaceMonthSearch,
                    Qt::UniqueConnection);
    }
    FaceOperateObj *ops = tabOpsOf(dev);
    if (ops) {
        disconnect(ops, &FaceOperateObj::FaceID_Req, this, &KvFaceID::On_FaceID_Req_Slot);
        disconnect(ops, &FaceOperateObj::Req_Failed, this, &KvFaceID::On_Req_Failed_Slot);
        if (on) {
            connect(ops, &FaceOperateObj::FaceID_Req, this, &KvFaceID::On_FaceID_Req_Slot, Qt::UniqueConnection);
            connect(ops, &FaceOperateObj::Req_Failed, this, &KvFaceID::On_Req_Failed_Slot, Qt::UniqueConnection);
        }
    }
}

void KvFaceID::connectSignal(bool on)
{
    for (FaceDevTab *tab : qAsConst(m_devBtnMap))
        connectDevice(tab->device, on);
}

void KvFaceID::Get_AllDeviceItemInfo(QList<DeviceIteminfo *> &out, int kind) const
{
    if (!m_pTreeModel)
        return;
    const QList<kvChannelData *> &channels = kind == 1 ? m_pTreeModel->hvDevList() : m_pTreeModel->faceDevList();
    for (kvChannelData *ch : channels) {
        DeviceIteminfo *dev = ch ? ch->getDevice() : nullptr;
        if (dev && !out.contains(dev))
            out.append(dev);
    }
}

QList<int> KvFaceID::checkedChannelsOf(DeviceIteminfo *dev, int kind) const
{
    QList<int> out;
    if (!m_pTreeModel)
        return out;
    const QList<kvChannelData *> &channels = kind == 1 ? m_pTreeModel->hvDevList() : m_pTreeModel->faceDevList();
    for (kvChannelData *ch : channels)
        if (ch && ch->getDevice() == dev)
            out.append(int(ch->getNO()));
    return out;
}

void KvFaceID::createFaceDevBtnRsp(bool bFaceID)
{
    QList<DeviceIteminfo *> devs;
    Get_AllDeviceItemInfo(devs, bFaceID ? 0 : 1);
    createDevBtn(devs);
    const bool any = !m_devBtnMap.isEmpty();
    for (QPushButton *b : {ui->m_pBtnSearch, ui->m_pBtnSearchHV, ui->m_pBtnAdd, ui->m_btnpicgrps})
        b->setEnabled(any);
}

void KvFaceID::createDevBtn(const QList<DeviceIteminfo *> &devs)
{
    const QMap<KvFaceDevBtn *, FaceDevTab *> old = m_devBtnMap;
    QList<DeviceIteminfo *> kept;
    for (auto it = old.begin(); it != old.end(); ++it) {
        if (devs.contains(it.value()->device)) {
            // Still listed: rebuilt below, without closing.
            kept.append(it.value()->device);
            ui->m_pDevBtnHBox->removeWidget(it.key());
            m_devBtnMap.remove(it.key());
            delete it.value();
            it.key()->deleteLater();
        } else {
            closeTabRespond(it.key(), m_devBtnMap.size(), false);
        }
    }
    QList<DeviceIteminfo *> fresh;
    KvFaceDevBtn *firstBtn = nullptr;
    DeviceIteminfo *firstDev = nullptr;
    for (DeviceIteminfo *dev : devs) {
        if (!dev)
            continue;
        auto *btn = new KvFaceDevBtn(this);
        btn->setObjectName(QStringLiteral("faceDevBtn"));
        btn->setName(dev->m_name);
        btn->setSelectedEx(!firstBtn, true);
        if (!firstBtn) {
            firstBtn = btn;
            firstDev = dev;
        }
        const int at = ui->m_pDevBtnHBox->count() < kFixedTabBoxItems + 1
                           ? 0
                           : ui->m_pDevBtnHBox->count() - kFixedTabBoxItems;
        ui->m_pDevBtnHBox->insertWidget(at, btn);
        auto *tab = new FaceDevTab;
        tab->device = dev;
        m_devBtnMap.insert(btn, tab);
        connect(btn, &KvFaceDevBtn::btnClicked, this, [this, btn] { onTabClicked(btn); });
        connect(btn, &KvFaceDevBtn::closeTabReq, this,
                [this, btn] { closeTabRespond(btn, m_devBtnMap.size(), true); });
        connectDevice(dev, true);
        if (!kept.contains(dev))
            fresh.append(dev);
    }
    DeviceIteminfo *previous = m_pCurDev;
    m_pCurDev = firstDev;
    if (!m_session.m_comparePicIds.isEmpty() && !fresh.isEmpty()) {
        QMap<kvFaceIdString, QJsonObject> pictures;
        for (const kvFaceIdString &key : qAsConst(m_session.m_comparePicIds))
            if (m_comparePictures.contains(key))
                pictures.insert(key, m_comparePictures.value(key));
        OnFillComparePicJson(pictures, fresh, true, kvfacesearch::kMsgAddCompare);
    }
    if (!firstDev)
        return;
    // A new first device is shown through its tab's click, as if chosen.
    if (previous && previous != firstDev) {
        firstBtn->setSelectedEx(false, false);
        emit firstBtn->btnClicked();
    }
    if (!ui->m_pSearchPic->faceTiles().isEmpty() || !ui->m_pSearchPic->plateTiles().isEmpty())
        setControlPageBtn(true);
}

void KvFaceID::onTabClicked(KvFaceDevBtn *btn)
{
    if (btn->isSelectedEx())
        return;
    if (playing()) {
        notice(kTextNoSwitchWhilePlaying);
        return;
    }
    onSwitchDevBtn(btn);
}

void KvFaceID::onSwitchDevBtn(KvFaceDevBtn *btn)
{
    FaceDevTab *chosen = m_devBtnMap.value(btn);
    if (!chosen)
        return;
    ui->m_pSearchPic->DelAllPic();
    setBeforeSwitchPage();
    for (auto it = m_devBtnMap.begin(); it != m_devBtnMap.end(); ++it) {
        if (it.key()->isSelectedEx() && it.key() != btn) {
            const int shown = ui->m_pEditPage->text().toInt();
            it.value()->page = quint32(shown > 0 ? shown - 1 : 0);
        }
        it.key()->setSelectedEx(it.key() == btn, true);
    }
    m_pCurDev = chosen->device;
    FaceOperateObj *ops = tabOpsOf(m_pCurDev);
    if (!ops)
        return;
    const int index = ui->m_pSortComboBox->currentIndex();
    const int found = m_bFaceSearch ? m_session.m_faceResultMap.value(m_pCurDev).snapList.size()
                                    : m_session.m_hvResultMap.value(m_pCurDev).snapList.size();
    updatePageCountRsp(found);
    // The tab returns to the page it was left on (the matched faces of that
    // page are asked for by this page number).
    m_faceCurPage = found == 0 ? 1 : int(chosen->page) + 1;
    ui->m_pEditPage->setText(QString::number(m_faceCurPage));
    updateResultPagerButtons();
    bool sent = false;
    if (m_bFaceSearch) {
        ops->m_nFaceSortIndex = index;
        sent = Get_PicInfo_By_Page(m_pCurDev, int(chosen->page) * kvfacesearch::kResultsPerPage);
    } else {
        ops->m_nHVSortIndex = index;
        sent = Get_HVPicInfo_By_Page(m_pCurDev, int(chosen->page) * kvfacesearch::kResultsPerPage);
    }
    if (sent)
        startWait();
}

void KvFaceID::delDevByIDSlot(quint64 devid)
{
    const QMap<KvFaceDevBtn *, FaceDevTab *> tabs = m_devBtnMap;
    for (auto it = tabs.begin(); it != tabs.end(); ++it) {
        DeviceIteminfo *dev = it.value()->device;
        if (!dev || dev->deviceId() != devid)
            continue;
        emit it.key()->closeTabReq();
        // The tab keeps the compare device's records; a deleted device keeps
        // nothing here.
        if (m_session.m_pCompareDev == dev) {
            for (auto &records : m_session.m_comparePicMap)
                records.remove(dev);
            m_session.m_pCompareDev = nullptr;
            connectDevice(dev, false);
            m_session.forgetDevice(dev);
        }
        return;
    }
}

void KvFaceID::closeTabRespond(KvFaceDevBtn *btn, int curCheckDevCount, bool bupdataTree)
{
    FaceDevTab *tab = m_devBtnMap.value(btn);
    if (!tab)
        return;
    const int i = ui->m_pDevBtnHBox->indexOf(btn);
    const int c = ui->m_pDevBtnHBox->count();
    const int tabs = c - kFixedTabBoxItems;
    KvFaceDevBtn *neighbour = nullptr;
    if (tabs > 1) {
        const int n = i == tabs - 1 ? i - 1 : i + 1;
        neighbour = qobject_cast<KvFaceDevBtn *>(ui->m_pDevBtnHBox->itemAt(n)->widget());
    }
    ui->m_pDevBtnHBox->removeWidget(btn);
    btn->hide();
    DeviceIteminfo *d = tab->device;
    if (btn->name() == d->m_name && d == m_pCurDev) {
        ui->m_pSearchPic->AddPicWidget({}, {});
        if (ui->m_pVideo->isPlaying())
            ui->m_pVideo->OnStopBtnClick();
        setBeforeSwitchPage();
    }
    DeviceIteminfo *compareDev = m_session.m_pCompareDev;
    const bool keepCompare = d == compareDev || (!compareDev && curCheckDevCount == 1);
    if (!keepCompare)
        for (auto &records : m_session.m_comparePicMap)
            records.remove(d);
    if (d != compareDev) {
        connectDevice(d, false);
        // Nothing of this device is awaited any more: a pending upload
        // completes once the others answered.
        if (m_session.forgetDevice(d))
            AdjustPage();
    }
    if (bupdataTree && m_pTreeModel)
        if (kvGroupData *node = m_pTreeModel->getGroupByGrpID(d->stored().m_groupId)) {
            m_pTreeModel->updateTreeForface(node, m_bFaceSearch);
            ui->m_pGrpTree->viewport()->update();
        }
    if (neighbour && btn->isSelectedEx()) {
        neighbour->setSelectedEx(true, false);
        onSwitchDevBtn(neighbour);
    }
    delete tab;
    m_devBtnMap.remove(btn);
    const bool any = !m_devBtnMap.isEmpty();
    for (QPushButton *b : {ui->m_pBtnSearch, ui->m_pBtnSearchHV, ui->m_pBtnAdd, ui->m_btnpicgrps})
        b->setEnabled(any);
    if (!any) {
        m_chkPicIds.clear();
        ui->m_pChkAllEx->setChecked(false);
        setControlPageBtn(false);
    }
    emit removeDevBtn(btn);
}

void KvFaceID::OnSortComboBoxChanged(int)
{
    FaceOperateObj *ops = tabOpsOf(m_pCurDev);
    if (ops) {
        if (m_bFaceSearch)
            ops->m_nFaceSortIndex = ui->m_pSortComboBox->currentIndex();
        else
            ops->m_nHVSortIndex = ui->m_pSortComboBox->currentIndex();
    }
    if (m_facePageCount == 0)
        return;
    if (ui->m_pVideo->isPlaying()) {
        notice(kTextNoPlayDuringSort);
        return;
    }
    if (ui->m_pEditPage->text().toInt() == 0) {
        notice(kTextBadPage);
        return;
    }
    if (!ops)
        return;
    const int start = (m_faceCurPage - 1) * kvfacesearch::kResultsPerPage;
    const bool sent = m_bFaceSearch ? Get_PicInfo_By_Page(m_pCurDev, start) : Get_HVPicInfo_By_Page(m_pCurDev, start);
    if (sent)
        startWait();
}
