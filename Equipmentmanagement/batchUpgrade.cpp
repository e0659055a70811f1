#include "batchUpgrade.h"

#include "KvUpgradeCodes.h"

#include <QFileInfo>

namespace {
batchUpgrade::Factory &factory()
{
    static batchUpgrade::Factory f;
    return f;
}
constexpr int kProtocolHttp = 0;
} // namespace

KvFirmwareUpgrader::KvFirmwareUpgrader(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<kvupgrade::UpgradeStatusCode>("UpgradeStatusCode");
}

void KvFirmwareUpgrader::setFilePath(const QString &path) { m_filePath = path; }

QString KvFirmwareUpgrader::fileName() const { return QFileInfo(m_filePath).fileName(); }

QJsonArray KvFirmwareUpgrader::upgradeHead(const uchar *data, qint64 size)
{
    QJsonArray head;
    if (!data || size < kvupgrade::kHeadBytes)
        return head;
    for (int i = 0; i < kvupgrade::kHeadBytes; ++i)
        head.append(int(data[i]));
    return head;
}

void batchUpgrade::setUpgraderFactory(Factory f) { factory() = std::move(f); }

batchUpgrade::batchUpgrade(QObject *parent) : QObject(parent) {}

batchUpgrade::~batchUpgrade()
{
    if (m_upgrader)
        m_upgrader->stop();
    delete m_upgrader;
    m_upgrader = nullptr;
    closeFile();
}

void batchUpgrade::setUpgradeInfo(const _UPGRADE_DEV_INFO &info)
{
    m_info = info;
    if (m_upgrader)
        m_upgrader->stop();
    if (!m_upgrader || m_upgraderProtocol != info.upgradeType) {
        delete m_upgrader;
        m_upgrader = nullptr;
        m_upgraderProtocol = -1;
        if (factory())
            m_upgrader = factory()(info.upgradeType, this);
        if (!m_upgrader) {
            emit upgradeStatus(info.number, kNoUpgrader);
            return;
        }
        m_upgraderProtocol = info.upgradeType;
        connect(m_upgrader, &KvFirmwareUpgrader::upgradeStatus, this, &batchUpgrade::upgradeStatus);
        connect(m_upgrader, &KvFirmwareUpgrader::currentProgress, this, &batchUpgrade::currentProgress);
    }
    m_upgrader->setInfo(info);
}

bool batchUpgrade::setUpgradeFile(const QString &path)
{
    if (m_map && m_upgrader)
        m_upgrader->stop();
    closeFile();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() < kvupgrade::kHeadBytes) {
        closeFile();
        return false;
    }
    m_map = m_file.map(0, m_file.size());
    if (!m_map) {
        closeFile();
        return false;
    }
    if (m_upgrader)
        m_upgrader->setFilePath(path);
    return true;
}

void batchUpgrade::umapFile()
{
    closeFile();
}

void batchUpgrade::setHttpUpgradeRate(int bytes)
{
    if (m_upgrader && m_upgraderProtocol == kProtocolHttp)
        m_upgrader->setSendBuffer(bytes);
}

void batchUpgrade::startUpgrade()
{
    if (!m_upgrader)
        return;
    if (!m_map) {
        emit upgradeStatus(m_info.number, kvupgrade::FileError);
        return;
    }
    m_upgrader->setFilePath(m_file.fileName());
    m_upgrader->start(m_map, m_file.size());
}

void batchUpgrade::stopUpgrade()
{
    if (m_upgrader)
        m_upgrader->stop();
}

void batchUpgrade::closeFile()
{
    if (m_map) {
        m_file.unmap(m_map);
        m_map = nullptr;
    }
    if (m_file.isOpen())
        m_file.close();
}
