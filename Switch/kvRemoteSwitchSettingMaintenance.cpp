// The maintenance operations of the switch settings window: the password
// rules and the password change, factory reset, reboot, firmware upgrade and
// log download, each proven to the switch with the transfer key.
#include "kvRemoteSwitchSetting.h"

#include "DeviceIteminfo.h"
#include "KvEquipmentTable.h"
#include "KvFileDialog.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvGroupData.h"
#include "kvRemoteSwitchSettingSysMain.h"
#include "kvRemoteSwitchSettingUser.h"
#include "kvSwitchPageLook.h"
#include "kvSwitchPortTables.h"
#include "kvSwitchRequests.h"
#include "kvTreeModel.h"
#include "useRecoverPwdInfo.h"

#include <QHash>
#include <QJsonArray>

using namespace kvswitchreq;

namespace {
constexpr int kMaintSaved = 222;
constexpr int kMaintPathNoticeKind = 3;
constexpr int kMaintLogNotSaved = 470;
const char *const kMaintVersion = "1.0";
} // namespace

int kvswitchreq::conflictNotice(const QString &code)
{
    static const QHash<QString, int> notices{{QStringLiteral("Vlan_mutex_Isolate"), 2467},
                                             {QStringLiteral("LinkAggregation_mutex_PortMirror"), 2468},
                                             {QStringLiteral("PortMirror_mutex_LinkAggregation"), 2469},
                                             {QStringLiteral("Link_mutex_Fluidics"), 2568},
                                             {QLatin1String(kLinkMutexVlan), 2567},
                                             {QStringLiteral("Link_mutex_Speed"), 2569}};
    return notices.value(code, 0);
}

void kvswitchreq::saveDeviceRow(DeviceIteminfo *device)
{
    KvEquipmentTable table;
    table.modifyDevice(*device);
}


void kvRemoteSwitchSetting::getPassWordRule()
{
    post(QLatin1String(kPathPasswordRules), QJsonObject{{QStringLiteral("version"), QLatin1String(kMaintVersion)}},
         kPasswordRules);
}

void kvRemoteSwitchSetting::getencryption(int Type)
{
    m_pendingOperation = Type;
    QJsonArray types{QStringLiteral("base_salt")};
    if (Type == kUserSet)
        types.append(QStringLiteral("base_x_public"));
    post(QLatin1String(kPathTransKey),
         QJsonObject{{QStringLiteral("version"), QLatin1String(kMaintVersion)},
                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("type"), types}}}},
         kTransKey);
}

void kvRemoteSwitchSetting::AnalyseMainTransKey(QJsonObject obj)
{
    // A key serves the operation that asked for it once; a later key reply
    // (or one nobody asked for) starts nothing.
    const int operation = m_pendingOperation;
    m_pendingOperation = kNoPendingOperation;
    if (operation == kNoPendingOperation || !m_device)
        return;
    bool sent = false;
    const QJsonArray keys = obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray();
    if (!m_device->m_password.isEmpty() && !keys.isEmpty()) {
        if (operation == kUserSet) {
            // Sent as the page built it, even without both keys: the switch's
            // refusal is what tells the operator the change did not happen.
            sendChangePassword(ui->m_UserA->getSendJsonObj(obj));
            sent = true;
        } else {
            const QJsonObject first = keys.first().toObject();
            const int seq = first.value(QStringLiteral("seq")).toInt();
            useRecoverPwdInfo derive;
            derive.setSalt(first.value(QStringLiteral("key")).toString().toStdString(), seq,
                           first.value(QStringLiteral("iter")).toInt(), true);
            // Empty when the salt is not 32 bytes or the count unusable.
            const QString cipher =
                QString::fromStdString(derive.enc_salt(m_device->m_password.toUtf8().toStdString(), true));
            if (!cipher.isEmpty()) {
                QJsonObject data{{QStringLiteral("base_secondary_authentication"),
                                  QJsonObject{{QStringLiteral("seq"), seq}, {QStringLiteral("cipher"), cipher}}}};
                sent = true;
                if (operation == kReset) {
                    restoreSlot(QJsonObject{{QStringLiteral("data"), data}});
                } else if (operation == kReboot) {
                    rebootSlot(QJsonObject{{QStringLiteral("data"), data}});
                } else if (operation == kUpgradeToken) {
                    const kvRemoteSwitchSettingSysMain *sys = ui->m_System;
                    QJsonArray head;
                    const int headBytes = qMin(kUpgradeHeadBytes, sys->upgradeFileData.size());
                    for (int i = 0; i < headBytes; ++i)
                        head.append(int(quint8(sys->upgradeFileData.at(i))));
                    data.insert(QStringLiteral("file_name"), sys->upgradeFileName);
                    data.insert(QStringLiteral("file_size"), sys->upgradeFileSize);
                    data.insert(QStringLiteral("upgrade_head"), head);
                    upgradeSlot(QJsonObject{{QStringLiteral("data"), data}});
                } else {
                    sent = false;
                }
            }
        }
    }
    // An upgrade that cannot start leaves the page idle again.
    if (!sent && operation == kUpgradeToken)
        ui->m_System->stopSwUpgrade();
}

