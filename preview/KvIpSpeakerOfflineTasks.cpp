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
    // The guarded pointer turns null once deleteLater has destroyed the manager, so a later call
    // makes a new one instead of returning a dangling pointer.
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
    // Disconnecting first keeps the previous model from still driving this queue, and keeps a
    // model that is set twice from running each slot twice per signal. Passing null only detaches.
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
    m_tasks.last().windowKey = nullptr;
    if (PreviewVideo *window = task.window.data()) {
        m_tasks.last().windowKey = window;
        // Two tasks of one window share a single connection; one videoDelete call removes both, as
        // it scans the whole list.
        connect(window, &QObject::destroyed, this, &ipspeakerOfflineTaskManager::videoDelete,
                Qt::UniqueConnection);
    }
}

void ipspeakerOfflineTaskManager::implementOfflineTask()
{
    if (m_tasks.isEmpty() || PreviewVideo::m_nOpenTalk > 0 || KvPreview::s_bOpenDevTalk)
        return;
    // The index moves only past tasks that stay. With an offline speaker, then a hidden window,
    // then a ready window: the first is skipped (i = 1), the second is removed (i stays 1), the
    // third now sits at 1, is removed and resumed, and only the first is left.
    for (int i = 0; i < m_tasks.size();) {
        // A copy, because removeAt below would leave a reference into the list dangling.
        const offLineTask task = m_tasks.at(i);
        if (task.speaker && !task.speaker->isOnlineDev()) {
            ++i;
            continue;
        }
        // Taken out before the window is called, so a task inserted during that call joins a list
        // that no longer holds this one.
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
    // The id is resolved through the model, so the device must still be found there when the
    // deletion is announced; with an empty queue the lookup is spared.
    DeviceIteminfo *device = m_devices && !m_tasks.isEmpty() ? m_devices->getDevItemByID(id) : nullptr;
    if (!device || device->m_devType != kSpeakerDeviceType)
        return;
    // Walking backwards lets removeAt shift only entries already checked.
    for (int i = m_tasks.size() - 1; i >= 0; --i)
        if (m_tasks.at(i).speaker == device)
            m_tasks.removeAt(i);
}

void ipspeakerOfflineTaskManager::videoDelete(QObject *video)
{
    // Compared by the address taken at insertion: the window is being
    // destroyed and its guarded pointer must not be read as a window. A
    // widget announces it while its guarded pointers still hold it, other
    // objects after they are cleared: both go.
    for (int i = m_tasks.size() - 1; i >= 0; --i) {
        const offLineTask &task = m_tasks.at(i);
        if (task.window.isNull() || task.windowKey == video)
            m_tasks.removeAt(i);
    }
}
