#include "KvUpgradeRequests.h"

#include "KvUpgradeCodes.h"
#include "batchUpgrade.h"
#include "useRecoverPwdInfo.h"

namespace kvupgrade {

const char kTransKeyPath[] = "/API/Maintenance/TransKey/Get";
const char kTokenPath[] = "/API/Maintenance/SystemUpgrade/Token";
const char kUploadPath[] = "/API/Maintenance/SystemUpgrade/Upgrade";
const char kSwitchTokenPath[] = "/API/switch/Maintenance/SystemUpgrade/Token";
const char kSwitchUploadPath[] = "/API/switch/Maintenance/SystemUpgrade/Upgrade";

QJsonObject transKeyBody()
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("data"),
                        QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_salt")}}}}};
}

bool makeProof(bool passwordEnc, const QJsonArray &keyList, const QString &password, Proof *proof)
{
    *proof = Proof();
    if (!passwordEnc) {
        proof->password = password;
        return true;
    }
    if (keyList.isEmpty())
        return false;
    const QJsonObject first = keyList.first().toObject();
    const int seq = first.value(QStringLiteral("seq")).toInt();
    useRecoverPwdInfo salt;
    salt.setSalt(first.value(QStringLiteral("key")).toString().toStdString(), seq,
                 first.value(QStringLiteral("iter")).toInt(), true);
    const std::string cipher = salt.enc_salt(password.toStdString(), true);
    if (cipher.empty())
        return false;
    proof->salted = true;
    proof->saltForm = QJsonObject{{QStringLiteral("seq"), seq},
                                  {QStringLiteral("cipher"), QString::fromStdString(cipher)}};
    return true;
}

QJsonObject tokenData(const QString &fileName, qint64 fileSize, const QJsonArray &head, const Proof &proof)
{
    QJsonObject data{{QStringLiteral("file_name"), fileName},
                     {QStringLiteral("file_size"), double(fileSize)},
                     {QStringLiteral("upgrade_head"), head}};
    if (proof.salted)
        data.insert(QStringLiteral("base_secondary_authentication"), proof.saltForm);
    else
        data.insert(QStringLiteral("secondary_authentication"), proof.password);
    return data;
}

int tokenRequest(const _UPGRADE_DEV_INFO &info, const QString &fileName, const uchar *bytes, qint64 size,
                 const QJsonArray &keyList, QJsonObject *data)
{
    if (size < kHeadBytes || !bytes)
        return FileError;
    Proof proof;
    // The device wants the salt form and gave no usable salt.
    if (!makeProof(info.passwordEnc, keyList, info.password, &proof))
        return NotSupported;
    *data = tokenData(fileName, size, KvFirmwareUpgrader::upgradeHead(bytes, size), proof);
    return 0;
}

} // namespace kvupgrade
