#include "kvDeviceConfigModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "X25519EncDec.h"
#include "httpObj.h"
#include "kvVerifyPassWord.h"
#include "useRecoverPwdInfo.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QPointer>

namespace {

constexpr int kConfigCentred = Qt::AlignCenter;
constexpr int kTextPasswordTitle = 1664;
constexpr int kHttpOk = 200;
const QString kSaltPath = QStringLiteral("/API/Maintenance/TransKey/Get");
const QString kImportPath = QStringLiteral("/API/Maintenance/ParamManagement/Set");

} // namespace

kvDeviceConfigModel::kvDeviceConfigModel(QObject *parent) : QAbstractTableModel(parent), m_x25519(createX25519())
{
    m_titles << LoadStringFromID(154) << LoadStringFromID(480) << LoadStringFromID(265);
}

kvDeviceConfigModel::~kvDeviceConfigModel()
{
    if (m_x25519)
        destroyX25519(m_x25519);
}

int kvDeviceConfigModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int kvDeviceConfigModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant kvDeviceConfigModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kConfigCentred;
    if (role != Qt::DisplayRole || index.row() >= m_rows.size())
        return QVariant();
    const DevConfigItem &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return row.device ? row.device->m_name : QString();
    case 2:
        return getDeviceStatus(row.status);
    default:
        return QVariant();
    }
}

QVariant kvDeviceConfigModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole || section >= m_titles.size())
        return QVariant();
    return section < 0 ? QString() : m_titles.at(section);
}

Qt::ItemFlags kvDeviceConfigModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() <= 2)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QString kvDeviceConfigModel::getDeviceStatus(int status) const
{
    switch (status) {
    case StatusPasswordMismatch:
        return LoadStringFromID(1672);
    case StatusFailed:
        return LoadStringFromID(928);
    case StatusRunning:
        return LoadStringFromID(2855);
    case StatusImported:
        return LoadStringFromID(923);
    default:
        return LoadStringFromID(2880);
    }
}

void kvDeviceConfigModel::setdevicelist(const QList<DeviceIteminfo *> &devices)
{
    beginResetModel();
    for (DeviceIteminfo *device : devices)
        m_rows << DevConfigItem{device, StatusListed};
    endResetModel();
}

void kvDeviceConfigModel::CheckDevice(const QString &filePath)
{
    // No preset password: the asker hands back whatever was entered.
    auto *asker = new kvVerifyPassWord(nullptr, 1);
    QPointer<kvVerifyPassWord> guard(asker);
    Dialog_Base dialog(asker, LoadStringFromID(kTextPasswordTitle), nullptr, true, 0);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) != 1 || !guard || !guard->m_bAccepted)
        return;
    const QString entered = guard->m_password;
    m_filePath = filePath;
    beginResetModel();
    for (DevConfigItem &row : m_rows) {
        if (row.device && entered == row.device->loginPassword()) {
            row.status = StatusRunning;
            getPasswordKey(row.device);
        } else {
            row.status = StatusPasswordMismatch;
        }
    }
    endResetModel();
}

void kvDeviceConfigModel::getPasswordKey(DeviceIteminfo *device)
{
    if (!device)
        return;
    // Unique: a second import must not deliver each reply twice.
    connect(device, &DeviceIteminfo::SendDeviceConfig, this, &kvDeviceConfigModel::analysisDeviceInfo,
            Qt::UniqueConnection);
    if (!device->m_httpObj)
        return;
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_salt")}}}}};
    device->m_httpObj->postAPI(kSaltPath, body, kSaltRequest, kRequestTimeoutSec, -1);
}

void kvDeviceConfigModel::setDeviceStatus(DeviceIteminfo *device, int status)
{
    for (DevConfigItem &row : m_rows) {
        if (row.device == device)
            row.status = status;
    }
}

void kvDeviceConfigModel::analysisDeviceInfo(int type, QJsonObject reply, int failed)
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (!device)
        return;
    const int httpStatus = reply.value(QStringLiteral("htt_status")).toInt();
    qInfo() << "parameter import reply" << type << "from" << device->m_name << "HTTP" << httpStatus << "failed" << failed;
    beginResetModel();
    if (failed != 0 || httpStatus != kHttpOk) {
        setDeviceStatus(device, StatusFailed);
    } else if (type == kSaltRequest) {
        ImportFile(device, reply);
    } else if (type == kImportRequest) {
        const QString state = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("state")).toString();
        setDeviceStatus(device, state == QLatin1String("Failed") ? StatusFailed : StatusImported);
    }
    endResetModel();
}

void kvDeviceConfigModel::ImportFile(DeviceIteminfo *device, const QJsonObject &saltReply)
{
    if (!device)
        return;
    const QJsonArray keys =
        saltReply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray();
    // Without a salt the only proof would be the password itself: send nothing.
    if (keys.isEmpty()) {
        setDeviceStatus(device, StatusFailed);
        return;
    }
    const QJsonObject key = keys.first().toObject();
    const int seq = key.value(QStringLiteral("seq")).toInt();
    const int iterations = key.value(QStringLiteral("iter")).toInt();
    useRecoverPwdInfo salt;
    salt.setSalt(key.value(QStringLiteral("key")).toString().toStdString(), seq, iterations, true);
    const std::string cipher = salt.enc_salt(device->loginPassword().toStdString(), true);
    if (cipher.empty()) {
        // A salt of the wrong size or an iteration count the helper refuses.
        setDeviceStatus(device, StatusFailed);
        return;
    }
    QJsonObject data{{QStringLiteral("base_secondary_authentication"),
                      QJsonObject{{QStringLiteral("seq"), seq},
                                  {QStringLiteral("cipher"), QString::fromStdString(cipher)}}}};

    // Only read: a read-only parameter file imports as well.
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::string bytes = file.readAll().toStdString();
    std::string encoded;
    if (!base64_encode(m_x25519, bytes, encoded))
        return;
    data.insert(QStringLiteral("param"), QString::fromStdString(encoded));
    if (!device->m_httpObj)
        return;
    qInfo() << "parameter import to" << device->m_name << "key seq" << seq;
    device->m_httpObj->postAPI(kImportPath,
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                               kImportRequest, kRequestTimeoutSec, -1);
}
