// Parameter files of the device table: one device's parameters exported into
// a file after its password was typed again, a file imported into the
// checked devices.
#include "widget_device_table.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvUpgradeRequests.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "httpObj.h"
#include "kvVerifyPassWord.h"
#include "widget_device_configfile.h"

#include <QJsonArray>

namespace {
constexpr int kTypeTransKey = 257;
constexpr int kTypeParamGet = 258;
constexpr int kConfigTimeoutSec = 20;
constexpr int kConfigMessageMs = 3000;
constexpr int kTextDevicePassword = 1664;
constexpr int kTextPasswordError = 1672;
constexpr int kTextConfigTitle = 1071;
constexpr int kSuccessKind = 3;
constexpr int kTextNoDevice = 621;
constexpr int kTextExportFailed = 168;
const char kParamGetPath[] = "/API/Maintenance/ParamManagement/Get";

void configMessage(const QString &text, bool success)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, success, success ? kSuccessKind : 0, false, kConfigMessageMs, true);
}
} // namespace

void widget_device_table::getDeviceConfig(int row)
{
    DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(row) : nullptr;
    if (!device || device->loginPassword().isEmpty())
        return;
    auto *verify = new kvVerifyPassWord(nullptr, 0);
    verify->setPassword(device->loginPassword());
    Dialog_Base check(verify, LoadStringFromID(kTextDevicePassword), this, true, 0);
    check.activateWindow();
    check.raise();
    if (kvwidgets::runDialog(&check) == ResultCancelled)
        return;
    if (!verify->m_bAccepted) {
        configMessage(LoadStringFromID(kTextPasswordError), false);
        return;
    }
    auto *page = new widget_device_configfile(widget_device_configfile::kModeExport);
    Dialog_Base dialog(page, LoadStringFromID(kTextConfigTitle), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    m_configFilePath = page->getPath();
    connect(device, &DeviceIteminfo::SendDeviceConfig, this, &widget_device_table::analysisDeviceInfo,
            Qt::UniqueConnection);
    if (device->m_httpObj)
        device->m_httpObj->postAPI(QString::fromLatin1(kvupgrade::kTransKeyPath), kvupgrade::transKeyBody(),
                                   kTypeTransKey, kConfigTimeoutSec, -1);
}

void widget_device_table::getDeviceConfig(const QJsonObject &reply, DeviceIteminfo *device)
{
    const QJsonArray keys = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray();
    kvupgrade::Proof proof;
    // A device that gives a salt gets the derived key, whatever its login
    // range said; one that wants the salt form never gets the password in clear.
    const bool salted = !keys.isEmpty() || device->m_passwordEnc != 0;
    if (!kvupgrade::makeProof(salted, keys, device->loginPassword(), &proof)) {
        disconnect(device, &DeviceIteminfo::SendDeviceConfig, this, &widget_device_table::analysisDeviceInfo);
        configMessage(LoadStringFromID(kTextExportFailed), false);
        return;
    }
    QJsonObject data;
    if (proof.salted)
        data.insert(QStringLiteral("base_secondary_authentication"), proof.saltForm);
    else
        data.insert(QStringLiteral("secondary_authentication"), proof.password);
    if (device->m_httpObj)
        device->m_httpObj->postAPI(QString::fromLatin1(kParamGetPath),
                                   QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                                               {QStringLiteral("data"), data}},
                                   kTypeParamGet, kConfigTimeoutSec, -1);
}

void widget_device_table::analysisDeviceInfo(int type, QJsonObject reply, int status)
{
    if (status != 0)
        return;
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (type == kTypeTransKey) {
        if (device)
            getDeviceConfig(reply, device);
        return;
    }
    if (type != kTypeParamGet)
        return;
    if (device)
        disconnect(device, &DeviceIteminfo::SendDeviceConfig, this, &widget_device_table::analysisDeviceInfo);
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    QString param = data.value(QStringLiteral("param")).toString();
    if (param.contains(QLatin1Char(',')))
        param = param.section(QLatin1Char(','), 1, 1);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(param.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || param.isEmpty())
        return;
    // Told as exported only once the whole file is on the disk; a file the
    // disk cannot take leaves the one chosen as it was.
    const kvwritefolder::WholeFile written =
        kvwritefolder::writeWhole(m_configFilePath, decoded.decoded, kvwritefolder::Existing::Replace);
    if (written != kvwritefolder::WholeFile::Saved) {
        configMessage(kvwritefolder::notWrittenText(written, m_configFilePath, kTextExportFailed), false);
        return;
    }
    configMessage(m_configFilePath, true);
}

void widget_device_table::setDeviceConfig()
{
    const QList<DeviceIteminfo *> devices = m_pModel ? m_pModel->getSelectDevice() : QList<DeviceIteminfo *>();
    if (devices.isEmpty()) {
        configMessage(LoadStringFromID(kTextNoDevice), false);
        return;
    }
    auto *page = new widget_device_configfile(widget_device_configfile::kModeImport, this);
    page->setDeviceList(devices);
    Dialog_Base dialog(page, LoadStringFromID(kTextConfigTitle), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    kvwidgets::runDialog(&dialog);
}
