// The alarm intake in the shell: installed as the device objects' alarm
// distributor with the linkage engine behind it, switched by the alarm bar,
// stopped first when the window closes.
#include "DevMsgDistributor.h"
#include "DeviceIteminfo.h"
#include "KvAppDeviceHooks.h"
#include "KvAppAlarmEngine.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAppSettings.h"
#include "KvStatusBar.h"
#include "MainWindow.h"
#include "PreviewVideo.h"
#include "Model_ServiceLocator.h"
#include "ShellTestInstall.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QAudioDeviceInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AlarmIntakeShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
};

} // namespace

TEST_F(AlarmIntakeShell, install_registers_the_intake_and_the_bar_switches_reach_it)
{
    {
        MainWindow window;
        kvappalarm::install(window);
        DevMsgDistributor *intake = kvappalarm::intake();
        ASSERT_NE(intake, nullptr);
        EXPECT_EQ(Model_ServiceLocator::getMsgDistributor(), intake);

        // The sound button reaches the intake; it reads as on only where the
        // workstation has an audio output to play alarm sounds on.
        const bool audioOutput = !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
        window.btnAlarmSoundClicked(true);
        EXPECT_EQ(intake->getAlarmSoundSwitch(), audioOutput);
        window.btnAlarmSoundClicked(false);
        EXPECT_FALSE(intake->getAlarmSoundSwitch());

        window.btnAlarmPopupClicked(true);
        EXPECT_TRUE(intake->getAlarmPopupSwitch());
        window.btnAlarmPopupClicked(false);
        EXPECT_FALSE(intake->getAlarmPopupSwitch());

        // The window's alarm bar shows how many alarms a storm left without linkage.
        auto *windowBar = window.findChild<Widget_StatusBar *>();
        ASSERT_NE(windowBar, nullptr);
        EXPECT_TRUE(windowBar->linkageDroppedText().isEmpty());
        emit intake->linkageDroppedChanged(588350);
        EXPECT_EQ(windowBar->linkageDroppedText(),
                  QStringLiteral("Alarm actions skipped in a storm: 588350 (every alarm is still logged)"));
        windowBar->resize(900, 30);
        windowBar->show();
        windowBar->grab().save(kvtest::pictureDir() + QStringLiteral("/alarm_bar_linkage_dropped.png"));

        // A bar made after the install reports its switches to the intake.
        intake->alarmPopupControl(true);
        Widget_StatusBar bar(false, false);
        EXPECT_EQ(intake->getAlarmPopupSwitch(), bar.popupOn());

        // Alarms reported through the session layer's sink are cached; closing stops the drain.
        Model_ServiceLocator::getMsgDistributor()->distributeAlarm(nullptr, 0, 1, 1, QDateTime::currentDateTime());
        EXPECT_EQ(intake->cachedCount(), 1);
        kvappalarm::stopIntake();
        intake->processAlarmCache();
        EXPECT_EQ(intake->cachedCount(), 1);
    }
    // The intake goes with the window: nobody reports into a dead object.
    EXPECT_EQ(kvappalarm::intake(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getMsgDistributor(), nullptr);
    Widget_StatusBar::setAlarmControls(nullptr, nullptr);
}

TEST_F(AlarmIntakeShell, clear_button_empties_the_engine_row_list)
{
    MainWindow window;
    alarm_tablemodel *engine = alarm_tablemodel::getATModel();
    AlarmCache hdd;
    hdd.type = ALARM_HDD;
    hdd.state = 1;
    hdd.time = QDateTime::currentDateTime();
    engine->addAlarmRow(new alarm_modelitem(nullptr, hdd, nullptr));
    ASSERT_EQ(engine->rows().size(), 1);
    QSignalSpy emap(engine, &alarm_tablemodel::clearAllAlarmForEmap);

    window.btnClearClicked();
    EXPECT_TRUE(engine->rows().isEmpty());
    EXPECT_EQ(emap.size(), 1);
}

TEST_F(AlarmIntakeShell, device_reports_and_removed_nodes_reach_the_intake_and_the_engine)
{
    MainWindow window;
    kvappalarm::install(window);
    DevMsgDistributor *intake = kvappalarm::intake();
    ASSERT_NE(intake, nullptr);
    alarm_tablemodel *engine = alarm_tablemodel::getATModel();
    engine->clearList();

    // A device-log report of a device object is queued and, drained, listed by the engine.
    KvAppDeviceHooks hooks;
    DeviceIteminfo device;
    hooks.insertJsonAlarmData(&device, QJsonObject{{"logInfo", QJsonObject{{"Operation", 20}}}});
    EXPECT_EQ(intake->cachedCount(), 1);
    intake->processAlarmCache();
    ASSERT_EQ(engine->rows().size(), 1);
    EXPECT_EQ(engine->rows().front()->m_type, int(ALARM_DEVICE_LOG));

    // A channel node the tree removes is forgotten by the engine's rows.
    kvChannelData node;
    AlarmCache motion;
    motion.type = ALARM_MOTION;
    motion.state = 1;
    motion.time = QDateTime::currentDateTime();
    auto *row = new alarm_modelitem(&device, motion, &node);
    engine->addAlarmRow(row);
    kvTreeEnv::instance()->alarmForgetChannel(&node);
    EXPECT_EQ(row->m_channel, nullptr);
    hooks.processDelRealDev(&device, false);
    engine->clearList();
}

// The editions that change the linkage, read from the settings by the installed
// linkage: the Tolva edition takes only its short list of alarm types and lists
// sensor alarms; the Quarn edition drops alarms whose type is unticked; the
// edition whose face and plate records reach the linkage pops them up with their details;
// the edition that downloads the device's own recording of an alarm says so to the linkage.
TEST_F(AlarmIntakeShell, edition_flags_reach_the_installed_intake_and_linkage)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Case {
        const char *name;
        bool KvAppSettings::*flag;
        bool restrict;
        bool typeChecked;
        bool facePlate;
        bool deviceDownload;
    };
    const Case cases[] = {
        {"default", nullptr, false, false, false, false},
        {"Tolva", &KvAppSettings::isTolva, true, false, false, false},
        {"Quarn", &KvAppSettings::isQuarn, false, true, false, false},
        {"face alarm linkage", &KvAppSettings::isFaceAlarmLinkageEdition, false, false, true, false},
        {"device alarm record download", &KvAppSettings::isDeviceAlarmRecordDownloadEdition, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.flag)
            settings->*c.flag = true;
        {
            MainWindow window;
            kvappalarm::install(window);
            DevMsgDistributor *intake = kvappalarm::intake();
            ASSERT_NE(intake, nullptr);
            const KvAlarmLinkageEdition edition = KvAlarmLinkageEnv::get()->edition();
            EXPECT_EQ(edition.restrictAlarmTypes, c.restrict);
            EXPECT_EQ(edition.requireAlarmTypeChecked, c.typeChecked);
            EXPECT_EQ(edition.facePlateAlarmPopup, c.facePlate);
            EXPECT_EQ(edition.deviceAlarmRecordDownload, c.deviceDownload);

            // An alarm-input alarm (type 1) is not on the Tolva list; a motion alarm is.
            const QDateTime now = QDateTime::currentDateTime();
            intake->distributeAlarm(nullptr, ALARM_IO, 1, 1, now);
            EXPECT_EQ(intake->cachedCount(), c.restrict ? 0 : 1);
            intake->distributeAlarm(nullptr, ALARM_MOTION, 1, 1, now);
            EXPECT_EQ(intake->cachedCount(), c.restrict ? 1 : 2);
            kvappalarm::stopIntake();

            // A new engine's default list shows sensor alarms in the Tolva edition only.
            alarm_tablemodel engine;
            AlarmCache sensor;
            sensor.type = ALARM_SENSOR;
            sensor.state = 1;
            sensor.time = now;
            engine.addAlarmRow(new alarm_modelitem(nullptr, sensor, nullptr));
            EXPECT_EQ(engine.eventModel()->rowCount(), c.restrict ? 1 : 0);
        }
        if (c.flag)
            settings->*c.flag = false;
    }
    Widget_StatusBar::setAlarmControls(nullptr, nullptr);
}

