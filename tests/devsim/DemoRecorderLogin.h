#pragma once
// The demo's recorder on the simulator, logged in as the client logs in: the
// base of the tests that read and save its settings pages through the
// client's parameter pages.
#include "DemoRecorder.h"
#include "MediaSim.h"
#include "WrapperTestDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace devsim {

class DemoRecorderLogin : public ::testing::Test {
protected:
    static constexpr int kChannels = 4;

    static kvwraptest::DeviceFacts facts()
    {
        kvwraptest::DeviceFacts f;
        f.channels = kChannels;
        f.device_type = 1;
        return f;
    }
    void SetUp() override
    {
        device.login_json(); // starts the simulator
        std::string error;
        ASSERT_TRUE(recorder.load(fixture_path("demo"), &error)) << error;
        recorder.answer_logins(kvwraptest::login_reply_payload(facts()));
        handle = device.login();
        ASSERT_NE(handle, nullptr) << device.status().joined();
    }
    void TearDown() override { recorder.stop(); }

    kvwraptest::WrapperTestDevice device{facts()};
    DemoRecorder recorder{device.sim(), kChannels};
    void *handle = nullptr;
};

} // namespace devsim
