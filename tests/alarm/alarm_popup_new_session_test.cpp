// The alarm linkage at a device's logout, through the device's own logins on
// the fake device library and its logout hook as the client installs it:
// the alarm processing and the alarm recordings of the old session end at
// every logout; with a new session to follow (Edit Device and Save, the new
// login after the device ended its session, a refused login and the
// operator's next edit) the pop-up keeps the device's channels, its live
// view playing again on the new session, and lets them go at the device's
// logout for good.
#include "NewSessionFixture.h"

#include "KvAlarmLinkageEnv.h"
#include "KvAlarmRowEnv.h"
#include "KvChannelAlarmConfig.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"

using namespace pvtest;

namespace {

const QStringList kBoth{QStringLiteral("forget 101"), QStringLiteral("forget 301")};

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

class Texts : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

// The linkage's client: the tree's nodes of the alarm's channel, motion
// recorded on every node, the recordings' ends noted.
class Linkage : public KvAlarmLinkageEnv {
public:
    explicit Linkage(std::function<QList<kvChannelData *>(DeviceIteminfo *, int)> nodes) : m_nodes(std::move(nodes)) {}
    QList<kvChannelData *> channels(DeviceIteminfo *device, int channel) override { return m_nodes(device, channel); }
    const KvChannelAlarmConfig *config(kvChannelData *node) override
    {
        std::unique_ptr<KvChannelAlarmConfig> &c = configs[node->getID()];
        if (!c) {
            c = std::make_unique<KvChannelAlarmConfig>(node->getID(), true);
            c->TriggerRecord.set(ALARM_MOTION);
            c->AlarmLevel[ALARM_MOTION] = 2;
        }
        return c.get();
    }
    bool armed(const KvChannelAlarmConfig *, int, const QDateTime &) override { return true; }
    bool splashHidden() override { return true; }
    bool directLogin() override { return false; }
    int popupMode() override { return 0; }
    bool soundEnabled() override { return false; }
    bool emailEnabled() override { return false; }
    bool deviceRecordsChannel(kvChannelData *) override { return false; }
    void endRecord(kvChannelData *n) override { calls << QStringLiteral("endRecord %1").arg(n->getID()); }

    QStringList calls;

private:
    std::function<QList<kvChannelData *>(DeviceIteminfo *, int)> m_nodes;
    std::map<quint64, std::unique_ptr<KvChannelAlarmConfig>> configs;
};

class Popup : public KvAlarmPopupView {
public:
    bool hasMainWindow() override { return true; }
    void addFullScreenChannel(kvChannelData *) override {}
    void addAlarmItem(const alarm_modelitem &, const QJsonObject &) override {}
    bool dialogVisible() override { return true; }
    void showDialog() override {}
    void hideDialog() override {}
    void setChannelPreview(kvChannelData *) override {}
    void stopPreview() override {}
    void forgetChannel(kvChannelData *n) override { calls << QStringLiteral("forget %1").arg(n->getID()); }
    void close() override {}
    QStringList calls;
};

// The device sessions' hooks with the client's logout hook into the engine.
class AlarmSessions : public DeviceSessions {
public:
    AlarmSessions(TreeEnv &tree, kvTreeModel *model, alarm_tablemodel *engine)
        : DeviceSessions(tree, model), m_engine(engine)
    {
    }
    void processDelRealDev(DeviceIteminfo *d, bool unused) override { m_engine->processDelRealDev(d, unused); }

private:
    alarm_tablemodel *m_engine;
};

class AlarmNewSession : public NewSession {
protected:
    void SetUp() override
    {
        NewSession::SetUp();
        KvAlarmRowEnv::set(&texts);
        linkage = std::make_unique<Linkage>([this](DeviceIteminfo *device, int channel) {
            QList<kvChannelData *> out;
            for (kvChannelData *c : model->getmChannel())
                if (c->getDeviceID() == device->deviceId() && int(c->getNO()) == channel)
                    out << c;
            return out;
        });
        KvAlarmLinkageEnv::set(linkage.get());
        engine = std::make_unique<alarm_tablemodel>();
        engine->setPopupView(&popup);
        // The fixture's sessions give their place (and the device's hooks) up first.
        sessions.reset();
        sessions = std::make_unique<AlarmSessions>(tree, model, engine.get());
        d->ResetLoginCurDev();
        sessions->loggedIn(d);
        ASSERT_TRUE(d->isLoggedIn());
    }
    void TearDown() override
    {
        sessions.reset();
        engine->clearList();
        engine.reset();
        KvAlarmLinkageEnv::set(nullptr);
        KvAlarmRowEnv::set(nullptr);
        NewSession::TearDown();
    }
    void motionBegins()
    {
        AlarmCache a;
        a.type = ALARM_MOTION;
        a.channel = 0;
        a.state = 1;
        a.time = QDateTime::currentDateTime();
        engine->addAlarm(d, a);
    }

