#pragma once
// A device session handle (kvDev) logged in through the real wrapper and
// network SDK to the simulated device on loopback. The events the handle
// posts are collected by a TestReceiver on the test thread; alarm handovers
// and alarm-state refreshes by a recording alarm processor.
#include "KvAlarmProcessor.h"
#include "KvAudioDevice.h"
#include "KvCustomEvent.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "MediaSim.h"
#include "RecordingProcessor.h"
#include "TestReceiver.h"
#include "WrapperTestDevice.h"
#include "devBase.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kve2e {

constexpr int kWaitMs = 10000;
constexpr quint64 kDevId = 77;

// The "success" status of a media-port login to the simulator, as the
// wrapper writes it.
inline std::string mediaSuccessText(quint16 port)
{
    const std::string p = std::to_string(port);
    return "{\n\t\"info\" : \n\t{\n\t\t\"ip\" : \"127.0.0.1\",\n\t\t\"isApiDev\" : false,\n\t\t\"port\" : " + p +
           ",\n\t\t\"protocol\" : \"media\",\n\t\t\"real_ip_or_id\" : \"127.0.0.1\",\n\t\t\"real_port\" : " + p +
           "\n\t},\n\t\"status\" : \"success\"\n}";
}


// What the simulated device says about itself: three channels, two of them
// analogue, device type 1 (a recorder, so the channel messages are sent).
inline kvwraptest::DeviceFacts recorderFacts()
{
    kvwraptest::DeviceFacts facts;
    facts.channels = 3;
    facts.analog_channels = 2;
    facts.device_type = 1;
    return facts;
}

class SessionE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::setVideoRendererFactory(&renderers);
        kv::setAudioBackend(&audio);
        kvSetAlarmProcessor(&processor);
    }
    void TearDown() override
    {
        destroyDev();
        media.stop();
        kvSetAlarmProcessor(nullptr);
        kv::setVideoRendererFactory(nullptr);
        kv::setAudioBackend(nullptr);
        QCoreApplication::processEvents();
    }

    // createDev + startConnect with the simulator's login text (plus `extra`
    // members). Returns startConnect's result.
    int startConnect(const std::string &extra = std::string())
    {
        if (!dev)
            dev = devBase::createDev(0);
        const std::string json = device.login_json(extra);
        _Connect_Params_ p;
        p.receiver = &receiver;
        p.user = &connectUser;
        p.json = json.c_str();
        p.devId = kDevId;
        return dev->startConnect(p);
    }
    // Logs in and waits for the success status (event 1000).
    bool login()
    {
        if (startConnect() != 0)
            return false;
        return waitForStatus("\"status\" : \"success\"");
    }
    void destroyDev()
    {
        if (dev) {
            devBase *handle = dev;
            devBase::destroyDev(&handle);
            dev = nullptr;
        }
    }

    // Texts (the `data` copies) of the events of one type, in arrival order.
    std::vector<std::string> texts(int type) const
    {
        std::vector<std::string> out;
        for (const SeenEvent &e : receiver.ofType(type))
            out.push_back(e.data.toStdString());
        return out;
    }
    bool waitForEvent(int type, const std::string &part = std::string(), int timeoutMs = kWaitMs)
    {
        return kvtest::waitUntil(
            [&] {
                for (const std::string &t : texts(type))
                    if (t.find(part) != std::string::npos)
                        return true;
                return false;
            },
            timeoutMs);
    }
    bool waitForStatus(const std::string &part) { return waitForEvent(kvevent::ConnectStatus, part); }
    // Lets the SDK's threads run and delivers what they posted meanwhile
    // (for "nothing more arrives" checks).
    void settle(int ms = 400) { kvtest::waitUntil([] { return false; }, ms); }

    size_t picturesIn(void *window) const
    {
        size_t n = 0;
        for (const auto &p : renderers.pictures())
            if (p.window == window)
                ++n;
        return n;
    }
    size_t registeredSessions() const
    {
        QMutexLocker lock(&devBase::m_mutex);
        return size_t(devBase::m_previews.size());
    }

    kv::NullVideoRendererFactory renderers;
    kv::NullAudioBackend audio{1u << 24};
    RecordingProcessor processor;
    TestReceiver receiver;
    int connectUser = 0;
    kvwraptest::WrapperTestDevice device{recorderFacts()};
    devsim::MediaDevice media{device.sim()};
    kvDev *dev = nullptr;
};

} // namespace kve2e
