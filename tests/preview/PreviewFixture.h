#pragma once
// Live windows, grids and pages on the offscreen platform over devices whose
// session handle is the real kvDev on the recording fake of the device SDK
// wrapper (FakeSdk): what a window asks the device, and what it does with
// the statuses the fake hands back through the wrapper's own callback.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeLogins.h"
#include "FakeSdk.h"
#include "PreviewTestEnv.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kvDevWrap.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QSemaphore>
#include <QSharedPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pvtest {

// One preview start the fake wrapper saw.
struct Start {
    QJsonObject request;
    kv_status_callback callback = nullptr;
    void *picture = nullptr; // the picture callback the request carried
    void *user = nullptr;    // what the wrapper hands back to both callbacks
    void *window = nullptr;
    void *device = nullptr; // the device library's handle of the session it went to
    std::intptr_t handle = 0;
    QByteArray waitingPicture; // the BMP handed with the request
};

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedSettingsPath = *GlobalArg::settingConfigPath();
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        Model_ServiceLocator::kv_nLoginType = 0;
        kvTreeEnv::install(&env);
        FakeSdk::instance().reset();
        FakeSdk::instance().script("kv_start_preview", [this](FakeCall &call) {
            auto *p = static_cast<_preview_param_ *>(call.pointers.at(0));
            Start s;
            s.request = QJsonDocument::fromJson(QByteArray(p->json)).object();
            s.callback = p->status_callback;
            s.picture = p->picture_callback;
            s.user = p->user;
            s.window = p->window;
            s.device = p->device;
            if (p->picture_bytes)
                s.waitingPicture = QByteArray(static_cast<const char *>(p->picture_bytes), p->picture_length);
            s.handle = refuseStarts.loadAcquire() ? 0 : ++nextHandle;
            QMutexLocker lock(&startsMutex);
            startsSeen.push_back(s);
            return s.handle;
        });
        KvPreviewEnv::setChannelLookup([this](quint64 id) { return channelsById.value(id, nullptr); });
        KvPreviewEnv::setLoadSource([this] { return load; });
        KvPreviewEnv::setRightSource([this](KvPreviewEnv::Right r, kvChannelData *ch) {
            return !(r == KvPreviewEnv::LiveView && ch && noLiveRight.contains(ch->getID()));
        });
    }

    void TearDown() override
    {
        settleWorker();
        for (auto &c : channels)
            c.reset();
        settleWorker();
        for (auto &d : devices)
            d.reset();
        KvPreviewEnv::setChannelLookup(nullptr);
        KvPreviewEnv::setLoadSource(nullptr);
        KvPreviewEnv::setRightSource(nullptr);
        kvTreeEnv::install(nullptr);
        Model_ServiceLocator::kv_nLoginType = 0;
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettingsPath;
    }

    // A logged-in device of the line (vendor 0) with `channels` channels;
    // type 4 (the default) reports its channels online while logged in, so a
    // stopped window leaves them online.
    DeviceIteminfo *addDevice(quint64 id, int type = 4, int channels = 4, int analog = 0)
    {
        auto dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = qlonglong(id);
        dev->m_name = QStringLiteral("dev%1").arg(id);
        dev->m_devType = type;
        dev->m_channelNum = uint(channels);
        dev->m_analogNum = uint(analog);
        dev->m_factoryType = 6;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_conn = devBase::createDev(0);
        dev->m_paramWrap = new KvDevParamWrap(dev.get());
        QJsonObject reply;
        dev->m_paramWrap->init(type, reply, 0, false);
        DeviceIteminfo *p = dev.get();
        env.devs[id] = p;
        devices.push_back(std::move(dev));
        return p;
    }

    // A recorder whose last channel is its zero channel (the composite of
    // all others), as its login reply describes it.
    DeviceIteminfo *addZeroChannelDevice(quint64 id, int channels)
    {
        DeviceIteminfo *dev = addDevice(id, 3, channels);
        dev->m_paramWrap->m_bZeroChn = true;
        QJsonObject reply{{QStringLiteral("ChannelNum"), channels}};
        dev->m_paramWrap->init(3, reply, 0, true);
        return dev;
    }

    // A channel of a device, online (preview state 1) unless told.
    kvChannelData *addChannel(DeviceIteminfo *dev, quint64 no, quint64 id = 0, int state = 1)
    {
        auto ch = std::make_unique<kvChannelData>();
        ch->setID(id ? id : quint64(dev->m_id) * 100 + no + 1);
        ch->setDeviceID(quint64(dev->m_id));
        ch->setNO(no);
        ch->setTreeItemName(QStringLiteral("ch%1").arg(ch->getID()));
        ch->setStreamType(-1);
        ch->setPreviewStatus(state, false);
        kvChannelData *p = ch.get();
        channelsById.insert(p->getID(), p);
        dev->m_channels << p;
        channels.push_back(std::move(ch));
        return p;
    }

public:
    // Runs every job posted to the device worker so far and delivers what
    // it reported.
    static void settleWorker() { kvtest::FakeLogins::settleWorker(); }
    // Runs every job posted to the parameter worker so far (PTZ commands,
    // preset lists, picture parameters) and applies what they answered.
    static void settleDeviceJobs()
    {
        static int barrier = 0;
        auto done = QSharedPointer<QSemaphore>::create();
        kvDevWrap::getDevWrap()->postDevJob(
            &barrier, nullptr,
            [done](QByteArray &) {
                done->release();
                return 0;
            },
            [](int, const QByteArray &) {});
        EXPECT_TRUE(done->tryAcquire(1, kvtest::deadlineMs(30000))) << "the parameter worker did not come round";
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
    }

protected:

    std::vector<Start> starts()
    {
        QMutexLocker lock(&startsMutex);
        return startsSeen;
    }
    // Hands a status text to the window of a start, as the wrapper does.
    void status(const Start &s, const QString &text)
    {
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("status"), text}}).toJson();
        s.callback(json.constData(), s.user);
        QCoreApplication::processEvents();
    }
    static QString lastMessage()
    {
        Model_MsgHelper *m = Msg();
        return m && m->popup() ? m->popup()->textLabel()->text() : QString();
    }
    static void clearMessage()
    {
        if (Model_MsgHelper *m = Msg())
            if (m->popup())
                m->popup()->textLabel()->clear();
    }
    void setSetting(const QString &key, const QVariant &value)
    {
        if (QSettings *s = KvAppSettingItemBase::settings())
            s->setValue(key, value);
    }

    QTemporaryDir dir;
    QString savedSettingsPath;
    Env env;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    std::vector<std::unique_ptr<kvChannelData>> channels;
    QMap<quint64, kvChannelData *> channelsById;
    QSet<quint64> noLiveRight;
    KvPreviewEnv::Load load;
    QAtomicInt refuseStarts{0};
    std::intptr_t nextHandle = 0x5000;
    QMutex startsMutex;
    std::vector<Start> startsSeen;
};

// The logins of devices on the fake device library (tests/comm/core).
using FakeLogins = kvtest::FakeLogins;

// Runs the client as the given edition until it goes out of scope.
class EditionScope {
public:
    explicit EditionScope(const char *edition) : m_settings(KvAppSettings::instance()), m_saved(m_settings->company)
    {
        set(edition);
    }
    ~EditionScope() { m_settings->company = m_saved; }
    void set(const char *edition) { m_settings->company = QString::fromLatin1(edition); }

private:
    KvAppSettings *m_settings;
    QString m_saved;
};

} // namespace pvtest