void kvRemoteSwitchSetting::sendChangePassword(QJsonObject obj) { post(QLatin1String(kPathUserSet), obj, kUserSet); }
void kvRemoteSwitchSetting::restoreSlot(QJsonObject obj) { post(QLatin1String(kPathReset), obj, kReset); }
void kvRemoteSwitchSetting::rebootSlot(QJsonObject obj) { post(QLatin1String(kPathReboot), obj, kReboot); }
void kvRemoteSwitchSetting::upgradeSlot(QJsonObject obj) { post(QLatin1String(kPathUpgradeToken), obj, kUpgradeToken); }

void kvRemoteSwitchSetting::AnalyseSwitchUpgrade(QJsonObject obj)
{
    if (!m_device || !m_device->m_httpObj)
        return;
    const QString token =
        obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("upgrade_token")).toString();
    m_device->m_httpObj->postFile(QLatin1String(kPathUpgradeFile), ui->m_System->upgradeFileData, token,
                                  kUpgradeFile, kUploadTimeoutSec);
}

void kvRemoteSwitchSetting::DownLoadLogSlot() { post(QLatin1String(kPathLogToken), QJsonObject(), kLogToken); }

void kvRemoteSwitchSetting::GetBoardEndLog(QJsonObject obj)
{
    const QString token = obj.value(QStringLiteral("x-download-token")).toString();
    if (token.isEmpty() || !m_device || !m_device->m_httpObj)
        return;
    m_device->m_httpObj->postAPI(QLatin1String(kPathLogDownload),
                                 (QStringLiteral("x-download-token:") + token).toLocal8Bit(), kLogDownload,
                                 kRequestTimeoutSec);
}

void kvRemoteSwitchSetting::DownLoadLogText(QJsonObject obj)
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::AnyFile;
    dialog.m_acceptMode = QFileDialog::AcceptSave;
    dialog.m_strFilter = QStringLiteral(".txt");
    dialog.showDialog();
    if (dialog.m_strFile.isEmpty())
        return;
    const QString path = kvswitchlook::savePath(dialog.m_strFile, QStringLiteral(".txt"));
    const QByteArray text = obj.value(QStringLiteral("download text")).toString().toUtf8();
    // Told as saved only once the whole log is on the disk; a log the disk
    // could not take leaves the file chosen as it was.
    const kvwritefolder::WholeFile written = kvwritefolder::writeWhole(path, text, kvwritefolder::Existing::Replace);
    if (written != kvwritefolder::WholeFile::Saved) {
        kvswitchlook::noticeText(kvwritefolder::notWrittenText(written, path, kMaintLogNotSaved), false);
        return;
    }
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(path, true, kMaintPathNoticeKind, false, kvswitchports::kNoticeMs, true);
}

void kvRemoteSwitchSetting::passwordChanged()
{
    kvswitchlook::notice(kMaintSaved, true);
    if (!m_device)
        return;
    const QString changed = ui->m_UserA->getPassword();
    if (changed != m_device->m_password) {
        m_device->m_password = changed;
        ui->m_UserA->setPassword(changed);
        // The system page confirms reset, reboot and upgrade against it.
        ui->m_System->setPassword(changed);
        loginCurDevice();
    }
    if (kvTreeModel *groups = Model_ServiceLocator::getGroupModel()) {
        if (kvGroupData *group = groups->getGroupByGrpID(m_device->m_groupId)) {
            group->setTreeItemName(m_device->m_name);
            groups->modGroup(group);
        }
    }
    storeDevice();
}
