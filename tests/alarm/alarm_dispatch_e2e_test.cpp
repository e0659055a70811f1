// A motion alarm of the simulated recorder, from its push through the real
// wrapper, network SDK and alarm engine, the device object's analysis, the
// intake and the linkage engine, to a row of the alarm event model and a row
// of TAlarmLog in Alarm.db (from the template, in a temporary folder).
#include "AlarmSim.h"
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "DevMsgDistributor.h"
#include "DeviceIteminfo.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmHandling.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmLiveView.h"
#include "KvAlarmLogIntake.h"
#include "KvAlarmPopupScreens.h"
#include "KvChannelAlarmConfig.h"
#include "KvDevParamWrap.h"
#include "Model_ServiceLocator.h"
#include "SessionE2eFixture.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvDiskWorkThreadWrap.h"
#include "Widget_Alarm_Event.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

// Three end-to-end tests share one fixture, which logs in to a simulated recorder and pushes raw
// alarm records through it. The fixture wires the chain by hand: the engine's processFinished
// signal feeds the intake, whose hooks hand JSON back to the device object, dispatch to the
// linkage table and write the log rows. OneNodeEnv answers the linkage's questions about channels
// and settings for a single node. start() has to run before push(), because it logs in, finds out
// which record layout applies and starts the engine's worker. Results arrive later, so the tests
// poll with a timeout before they check rows, dialogs or the database.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace kve2e {
namespace {

constexpr int kMotionKind = 191;
// The same number is the node's channel number, the channel field of a single record and the bit
// position in a bitmap record, where 1u << 1 gives 2.
constexpr int kChannel = 1;
constexpr quint64 kNodeId = 501;
constexpr qint64 kUserId = 4;

// The tree of the test: one channel node of the device.
class OneNodeEnv : public KvAlarmLinkageEnv {
public:
    // The device argument is ignored; the channel number alone decides. Any channel but the node's
    // gives an empty list, so such an alarm finds no node to act on.
    QList<kvChannelData *> channels(DeviceIteminfo *, int channel) override
    {
        return channel == int(node->getNO()) ? QList<kvChannelData *>{node} : QList<kvChannelData *>{};
    }
    bool splashHidden() override { return true; }
    // With pop-up settings: the node's motion alarms open the pop-up dialog.
    const KvChannelAlarmConfig *config(kvChannelData *n) override
    {
        // Without pop-up settings the base class answers, so one environment serves both the plain
        // tests and the pop-up test.
        return popupConfig ? popupConfig.get() : KvAlarmLinkageEnv::config(n);
    }
    bool armed(const KvChannelAlarmConfig *c, int type, const QDateTime &time) override
    {
        // Pop-up settings count as armed at any time, so the test doesn't depend on a schedule or
        // on the hour it runs.
        return popupConfig ? true : KvAlarmLinkageEnv::armed(c, type, time);
    }
    int popupMode() override { return popupConfig ? 1 : KvAlarmLinkageEnv::popupMode(); }
    // Not owned. SetUp points it at the fixture's node before the environment is installed,
    // because channels() dereferences it without a null check.
    kvChannelData *node = nullptr;
    std::unique_ptr<KvChannelAlarmConfig> popupConfig;
};

class AlarmDispatchE2e : public SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Alarm.db"), dir.path()).isEmpty());
        // The wrapper registered as "Alarm" is pointed at the copied file before anything is
        // logged, so both the intake's writes and logRows() use the temporary folder.
        alarmDb()->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));

        // Both are static and shared by the whole process, so they are set here rather than relied
        // on to hold a useful value.
        Model_ServiceLocator::kv_nLoginType = 0;
        DeviceIteminfo::s_bLogoutAllDev = false;
        KvDeviceRecord record;
        record.m_id = kDevId;
        record.m_name = QStringLiteral("sim recorder");
        record.m_groupId = 3;
        recorder.setStored(record);
        QJsonObject reply{{"ChannelNum", 3}};
        auto *wrap = new KvDevParamWrap(&recorder);
        wrap->init(1, reply, 0, false);
        recorder.m_paramWrap = wrap;
        // The ids tie the node to the recorder: device id and group 3 match the stored record, and
        // all three ids reappear in the expected log row.
        node.setID(kNodeId);
        node.setDeviceID(kDevId);
        node.setGroupID(3);
        node.setNO(kChannel);
        env.node = &node;
        KvAlarmLinkageEnv::set(&env);

        DevMsgDistributor::Hooks hooks;
        hooks.linkage = &linkage;
        hooks.handBack = [this](quint64 id, int kind, const QJsonObject &json) {
            // JSON for any other device id is dropped, as the fixture knows just this one device
            // object.
            if (id == kDevId)
                recorder.analysisDeviceRsp(kind, json);
        };
        hooks.writeLog = [](const QVector<KvAlarmLogValues> &rows) { kvalarmlog::writeIntakeBatch(rows, kUserId); };
        hooks.directLogin = [] { return false; };
        intake = std::make_unique<DevMsgDistributor>(hooks);
        Model_ServiceLocator::setMsgDistributor(intake.get());

        engine = std::make_unique<KvAlarmHandling>();
        QObject::connect(engine.get(), &KvAlarmHandling::processFinished, intake.get(),
                         &DevMsgDistributor::disturbuteAlarm);
        // Registered last, so an alarm that reaches the engine already has the intake, its hooks
        // and the environment behind it.
        kvSetAlarmProcessor(engine.get());
    }
    void TearDown() override
    {
        // The teardown order matters: the processor is unregistered before the device and the
        // engine go, and the locator is cleared before the intake it points to is deleted.
        kvSetAlarmProcessor(nullptr);
        destroyDev();
        engine.reset();
        Model_ServiceLocator::setMsgDistributor(nullptr);
        intake.reset();
        KvAlarmLinkageEnv::set(nullptr);
        // Listed rows hold a pointer to the node, so they are cleared while the node still exists.
        linkage.clearList();
        // The database is released here because the temporary folder is removed afterwards, when
        // the fixture's members are destroyed.
        DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
        SessionE2e::TearDown();
    }
    static DataBaseWrap *alarmDb() { return DataBaseWrap::getSqlDB(QStringLiteral("Alarm")); }
    static QStringList logRows()
    {
        QStringList out;
        // The lambda fills a local by reference, so this relies on sendSqlexec finishing it before
        // returning. A failed query leaves the list empty.
        alarmDb()->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            q.exec(QStringLiteral("SELECT UserID, GroupID, GroupDeviceID, GroupChannelID, LogType, Content "
                                  "FROM TAlarmLog ORDER BY ID"));
            while (q.next()) {
                QStringList cols;
                for (int i = 0; i < 6; ++i)
                    cols << q.value(i).toString();
                out << cols.join(QLatin1Char('|'));
            }
        });
        return out;
    }
    // Logs in to the simulator and starts the alarm engine's worker; bitmap:
    // whether the recorder reports its alarm channels as a bitmap.
    void start(bool *bitmap)
    {
        // A failed ASSERT leaves just this function, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(login()) << device.status().joined();
        QJsonObject reply;
        ASSERT_TRUE(dev->getDevRsp(reply));
        *bitmap = reply.value("GetAlarmChns").toInt() != 0;
        ASSERT_TRUE(engine->workerThread()->sendWork({}));
    }
    bool push(const QByteArray &bytes)
    {
        return devsim::AlarmDevice::push_alarm_record(device.sim(), 0, kMotionKind,
                                                      std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    QByteArray record(bool on, bool bitmap) const
    {
        if (bitmap) {
            QByteArray r(KvAlarmHandling::kBitmapRecordBytes, '\0');
            // The first word has the channel's bit set for a begin and an end alike; the second
            // has it set just for a begin. For channel 1 a begin is 2 and 2, an end 2 and 0.
            qToLittleEndian<quint32>(1u << kChannel, r.data());
            qToLittleEndian<quint32>(on ? 1u << kChannel : 0u, r.data() + 4);
            return r;
        }
        QByteArray r(KvAlarmHandling::kSingleRecordBytes, '\0');
        // Bytes 0 to 3 hold the channel as a little-endian number, byte 4 the on flag; the rest
        // stays zero.
        qToLittleEndian<qint32>(kChannel, r.data());
        r[4] = on ? 1 : 0;
        return r;
    }

    // Members are destroyed in reverse order, so the folder outlives the objects below it and the
    // linkage table goes before the node.
    QTemporaryDir dir;
    DeviceIteminfo recorder{nullptr};
    kvChannelData node;
    OneNodeEnv env;
    alarm_tablemodel linkage;
    std::unique_ptr<DevMsgDistributor> intake;
    std::unique_ptr<KvAlarmHandling> engine;
};

TEST_F(AlarmDispatchE2e, simulator_motion_alarm_becomes_an_event_row_and_an_alarm_log_row)
{
    bool bitmap = false;
    ASSERT_NO_FATAL_FAILURE(start(&bitmap));

    ASSERT_TRUE(push(record(true, bitmap)));
    ASSERT_TRUE(kvtest::waitUntil([&] { return linkage.eventModel()->rowCount() == 1; }, kWaitMs));
    const alarm_modelitem *row = linkage.eventModel()->rows().at(0);
    EXPECT_EQ(row->m_type, int(ALARM_MOTION));
    EXPECT_EQ(row->m_state, 1);
    EXPECT_EQ(row->m_channel, &node);
    EXPECT_EQ(row->m_devName, QStringLiteral("sim recorder"));
    EXPECT_EQ(node.alarmList(), QList<int>{ALARM_MOTION});

    // User, group, device, channel, sub type 3 (motion), content 3.
    const QString expected = QStringLiteral("%1|3|%2|%3|3|3").arg(kUserId).arg(kDevId).arg(kNodeId);
    // Waited for separately, because a listed event row doesn't show that the log batch has been
    // written.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !logRows().isEmpty(); }, kWaitMs));
    EXPECT_EQ(logRows(), QStringList{expected});

    // The end follows in order: a second row and a second log row.
    ASSERT_TRUE(push(record(false, bitmap)));
    ASSERT_TRUE(kvtest::waitUntil([&] { return logRows().size() == 2; }, kWaitMs));
    EXPECT_EQ(linkage.eventModel()->rowCount(), 2);
    // Row 0 is now the end, so the newest alarm stands first and the begin row has moved down.
    EXPECT_EQ(linkage.eventModel()->rows().at(0)->m_state, 0);
    EXPECT_TRUE(node.alarmList().isEmpty());
}

TEST_F(AlarmDispatchE2e, simulator_motion_alarm_reaches_the_event_centre_and_its_details)
{
    Widget_Alarm_Event centre(nullptr, &linkage);
    centre.setWidgetShow(true);
    // Ticked before the alarm arrives, so the new row is expected to become the current item
    // without a click.
    centre.autoChooseBox()->setChecked(true);
    bool bitmap = false;
    ASSERT_NO_FATAL_FAILURE(start(&bitmap));

    ASSERT_TRUE(push(record(true, bitmap)));
    ASSERT_TRUE(kvtest::waitUntil([&] { return centre.table()->model()->rowCount() == 1; }, kWaitMs));
    ASSERT_NE(centre.currentItem(), nullptr);
    EXPECT_EQ(centre.currentItem()->m_type, int(ALARM_MOTION));
    EXPECT_TRUE(centre.sourceLabel()->text().contains(QStringLiteral("sim recorder")));
    EXPECT_TRUE(centre.processButton()->isEnabled());
}

TEST_F(AlarmDispatchE2e, simulator_motion_alarm_with_pop_up_linkage_opens_the_dialog_with_live_video)
{
    env.popupConfig = std::make_unique<KvChannelAlarmConfig>(kNodeId, true);
    env.popupConfig->TriggerPopup.set(ALARM_MOTION);
    node.setTreeItemName(QStringLiteral("Gate"));
    KvAlarmPopupScreens popup(&linkage, [] { return true; });
    // The linkage table keeps a plain pointer to this local view, which is why the test clears it
    // again at its end.
    linkage.setPopupView(&popup);
    bool bitmap = false;
    ASSERT_NO_FATAL_FAILURE(start(&bitmap));

    ASSERT_TRUE(push(record(true, bitmap)));
    ASSERT_TRUE(kvtest::waitUntil([&] { return popup.dialogVisible(); }, kWaitMs));
    // The pointer is used again after the dialog closes, so closing may empty the screen but must
    // not delete it.
    AlarmVideoNewScreen *screen = popup.screen();
    EXPECT_EQ(screen->liveView()->channel(), &node); // the channel's live video plays
    EXPECT_EQ(screen->channels(), QList<kvChannelData *>{&node});
    EXPECT_EQ(screen->form().m_pLabPage->text(), QStringLiteral("1/1"));
    EXPECT_EQ(screen->form().m_pLabDevName->text(), QStringLiteral("sim recorder"));
    EXPECT_EQ(screen->form().m_pListWidget->count(), 1);

    // Closing the dialog stops the video; the alarm was seen and goes.
    popup.dialog()->closeDialog();
    EXPECT_FALSE(popup.dialogVisible());
    EXPECT_EQ(screen->liveView()->channel(), nullptr);
    EXPECT_TRUE(screen->channels().isEmpty());
    linkage.setPopupView(nullptr);
}

} // namespace
} // namespace kve2e
