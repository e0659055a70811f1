// Network changes of found devices through the SDK: the edited record as the
// SDK's LAN modification request, run on the tab's worker; only the answer to
// the latest request is reported.
#include "Widget_Device_Online.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvWaitingDialog.h"
#include "widget_Device_Initialize.h"
#include "widget_device_modify_new.h"
#include "kvDiskWorkThreadWrap.h"
#include "kvVendorDispatch.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kModifiedText = 922;
constexpr int kModifyFailedText = 929;
constexpr int kNetworkMessageMs = 3000;
constexpr int kEditTitle = 74;
constexpr int kTolvaInactiveText = 2776;
constexpr int kNotWiredText = 2550;
constexpr int kModifyWaitSeconds = 30;
} // namespace

QByteArray Widget_Device_Online::modifyRequestJson(const DevinceInfo &record)
{
    QJsonObject o{{QStringLiteral("user"), record.userName},
                  {QStringLiteral("password"), record.password},
                  {QStringLiteral("dns1"), record.dns1},
                  {QStringLiteral("dns2"), record.dns2},
                  {QStringLiteral("change ip"), record.ip},
                  {QStringLiteral("original ip"), record.originalIp},
                  {QStringLiteral("netmask"), record.netmask},
                  {QStringLiteral("gateway"), record.gateway},
                  {QStringLiteral("mac addr"), record.mac},
                  {QStringLiteral("web port"), int(record.webPort)},
                  {QStringLiteral("media port"), int(record.mediaPort)},
                  {QStringLiteral("network mode"), record.networkMode},
                  {QStringLiteral("point to point"), false}};
    QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The 64-bit code goes in as written: a JSON double would lose its low bits.
    text.chop(1);
    text += ",\"device type ull\":" + QByteArray::number(record.deviceTypeCode) + "}";
    return text;
}

void Widget_Device_Online::ModifyOnlineDevRespone(DevinceInfo *record)
{
    if (!record)
        return;
    const QByteArray request = modifyRequestJson(*record);
    if (!m_pModifyThread) {
        m_pModifyThread = new kvDiskWorkThreadWrap(this);
        m_pModifyThread->startWork(0, kvDiskWorkThreadWrap::Job(), false);
    }
    const unsigned index = ++m_modifyIndex;
    m_pModifyTimer->start();
    qInfo() << "ModifyOnlineDevRespone index:" << index;
    // The tab's destructor stops the worker first, so a job never outlives the tab.
    m_pModifyThread->postWork([this, request, index] {
        const int ret = qt_modify_device(VendorType(0), request.constData());
        qInfo() << "ModifyOnlineDevRespone ret:" << ret << "index:" << index;
        emit modifyDevInfoFinish(int(index), ret);
    });
    // Returns when the answer of the latest request arrives, or after 30 s.
    Model_ServiceLocator::getWaitingDialog()->startWaitForDialg(this, kModifyWaitSeconds);
}

void Widget_Device_Online::onModifyFinished(int index, int result)
{
    qInfo() << "m_modifyIndex:" << m_modifyIndex << "index:" << index;
    if (unsigned(index) != m_modifyIndex || !m_pModifyTimer->isActive())
        return;
    Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg();
    Msg()->setMsg(LoadStringFromID(result == 0 ? kModifiedText : kModifyFailedText), result == 0, 0, false,
                  kNetworkMessageMs, true);
    m_pModifyTimer->stop();
}

void Widget_Device_Online::onModifyTimeout()
{
    Msg()->setMsg(LoadStringFromID(kModifyFailedText), false, 0, false, kNetworkMessageMs, true);
}

void Widget_Device_Online::EidtedDevInfoRespone(int row)
{
    const QList<KvEquipment *> rows = m_pModel->toList();
    if (row < 0 || row >= m_found->size() || row >= rows.size())
        return;
    DevinceInfo *record = m_found->findByMac(rows.at(row)->macAddress);
    if (!record)
        record = m_found->at(row);
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isTolva && !record->activated) {
        Msg()->setMsg(LoadStringFromID(kTolvaInactiveText), false, 0, false, kNetworkMessageMs, true);
        return;
    }
    if (!record->activated || !record->multicastId.isEmpty()) {
        openInitialisation(rows.at(row), record);
        return;
    }
    auto *content = new widget_device_modify_new(nullptr, record);
    connect(content, &widget_device_modify_new::ModifyOnlineDevRequest, this,
            [this, content](DEV_INFO_S *edited) {
                ModifyOnlineDevRespone(edited);
                content->CloseSetDevDlg(ResultConfirmed, nullptr);
            });
    Dialog_Base dialog(content, LoadStringFromID(kEditTitle), this);
    if (kvwidgets::runDialog(&dialog) == ResultConfirmed)
        refresh(false);
}

void Widget_Device_Online::openInitialisation(KvEquipment *row, DevinceInfo *record)
{
    auto *content = new widget_Device_Initialize;
    content->setCurNet(record);
    if (!record->wired)
        content->noIswireConnect();
    if (record->activated && !record->multicastId.isEmpty())
        content->modifyNet();
    if (!record->wired && record->activated) {
        delete content;
        Msg()->setMsg(LoadStringFromID(kNotWiredText), false, 0, false, kNetworkMessageMs, true);
        return;
    }
    Dialog_Base dialog(content, LoadStringFromID(kEditTitle), this);
    // A refresh while the dialog is open deletes the row and its record.
    const QPointer<KvEquipment> guard(row);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted || !guard)
        return;
    m_pEditDevice = row;
    m_pNetDevice = record;
    m_addList.clear();
    m_activateList.clear();
    QString user;
    QString password;
    bool changed = false;
    content->GetParamInfo(user, password, m_pActDevice, changed);
    modifyPassword(user, password, m_pActDevice, changed);
}
