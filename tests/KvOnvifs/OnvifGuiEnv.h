#pragma once
// The real player and ONVIF adapter behind the GUI's vendor dispatch, for the
// tests of one source file (KV_TEST_ENVIRONMENT): set up before its first
// test, ended after its last. addRenderers() runs once the player is up.
#include "KvOnvif.h"
#include "KvOnvifGuiBackend.h"
#include "KvPlayer.h"
#include "kvOtherVendors.h"

#include <gtest/gtest.h>

class OnvifGuiEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        addRenderers();
        KvOnvifInit();
        kvonvifgui::install();
    }
    void TearDown() override
    {
        kvSetOnvifBackend(nullptr);
        KvOnvifRelease();
        KvPlayDeinitPlayLib();
    }

protected:
    virtual void addRenderers() {}
};
