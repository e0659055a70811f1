// The schedule, arming and IP speaker tabs of the alarm configuration page.
#include "AlarmConfigPage.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvAlarmPageEnv.h"
#include "KvDialogRunner.h"
#include "KvEquipmentHeadView.h"
#include "KvFaceDevBtn.h"
#include "KvModifySchedule.h"
#include "KvScheduleDelegate.h"
#include "KvScheduleModel.h"
#include "SpeakerTreeViewDelegate.h"
#include "kvAlarmSpkAudioConfig.h"
#include "kvAlarmSpkTableView.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvArmingModel.h"
#include "kvBaseLineEdit.h"
#include "kvDevTreeView.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {
constexpr int kTabsAddText = 720;
constexpr int kTabsDeleteText = 54;
constexpr int kAddTitle = 2452;
constexpr int kEditTitle = 2450;
constexpr int kConfirmText = 2451; // a row's schedule and the ticked ones alike
constexpr int kConfirmTitle = 590;
constexpr int kSpeakerTabText = 2812;
constexpr int kRelationText = 2813;
constexpr int kAudioText = 2814;
constexpr int kSpkRefreshText = 1231;
constexpr int kSpkSaveText = 221;
constexpr int kArmRefreshedText = 209;
constexpr int kTabsMessageMs = 3000;
} // namespace

void AlarmConfigPage::InitSchedule()
{
    AlarmConfigPageUi &ui = *m_ui;
    m_bHoverCleared = false;
    ui.m_btnAdd->setText(LoadStringFromID(kTabsAddText));
    ui.m_btnDelete->setText(LoadStringFromID(kTabsDeleteText));
    for (QPushButton *b : {ui.m_btnAdd, ui.m_btnDelete}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    }
    m_pScheduleHead = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    QTableView *table = ui.m_pSchTableView;
    table->setHorizontalHeader(m_pScheduleHead);
    m_pScheduleHead->setStretchLastSection(true);
    m_pScheduleHead->setDefaultAlignment(Qt::AlignCenter);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setMouseTracking(true);
    table->setShowGrid(false);
    m_pScheduleModel = kvalarmpage::schedules();
    m_pScheduleDelegate = new KvScheduleDelegate(table);
    table->setModel(m_pScheduleModel);
    table->setItemDelegate(m_pScheduleDelegate);
    table->setColumnWidth(0, 10);
    table->setColumnWidth(1, 150);
    table->setColumnWidth(2, 100);
    table->setColumnWidth(3, 100);
    table->setRowHidden(0, true);
    table->setRowHidden(1, true);
    table->viewport()->installEventFilter(this);
}

void AlarmConfigPage::AddScheduleInfo()
{
    auto *editor = new KvModifySchedule(nullptr, false, QString());
    std::unique_ptr<Dialog_Base> dialog(new Dialog_Base(editor, LoadStringFromID(kAddTitle), this, true, 0));
    if (kvwidgets::runDialog(dialog.get()) == ResultConfirmed && m_pScheduleModel)
        m_pScheduleModel->addSchInfo(editor->getName(), editor->getData());
}

int AlarmConfigPage::confirmDelete(int textId)
{
    auto *box = new Widget_ConfirmBox(LoadStringFromID(textId), nullptr, false, QString(), Widget_ConfirmBox::kNoCountDown);
    std::unique_ptr<Dialog_Base> dialog(new Dialog_Base(box, LoadStringFromID(kConfirmTitle), this, true, 0));
    dialog->activateWindow();
    return kvwidgets::runDialog(dialog.get());
}

void AlarmConfigPage::OperateRsp(int row, int column)
{
    if (!m_pScheduleModel)
        return;
    if (column == KvScheduleDelegate::kDeleteColumn) {
        if (confirmDelete(kConfirmText) == ResultConfirmed)
            m_pScheduleModel->deleteSchInfo(row);
        return;
    }
    if (column != KvScheduleDelegate::kEditColumn || row < 0 || row >= m_pScheduleModel->schedules().size())
        return;
    const ScheduleInfo *info = m_pScheduleModel->schedules().at(row);
    auto *editor = new KvModifySchedule(nullptr, true, info->name);
    editor->setData(info->plan.data());
    std::unique_ptr<Dialog_Base> dialog(new Dialog_Base(editor, LoadStringFromID(kEditTitle), this, true, 0));
    if (kvwidgets::runDialog(dialog.get()) == ResultConfirmed)
        m_pScheduleModel->modifySchInfo(row, editor->getName(), editor->getData());
}