    Texts texts;
    std::unique_ptr<Linkage> linkage;
    Popup popup;
    std::unique_ptr<alarm_tablemodel> engine;
};

TEST_F(AlarmNewSession, the_popup_keeps_a_replaced_sessions_channels_and_lets_them_go_at_a_logout_for_good)
{
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        motionBegins();
        kvChannelData *node = ch(101);
        kvChannelData *copy = ch(301); // the same camera in a custom group
        ASSERT_TRUE(engine->hasProcess(node));
        ASSERT_TRUE(engine->hasProcess(copy));
        linkage->calls.clear();
        popup.calls.clear();
        whileWaiting = [&] {
            EXPECT_FALSE(engine->hasProcess(node)) << "the old session's processing ends";
            EXPECT_FALSE(engine->hasProcess(copy));
            EXPECT_TRUE(linkage->calls.contains(QStringLiteral("endRecord 101"))) << "and its alarm recording";
            EXPECT_TRUE(linkage->calls.contains(QStringLiteral("endRecord 301")));
            EXPECT_TRUE(popup.calls.isEmpty()) << popup.calls.join('|').toStdString();
            EXPECT_TRUE(engine->popupKeeps(node));
        };
        afterRefusal = whileWaiting;
        const bool again = replace(how);
        settleWorker();
        if (!again) {
            EXPECT_FALSE(engine->hasProcess(node));
            EXPECT_EQ(sorted(popup.calls), kBoth);
            EXPECT_FALSE(engine->popupKeeps(node));
            sessions->logBackIn(d);
            continue;
        }
        EXPECT_TRUE(popup.calls.isEmpty()) << popup.calls.join('|').toStdString();
        EXPECT_TRUE(engine->popupKeeps(node)) << "still shown on the new session";
        // The device's logout for good lets the kept channel go, once.
        d->logout(false, true, true, true);
        settleWorker();
        EXPECT_EQ(sorted(popup.calls), kBoth);
        EXPECT_FALSE(engine->popupKeeps(node));
        sessions->logBackIn(d);
        settleWorker();
    }
}

// A channel removed from the tree while the pop-up keeps it for the new
// session is let go at once.
TEST_F(AlarmNewSession, a_kept_channel_removed_from_the_tree_is_let_go)
{
    motionBegins();
    kvChannelData *node = ch(101);
    whileWaiting = [&] {
        ASSERT_TRUE(engine->popupKeeps(node));
        engine->processDelGroupChannel(node);
        EXPECT_EQ(popup.calls, QStringList{QStringLiteral("forget 101")});
        EXPECT_FALSE(engine->popupKeeps(node));
    };
    ASSERT_TRUE(replace(How::Edited));
    settleWorker();
    d->logout(false, true, true, true);
    settleWorker();
    EXPECT_EQ(sorted(popup.calls), kBoth) << "forgotten once";
}

} // namespace
