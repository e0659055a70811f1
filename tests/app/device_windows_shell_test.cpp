// The windows a recorder's menu opens through the device hooks start-up
// installs: the AI setup window and the AI alarm page on a recorder of the
// device role of http_peers.py, the serial command page on a recorder of the
// line; the AI configuration right refused says so and opens nothing. The
// device list's menu offers each window where the recorder has it.
#include "../ai/SetupWindowPeer.h"
#include "../database/DbTestSupport.h"
#include "CXmlLanguage.h"
#include "KvAppDeviceHooks.h"
#include "KvAppDeviceWindows.h"
#include "KvShellServices.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "ShellDeviceTree.h"
#include "ShellTestInstall.h"
#include "Widget_KontrolnKommand.h"
#include "kvAlarmWidget.h"
#include "kvSetupWidget.h"
#include "widget_device_table.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace devicewindowsshell {

constexpr int kNoAiConfigText = 1752;
constexpr int kWaitMs = 20000;

using Window = KvDeviceHooks::DeviceWindow;

class DeviceWindowsShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kvhttp::setSharedManager(&manager);
        Model_MsgHelper::setInstance(&helper);
        KvShellServices::instance()->setRightsSource([this] { return rights; });
        KvAppDeviceHooks::install();
        models = std::make_unique<shelltest::DeviceTree>();
        models->group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
        peer.catalogue = dir.filePath(QStringLiteral("catalogue.json"));
        peer.log = dir.filePath(QStringLiteral("log.jsonl"));
        peer.port = setupwindowtest::startDevicePeer(*peer.process, peer.catalogue, peer.log);
        ASSERT_GT(peer.port, 0);
        recorder = aiRecorder(7, QStringLiteral("NVR-AI"), peer.port);
        camera = models->device(8, 0, QStringLiteral("IPC-1"));
        KvDeviceRecord r = camera->stored();
        r.m_devType = 4; // an IP camera: no recorder window
        camera->setStored(r);
    }
    void TearDown() override
    {
        for (Window w : {KvDeviceHooks::AiSetupWindow, KvDeviceHooks::AiAlarmWindow, KvDeviceHooks::SerialCommandWindow})
            if (QWidget *open = kvappdevicewindows::window(w))
                delete open->window();
        QApplication::processEvents();
        if (recorder) {
            delete recorder->m_httpObj;
            recorder->m_httpObj = nullptr;
        }
        models.reset();
        peer.process->kill();
        peer.process->waitForFinished(kvtest::deadlineMs(5000));
        KvShellServices::instance()->setRightsSource(nullptr);
        Model_MsgHelper::setInstance(nullptr);
        kvhttp::setSharedManager(nullptr);
    }
    // A logged-in recorder of the device model with the AI ability, over
    // HTTP, whose menus offer two setup and two alarm pages.
    DeviceIteminfo *aiRecorder(quint64 id, const QString &name, int port)
    {
        DeviceIteminfo *dev = models->device(id, 0, name);
        setupwindowtest::makeAiRecorder(dev, port);
        dev->m_devicePage = QJsonArray{
            QJsonObject{{QStringLiteral("title"), QStringLiteral("Setup")},
                        {QStringLiteral("pages"), QJsonArray{QJsonObject{{"page", "chn_ai_fd"}},
                                                             QJsonObject{{"page", "chn_ai_pvd"}}}}},
            QJsonObject{{QStringLiteral("title"), QStringLiteral("Alarm")},
                        {QStringLiteral("pages"), QJsonArray{QJsonObject{{"page", "alarm_ai_fr"}},
                                                             QJsonObject{{"page", "alarm_ai_pvd"}}}}}};
        return dev;
    }
    static QWidget *open(DeviceIteminfo *device, Window window)
    {
        DeviceIteminfo::hooks()->openWindow(device, window);
        QApplication::processEvents();
        return kvappdevicewindows::window(window);
    }
    // The window as it opens on a 1600 x 1000 screen and on a 1280 x 800 one
    // (the test screen may be smaller: the sizes are set as the opener gives them).
    static void picture(QWidget *page, const QString &name, const QSize &wanted)
    {
        QWidget *top = page->window();
        const int bar = top->height() - page->height();
        struct Screen {
            QSize size;
            const char *suffix;
        };
        for (const Screen screen : {Screen{QSize(1600, 1000), "_1600x1000.png"}, Screen{QSize(1280, 800), "_1280x800.png"}}) {
            const QSize content = wanted.boundedTo(screen.size - QSize(0, bar));
            page->setFixedSize(content);
            top->setFixedSize(content.width(), content.height() + bar);
            QApplication::processEvents();
            kvtest::savePicture(top->grab().toImage(), name + QString::fromLatin1(screen.suffix));
        }
    }

    dbtest::Databases dbs;
    QNetworkAccessManager manager;
    Model_MsgHelper helper;
    KvUserRights rights = KvUserRights::superUser();
    std::unique_ptr<shelltest::DeviceTree> models;
    QTemporaryDir dir;
    setupwindowtest::Peer peer;
    DeviceIteminfo *recorder = nullptr;
    DeviceIteminfo *camera = nullptr;
};

