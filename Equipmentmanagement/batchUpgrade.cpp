#include "batchUpgrade.h"

namespace {
batchUpgrade::Factory &factory()
{
    static batchUpgrade::Factory f;
    return f;
}
constexpr int kProtocolHttp = 0;
} // namespace

void batchUpgrade::setUpgraderFactory(Factory f) { factory() = std::move(f); }

batchUpgrade::batchUpgrade(QObject *parent) : QObject(parent) {}

batchUpgrade::~batchUpgrade() { closeFile(); }

void batchUpgrade::setUpgradeInfo(const _UPGRADE_DEV_INFO &info)
{
    m_info = info;
    if (!m_upgrader || m_upgraderProtocol != info.protocol) {
        delete m_upgrader;
        m_upgrader = nullptr;
        m_upgraderProtocol = -1;
        if (factory())
            m_upgrader = factory()(info.protocol, this);
        if (!m_upgrader) {
            emit upgradeStatus(info.devId, kNoUpgrader);
            return;
        }
        m_upgraderProtocol = info.protocol;
        connect(m_upgrader, &KvFirmwareUpgrader::upgradeStatus, this, &batchUpgrade::upgradeStatus);
        connect(m_upgrader, &KvFirmwareUpgrader::currentProgress, this, &batchUpgrade::currentProgress);
    }
    m_upgrader->setInfo(info);
}

bool batchUpgrade::setUpgradeFile(const QString &path)
{
    closeFile();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() <= 0)
        return false;
    m_map = m_file.map(0, m_file.size());
    return m_map != nullptr;
}

void batchUpgrade::setHttpUpgradeRate(int bytes)
{
    if (m_upgrader && m_upgraderProtocol == kProtocolHttp)
        m_upgrader->setSendBuffer(bytes);
}

void batchUpgrade::startUpgrade()
{
    if (m_upgrader && m_map)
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
