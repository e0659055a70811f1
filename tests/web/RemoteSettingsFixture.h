#pragma once
// The simplified remote settings window over a device whose session is the
// recording ONVIF fake: the JSON groups it answers, the requests it saw, the
// messages the window showed.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeOnvif.h"
#include "FakeSdk.h"
#include "KvClock.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "devBase.h"
#include "kvDevThread.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvOtherVendors.h"
#include "kvRemoteParameterSetting.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Captures the stream request of each preview start.
struct PreviewOnvif : FakeOnvif {
    std::vector<std::string> previewJson;
    void *startPreview(void *dev, _preview_param_ *param) override
    {
        previewJson.emplace_back(param && param->json ? param->json : "");
        return FakeOnvif::startPreview(dev, param);
    }
};

class RemoteSettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        FakeSdk::instance().reset();
        onvif.params.on = true;
        kvSetOnvifBackend(&onvif);
        Model_MsgHelper::setInstance(&helper);
    }
    void TearDown() override
    {
        // Sessions logged out during the test are destroyed on the device
        // worker: they finish before the fake that serves them goes.
        if (kvDevThread *worker = Model_ServiceLocator::GetDevThread(); worker && worker->isDevThreadRun())
            worker->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        devices.clear();
        channels.clear();
        Model_MsgHelper::setInstance(nullptr);
        kvSetOnvifBackend(nullptr);
        kv::setClock(nullptr);
        kv::setTimeScale(1);
        QCoreApplication::processEvents();
    }
    // An ONVIF device with `channelCount` channels whose session is the fake.
    DeviceIteminfo *device(uint channelCount, bool channelOnline = true)
    {
        auto d = std::make_unique<DeviceIteminfo>(nullptr);
        d->m_id = qlonglong(devices.size() + 1);
        d->m_name = QStringLiteral("Cam%1").arg(devices.size() + 1);
        d->m_address = QStringLiteral("127.0.0.1");
        d->m_user = QStringLiteral("admin");
        d->m_password = QStringLiteral("pw");
        d->m_factoryType = 3;
        d->m_channelNum = channelCount;
        d->m_conn = new kvDev(3);
        auto ch = std::make_unique<kvChannelData>();
        ch->setNO(0);
        ch->setDeviceID(quint64(d->m_id));
        ch->setOnline(channelOnline);
        d->m_channels.append(ch.get());
        channels.push_back(std::move(ch));
        devices.push_back(std::move(d));
        return devices.back().get();
    }
    // The text of the message shown since the last call (empty when none).
    QString shownMessage()
    {
        return kvtest::takeShownMessage(helper);
    }
    // Lets the window's exchanges with the device end: they run on the
    // parameter worker and are answered on the window's thread.
    static void settle(const kvRemoteParameterSetting &w)
    {
        EXPECT_TRUE(kvtest::waitUntil([&] { return !w.exchanging(); }, kSettleMs)) << "the device was not answered";
    }
    static constexpr int kSettleMs = 20000;
    static QString t(int id) { return LoadStringFromID(id); }
    static QJsonObject json(const std::string &text)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    }
    int calls(const char *name) const { return onvif.callCount(name); }
    static void savePicture(QWidget &w, const char *name)
    {
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    PreviewOnvif onvif;
    Model_MsgHelper helper;
    std::vector<std::unique_ptr<kvChannelData>> channels;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
};