TEST_F(DeviceWindowsShell, a_recorder_is_offered_the_windows_it_has_and_a_camera_none)
{
    KvDeviceHooks *hooks = DeviceIteminfo::hooks();
    ASSERT_NE(hooks, nullptr);
    struct Row {
        Window window;
        bool recorderOffered;
    };
    for (const Row row : {Row{KvDeviceHooks::AiSetupWindow, true}, Row{KvDeviceHooks::AiAlarmWindow, true},
                          Row{KvDeviceHooks::SerialCommandWindow, true}}) {
        SCOPED_TRACE(int(row.window));
        EXPECT_EQ(hooks->offersWindow(recorder, row.window), row.recorderOffered);
        EXPECT_FALSE(hooks->offersWindow(camera, row.window));
        EXPECT_FALSE(hooks->offersWindow(nullptr, row.window));
    }
    // Over the media port the AI windows list no recorder: they are not offered.
    recorder->m_realProtocol = 2;
    EXPECT_FALSE(hooks->offersWindow(recorder, KvDeviceHooks::AiSetupWindow));
    EXPECT_FALSE(hooks->offersWindow(recorder, KvDeviceHooks::AiAlarmWindow));
    recorder->m_realProtocol = 0;
    // The serial commands need the device right; the AI windows are offered
    // and refuse on opening.
    rights.device = false;
    rights.aiConfig = false;
    EXPECT_FALSE(hooks->offersWindow(recorder, KvDeviceHooks::SerialCommandWindow));
    EXPECT_TRUE(hooks->offersWindow(recorder, KvDeviceHooks::AiSetupWindow));

    // The device list's menu of the recorder's row holds the three entries.
    widget_device_table table;
    int row = -1;
    for (int r = 0; r < models->devices()->rowCount(); ++r)
        if (models->devices()->getDeviceByRow(r) == recorder)
            row = r;
    ASSERT_GE(row, 0);
    rights = KvUserRights::superUser();
    std::unique_ptr<QMenu> menu(table.deviceMenu(row));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{LoadStringFromID(3281), LoadStringFromID(3282), LoadStringFromID(3283)}));
}

TEST_F(DeviceWindowsShell, the_ai_setup_window_opens_on_the_recorder_and_loads_its_first_function)
{
    QWidget *page = open(recorder, KvDeviceHooks::AiSetupWindow);
    auto *setup = qobject_cast<kvSetupWidget *>(page);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->window()->isVisible());
    EXPECT_EQ(setup->currentDevice(), recorder);
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.paths().contains(QStringLiteral("/API/AI/Setup/FD/Get")); }, kWaitMs))
        << peer.paths().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(peer.paths().value(0), QStringLiteral("/API/AI/Setup/FD/Range"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !setup->refreshing(); }, kWaitMs));
    picture(setup, QStringLiteral("device_windows_ai_setup"), QSize(1280, 860));
    // Opened again from the menu: the same window, shown on top.
    EXPECT_EQ(open(recorder, KvDeviceHooks::AiSetupWindow), page);
}

TEST_F(DeviceWindowsShell, the_ai_alarm_page_opens_on_the_recorder)
{
    QWidget *page = open(recorder, KvDeviceHooks::AiAlarmWindow);
    auto *alarm = qobject_cast<kvAlarmWidget *>(page);
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->window()->isVisible());
    EXPECT_EQ(alarm->currentDevice(), recorder);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !alarm->refreshing(); }, kWaitMs));
    picture(alarm, QStringLiteral("device_windows_ai_alarm"), QSize(1280, 860));
}

TEST_F(DeviceWindowsShell, the_serial_command_page_opens_on_the_recorder)
{
    QWidget *page = open(recorder, KvDeviceHooks::SerialCommandWindow);
    auto *serial = qobject_cast<Widget_KontrolnKommand *>(page);
    ASSERT_NE(serial, nullptr);
    EXPECT_TRUE(serial->window()->isVisible());
    EXPECT_EQ(serial->currentDevice(), recorder);
    picture(serial, QStringLiteral("device_windows_serial_commands"), QSize(1100, 760));
}

TEST_F(DeviceWindowsShell, without_the_ai_configuration_right_the_ai_windows_say_so_and_open_nothing)
{
    rights.aiConfig = false;
    for (Window w : {KvDeviceHooks::AiSetupWindow, KvDeviceHooks::AiAlarmWindow}) {
        SCOPED_TRACE(int(w));
        kvtest::takeShownMessage(helper);
        EXPECT_EQ(open(recorder, w), nullptr);
        EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kNoAiConfigText));
    }
    EXPECT_TRUE(peer.paths().isEmpty());
    // The serial commands ask the device right only.
    EXPECT_NE(open(recorder, KvDeviceHooks::SerialCommandWindow), nullptr);
}

} // namespace devicewindowsshell
