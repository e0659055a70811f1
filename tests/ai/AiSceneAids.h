/*
 * Runs the AI scene window with recording pages and a simulated HTTP device, so that a test can
 * check both what the window told its pages and what it sent. SetUp() writes the scene catalogue
 * and fills the window's environment with functions that reach back into the fixture; the
 * recording pages made there append to one shared call log, which keeps the order across pages. A
 * test that needs the network calls startPeer() before addDevice(), because the port decides
 * whether a device gets an HTTP client. It then builds the window with makeWindow(), picks a
 * device with choose() and reads the results from calls, messages and requests().
 */
#pragma once
// Aids of the AI scene window tests: recording doubles of its child pages,
// a recorded busy indicator and messages, devices that talk to the device
// role of http_peers.py (with its cross-counting scenario store), and the
// peer's request log read back as (path, body) pairs.
#include "AiTestAids.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvTestSupport.h"
#include "httpObj.h"
#include "kvAIScene.h"
#include "kvAISceneAttendance.h"
#include "kvAISceneEnv.h"
#include "kvAISceneFace.h"
#include "kvSceneGroupChannel.h"
#include "kvSceneSearch.h"
#include "kvSceneSetup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace scenetest {

// What the window told its pages, in order, as "page.operation" entries.
struct Calls {
    QStringList log;
    // Matches whole entries, so "group.setCurDevice" does not count "group.setCurDevice(null)".
    int count(const QString &entry) const { return log.count(entry); }
};

// Stands in for the group page. Apart from setChannelTypeMap() the overrides record without
// calling the base class, so the real page does not react to the device or the replies.
class RecGroupView : public kvSceneGroupChannel {
public:
    RecGroupView(QWidget *parent, Calls *calls) : kvSceneGroupChannel(parent), c(calls) {}
    void setCurDevice(DeviceIteminfo *d) override { c->log << (d ? "group.setCurDevice" : "group.setCurDevice(null)"); }
    // Kept out of the call log: the values go to displayBar alone, so a test that compares the log
    // is not disturbed by them.
    void setDisplaybar(bool shown) override { displayBar << shown; }
    void setCurScreen(int s) override { c->log << QStringLiteral("group.setCurScreen(%1)").arg(s); }
    void setImageMaplist(QMap<QString, QByteArray> images) override
    {
        c->log << "group.setImageMaplist";
        imageMaps << images;
    }
    void analyseGetCCScenario(QJsonObject reply, bool, bool fromPoll) override
    {
        // The flag tells a polled reply from the answer to a clear request; the two get different
        // entries although they arrive by the same method.
        c->log << (fromPoll ? "group.realtime" : "group.clearReply");
        replies << reply;
    }
    void analyseSearchCCScenario(QJsonObject reply) override
    {
        c->log << "group.statistics";
        replies << reply;
    }
    void analyseGroupEmapCCScenario(QJsonObject reply) override
    {
        c->log << "group.map";
        replies << reply;
    }
    void setChannelTypeMap(const QMap<int, QString> &types) override
    {
        c->log << "group.channelTypes";
        // Passed on to the real page as well, so the base class still receives the channel types.
        kvSceneGroupChannel::setChannelTypeMap(types);
    }
    Calls *c;
    QList<bool> displayBar;
    QList<QMap<QString, QByteArray>> imageMaps;
    // Replies of three methods in the order they came: real time or clear, statistics, and map.
    // The entries in the log tell which is which.
    QList<QJsonObject> replies;
};

// Records that a reply reached the search page but not its content. The entry "search.realtime"
// comes from analyseAppealobj().
class RecSearch : public kvSceneSearch {
public:
    RecSearch(QWidget *parent, Calls *calls) : kvSceneSearch(parent), c(calls) {}
    void setDevice(DeviceIteminfo *d) override { c->log << (d ? "search.setDevice" : "search.setDevice(null)"); }
    void analyseAppealobj(QJsonObject) override { c->log << "search.realtime"; }
    void analyseSearchCCScenario(QJsonObject) override { c->log << "search.statistics"; }
    Calls *c;
};

class RecSetup : public kvSceneSetup {
public:
    RecSetup(QWidget *parent, Calls *calls) : kvSceneSetup(parent), c(calls) {}
    void setCurDevice(DeviceIteminfo *d) override { c->log << (d ? "setup.setCurDevice" : "setup.setCurDevice(null)"); }
    void clearData() override { c->log << "setup.clearData"; }
    void analysisRange(QJsonObject reply) override
    {
        c->log << "setup.range";
        range = reply;
        // Called after the reply is recorded, while the window is still delivering it, so a test
        // can act in the middle of that call. An empty std::function would throw when called,
        // hence the check.
        if (onRange)
            onRange();
    }
    void analysisValue(QJsonObject reply) override
    {
        c->log << "setup.value";
        value = reply;
    }
    void updateInterface() override { c->log << "setup.updateInterface"; }
    Calls *c;
    // Holds the latest range reply; an earlier one is overwritten. The log still shows how many
    // came.
    QJsonObject range;
    QJsonObject value;
    std::function<void()> onRange;
};

