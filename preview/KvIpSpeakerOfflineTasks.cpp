// Broadcasts cut short by their speaker going offline.
#include "KvIpSpeakerFacade.h"

#include "KvEquipmentModel.h"
#include "KvPreview.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideo.h"

#include <QCoreApplication>

namespace {
constexpr int kSpeakerDeviceType = 1000;
} // namespace

ipspeakerOfflineTaskManager *ipspeakerOfflineTaskManager::getOfflineManager()
{
    static QPointer<ipspeakerOfflineTaskManager> s_ipspeakerOfflineTaskManager;
    if (!s_ipspeakerOfflineTaskManager) {
        s_ipspeakerOfflineTaskManager = new ipspeakerOfflineTaskManager;
        s_ipspeakerOfflineTaskManager->setDevicesModel(Model_ServiceLocator::getDevicesModel());
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, s_ipspeakerOfflineTaskManager, &QObject::deleteLater);
    }
    return s_ipspeakerOfflineTaskManager;
}

void ipspeakerOfflineTaskManager::setDevicesModel(KvEquipmentModel *devices)
{
    if (m_devices)
        disconnect(m_devices, nullptr, this, nullptr);
    m_devices = devices;
    if (!devices)
        return;
    connect(devices, &KvEquipmentModel::devConnectStatusChange, this,
            &ipspeakerOfflineTaskManager::speakerConnectStatusChange);
    connect(devices, &KvEquipmentModel::delDevForVMSOpReq, this, &ipspeakerOfflineTaskManager::speakerDelete);
}

void ipspeakerOfflineTaskManager::insertOfflineTask(const offLineTask &task)
{
    m_tasks.append(task);
    if (task.window)
        connect(task.window.data(), &QObject::destroyed, this, &ipspeakerOfflineTaskManager::videoDelete);
}

void ipspeakerOfflineTaskManager::implementOfflineTask()
{
    if (m_tasks.isEmpty() || PreviewVideo::m_nOpenTalk > 0 || KvPreview::s_bOpenDevTalk)
        return;
    for (int i = 0; i < m_tasks.size();) {
        const offLineTask task = m_tasks.at(i);
        if (task.speaker && !task.speaker->isOnlineDev()) {
            ++i;
            continue;
        }
        m_tasks.removeAt(i);
        // A window that went, shows another channel or is hidden drops it.
        PreviewVideo *window = task.window.data();
        if (!task.speaker || !window || window->channel() != task.channel || !window->isVisible())
            continue;
        KvVideoscreenVoiceEditWidget::s_BroadcastInfo = task.info;
        window->openOrCloseVoiceBroadcast(task.info);
        return;
    }
}

void ipspeakerOfflineTaskManager::speakerConnectStatusChange(quint64 id)
{
    DeviceIteminfo *device = m_devices ? m_devices->getDevItemByID(id) : nullptr;
    if (device && device->m_devType == kSpeakerDeviceType && device->isOnlineDev())
        implementOfflineTask();
}

void ipspeakerOfflineTaskManager::speakerDelete(quint64 id)
{
    DeviceIteminfo *device = m_devices && !m_tasks.isEmpty() ? m_devices->getDevItemByID(id) : nullptr;
    if (!device || device->m_devType != kSpeakerDeviceType)
        return;
    for (int i = m_tasks.size() - 1; i >= 0; --i)
        if (m_tasks.at(i).speaker == device)
            m_tasks.removeAt(i);
}

void ipspeakerOfflineTaskManager::videoDelete(QObject *video)
{
    // Compared by address only: the window is being destroyed. A widget
    // announces it while its guarded pointers still hold it, other objects
    // after they are cleared: both go.
    for (int i = m_tasks.size() - 1; i >= 0; --i) {
        const QPointer<PreviewVideo> &window = m_tasks.at(i).window;
        if (!window || static_cast<QObject *>(window.data()) == video)
            m_tasks.removeAt(i);
    }
}
