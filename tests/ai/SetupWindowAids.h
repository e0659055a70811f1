#pragma once
// Aids of the AI setup window tests: recorders on simulator peers and a
// window environment that records messages and never blocks in the busy
// dialog.
#include "AiSetupDriver.h"
#include "SetupWindowPeer.h"
#include "DeviceIteminfo.h"
#include "DeviceRowAids.h"
#include "KvTestSupport.h"
#include "httpObj.h"
#include "kvSetupWidget.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QSet>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace setupwindowtest {

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        aisetuptest::loadTexts();
        qRegisterMetaType<QJsonObject>();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
    }
    void TearDown() override
    {
        window.reset();
        for (auto &d : devices) {
            if (!d)
                continue;
            delete d->m_httpObj;
            d->m_httpObj = nullptr;
        }
        devices.clear();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        for (Peer &p : peers) {
            p.process->kill();
            p.process->waitForFinished(kvtest::deadlineMs(10000));
        }
        kvSetupWidget::setPictureClock(nullptr);
    }

    // A peer with its own catalogue and log; its index in peers.
    // Peers given the same log name write one log, in the order they answer.
    int startPeer(const QJsonObject &setup = QJsonObject(), const QString &logName = QString())
    {
        Peer p;
        p.catalogue = dir.filePath(QStringLiteral("catalogue%1.json").arg(peers.size()));
        p.log = dir.filePath(logName.isEmpty() ? QStringLiteral("log%1.jsonl").arg(peers.size()) : logName);
        p.setCatalogue(setup);
        p.port = startDevicePeer(*p.process, p.catalogue, p.log);
        EXPECT_GT(p.port, 0);
        peers.push_back(std::move(p));
        return int(peers.size()) - 1;
    }

    // A logged-in, online recorder with the AI ability, reached over HTTP on
    // the peer's port (peer -1: no HTTP client).
    DeviceIteminfo *addRecorder(quint64 id, const QString &name, int peer)
    {
        std::unique_ptr<DeviceIteminfo> dev = makeRecorder(id, name, peer >= 0 ? peers[size_t(peer)].port : 0);
        DeviceIteminfo *out = dev.get();
        byId.insert(id, out);
        devices.push_back(std::move(dev));
        return out;
    }

    kvSetupWidgetEnv env()
    {
        kvSetupWidgetEnv e;
        e.devices = [this] { return byId.values(); };
        e.device = [this](quint64 id) { return gone.contains(id) ? nullptr : byId.value(id, nullptr); };
        e.groupIcon = [](quint64) { return QIcon(); };
        e.message = [this](const QString &text, bool success) { messages << (success ? "+" : "") + text; };
        e.startWait = [this](QWidget *, int seconds) {
            waitSeconds = seconds;
            waiting = true;
        };
        e.stopWait = [this] { waiting = false; };
        e.chooseCopy = [this](QWidget *, const QStringList &items, const QString &source, QString &chosen,
                              QStringList &targets) {
            copyItems = items;
            copySource = source;
            chosen = copyChosen;
            targets = copyTargets;
        };
        e.language = [] { return 1u; };
        return e;
    }

    void makeWindow()
    {
        window = std::make_unique<kvSetupWidget>(nullptr, env());
        window->resize(1280, 900);
        window->show();
    }
    // The client's time-out for requests the peer leaves unanswered: short
    // enough for a test, long enough for a loaded machine's answers.
    static constexpr int kSilenceTimeoutSec = 5;

    void click(quint64 id) { aitest::clickDeviceRow(window->deviceList(), id); }
    // Waits until the last request chain has ended (no busy dialog, nothing running).
    bool settled(int ms = 20000)
    {
        return kvtest::waitUntil(
            [this] { return !waiting && !window->refreshing() && !window->saving() && !window->copying(); }, ms);
    }
    bool saidLast(const QString &text, int ms = 20000)
    {
        return kvtest::waitUntil([&] { return !messages.isEmpty() && messages.last() == text; }, ms);
    }

    QTemporaryDir dir;
    std::vector<Peer> peers;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    QMap<quint64, DeviceIteminfo *> byId;
    QSet<quint64> gone;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<kvSetupWidget> window;
    QStringList messages;
    bool waiting = false;
    int waitSeconds = 0;
    QStringList copyItems;
    QString copySource;
    QString copyChosen;
    QStringList copyTargets;
};

} // namespace setupwindowtest
