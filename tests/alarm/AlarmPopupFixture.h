#pragma once
// The alarm pop-up screen over a recording live view: channels of one
// device, alarm rows made for them, and the channels in the order the
// screen keeps them.
#include "AlarmUiAids.h"

#include "AlarmVideoNewScreen.h"
#include "BlackListInfo.h"
#include "DeviceIteminfo.h"
#include "KvAlarmLiveView.h"
#include "KvAlarmRowEnv.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace alarmpopup {

// What the live view was asked to do.
struct ViewLog {
    QStringList calls;
};

class RecordingLiveView : public KvAlarmLiveView {
public:
    explicit RecordingLiveView(ViewLog *log) : m_log(log) {}
    QWidget *widget() override { return &m_label; }
    void setTitleVisible(bool) override {}
    void setChannel(kvChannelData *channel) override
    {
        m_channel = channel;
        m_label.setText(channel ? channel->itemName() : QString());
    }
    void stopPreview() override
    {
        m_channel = nullptr;
        m_label.clear();
    }
    kvChannelData *channel() const override { return m_channel; }
    bool hasVideoWindow() const override { return true; }
    void openSound() override { m_log->calls << QStringLiteral("sound on"); }
    void closeSound() override { m_log->calls << QStringLiteral("sound off"); }
    void openTalk() override { m_log->calls << QStringLiteral("talk on"); }
    void closeTalk() override { m_log->calls << QStringLiteral("talk off"); }

private:
    ViewLog *m_log;
    QLabel m_label;
    kvChannelData *m_channel = nullptr;
};

class PopupTexts : public KvAlarmRowEnv {
public:
    void refreshTable() override {}
    void addDeviceAlarmLog(DeviceIteminfo *, int, const QDateTime &, const QString &) override {}
};

// The devices of the tree by id.
class PopupTreeEnv : public kvTreeEnv {
public:
    DeviceIteminfo *deviceById(quint64 id) override { return devices.count(id) ? devices[id] : nullptr; }
    int loginMode() override { return 0; }
    std::map<quint64, DeviceIteminfo *> devices;
};

class PopupScreenTest : public ::testing::Test {
protected:
    static constexpr quint64 kDeviceId = 9;

    void SetUp() override
    {
        alarmui::loadLanguage();
        kvInitThemeResources();
        Model_ServiceLocator::kv_nLoginType = 0;
        KvAlarmRowEnv::set(&texts);
        kvTreeEnv::install(&tree);
        KvAlarmLiveView::setMaker([this] { return std::make_unique<RecordingLiveView>(&viewLog); });
        KvDeviceRecord record;
        record.m_name = QStringLiteral("NVR");
        device.setStored(record);
    }
    void TearDown() override
    {
        screen.reset();
        rows.clear();
        KvAlarmLiveView::setMaker(nullptr);
        kvTreeEnv::install(nullptr);
        KvAlarmRowEnv::set(nullptr);
    }
    void makeScreen()
    {
        screen = std::make_unique<AlarmVideoNewScreen>();
        screen->resize(1097, 733);
    }
    // n channels of the device named Ch01.., numbered from 0.
    void makeChannels(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto c = std::make_unique<kvChannelData>();
            c->setID(quint64(300 + i));
            c->setDeviceID(kDeviceId);
            c->setNO(quint64(i));
            c->setTreeItemName(QStringLiteral("Ch%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            channels.push_back(std::move(c));
        }
    }
    // The channels in the order the screen keeps them.
    std::vector<kvChannelData *> mapOrder() const
    {
        std::vector<kvChannelData *> out;
        for (const auto &c : channels)
            out.push_back(c.get());
        std::sort(out.begin(), out.end(), std::less<kvChannelData *>());
        return out;
    }
    alarm_modelitem *row(kvChannelData *channel, int second = 0)
    {
        AlarmCache a;
        a.type = ALARM_MOTION;
        a.state = 1;
        a.time = QDateTime(QDate(2026, 5, 6), QTime(10, 0, second));
        rows.push_back(std::make_unique<alarm_modelitem>(&device, a, channel));
        return rows.back().get();
    }
    void add(kvChannelData *channel, int n = 1, const QJsonObject &attributes = QJsonObject())
    {
        for (int i = 0; i < n; ++i)
            screen->addAlarmItem(channel, row(channel, i), attributes);
    }
    kvChannelData *shown() const { return screen->liveView()->channel(); }
    QString counter() const { return screen->form().m_pLabPage->text(); }
    QString currentRowText() const
    {
        const QListWidgetItem *r = screen->form().m_pListWidget->currentItem();
        return r ? r->text() : QString();
    }

    PopupTexts texts;
    PopupTreeEnv tree;
    ViewLog viewLog;
    DeviceIteminfo device{nullptr};
    std::vector<std::unique_ptr<kvChannelData>> channels;
    std::vector<std::unique_ptr<alarm_modelitem>> rows;
    std::unique_ptr<AlarmVideoNewScreen> screen;
};

} // namespace alarmpopup
