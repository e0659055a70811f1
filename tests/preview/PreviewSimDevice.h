#pragma once
// A device object of the live view logged in to the simulated recorder
// through the real session layer, with its channel nodes (the Xvfb tests,
// the client process test and bench/live_windows use it).
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "talk_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>

#include <cstring>
#include <memory>
#include <vector>

namespace pvsim {

// What the simulated recorder says about itself.
inline kvwraptest::DeviceFacts recorderFacts(int channels)
{
    kvwraptest::DeviceFacts f;
    f.channels = channels;
    f.device_type = 1;
    return f;
}

class LoginReceiver : public QObject {
public:
    bool loggedIn = false;

protected:
    void customEvent(QEvent *e) override
    {
        if (e->type() != QEvent::Type(kvevent::ConnectStatus))
            return;
        auto *d = static_cast<QDevDataEvent *>(e);
        if (d->data && std::strstr(d->data, "\"status\" : \"success\""))
            loggedIn = true;
    }
};

// A recorder device object whose session handle is logged in to the
// simulator, and its channels 0..n-1 (ids 101.., online).
struct SimDevice {
    LoginReceiver receiver;
    std::unique_ptr<DeviceIteminfo> dev;
    std::vector<std::unique_ptr<kvChannelData>> channels;

    bool login(kvwraptest::WrapperTestDevice &sim, int n, int timeoutMs) { return login(sim.login_json(), n, timeoutMs); }

    // The same with the login text of a simulator in another process.
    bool login(const std::string &json, int n, int timeoutMs)
    {
        kvDev *conn = devBase::createDev(0);
        dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_conn = conn; // the device object ends the session handle
        _Connect_Params_ p;
        p.receiver = &receiver;
        p.json = json.c_str();
        p.devId = 1;
        if (conn->startConnect(p) != 0)
            return false;
        QElapsedTimer t;
        t.start();
        while (!receiver.loggedIn && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        dev->m_id = 1;
        dev->m_name = QStringLiteral("simulated recorder");
        dev->m_devType = 1;
        dev->m_channelNum = uint(n);
        dev->m_factoryType = 6;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_paramWrap = new KvDevParamWrap(dev.get());
        QJsonObject reply;
        dev->m_paramWrap->init(1, reply, 0, false);
        for (int i = 0; i < n; ++i) {
            auto ch = std::make_unique<kvChannelData>();
            ch->setID(quint64(101 + i));
            ch->setDeviceID(1);
            ch->setNO(quint64(i));
            ch->setTreeItemName(QStringLiteral("camera %1").arg(i + 1));
            ch->setPreviewStatus(1, false);
            dev->m_channels << ch.get();
            channels.push_back(std::move(ch));
        }
        return receiver.loggedIn;
    }

    // The device object's own login data set to the simulator's media port,
    // so that a logout and login of the device object (Edit Device and Save)
    // reach it as the client's does.
    void addressAt(kvwraptest::WrapperTestDevice &sim)
    {
        kvwraptest::set_device_login(*dev, sim);
    }
};

// How many talks the simulated recorder was asked to open, of every kind.
inline size_t talksAsked(kvwraptest::WrapperTestDevice &sim)
{
    size_t n = 0;
    for (const std::uint16_t main : {kvnet::main_talk_old, kvnet::main_talk_half_duplex, kvnet::main_talk_full_duplex,
                                     kvnet::main_talk_analog})
        n += kvwraptest::received_of(sim.sim(), main).size();
    return n;
}

} // namespace pvsim
