// Opens the AI setup window for a reviewer: two simulated recorders (the
// device role of http_peers.py on loopback), the program's busy dialog and
// copy dialog, messages on standard output. Run from the build folder:
//   tests/bin/ai_setup_window_launcher
#include "CXmlLanguage.h"
#include "KvThemeResources.h"
#include "SetupWindowPeer.h"
#include "kvSetupWidget.h"
#include "kvWaitingDialog.h"

#include <QApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kvInitThemeResources();
    if (qEnvironmentVariableIsEmpty("KV_TEST_SOURCE_DIR"))
        qputenv("KV_TEST_SOURCE_DIR", KV_LAUNCHER_TEST_SOURCE_DIR);
    InitXmlLanguage(QStringLiteral(KV_LAUNCHER_LANGUAGE_FILE));
    QNetworkAccessManager manager;
    kvhttp::setSharedManager(&manager);

    QTemporaryDir dir;
    QProcess peers[2];
    std::map<quint64, std::unique_ptr<DeviceIteminfo>> devices;
    for (int i = 0; i < 2; ++i) {
        const QString catalogue = dir.filePath(QStringLiteral("catalogue%1.json").arg(i));
        const QString log = dir.filePath(QStringLiteral("log%1.jsonl").arg(i));
        const int port = setupwindowtest::startDevicePeer(peers[i], catalogue, log);
        if (port <= 0) {
            std::fprintf(stderr, "the simulator did not start\n");
            return 1;
        }
        std::printf("recorder %d on 127.0.0.1:%d, request log %s\n", i + 1, port, qPrintable(log));
        auto dev = setupwindowtest::makeRecorder(quint64(i + 1), QStringLiteral("NVR-%1").arg(i + 1), port);
        dev->m_devicePage = QJsonArray{QJsonObject{
            {QStringLiteral("title"), QStringLiteral("Setup")},
            {QStringLiteral("pages"),
             QJsonArray{QJsonObject{{"page", "chn_ai_fd"}}, QJsonObject{{"page", "chn_ai_pvd"}},
                        QJsonObject{{"page", "chn_ai_pid"}}, QJsonObject{{"page", "chn_ai_lcd"}},
                        QJsonObject{{"page", "chn_ai_cc"}}, QJsonObject{{"page", "chn_heat_map"}},
                        QJsonObject{{"page", "chn_ai_cd"}}, QJsonObject{{"page", "chn_ai_qd"}},
                        QJsonObject{{"page", "chn_ai_lpd"}}, QJsonObject{{"page", "chn_ai_rsd"}},
                        QJsonObject{{"page", "ai_schedules"}}}}}};
        devices[quint64(i + 1)] = std::move(dev);
    }
    std::fflush(stdout);

    kvWaitingDialog waiting;
    kvSetupWidgetEnv env;
    env.devices = [&] {
        QList<DeviceIteminfo *> out;
        for (auto &d : devices)
            out << d.second.get();
        return out;
    };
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
    {
        kvSetupWidget window(nullptr, env);
        window.resize(1280, 900);
        window.show();
        rc = app.exec();
    }
    for (auto &d : devices) {
        delete d.second->m_httpObj;
        d.second->m_httpObj = nullptr;
    }
    kvhttp::setSharedManager(nullptr);
    for (QProcess &p : peers) {
        p.kill();
        p.waitForFinished(10000);
    }
    return rc;
}
