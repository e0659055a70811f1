// An alarm snapshot that the simulated recorder answers late, or never,
// while its device logs out, on the real stack: the device object logged in
// through the session layer, its logout reaching the linkage engine through
// the device hooks as the client installs them, the snapshot taken by the
// recorder's worker. The window's thread never waits for the recorder; the
// snapshot's row still gets its picture (or none) when the device is done.
#include "DeviceIteminfo.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmRecorder.h"
#include "KvAlarmRowEnv.h"
#include "KvDeviceHooks.h"
#include "KvStallWatch.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "WrapperTestDevice.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kv_time.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace snapshotpeer {

constexpr int kWaitMs = 30000;
constexpr std::uint16_t kSnapshotMain = 306;
// The recorder takes 2 s for the snapshot (times the slowdown, but well
// inside the snapshot's 15 s for an answer, which runs on real time); the
// window may not stall for a fraction of that.
const int kSlowAnswerMs = kvtest::slowPeerMs(2000, 7500);
// The silent recorder's snapshot is given up after its 15 s on a third of
// the clock, on real time on a slowed machine: well beyond the bound.
const int kSilentClock = std::max(1, 3 / kvtest::slowdownFactor());
const int kSilentLimitMs = 15000 / kSilentClock;
const std::vector<std::uint8_t> kPicture = {0xFF, 0xD8, 0xFF, 0xE0, 's', 'n', 'a', 'p', 0xFF, 0xD9};

class QuietRows : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

// The client's linkage of snapshots and the device's logout hook into it.
class Linkage : public KvAlarmLinkageEnv {
public:
    KvAlarmRecorder *recorder = nullptr;
    alarm_tablemodel *engine = nullptr;
    void queueCapture(kvChannelData *n, alarm_modelitem *r) override { recorder->queueCapture(n, r, engine); }
    void discardCaptures(DeviceIteminfo *d, kvChannelData *n) override { recorder->discardCaptures(d, n); }
};

class LogoutHook : public KvDeviceHooks {
public:
    alarm_tablemodel *engine = nullptr;
    void processDelRealDev(DeviceIteminfo *d, bool unused) override { engine->processDelRealDev(d, unused); }
};

class AlarmSnapshotPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        KvAlarmRowEnv::set(&rows);
        kvTreeEnv::install(&env);
        engine.Init(false);
        linkage.recorder = &recorder;
        linkage.engine = &engine;
        KvAlarmLinkageEnv::set(&linkage);
        hook.engine = &engine;
        DeviceIteminfo::setHooks(&hook);
        ASSERT_TRUE(sim.login(device, 2, kvtest::deadlineMs(kWaitMs))) << device.status().joined();
        // The recorder holds each snapshot: the test answers it, or not.
        device.sim().on(kSnapshotMain, [this](const devsim::Received &msg, devsim::Link &) {
            std::lock_guard<std::mutex> lock(m_asked);
            asked.push_back(msg);
            return devsim::Action::silence();
        });
        env.devs[1] = sim.dev.get();
    }
    void TearDown() override
    {
        if (answerer.joinable())
            answerer.join();
        // The sessions the logouts handed to the device worker are gone first.
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        engine.clearList();
        DeviceIteminfo::setHooks(nullptr);
        KvAlarmLinkageEnv::set(nullptr);
        kvTreeEnv::install(nullptr);
        KvAlarmRowEnv::set(nullptr);
    }
    // An alarm row of the channel whose snapshot is queued.
    QPointer<alarm_modelitem> snapshotOf(kvChannelData *node, const QString &name)
    {
        AlarmCache a;
        a.type = 3;
        a.channel = int(node->getNO());
        a.state = 1;
        a.time = QDateTime::currentDateTime();
        auto *row = new alarm_modelitem(sim.dev.get(), a, node);
        row->m_capturePath = dir.filePath(name);
        engine.addAlarmRow(row);
        KvAlarmLinkageEnv::get()->queueCapture(node, row);
        return row;
    }
    std::size_t askedCount()
    {
        std::lock_guard<std::mutex> lock(m_asked);
        return asked.size();
    }
    // The recorder answers its first snapshot request with the picture after ms.
    void answerAfter(int ms)
    {
        answerer = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            std::lock_guard<std::mutex> lock(m_asked);
            devsim::Action a = devsim::Action::answer(asked.front(), 0, {std::uint8_t(kPicture.size()), 0, 0, 0});
            a.raw = kPicture;
            device.sim().send_action(asked.front().connection, a);
        });
    }
    // The device logs out (the operator's, for good) and its nodes go, as
    // the tree frees them after the logout.
    void logOutAndFreeNodes()
    {
        sim.dev->logout(false, false, false, true);
        sim.dev->m_channels.clear();
        sim.channels.clear();
    }
    bool ended(const QPointer<alarm_modelitem> &row) { return row.isNull() || !row->m_capturePending; }

    QTemporaryDir dir;
    QuietRows rows;
    pvtest::Env env;
    alarm_tablemodel engine;
    KvAlarmRecorder recorder{nullptr};
    Linkage linkage;
    LogoutHook hook;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(2)};
    devsim::MediaDevice media{device.sim()};
    pvsim::SimDevice sim;
    std::mutex m_asked;
    std::vector<devsim::Received> asked;
    std::thread answerer;
};

TEST_F(AlarmSnapshotPeer, a_recorder_slow_to_take_a_snapshot_leaves_the_window_responsive_at_its_logout_and_the_picture_comes)
{
    kvnettest::TimeScale realTime(1); // the snapshot's 15 s for an answer lies beyond the slow answer
    QPointer<alarm_modelitem> taking = snapshotOf(sim.channels[0].get(), QStringLiteral("taking.jpg"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return askedCount() == 1; }, kWaitMs));
    QPointer<alarm_modelitem> behind = snapshotOf(sim.channels[1].get(), QStringLiteral("behind.jpg"));
    {
        KvStallWatch watch;
        answerAfter(kSlowAnswerMs);
        logOutAndFreeNodes();
        ASSERT_TRUE(kvtest::waitUntil([&] { return ended(taking) && ended(behind); }, kWaitMs));
        EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kSlowAnswerMs)) << "the window's longest stall, ms";
    }
    ASSERT_FALSE(taking.isNull());
    EXPECT_EQ(taking->m_capturePath, dir.filePath(QStringLiteral("taking.jpg")));
    QFile picture(taking->m_capturePath);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), QByteArray(reinterpret_cast<const char *>(kPicture.data()), int(kPicture.size())));
    EXPECT_EQ(askedCount(), 1u) << "the snapshot queued behind was taken of a device gone";
    EXPECT_EQ(recorder.queuedCaptures(), 0);
}

TEST_F(AlarmSnapshotPeer, a_recorder_that_never_answers_a_snapshot_leaves_the_window_responsive_at_its_logout)
{
    kvnettest::TimeScale third(kSilentClock); // the snapshot's 15 s for an answer are 5 s (15 s slowed)
    QPointer<alarm_modelitem> taking = snapshotOf(sim.channels[0].get(), QStringLiteral("silent.jpg"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return askedCount() == 1; }, kWaitMs));
    {
        KvStallWatch watch;
        logOutAndFreeNodes();
        ASSERT_TRUE(kvtest::waitUntil([&] { return ended(taking); }, kWaitMs));
        EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kSilentLimitMs)) << "the window's longest stall, ms";
    }
    ASSERT_FALSE(taking.isNull());
    EXPECT_TRUE(taking->m_capturePath.isEmpty()) << "a snapshot that never came shows none";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("silent.jpg"))));
}

} // namespace snapshotpeer
