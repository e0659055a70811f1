// Local file playback: the registry of live local sessions gates every
// control and every late status report.
#include "FakeSdk.h"
#include "TestReceiver.h"
#include "devBase.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <thread>

namespace {

class LocalPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeSdk::instance().reset();
        FakeSdk::instance().script("kv_start_local_playback", [this](FakeCall &call) {
            auto *p = static_cast<_local_playback_param_ *>(call.pointers.at(0));
            record = p->user;
            callback = p->status_callback;
            return std::intptr_t(0xA000);
        });
    }
    void *start(int vendor = 0)
    {
        _Stream_Params_ stream;
        stream.receiver = &receiver;
        stream.user = &user;
        stream.json = "{\"file name\":\"/rec/a.kvr\"}";
        stream.statusCallback = &devBase::sysCallback;
        kv_error_code error = 0;
        return devBase::startLocalPlay(vendor, kvevent::LocalPlayStatus, stream, error);
    }
    TestReceiver receiver;
    int user = 0;
    void *record = nullptr;
    kv_status_callback callback = nullptr;
};

TEST_F(LocalPlaybackTest, onvif_files_play_on_the_own_player)
{
    void *handle = start(3);
    ASSERT_EQ(handle, reinterpret_cast<void *>(0xA000));
    EXPECT_EQ(FakeSdk::instance().count("kv_start_local_playback"), 1);
    devBase::stopLocalPlay(3, handle);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
}

TEST_F(LocalPlaybackTest, controls_on_a_stopped_handle_call_nothing)
{
    void *handle = start();
    EXPECT_EQ(devBase::stopLocalPlay(0, handle), -1);
    EXPECT_EQ(devBase::setLocalPlaySound(0, handle, true), -1);
    EXPECT_EQ(devBase::setLocalPlayMode(0, handle, "{}"), -1);
    EXPECT_EQ(devBase::switchDispalyScaleLocal(0, handle, "{}"), 0);
    EXPECT_EQ(devBase::nextLocalFilePlay(0, handle), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_play_mode"), 0);
}

TEST_F(LocalPlaybackTest, status_after_stop_is_not_posted)
{
    void *handle = start();
    std::thread([&] { callback("{\"status\":\"playing\"}", record); }).join();
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.ofType(kvevent::LocalPlayStatus).size(), 1);
    EXPECT_EQ(receiver.events.at(0).user, &user);
    devBase::stopLocalPlay(0, handle);
    std::thread([&] { callback("{\"status\":\"late\"}", record); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.ofType(kvevent::LocalPlayStatus).size(), 1);
}

// The player plays from inside its start call: a short file can end, on the
// player's thread, before the call has returned the handle. That end is the
// window's only sign to stop, so it must not be dropped.
TEST_F(LocalPlaybackTest, reports_made_while_the_player_starts_reach_the_window)
{
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "synchronous session" : "single file");
        receiver.events.clear();
        const char *call = sync ? "kv_start_sync_playback" : "kv_start_local_playback";
        FakeSdk::instance().script(call, [sync](FakeCall &c) {
            void *user = nullptr;
            kv_status_callback report = nullptr;
            if (sync) {
                auto *p = static_cast<sync_playback_param *>(c.pointers.at(0));
                user = p->user;
                report = p->status_callback;
            } else {
                auto *p = static_cast<_local_playback_param_ *>(c.pointers.at(0));
                user = p->user;
                report = p->status_callback;
            }
            std::thread([&] { report("{\"status\":\"file play end\"}", user); }).join();
            return std::intptr_t(sync ? 0xB000 : 0xA000);
        });
        void *handle = nullptr;
        if (sync) {
            _Stream_Params_ stream;
            stream.receiver = &receiver;
            stream.user = &user;
            handle = devBase::startLocalSyncPlay({reinterpret_cast<void *>(0xA001)}, 0, kvevent::LocalPlayStatus,
                                                 stream);
        } else {
            handle = start();
        }
        ASSERT_NE(handle, nullptr);
        QCoreApplication::processEvents();
        const auto reports = receiver.ofType(kvevent::LocalPlayStatus);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.at(0).user, &user);
        devBase::stopLocalPlay(0, handle);
        EXPECT_FALSE(devBase::isLocalSessionExist(handle));
    }
}

TEST_F(LocalPlaybackTest, refused_start_returns_the_players_error_and_registers_nothing)
{
    FakeSdk::instance().script("kv_start_local_playback", [](FakeCall &call) {
        *static_cast<kv_error_code *>(call.pointers.at(1)) = -10;
        return std::intptr_t(0);
    });
    const int before = devBase::m_preview_local.size();
    _Stream_Params_ stream;
    kv_error_code error = 0;
    EXPECT_EQ(devBase::startLocalPlay(0, kvevent::LocalPlayStatus, stream, error), nullptr);
    EXPECT_EQ(error, -10);
    EXPECT_EQ(devBase::m_preview_local.size(), before);
}

TEST_F(LocalPlaybackTest, inserted_sync_handle_accepts_controls_until_stopped)
{
    int sync = 0;
    devBase::insertSynPlayID(&sync);
    EXPECT_EQ(devBase::setLocalPlayMode(0, &sync, "{\"speed\":2}"), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_play_mode"), 1);
    devBase::stopLocalPlay(0, &sync);
    EXPECT_FALSE(devBase::isLocalSessionExist(&sync));
}

TEST_F(LocalPlaybackTest, file_time_uses_json_for_own_and_onvif_files)
{
    std::string json;
    FakeSdk::instance().script("kv_get_file_time_v1", [&json](FakeCall &call) {
        json = static_cast<get_file_time_v1_param *>(call.pointers.at(0))->json;
        return std::intptr_t(0);
    });
    char out[512];
    EXPECT_EQ(devBase::getLocalPlayTime(3, QStringLiteral("/rec/ä.kvr"), out, 512, QStringLiteral("pw")), 0);
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    EXPECT_EQ(request.value("filename").toString(), QStringLiteral("/rec/ä.kvr"));
    EXPECT_EQ(request.value("password").toString(), QStringLiteral("pw"));
    EXPECT_EQ(devBase::getLocalPlayTime(1, QStringLiteral("/x"), out, 512, QString()), -1);
    EXPECT_EQ(devBase::getLocalPlayTime(9, QStringLiteral("/x"), out, 512, QString()), -1);
    EXPECT_EQ(FakeSdk::instance().count("kv_get_file_time_v1"), 1);
}

} // namespace
