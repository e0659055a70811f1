/*
 * Records what a DeviceIteminfo asks of its surroundings and drives its login through FakeSdk
 * without a real device. DeviceTest installs the recorders before it creates the device, and its
 * scripted login call copies the connection parameters into the fixture. report() then feeds JSON
 * to the callback found in that copy, so startLogin() has to come first. Queued work is drained
 * after each report, which lets a test look at the recorders straight away. TearDown ends the
 * session while the recorders are still installed.
 */
#pragma once
// Aids of the device object tests: services that record what the device asks
// of the layers above it, and a device logged in through the recording fake
// of the device SDK wrapper.
#include "DeviceIteminfo.h"
#include "DeviceLeftovers.h"
#include "FakeSdk.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvReportSinks.h"
#include "Model_ServiceLocator.h"
#include "kv_sdk_wrapper.h"
#include "kvChannelData.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Simple calls become text, the method name followed by its arguments with flags as 0 or 1:
// channel 3, online, state 2 reads "updateChStates 3 1 2". Alarm rows, log entries and JSON alarms
// go to lists of their own. The device argument is not recorded.
struct RecordingHooks : KvDeviceHooks {
    QStringList calls;
    bool alarmDialog = false;
    struct Row {
        QString time, device, kind, content;
    };
    QList<Row> urgentRows;
    struct Log {
        int code;
        QString text;
    };
    QList<Log> logs;
    QList<QJsonObject> jsonAlarms;

