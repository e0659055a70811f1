// Opens the external command page in a window of its own against a simulated
// recorder on the media port (127.0.0.1, a free port), with base.db made from
// the template in a temporary folder. What the recorder gets through its
// serial port and on its alarm outputs is printed as it arrives. No window of
// the client opens the page; this is how a reviewer sees it work:
//
//   build/tests/bin/serial_kommand_launcher [--refuse]
//
// --refuse makes the recorder refuse every serial command (result word 0).
#include "SerialPageAids.h"
#include "SerialRelaySim.h"
#include "WrapperTestDevice.h"
#include "devBase.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

// Builds a simulated recorder and a logged-in device around one page, runs the event loop until
// the window closes, then undoes the set-up by hand. The inner block ends before the two
// TearDown() calls, so the temporary folder, the databases and the simulator are already destroyed
// when the environments go.
int main(int argc, char **argv)
{
    // A value already in the environment wins; the compiled-in folder is only the fallback.
    if (qEnvironmentVariableIsEmpty("KV_PROGRAM_DIR"))
        qputenv("KV_PROGRAM_DIR", KV_LAUNCHER_PROGRAM_DIR);
    if (qEnvironmentVariableIsEmpty("KV_TEST_SOURCE_DIR"))
        qputenv("KV_TEST_SOURCE_DIR", KV_LAUNCHER_SOURCE_DIR);
    QApplication app(argc, argv);
    const bool refuse = app.arguments().contains(QStringLiteral("--refuse"));
    kvnettest::Env net;
    net.SetUp();
    kvwraptest::PlayerEnv player;
    player.SetUp();
    int status = 1;
    {
        QTemporaryDir dir;
        dbtest::Databases dbs;
        if (!dir.isValid() || !dbs.ok() || !KvDbSchema::repairBaseDB()) {
            std::fprintf(stderr, "base.db could not be made from the template\n");
            return 1;
        }
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");

        kvwraptest::WrapperTestDevice wrapper;
        devsim::SerialRelaySim relay(wrapper.sim());
        relay.set_states({1, 0, 1, 0});
        relay.set_result_word(refuse ? 0 : 1);
        void *handle = wrapper.login();
        if (!handle) {
            std::fprintf(stderr, "the simulated recorder did not log in\n");
            return 1;
        }
        // The device record is filled in by hand instead of by a login. AlarmOutNum 4 agrees with
        // the four output states given to the relay above.
        DeviceIteminfo device(nullptr);
        device.m_name = QStringLiteral("Simulated NVR");
        device.m_realProtocol = 2;
        device.m_loginResult = 0;
        device.m_loginRsp = QJsonObject{{"AlarmOutNum", 4}};
        kvDev *conn = devBase::createDev(0);
        // The new connection's own handle is set aside while it borrows the wrapper's logged-in
        // one. It is put back before the delete, so that the connection ends with the handle it
        // was created with.
        void *ownHandle = conn->m_devHandle;
        conn->m_devHandle = handle;
        device.m_conn = conn;

        serialtest::DirectLoginHooks hooks;
        hooks.device = &device;
        // Only the address of a local object is registered, which is why the hooks are set back to
        // null before this block ends.
        Model_ServiceLocator::setDeviceModelHooks(&hooks);
        auto services = std::make_unique<Model_ServiceLocator>();
        Model_ServiceLocator::m_pthis = services.get();
        services->reSetDevLogin();
        Model_ServiceLocator::kv_nLoginType = 1;

        auto page = std::make_unique<Widget_KontrolnKommand>(nullptr);
        page->setWindowTitle(QStringLiteral("External command page"));
        page->resize(1258, 597);
        page->show();

        // Both counters live outside the timer's lambda, as each tick gets the whole list again.
        // With 3 sends printed and 5 in the list, a tick prints indexes 3 and 4 only.
        size_t printedSends = 0;
        size_t printedSwitches = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto sends = relay.sends();
            for (; printedSends < sends.size(); ++printedSends) {
                const auto &s = sends[printedSends];
                std::printf("serial send: port %d (%s), %d units: \"%s\"\n", s.port, s.port == 0 ? "RS232" : "RS485",
                            s.length, s.bytes.c_str());
            }
            const auto switches = relay.switches();
            for (; printedSwitches < switches.size(); ++printedSwitches)
                std::printf("output %d switched %s\n", switches[printedSwitches].index + 1,
                            switches[printedSwitches].state ? "on" : "off");
            // Output that goes to a pipe or a file is buffered in blocks; without the flush, lines
            // would not show as they arrive.
            std::fflush(stdout);
        });
        poll.start(200);
        std::printf("recorder on 127.0.0.1:%u; close the window to end\n", unsigned(wrapper.sim().port()));
        std::fflush(stdout);
        status = app.exec();

        // The page goes first, while the services, the hooks and the device it was opened with
        // still exist.
        page.reset();
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
        Model_ServiceLocator::kv_nLoginType = 0;
        Model_ServiceLocator::m_pthis = nullptr;
        services.reset();
        Model_ServiceLocator::setDeviceModelHooks(nullptr);
        QCoreApplication::processEvents();
        // The device outlives the connection until the end of the block, so it must not keep a
        // pointer to it.
        device.m_conn = nullptr;
        conn->m_devHandle = ownHandle;
        delete conn;
    }
    player.TearDown();
    net.TearDown();
    return status;
}