void AlarmConfigPage::delSelectInfo()
{
    if (!m_pScheduleModel || m_pScheduleModel->schedules().isEmpty() || m_pScheduleHead->state() == 0)
        return;
    if (confirmDelete(kConfirmText) != ResultConfirmed)
        return;
    m_pScheduleModel->deleteSelectInfo();
    m_pScheduleModel->refresh();
}

// ---- arming ----

void AlarmConfigPage::openSwitches(int rows)
{
    for (int r = 0; r < rows && r < m_pArmingModel->rowCount(); ++r)
        m_ui->tableView->openPersistentEditor(m_pArmingModel->index(r, kvArmingModel::kSwitchColumn));
}

void AlarmConfigPage::rebuildArmingList(const QString &filter)
{
    if (!m_pArmingModel)
        return;
    QList<DeviceIteminfo *> list;
    for (DeviceIteminfo *d : kvalarmpage::deviceList()) {
        if (!d->isOnlineDev() || d->m_armState == -1)
            continue;
        if (!filter.isEmpty() && !d->m_name.contains(filter) && !d->m_address.contains(filter))
            continue;
        list << d;
    }
    m_pArmingModel->InitDevice(list);
    openSwitches(list.size());
}

void AlarmConfigPage::updataDevLogin(quint64) { rebuildArmingList(QString()); }

void AlarmConfigPage::onArmSearchFilter() { rebuildArmingList(m_ui->m_FilterEdit->text()); }

void AlarmConfigPage::onAllArmClicked()
{
    if (!m_pArmingModel)
        return;
    m_pArmingModel->setAllchange(false);
    openSwitches(m_pArmingModel->rowCount());
}

void AlarmConfigPage::onAllDisarmClicked()
{
    if (!m_pArmingModel)
        return;
    m_pArmingModel->setAllchange(true);
    openSwitches(m_pArmingModel->rowCount());
}

void AlarmConfigPage::refreshArmInfo()
{
    if (!m_pArmingModel)
        return;
    m_armReplyCount = 0;
    for (DeviceIteminfo *d : qAsConst(m_armAsked))
        disconnect(d, &DeviceIteminfo::sendGetArmInfo, this, &AlarmConfigPage::getAllDeviceInfo);
    m_armAsked.clear();
    if (m_pArmingModel->devices().size() != kvalarmpage::deviceList().size())
        updataDevLogin(0);
    const QList<DeviceIteminfo *> devices = m_pArmingModel->devices();
    // Only the devices that are asked can answer; the refresh is complete
    // when each of them has answered once. Waiting for a device without
    // "support_disarming" would never end: no row would show its new state.
    for (DeviceIteminfo *d : devices) {
        if (!d || !d->m_supportDisarming)
            continue;
        m_armAsked.insert(d);
        connect(d, &DeviceIteminfo::sendGetArmInfo, this, &AlarmConfigPage::getAllDeviceInfo, Qt::UniqueConnection);
    }
    for (DeviceIteminfo *d : qAsConst(m_armAsked))
        d->getArmingInfo();
}

void AlarmConfigPage::getAllDeviceInfo()
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (!device || !m_armAsked.contains(device))
        return;
    disconnect(device, &DeviceIteminfo::sendGetArmInfo, this, &AlarmConfigPage::getAllDeviceInfo);
    ++m_armReplyCount;
    if (!m_pArmingModel || m_armReplyCount != m_armAsked.size())
        return;
    m_armAsked.clear();
    m_pArmingModel->InitDevice(m_pArmingModel->devices());
    openSwitches(m_pArmingModel->rowCount());
    Msg()->setMsg(LoadStringFromID(kArmRefreshedText), true, 0, false, kTabsMessageMs, true);
}

