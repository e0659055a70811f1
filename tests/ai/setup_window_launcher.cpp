// Opens the AI setup window for a reviewer: two simulated recorders (the
// device role of http_peers.py on loopback), the program's busy dialog and
// copy dialog, messages on standard output. Run from the build folder:
//   tests/bin/ai_setup_window_launcher           the AI setup window
//   tests/bin/ai_setup_window_launcher --alarm   the AI alarm page
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "SetupWindowPeer.h"
#include "kvAlarmWidget.h"
#include "kvSetupWidget.h"
#include "kvWaitingDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

// Starts two simulator processes, builds a recorder record for each, and hands the chosen window
// an environment of callbacks through which it reaches the records, the busy dialog and standard
// output. The records live in a map that owns them, and the callbacks refer to that map and to the
// dialog, so both are declared before the window and outlive it. After the event loop ends, the
// teardown runs in a fixed order: window, HTTP objects, shared network manager, simulators.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kvInitThemeResources();
    // A value already set in the environment wins; the built-in path is only the fallback.
    if (qEnvironmentVariableIsEmpty("KV_TEST_SOURCE_DIR"))
        qputenv("KV_TEST_SOURCE_DIR", KV_LAUNCHER_TEST_SOURCE_DIR);
    InitXmlLanguage(QStringLiteral(KV_LAUNCHER_LANGUAGE_FILE));
    QNetworkAccessManager manager;
    // The manager is a local of main and is shared by pointer, so it is taken back before main
    // returns.
    kvhttp::setSharedManager(&manager);

    const bool alarmPage = app.arguments().contains(QStringLiteral("--alarm"));
    // The alarm page's recorders: generic linkage channels, attendance rules and five face groups.
    const QJsonObject alarmCatalogue = QJsonDocument::fromJson(R"({
        "alarm": {"attendance": {
            "range": {"enable": {}, "mode": {}, "mode_week": {}, "on_duty_time": {}, "off_duty_time": {},
                      "working_days": {"items": {"items": ["Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "Sun."]}},
                      "channel": {"items": {"items": ["CH1", "CH2", "CH3", "CH4"]}},
                      "group": {"items": {"items": ["1", "2", "3"]}}},
            "values": {"enable": true, "mode": "Week", "mode_week": "Mon.", "on_duty_time": "09:00:00",
                       "off_duty_time": "18:00:00", "working_days": ["Mon.", "Tue."], "channel": ["CH1"],
                       "group": ["1"]}}},
        "recognition": {"groups": [
            {"Id": 1, "Name": "Allow list", "Policy": 0, "CanDel": 0, "EnableAlarm": 1, "Similarity": 80},
            {"Id": 2, "Name": "Deny list", "Policy": 1, "CanDel": 0, "EnableAlarm": 1, "Similarity": 80},
            {"Id": 3, "Name": "Stranger", "Policy": 2, "CanDel": 0, "EnableAlarm": 0, "Similarity": 60},
            {"Id": 4, "Name": "Staff", "Policy": 0, "CanDel": 1, "EnableAlarm": 1, "Similarity": 75,
             "PolicyConfigs": [{"ChnAlarmOut": [0, 0, 0, 0], "ShowHide": 1}], "EnableChnAlarm": [3]}]}})")
                                           .object();

    QTemporaryDir dir;
    QProcess peers[2];
    std::map<quint64, std::unique_ptr<DeviceIteminfo>> devices;
    for (int i = 0; i < 2; ++i) {
        const QString catalogue = dir.filePath(QStringLiteral("catalogue%1.json").arg(i));
        const QString log = dir.filePath(QStringLiteral("log%1.jsonl").arg(i));
        if (alarmPage) {
            QFile file(catalogue);
            // The file is closed, and so flushed, at the end of this block, before the simulator
            // that gets its path is started. Without --alarm no file is written and only the path
            // is passed.
            if (file.open(QIODevice::WriteOnly))
                file.write(QJsonDocument(alarmCatalogue).toJson());
        }
        const int port = setupwindowtest::startDevicePeer(peers[i], catalogue, log);
        if (port <= 0) {
            std::fprintf(stderr, "the simulator did not start\n");
            return 1;
        }
        std::printf("recorder %d on 127.0.0.1:%d, request log %s\n", i + 1, port, qPrintable(log));
        auto dev = setupwindowtest::makeRecorder(quint64(i + 1), QStringLiteral("NVR-%1").arg(i + 1), port);
        // The menu is filled in by hand instead of being asked from the recorder. Its order places
        // the function buttons, six to a row: chn_ai_cd is the seventh entry and so starts the
        // second row.
        dev->m_devicePage = QJsonArray{QJsonObject{
            {QStringLiteral("title"), QStringLiteral("Setup")},
            {QStringLiteral("pages"),
             QJsonArray{QJsonObject{{"page", "chn_ai_fd"}}, QJsonObject{{"page", "chn_ai_pvd"}},
                        QJsonObject{{"page", "chn_ai_pid"}}, QJsonObject{{"page", "chn_ai_lcd"}},
                        QJsonObject{{"page", "chn_ai_cc"}}, QJsonObject{{"page", "chn_heat_map"}},
                        QJsonObject{{"page", "chn_ai_cd"}}, QJsonObject{{"page", "chn_ai_qd"}},
                        QJsonObject{{"page", "chn_ai_lpd"}}, QJsonObject{{"page", "chn_ai_rsd"}},
                        QJsonObject{{"page", "ai_schedules"}}}}}};
        if (alarmPage) {
            QJsonArray alarms;
            for (const char *page : {"alarm_ai_fr", "alarm_ai_attribute", "alarm_ai_pvd", "alarm_ai_pid", "alarm_ai_lcd",
                                     "alarm_ai_cc", "alarm_ai_fa", "alarm_ai_cd", "alarm_ai_qd", "alarm_ai_lpd",
                                     "alarm_ai_rsd"})
                alarms.append(QJsonObject{{"page", page}});
            // Replaces the Setup menu given above, so in this mode the recorder has only the Alarm
            // entry.
            dev->m_devicePage = QJsonArray{QJsonObject{{"title", "Alarm"}, {"pages", alarms}}};
            dev->m_supportFaceAttribute = dev->m_supportAiPidlcd = dev->m_supportAiCC = true;
            dev->m_supportFaceAttendance = true;
        }
        devices[quint64(i + 1)] = std::move(dev);
    }
    // Output to a pipe or file is buffered, and the event loop below blocks; without the flush the
    // ports and log paths could stay unseen while the window is open.
    std::fflush(stdout);

    kvWaitingDialog waiting;
    kvSetupWidgetEnv env;
    env.devices = [&] {
        QList<DeviceIteminfo *> out;
        for (auto &d : devices)
            out << d.second.get();
        return out;
    };
    // An unknown ID gives a null pointer; the map keeps ownership of the records in both
    // callbacks.
    env.device = [&](quint64 id) -> DeviceIteminfo * {
        auto it = devices.find(id);
        return it == devices.end() ? nullptr : it->second.get();
    };
    env.groupIcon = [](quint64) { return QIcon(); };
    env.message = [](const QString &text, bool success) {
        std::printf("%s%s\n", success ? "[ok] " : "", qPrintable(text));
        std::fflush(stdout);
    };
    env.startWait = [&](QWidget *over, int seconds) { waiting.startWaitForDialg(over, seconds); };
    env.stopWait = [&] { waiting.stopWaitForDialg(); };
    env.chooseCopy = &kvSetupWidgetEnv::copyDialog;
    env.language = [] { return 1u; };

    int rc = 0;
    if (alarmPage) {
        kvAlarmWidgetEnv alarmEnv;
        alarmEnv.devices = env.devices;
        alarmEnv.device = env.device;
        // The alarm page's callback takes a second argument, so the one in env cannot be reused as
        // the others are.
        alarmEnv.groupIcon = [](quint64, bool) { return QIcon(); };
        alarmEnv.message = env.message;
        alarmEnv.startWait = env.startWait;
        alarmEnv.stopWait = env.stopWait;
        alarmEnv.language = env.language;
        // The page is local to this block and is destroyed at its end, while the records, their
        // HTTP objects and the busy dialog still exist.
        kvAlarmWidget page(nullptr, alarmEnv);
        page.resize(1280, 900);
        page.show();
        rc = app.exec();
    } else {
        kvSetupWidget window(nullptr, env);
        window.resize(1280, 900);
        window.show();
        rc = app.exec();
    }
    for (auto &d : devices) {
        // Deleted here, while the shared manager and the simulators still exist. The pointer is
        // cleared because the record itself lives on until the map goes at the end of main.
        delete d.second->m_httpObj;
        d.second->m_httpObj = nullptr;
    }
    kvhttp::setSharedManager(nullptr);
    for (QProcess &p : peers) {
        // Waits after the kill so that the process has ended before its QProcess object and the
        // temporary folder with its log are destroyed.
        p.kill();
        p.waitForFinished(kvtest::deadlineMs(10000));
    }
    return rc;
}
