#pragma once
// Why a device being added did not come on line while its add dialog waited
// for it: a login that failed because its host name did not resolve (not
// known to the name server, or no answer from it) is told with the name, in
// place of the bare failure. The cause seen stays through the retries that
// are still looking the name up, and goes with an attempt that reached the
// device.
#include "DeviceIteminfo.h"

#include <QString>

class Widget_Device_AddWaitCause {
public:
    // A status the waited-for device reported (webConnectstatus).
    void seen(const DeviceIteminfo &device, int status)
    {
        if (device.hostNameUnresolved())
            m_cause = device.getDevLoginStatus();
        else if (status != kConnecting)
            m_cause.clear();
    }
    // The cause to say when the wait ends, empty when it was none of these.
    // The name may break after its dots: a long one wraps in the message
    // instead of running past its edge.
    QString text(const DeviceIteminfo *device) const
    {
        QString cause = device && device->hostNameUnresolved() ? device->getDevLoginStatus() : m_cause;
        if (device && !device->m_address.isEmpty()) {
            QString breakable = device->m_address;
            breakable.replace(QLatin1Char('.'), QStringLiteral(".\u200B"));
            cause.replace(device->m_address, breakable);
        }
        return cause;
    }
    void clear() { m_cause.clear(); }

private:
    static constexpr int kConnecting = 0;
    QString m_cause;
};
