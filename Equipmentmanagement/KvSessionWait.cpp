#include "KvSessionWait.h"

#include "DeviceIteminfo.h"

KvSessionWait::KvSessionWait(QObject *parent, std::function<void()> resume)
    : QObject(parent), m_resume(std::move(resume))
{
}

KvSessionWait::~KvSessionWait() { cancel(); }

bool KvSessionWait::newSessionFollows(const DeviceIteminfo *device, int channel)
{
    return device && channel == -1 && device->replacesSession();
}

void KvSessionWait::begin(DeviceIteminfo *device)
{
    if (device == m_device && m_link)
        return;
    cancel();
    if (!device)
        return;
    m_device = device;
    m_link = connect(device, &DeviceIteminfo::sendConnectStatus, this, &KvSessionWait::onStatus);
}

void KvSessionWait::cancel()
{
    if (m_link)
        disconnect(m_link);
    m_link = QMetaObject::Connection();
    m_device.clear();
}

void KvSessionWait::onStatus()
{
    if (!m_device || !m_device->isLoggedIn())
        return;
    cancel();
    if (m_resume)
        m_resume();
}
