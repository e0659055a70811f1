#pragma once
// A logged-in recorder on the recording fake of the device SDK wrapper,
// with its channels in the device tree's environment: the device side of
// the playback window, pop-up, tag and smart page tests.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "PreviewTestEnv.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace pbtest {

// The device reports channel `number` as a fisheye camera (ability bit 19
// of the channel records a recorder of the line answers at login).
inline void makeFisheye(DeviceIteminfo *device, quint64 number)
{
    QList<ChnStatusInfo *> &records = device->m_paramWrap->m_chnInfoList;
    while (quint64(records.size()) <= number)
        records.append(new ChnStatusInfo);
    records[int(number)]->abilities |= 1u << 19;
}

class FakeDevice {
public:
    // Channels get the numbers firstNumber, firstNumber + 1, ... and the
    // tree ids 101, 102, ...
    void setUp(int channelCount, quint64 firstNumber)
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvTreeEnv::install(&env);
        FakeSdk::instance().reset();
        dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = 1;
        dev->m_devType = 1;
        dev->m_channelNum = 4;
        dev->m_factoryType = 6;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_realProtocol = 0; // over HTTP, not the media port
        dev->m_conn = devBase::createDev(0);
        dev->m_paramWrap = new KvDevParamWrap(dev.get());
        QJsonObject reply;
        dev->m_paramWrap->init(1, reply, 0, false);
        env.devs[1] = dev.get();
        for (int i = 0; i < channelCount; ++i) {
            auto ch = std::make_unique<kvChannelData>();
            ch->setID(quint64(101 + i));
            ch->setDeviceID(1);
            ch->setNO(firstNumber + quint64(i));
            ch->setTreeItemName(QStringLiteral("camera %1").arg(i + 1));
            dev->m_channels << ch.get();
            channels.push_back(std::move(ch));
        }
    }
    void tearDown()
    {
        channels.clear();
        dev.reset();
        kvTreeEnv::install(nullptr);
    }
    kvChannelData *channel(int i = 0) const { return channels.at(size_t(i)).get(); }

    pvtest::Env env;
    std::unique_ptr<DeviceIteminfo> dev;
    std::vector<std::unique_ptr<kvChannelData>> channels;
};

// One playback window over its time control, showing a channel's day of
// 2024-03-05 on the main stream.
struct WindowHost {
    void build(kvChannelData *channel, int bars)
    {
        host = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        timeCtrl = new Widget_Playback_TimeCtrl(host.get(), bars);
        window = new Widget_Playback_Video(host.get(), &selection);
        column->addWidget(window, 1);
        column->addWidget(timeCtrl);
        window->setTimeControl(timeCtrl);
        window->setChannel(channel);
        window->setStartRecoedInfo(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024-03-05 23:59:59"),
                                   QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
    }

    KvIndexObject selection;
    std::unique_ptr<QWidget> host;
    Widget_Playback_TimeCtrl *timeCtrl = nullptr;
    Widget_Playback_Video *window = nullptr;
};

} // namespace pbtest