// ---- IP speakers ----

void AlarmConfigPage::InitSpeaker()
{
    AlarmConfigPageUi &ui = *m_ui;
    ui.tabWidget->setTabText(kSpeakerTab, LoadStringFromID(kSpeakerTabText));
    m_pSpeakerSearchAction = kvalarmpage::addSearchAction(ui.m_FilterSpeakerTreeEdit, true);
    m_pSpeakerProxy = new kvTreeModelProxy(false, nullptr);
    m_pSpeakerProxy->setRexType(kvTreeModelProxy::rexIpSpeakers);
    m_pSpeakerProxy->setSourceModel(kvalarmpage::tree());
    m_pSpeakerProxy->setDynamicSortFilter(true);
    ui.m_pSpeakerTreeView->setProxyModel(m_pSpeakerProxy);
    ui.m_pSpeakerTreeView->setModel(m_pSpeakerProxy);
    auto *speakerDelegate = new SpeakerTreeViewDelegate(true);
    speakerDelegate->setParent(ui.m_pSpeakerTreeView);
    ui.m_pSpeakerTreeView->setItemDelegate(speakerDelegate);
    ui.m_pSpeakerTreeView->setHeaderHidden(true);
    const QPair<KvFaceDevBtn *, int> buttons[] = {{ui.m_pBtnIpcConfig, kRelationText}, {ui.m_pBtnAudioConfig, kAudioText}};
    for (const auto &b : buttons) {
        b.first->setStyleSheet(QStringLiteral("background-color:#f5f7f8"));
        b.first->setSelectedEx(true, true);
        b.first->hideClose();
        b.first->hoverColorChange(true);
        b.first->setName(LoadStringFromID(b.second));
    }
    ui.m_pBtnIpcConfig->setSty(true);
    ui.m_pBtnAudioConfig->setSty(false);
    ui.m_btnRefresh->setText(LoadStringFromID(kSpkRefreshText));
    ui.m_btnSaveSpk->setText(LoadStringFromID(kSpkSaveText));
    ui.m_btnRefresh->setObjectName(QStringLiteral("tablebtn"));
    ui.m_btnSaveSpk->setObjectName(QStringLiteral("tablebtn"));
    ui.stackedWidget->setCurrentIndex(0);
    setBtnEnable(false);
}

void AlarmConfigPage::setBtnEnable(bool on)
{
    m_ui->m_btnRefresh->setEnabled(on);
    m_ui->m_btnSaveSpk->setEnabled(on);
}

void AlarmConfigPage::switchPage()
{
    const bool audio = sender() == m_ui->m_pBtnAudioConfig;
    if (sender() != m_ui->m_pBtnIpcConfig && !audio)
        return;
    m_ui->stackedWidget->setCurrentIndex(audio ? 1 : 0);
    m_ui->m_pBtnIpcConfig->setSty(!audio);
    m_ui->m_pBtnAudioConfig->setSty(audio);
}

void AlarmConfigPage::onSpeakerChosen(DeviceIteminfo *speaker)
{
    if (!speaker)
        return;
    m_ui->m_pSpeakerTableView->setCurIpSpeaker(speaker);
    m_ui->m_pSpeakerAudioConfig->setCurIpSpeaker(speaker);
    setBtnEnable(true);
}

void AlarmConfigPage::speakerGone(quint64 id, bool onlyWhenOffline)
{
    auto gone = [id, onlyWhenOffline](DeviceIteminfo *speaker) {
        return speaker && speaker->deviceId() == id && !(onlyWhenOffline && speaker->isOnlineDev());
    };
    if (gone(m_ui->m_pSpeakerTableView->curIpSpeaker())) {
        m_ui->m_pSpeakerTableView->setCurIpSpeaker(nullptr);
        setBtnEnable(false);
    }
    if (gone(m_ui->m_pSpeakerAudioConfig->curIpSpeaker())) {
        m_ui->m_pSpeakerAudioConfig->setCurIpSpeaker(nullptr);
        setBtnEnable(false);
    }
}