    void updateChStates(DeviceIteminfo *, int ch, bool online, int state) override
    {
        calls << QStringLiteral("updateChStates %1 %2 %3").arg(ch).arg(online).arg(state);
    }
    void updateChStatesForRealDev(DeviceIteminfo *, int ch, bool online) override
    {
        calls << QStringLiteral("updateChStatesForRealDev %1 %2").arg(ch).arg(online);
    }
    void refreshTreemodel() override { calls << QStringLiteral("refreshTreemodel"); }
    void updateGrpIconStatusForDev(DeviceIteminfo *) override { calls << QStringLiteral("updateGrpIconStatusForDev"); }
    void openPreviewForChLogin(DeviceIteminfo *) override { calls << QStringLiteral("openPreviewForChLogin"); }
    void setGroupHttpApiMark(quint64 id, bool on) override
    {
        calls << QStringLiteral("setGroupHttpApiMark %1 %2").arg(id).arg(on);
    }
    // A channel is adopted only when channelHolder and takes are both set and takes accepts it;
    // the holder then owns it. Otherwise it stays without a parent, and releaseDeviceLeftovers
    // deletes it if the device still lists it as new.
    void addChannel(kvChannelData *channel, bool writeRow) override
    {
        calls << QStringLiteral("addChannel %1").arg(writeRow);
        // As the tree takes a channel under its device's group.
        if (channelHolder && takes && takes(channel))
            channel->setParent(channelHolder);
    }
    // The client alarm configuration's job, on the "Alarm" worker: the
    // channels it was given, as "id/device/number" texts.
    void addAlarmConfig(kvDataBase *, const QList<kvChannelData *> &channels) override
    {
        // The job runs on a worker thread while the test may be reading, hence the lock. The
        // channels are reduced to texts here, so no channel pointer is kept after the job.
        QMutexLocker lock(&alarmConfigMutex);
        QStringList owners;
        for (const kvChannelData *c : channels)
            owners << QStringLiteral("%1/%2/%3").arg(c->getID()).arg(c->getDeviceID()).arg(c->getNO());
        alarmConfigJobs << owners;
    }
    QList<QStringList> alarmConfigRuns() const
    {
        // Returns a copy made under the lock; tests should use this instead of reading
        // alarmConfigJobs directly.
        QMutexLocker lock(&alarmConfigMutex);
        return alarmConfigJobs;
    }
    QObject *channelHolder = nullptr;
    std::function<bool(kvChannelData *)> takes;
    // Mutable because the const reader alarmConfigRuns has to lock it too.
    mutable QMutex alarmConfigMutex;
    QList<QStringList> alarmConfigJobs;
    void setGroupSingleCamera(quint64 id) override { calls << QStringLiteral("setGroupSingleCamera %1").arg(id); }
    void insertJsonAlarmData(DeviceIteminfo *, const QJsonObject &json) override { jsonAlarms << json; }
    void videoLossRsp(DeviceIteminfo *, int ch, bool lost) override
    {
        calls << QStringLiteral("videoLossRsp %1 %2").arg(ch).arg(lost);
    }
    void processDelRealDev(DeviceIteminfo *, bool) override { calls << QStringLiteral("processDelRealDev"); }
    bool hasAlarmDialog() const override { return alarmDialog; }
    void addUrgentAlarm(const QString &time, const QString &device, const QString &kind, const QString &content,
                        DeviceIteminfo *) override
    {
        urgentRows << Row{time, device, kind, content};
    }
    void addAlarmLog(DeviceIteminfo *, int code, const QDateTime &, const QString &text) override
    {
        logs << Log{code, text};
    }
    void getGroupInfo(DeviceIteminfo *, const QString &msgId, int command) override
    {
        calls << QStringLiteral("getGroupInfo %1 %2").arg(msgId).arg(command);
    }
    void getLicensePlateGroup(DeviceIteminfo *, const QString &msgId, int command) override
    {
        calls << QStringLiteral("getLicensePlateGroup %1 %2").arg(msgId).arg(command);
    }
    void analysisSwitchAlarmEvent(DeviceIteminfo *, const QJsonObject &) override
    {
        calls << QStringLiteral("analysisSwitchAlarmEvent");
    }
    // Matches by prefix, so "updateChStates" also counts the "updateChStatesForRealDev" entries;
    // add the blank after the name to count the first kind alone.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &c : calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

struct RecordingDistributor : KvAlarmDistributor {
    struct Alarm {
        int kind, channel, value;
    };
    QList<Alarm> alarms;
    void distributeAlarm(DeviceIteminfo *, int kind, int channel, int value, const QDateTime &) override
    {
        alarms << Alarm{kind, channel, value};
    }
};

// Runs three passes, so that events posted while an earlier pass runs get another chance. It does
// not wait for work still running on another thread.
inline void drainEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A device whose session is the recording fake; reports are fed by hand.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeSdk::instance().reset();
        // Stands in for the library's login: it keeps the parameters, parses their JSON during the
        // call and returns 0. It reports no connection status itself; that comes when the test
        // calls report().
        FakeSdk::instance().script("kv_device_login_ex", [this](FakeCall &call) {
            const auto *p = static_cast<device_login_param *>(call.pointers.at(0));
            login = *p;
            loginJson = QJsonDocument::fromJson(QByteArray(p->json)).object();
            ++logins;
            return std::intptr_t(0);
        });
        // These two are static and outlive a test, so they are set back both here and in TearDown.
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        DeviceIteminfo::setHooks(&hooks);
        Model_ServiceLocator::setMsgDistributor(&distributor);
        device = std::make_unique<DeviceIteminfo>(true, nullptr);
        device->m_id = 7;
        device->m_name = QStringLiteral("front");
        device->m_address = QStringLiteral("10.0.0.2");
        device->m_port = 9000;
    }
    // The order matters: logout and the drained events may still reach the hooks, and
    // releaseDeviceLeftovers needs a live device. The static hook and distributor pointers are
    // cleared last, before the fixture members they point to are destroyed. The null checks allow
    // a test to have destroyed the device itself.
    void TearDown() override
    {
        if (device)
            device->logout(false, false, false, true);
        drainEvents();
        if (device)
            kvtest::releaseDeviceLeftovers(*device);
        device.reset();
        DeviceIteminfo::setHooks(nullptr);
        Model_ServiceLocator::setMsgDistributor(nullptr);
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
    }
    // Scripts the session's answers used by the success handling.
    void scriptSession(const QByteArray &loginReply, int channels, int analog, int devType)
    {
        // The reply is captured by value because the script runs after this function has returned.
        // The extra byte copies the terminating zero, so the receiving buffer needs room for the
        // text plus one.
        FakeSdk::instance().script("kv_get_login_rsp", [loginReply](FakeCall &call) {
            std::memcpy(call.pointers.at(1), loginReply.constData(), size_t(loginReply.size()) + 1);
            return std::intptr_t(0);
        });
        FakeSdk::instance().answerWith("kv_get_channel_number", channels);
        FakeSdk::instance().answerWith("kv_get_analogy_channel_number", analog);
        FakeSdk::instance().answerWith("kv_get_device_type", devType);
    }
    void startLogin()
    {
        device->login(false, true, QString());
        // A failed ASSERT leaves this helper only, not the calling test, which carries on unless
        // it checks for the failure.
        ASSERT_NE(device->m_conn, nullptr);
    }
    // A connection report as the device library sends it.
    void report(const QByteArray &json)
    {
        // The callback is null until the scripted login has filled the copy. It runs on the
        // calling thread, and the drain then delivers what it queued before report() returns.
        login.status_callback(json.constData(), login.user);
        drainEvents();
    }
    // The status is inserted without escaping, so it must not hold quotes or backslashes.
    void reportStatus(const char *status) { report(QByteArray("{\"status\":\"") + status + "\"}"); }

    // The recorders are declared before the device, so they are destroyed after it.
    RecordingHooks hooks;
    RecordingDistributor distributor;
    std::unique_ptr<DeviceIteminfo> device;
    device_login_param login{};
    QJsonObject loginJson;
    int logins = 0; // sessions started through the fake
};
