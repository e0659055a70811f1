#pragma once
// A recorder session of the media simulator for the AI pages' live-picture
// tests: the simulated device streams a fixture H.264 through the real
// wrapper and network SDK into the session a device object holds.
#include "DeviceIteminfo.h"
#include "MediaSim.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvVendorDispatch.h"

#include <memory>

namespace aitest {

class LiveRecorder {
public:
    // Streams the fixture at the given size, a frame every 40 ms.
    LiveRecorder(const char *fixture, int width, int height)
    {
        facts.channels = 4;
        facts.device_type = 1;
        device = std::make_unique<kvwraptest::WrapperTestDevice>(facts);
        media = std::make_unique<devsim::MediaDevice>(device->sim());
        media->set_live_pace_us(40000);
        media->script_live(devsim::load_video_fixture(devsim::fixture_path(fixture), false, width, height), 1 << 20);
    }
    ~LiveRecorder()
    {
        detach();
        media->stop();
    }
    // Gives dev a session logged in to the simulated recorder; false when the login failed.
    bool attach(DeviceIteminfo *dev)
    {
        owner = dev;
        dev->m_conn = devBase::createDev(0);
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, dev->m_conn->m_devHandle);
        dev->m_conn->m_devHandle = device->login();
        return dev->m_conn->m_devHandle != nullptr;
    }
    // Ends the session (before the device object goes).
    void detach()
    {
        if (!owner || !owner->m_conn)
            return;
        devBase *conn = owner->m_conn;
        owner->m_conn = nullptr;
        conn->m_devHandle = nullptr; // the simulator's fixture ends the wrapper device
        devBase::destroyDev(&conn);
    }

    kvwraptest::DeviceFacts facts;
    std::unique_ptr<kvwraptest::WrapperTestDevice> device;
    std::unique_ptr<devsim::MediaDevice> media;
    DeviceIteminfo *owner = nullptr;
};

} // namespace aitest