struct Message {
    QString text;
    bool success;
};

// One request the device role received.
struct Request {
    QString path;
    QJsonObject body;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aitest::loadNumberedTexts();
        // Lets the device pointer travel through queued signals and be read back by a signal spy.
        qRegisterMetaType<DeviceIteminfo *>();
        ASSERT_TRUE(dir.isValid());
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        logFile = dir.filePath(QStringLiteral("requests.log"));
        writeScene(defaultScene());
        kvaiscene::Env &e = kvaiscene::env();
        // Asks for the model at the time of the call, which is why it can be set before the model
        // is created further down.
        e.devices = [this] { return model.get(); };
        e.tree = [] { return nullptr; };
        // Read once, here, so a test class that wants the environment's own busy indicator must
        // clear recordBusy before SetUp() runs, for instance in its constructor.
        if (recordBusy) {
            e.startBusy = [this](QWidget *over, int seconds) {
                busyStarts << seconds;
                busyOver << over;
                busy = true;
            };
            e.stopBusy = [this] { busy = false; ++busyStops; };
        }
        e.message = [this](const QString &text, bool success) { messages.push_back({text, success}); };
        // The fixture keeps a plain pointer to the page just made, for the test to look into. A
        // second window would overwrite it.
        e.makeGroupView = [this](QWidget *p) { return group = new RecGroupView(p, &calls); };
        e.makeSearch = [this](QWidget *p) { return search = new RecSearch(p, &calls); };
        e.makeSetup = [this](QWidget *p) { return setup = new RecSetup(p, &calls); };
        // Face and attendance are the real pages; the counters show whether and how often the
        // window asked for them.
        e.makeFace = [this](QWidget *p) {
            ++faceMade;
            return new kvAISceneFace(p);
        };
        e.makeAttendance = [this](QWidget *p) {
            ++attendanceMade;
            return new kvAISceneAttendance(p);
        };
        model = std::make_unique<KvEquipmentModel>();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
    }
    void TearDown() override
    {
        // The window goes first: its recording pages point to calls, which is declared after
        // window and would otherwise be destroyed before it.
        window.reset();
        for (auto &d : devices) {
            delete d->m_httpObj;
            d->m_httpObj = nullptr;
        }
        devices.clear();
        model.reset();
        // The shared pointer does not own the manager, so it is withdrawn before the manager is
        // destroyed.
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(10000));
        }
        // The functions set in SetUp() capture this fixture, so they must not outlive it.
        kvaiscene::resetEnv();
        kvaiscene::setEditionsOverride(nullptr);
    }

    // The scenario store of the tests: two channels, one group, two pictures.
    static QJsonObject defaultScene()
    {
        // The real-time part lists channels 1 and 3 and group 7 with different object types, so an
        // entry looked up by position instead of by id would show.
        const QJsonObject rt{{"CCScenarioRTInfo",
                              QJsonArray{QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 1}, {"ObjType", 1}},
                                                                             QJsonObject{{"ChnId", 3}, {"ObjType", 2}}}},
                                                     {"Groups", QJsonArray{QJsonObject{{"GroupId", 7}, {"ObjType", 4}}}}}}}};
        return QJsonObject{{"range", QJsonObject{{"channel_info", QJsonObject{{"CH1", QJsonObject{}}}}}},
                           {"config", QJsonObject{{"adSwitch", true}}},
                           {"channel_info", QJsonObject{{"CH1", QJsonObject{{"type", "A"}}},
                                                        {"IP_CH3", QJsonObject{{"type", "B"}}}}},
                           {"realtime", rt}};
    }
    // Replaces the whole catalogue with a single "scene" member.
    void writeScene(const QJsonObject &scene)
    {
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject{{"scene", scene}}).toJson(QJsonDocument::Compact));
    }
    // Rewrites one member of the scene.
    void setSceneMember(const QString &key, const QJsonValue &value)
    {
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject scene = QJsonDocument::fromJson(f.readAll()).object().value("scene").toObject();
        // Closed before writeScene() opens the same path again and truncates it. The new value
        // replaces the member as a whole: setting "config" drops adSwitch unless the value
        // contains it.
        f.close();
        scene.insert(key, value);
        writeScene(scene);
    }

    void startPeer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_AI_CATALOGUE"), catalogue);
        peer.setProcessEnvironment(env);
        peer.setProgram(kvtest::systemPython());
        peer.setArguments({kvtest::sourceDir() + "/devsim/http_peers.py", "device", "--log", logFile});
        peer.start();
        // The peer's first line of output is its port. Text that is not a number becomes 0, which
        // the check below reports as a failed start.
        port = int(kvtest::readFirstLine(peer, 10000).toUInt());
        ASSERT_GT(port, 0);
    }

    // A logged-in, online device on HTTP that supports the scene; with a
    // started peer it talks to it.
    DeviceIteminfo *addDevice(quint64 id, const QString &name, bool scene = true, int protocol = 0, bool online = true)
    {
        devices.push_back(std::make_unique<DeviceIteminfo>());
        DeviceIteminfo *dev = devices.back().get();
        KvDeviceRecord r;
        r.m_id = qlonglong(id);
        r.m_name = name;
        r.m_address = QStringLiteral("127.0.0.1");
        dev->setStored(r);
        dev->m_supportCcScenario = scene;
        dev->m_realProtocol = protocol;
        dev->m_connectStatus = online ? 1 : 0;
        dev->m_logined = online;
        dev->m_loginResult = online ? 0 : 2;
        dev->m_realIp = QStringLiteral("127.0.0.1");
        // Depends on the port alone, so an offline device gets a client too once the peer runs.
        // Without a peer m_httpObj is not set here.
        if (port > 0) {
            dev->m_realPort = dev->m_port = port;
            dev->m_cookie = QStringLiteral("session=5f2c1e9d");
            dev->m_token = QStringLiteral("tok-81af");
            dev->m_httpObj = new httpObj(dev, dev);
            // Brings the answers back to the device; without this connection they would end at the
            // HTTP object.
            QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
        }
        model->addDeviceInfo(dev, false);
        return dev;
    }

    void makeWindow()
    {
        window = std::make_unique<kvAIScene>();
        window->resize(1280, 800);
    }
    QListWidgetItem *itemOf(quint64 id) const
    {
        QListWidget *list = window->deviceList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(kvAIScene::kDeviceIdRole).value<quint64>() == id)
                return list->item(i);
        return nullptr;
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (int i = 0; i < window->deviceList()->count(); ++i)
            names << window->deviceList()->item(i)->text();
        return names;
    }
    void choose(quint64 id)
    {
        QListWidgetItem *item = itemOf(id);
        ASSERT_NE(item, nullptr);
        // Calls the click handler directly, without a mouse event, so the window need not be
        // shown.
        window->OnSingleClicked(item);
    }

    // The requests of the log, in the order the device received them.
    std::vector<Request> requests() const
    {
        std::vector<Request> out;
        QFile f(logFile);
        // No log file yet means no requests yet, not an error.
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // Skips the empty piece after the last line break and a line that is still being
            // written, so the log can be read while the peer is running.
            if (o.isEmpty())
                continue;
            // Cuts the query off, so that ".../Get?x=1" still ends in "Get" for kindOf(). The body
            // is logged as a string and has to be parsed a second time.
            const QString path = o.value("path").toString().section(QLatin1Char('?'), 0, 0);
            out.push_back({path, QJsonDocument::fromJson(o.value("body").toString().toUtf8()).object()});
        }
        return out;
    }
    // Short names of the requests: "116", "89", ... by path and body.
    QStringList kinds() const
    {
        QStringList out;
        for (const Request &r : requests())
            out << kindOf(r);
        return out;
    }
    static QString kindOf(const Request &r)
    {
        const QString p = r.path;
        const QJsonObject data = r.body.value("data").toObject();
        if (p.endsWith("RealTime/Get"))
            return "89";
        if (p.endsWith("RealTime/Set"))
            return "90";
        if (p.endsWith("Statistics/Set"))
            return r.body.contains("version") ? "91" : "92";
        // The MapConfig tests must stay above the Config ones: "MapConfig/Get" also ends in
        // "Config/Get" and would come out as "117" instead of "93".
        if (p.endsWith("MapConfig/Get"))
            return "93";
        if (p.endsWith("MapConfig/Set"))
            return "94";
        if (p.endsWith("Config/Range"))
            return "116";
        if (p.endsWith("Config/Get"))
            return "117";
        if (p.endsWith("Config/Set"))
            return "118";
        if (p.endsWith("ImageManage"))
            return data.value("operate").toString();
        if (p.endsWith("CrossCount/Get"))
            return "268";
        return p;
    }
    // Reads the log afresh on each call, so it can serve as the condition of wait().
    int countKind(const QString &kind) const { return kinds().count(kind); }
    static bool wait(const std::function<bool()> &pred) { return kvtest::waitUntil(pred, 20000); }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out << m.text;
        return out;
    }

    bool recordBusy = true;
    QTemporaryDir dir;
    QString catalogue;
    QString logFile;
    QProcess peer;
    // Stays 0 until startPeer() succeeds, which addDevice() takes as having no peer.
    int port = 0;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<KvEquipmentModel> model;
    // Owns the devices. The vector may grow without moving them, so the pointers from addDevice()
    // hold until TearDown().
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    std::unique_ptr<kvAIScene> window;
    Calls calls;
    RecGroupView *group = nullptr;
    RecSearch *search = nullptr;
    RecSetup *setup = nullptr;
    int faceMade = 0;
    int attendanceMade = 0;
    QList<int> busyStarts;
    // Runs parallel to busyStarts: the same index gives the widget covered and the seconds asked
    // for.
    QList<QWidget *> busyOver;
    int busyStops = 0;
    bool busy = false;
    std::vector<Message> messages;
};

} // namespace scenetest
