#pragma once
// A window's wait for the new session of the device whose stream it plays.
#include <QObject>
#include <QPointer>

#include <functional>

class DeviceIteminfo;

// When a device's session is replaced (DeviceIteminfo::replacesSession() at
// its DevLogout: an edit of the device, the new login after the device ended
// the session, a refused login that awaits the operator's next edit), a
// window that plays one of its streams ends that stream with the old session
// but keeps its channel and its place, and waits here: `resume` runs once the
// device is logged in again, on the new session. A logout for good, or the
// window letting its channel go, ends the wait unanswered (cancel()).
class KvSessionWait : public QObject {
    Q_OBJECT
public:
    KvSessionWait(QObject *parent, std::function<void()> resume);
    ~KvSessionWait() override;
    // The whole device's logout under way is followed by a new session.
    static bool newSessionFollows(const DeviceIteminfo *device, int channel);
    void begin(DeviceIteminfo *device);
    void cancel();
    bool waiting() const { return !m_device.isNull(); }

private:
    void onStatus();

    QPointer<DeviceIteminfo> m_device;
    QMetaObject::Connection m_link;
    std::function<void()> m_resume;
};