namespace {

// Channel nodes of one device, for the live windows that show them.
class OneDeviceTree : public kvTreeEnv {
public:
    DeviceIteminfo *device = nullptr;
    DeviceIteminfo *deviceById(quint64 id) override { return device && device->m_id == id ? device : nullptr; }
};

} // namespace

// A video loss that a device reports reaches the live windows of that channel
// at once, through the installed intake: a window told that the video is back
// resumes (without a session it parks paused); a window of another channel
// is not told.
TEST_F(AlarmIntakeShell, a_reported_video_loss_reaches_the_live_windows_of_its_channel)
{
    MainWindow window;
    kvappalarm::install(window);
    DevMsgDistributor *intake = kvappalarm::intake();
    ASSERT_NE(intake, nullptr);
    DeviceIteminfo device;
    device.m_id = 77;
    OneDeviceTree tree;
    tree.device = &device;
    kvTreeEnv *previous = kvTreeEnv::instance();
    kvTreeEnv::install(&tree);
    kvChannelData ch3;
    ch3.setDeviceID(77);
    ch3.setNO(3);
    kvChannelData ch4;
    ch4.setDeviceID(77);
    ch4.setNO(4);
    PreviewVideo live3(nullptr, nullptr);
    PreviewVideo live4(nullptr, nullptr);
    live3.setPreviewChannel(&ch3);
    live4.setPreviewChannel(&ch4);
    ASSERT_FALSE(live3.isPaused());

    KvAppDeviceHooks hooks;
    hooks.videoLossRsp(&device, 3, false); // the device object's own report
    EXPECT_TRUE(live3.isPaused());
    EXPECT_FALSE(live4.isPaused());
    // Through the alarm report: the end of a video loss on channel 4.
    intake->distributeAlarm(&device, ALARM_VIDEO_LOSS, 4, 0, QDateTime::currentDateTime());
    EXPECT_TRUE(live4.isPaused());
    EXPECT_EQ(intake->cachedCount(), 0);

    kvappalarm::stopIntake();
    kvTreeEnv::install(previous == &tree ? nullptr : previous);
}
