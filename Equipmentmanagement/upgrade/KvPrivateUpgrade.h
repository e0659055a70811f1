#pragma once
// Firmware upgrade through the network SDK's remote-upgrade session on the
// device's open media-port connection: the SDK reads and sends the file; its
// status callbacks become this driver's signals on the GUI thread.
#include "batchUpgrade.h"

#include <atomic>
#include <functional>

class KvPrivateUpgrade : public KvFirmwareUpgrader {
    Q_OBJECT
public:
    explicit KvPrivateUpgrade(QObject *parent = nullptr);
    ~KvPrivateUpgrade() override;

    void setInfo(const _UPGRADE_DEV_INFO &info) override { m_info = info; }
    void start(const uchar *data, qint64 size) override;
    // Ends the session; waits until the SDK's transfer task has ended, and
    // drops reports of the session that are still queued.
    void stop() override;

    bool running() const { return m_handle != nullptr; }

    // The network SDK connection of the wrapper's device handle, or null;
    // installed at start-up by the layer that owns the wrapper's devices.
    using ConnectionResolver = std::function<void *(void *sdkHandle)>;
    static void setConnectionResolver(ConnectionResolver resolver);

    // The SDK's status callback (its own thread); user is the driver.
    static void RemoteUpgradeCallback(unsigned int code, void *data, void *user);

private:
    void report(unsigned code, int value, unsigned generation);

    _UPGRADE_DEV_INFO m_info;
    void *m_handle = nullptr;
    // Counts sessions: a queued report of an older session is dropped.
    std::atomic<unsigned> m_generation{0};
};
