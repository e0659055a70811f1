// Adding found devices: the checked rows or one row, with the user name and
// password of the add dialog, handed to the page's device table.
#include "Widget_Device_Online.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAddressRules.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvOnlineDevicesModel.h"
#include "Model_MsgHelper.h"
#include "Widget_Device_Online_Add.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "QBarcode.h"

#include <QDebug>
#include <QPointer>
#include "widget_device_table.h"

namespace {
constexpr int kAddTitle = 500;
constexpr int kConflictText = 2409;
constexpr int kAddMessageMs = 3000;
constexpr int kP2PTitle = 589;
constexpr int kNoHostText = 4438;

// A found device reached by the address it reports can be added only at an
// address some host has: one at 0.0.0.0 (not yet given one) would be tried
// every few seconds for good, and would reach this machine.
bool reachable(const KvEquipment &row)
{
    return row.p2pLogin || kvaddress::hostProblem(row.ipAddress.trimmed()) != kvaddress::HostProblem::NoHostAddress;
}

void tellUnreachable(const QStringList &names)
{
    Msg()->setMsg(LoadStringFromID(kNoHostText).arg(names.join(QStringLiteral(", "))), false, 0, false,
                  kAddMessageMs, true);
}

QString rowName(const KvEquipment &row) { return row.deviceName.isEmpty() ? row.ipAddress : row.deviceName; }
} // namespace

void Widget_Device_Online::OnBtnAddDeviceClicked()
{
    QList<KvEquipment *> rows;
    m_pModel->getCheckDevices(rows);
    if (rows.isEmpty())
        return;
    m_addList = rows;
    auto *content = new Widget_Device_Online_Add;
    Dialog_Base dialog(content, LoadStringFromID(kAddTitle), this);
    content->setDefaultFouce();
    if (kvwidgets::runDialog(&dialog) != ResultAccepted || content->credentials().size() != 2)
        return;
    for (KvEquipment *row : qAsConst(m_addList)) {
        row->user = content->credentials().at(0);
        row->password = content->credentials().at(1);
    }
    emit AddOnlineDeviceRequest();
}

bool Widget_Device_Online::conflictsWithOtherRow(const KvEquipment &chosen) const
{
    for (const KvEquipment *r : m_pModel->toList()) {
        if (r->macAddress == chosen.macAddress)
            continue;
        if (r->ipAddress == chosen.ipAddress && (r->mediaPort == chosen.mediaPort || r->webPort == chosen.webPort))
            return true;
        if (!chosen.p2pId.isEmpty() && chosen.p2pId == r->p2pId)
            return true;
    }
    return false;
}

void Widget_Device_Online::AddDeviceRespone(int row)
{
    const QList<KvEquipment *> rows = m_pModel->toList();
    if (row < 0 || row >= rows.size())
        return;
    KvEquipment *chosen = rows.at(row);
    if (conflictsWithOtherRow(*chosen)) {
        Msg()->setMsg(LoadStringFromID(kConflictText), false, 0, false, kAddMessageMs, true);
        return;
    }
    if (!reachable(*chosen)) {
        tellUnreachable({rowName(*chosen)});
        return;
    }
    auto *content = new Widget_Device_Online_Add;
    content->LoginDevice(chosen);
    content->setDevicesModel(devicesModel());
    connect(this, &Widget_Device_Online::sendOnlineDeviceSig, content, &Widget_Device_Online_Add::SetTolvaDev);
    connect(content, &Widget_Device_Online_Add::AddCurDevSig, this, &Widget_Device_Online::AddCurDevice);
    Dialog_Base dialog(content, LoadStringFromID(kAddTitle), this);
    content->setDefaultFouce();
    // A refresh while the dialog is open (the operation time-out's) deletes
    // the rows: the chosen one must not be handed on afterwards.
    const QPointer<KvEquipment> guard(chosen);
    const int result = kvwidgets::runDialog(&dialog);
    if (!guard)
        return;
    if (result == ResultAccepted) {
        AddCurDevice(chosen);
        return;
    }
    if (result != ResultConfirmed && result != ResultCancelled)
        return;
    const KvAppSettings *settings = KvAppSettings::instance();
    DeviceIteminfo *device = content->m_pLoginDev;
    if (!settings || !settings->isTolva || !device) {
        qInfo() << "AddDeviceRespone dev 000";
        return;
    }
    if (result == ResultCancelled) {
        // Only a device this flow added goes again; a listed one stays.
        if (content->requestedAdding())
            emit delLoginFailDev(device);
        return;
    }
    updateDeviceLsStatus();
    emit OpenPreviewSig(device);
}

void Widget_Device_Online::GetP2PIDInfoRespone(int row)
{
    auto *content = new Widget_QBarcode(this);
    content->InitWindows(m_pModel->getDeviceP2PID(row), QString());
    Dialog_Base dialog(content, LoadStringFromID(kP2PTitle), this);
    kvwidgets::runDialog(&dialog);
}

void Widget_Device_Online::AddCurDevice(KvEquipment *row)
{
    m_addList = {row};
    emit AddOnlineDeviceRequest();
}

void Widget_Device_Online::updateDeviceLsStatus()
{
    for (KvEquipment *row : qAsConst(m_addList))
        row->added = true;
    m_pModel->afterAddOnlineDevice();
}

void Widget_Device_Online::addChosenDevices(QObject *deviceTable)
{
    auto *table = qobject_cast<widget_device_table *>(deviceTable);
    if (!table)
        return;
    // Rows left out stay as they are: not added, not marked.
    QList<KvEquipment *> kept;
    QStringList leftOut;
    for (KvEquipment *row : qAsConst(m_addList)) {
        if (!row || reachable(*row))
            kept << row;
        else
            leftOut << rowName(*row);
    }
    m_addList = kept;
    if (!leftOut.isEmpty())
        tellUnreachable(leftOut);
    // An empty choice still goes to the table: it runs (and ends) its adding
    // round like any other.
    table->addOnlineDevice(m_addList, getCenterPos());
    // The Tolva edition marks its rows added once the operator's add dialog
    // confirms the device (AddDeviceRespone), not when the table gets it.
    const KvAppSettings *settings = KvAppSettings::instance();
    if (!settings || !settings->isTolva)
        updateDeviceLsStatus();
}
