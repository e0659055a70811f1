#include "KvPrivateUpgrade.h"

#include "KvNetMediaTools.h"
#include "KvUpgradeCodes.h"

#include <QDebug>
#include <QPointer>

using namespace kvupgrade;

namespace {
KvPrivateUpgrade::ConnectionResolver &resolver()
{
    static KvPrivateUpgrade::ConnectionResolver r;
    return r;
}
} // namespace

void KvPrivateUpgrade::setConnectionResolver(ConnectionResolver r) { resolver() = std::move(r); }

KvPrivateUpgrade::KvPrivateUpgrade(QObject *parent) : KvFirmwareUpgrader(parent) {}

KvPrivateUpgrade::~KvPrivateUpgrade() { stop(); }

void KvPrivateUpgrade::start(const uchar *data, qint64 size)
{
    Q_UNUSED(data);
    Q_UNUSED(size);
    stop();
    void *connection = (m_info.sdkHandle && resolver()) ? resolver()(m_info.sdkHandle) : nullptr;
    if (!connection) {
        emit upgradeStatus(m_info.number, OtherFailure);
        return;
    }
    const QByteArray path = filePath().toUtf8();
    KvNetRemoteUpgradeParamEx param{};
    param.path = path.constData();
    param.callback = &KvPrivateUpgrade::RemoteUpgradeCallback;
    param.user = this;
    param.type = m_info.fileType;
    param.pause_ms = m_info.timeSleep;
    m_handle = KvNetStartRemoteUpgradeEx(connection, &param);
    qDebug() << "media upgrade timesleep:" << m_info.timeSleep << "filetype:" << m_info.fileType
             << "started:" << (m_handle != nullptr);
    // A session the SDK refused sends no status ever: without this result
    // the device would wait for its upgrade until the operator stops it.
    if (!m_handle)
        emit upgradeStatus(m_info.number, OtherFailure);
}

void KvPrivateUpgrade::stop()
{
    ++m_generation;
    if (m_handle)
        KvNetStopRemoteUpgrade(&m_handle);
    m_handle = nullptr;
}

void KvPrivateUpgrade::RemoteUpgradeCallback(unsigned int code, void *data, void *user)
{
    auto *self = static_cast<KvPrivateUpgrade *>(user);
    if (!self)
        return;
    int value = 0;
    if (code == kSdkPercent) {
        value = int(reinterpret_cast<intptr_t>(data));
    } else if (code == kSdkIpcPercent && data) {
        // The SDK hands a camera report here; its per-cent value is the progress.
        value = static_cast<const KvNetUpgradeIpcReport *>(data)->percent;
    }
    const unsigned generation = self->m_generation.load();
    // The driver lives on the GUI thread: the report goes there, and is
    // dropped with the driver if it is gone by then.
    QMetaObject::invokeMethod(
        self, [self, code, value, generation] { self->report(code, value, generation); }, Qt::QueuedConnection);
}

void KvPrivateUpgrade::report(unsigned code, int value, unsigned generation)
{
    if (generation != m_generation.load())
        return;
    if (isSdkProgress(code))
        emit currentProgress(m_info.number, value);
    else
        emit upgradeStatus(m_info.number, codeForSdk(code));
}
