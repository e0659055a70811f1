/*
 * Runs the alarm page against peer processes and records what it sends and says. startPeer()
 * writes a catalogue and starts a process, addRecorder() makes a device on that peer's port, and
 * makePage() builds the page on env(), whose callbacks read byId and fill messages and waiting. A
 * test then clicks, waits with settled() or saidLast(), and reads the requests back from the
 * peer's log file. A peer must be started before a recorder names its index, and the page must
 * exist before click(), settled() or picture(). TearDown() takes things down in the order page,
 * devices, network manager, processes.
 */
#pragma once
// Aids of the AI alarm page tests: recorders whose HTTP clients talk to the
// device role of http_peers.py (each peer with its own catalogue and request
// log), a page environment that records messages and never blocks in the
// busy dialog, and a dialog runner that plays the operator.
#include "DeviceIteminfo.h"
#include "DeviceRowAids.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvNumberedTexts.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "SetupWindowPeer.h"
#include "httpObj.h"
#include "kvAlarmWidget.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

// Readable failure output for JSON and variants.
inline void PrintTo(const QJsonObject &o, std::ostream *os) { *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }
// GoogleTest finds these overloads by argument-dependent lookup, so they stay in the global
// namespace beside the Qt types.
inline void PrintTo(const QJsonArray &a, std::ostream *os) { *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString(); }
// A QJsonDocument holds only an object or an array, so a lone value is wrapped: 90 prints as [90].
inline void PrintTo(const QJsonValue &v, std::ostream *os)
{
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}
// The quotes make an empty or blank string visible in a failure.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant &v, std::ostream *os) { *os << v.typeName() << ":" << v.toString().toStdString(); }

namespace alarmpagetest {

// T(208) is "T208", which matches the page's texts only while the numbered texts are loaded.
inline QString T(int id) { return QStringLiteral("T%1").arg(id); }

// A device's "Alarm" menu with these page ids.
inline QJsonArray alarmMenu(const QStringList &pages, const QString &title = QStringLiteral("Alarm"))
{
    QJsonArray list;
    for (const QString &p : pages)
        list.append(QJsonObject{{QStringLiteral("page"), p}});
    // An entry without pages comes first, so the page has to find its menu by title, not by
    // position.
    return QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Setup")}},
                      QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("pages"), list}}};
}

struct Request {
    QString path;
    QJsonObject body; // alarm paths log the body, group paths their "data"
};

struct AlarmPeer {
    // Held by pointer because a QProcess cannot be moved, while startPeer() moves the whole
    // AlarmPeer into the vector.
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString catalogue;
    QString log;
    int port = 0;

    // Opening with WriteOnly truncates, so each call replaces the whole catalogue. Tests also call
    // it while the peer runs, to change its later answers.
    void setCatalogue(const QJsonObject &c) const
    {
        QFile f(catalogue);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(c).toJson(QJsonDocument::Compact));
    }
    QList<Request> requests() const
    {
        QList<Request> out;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // The empty piece after the last newline, like a half-written line, parses to an empty
        // object and matches neither branch.
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains(QStringLiteral("ai_alarm")))
                out << Request{o.value(QStringLiteral("ai_alarm")).toString(), o.value(QStringLiteral("body")).toObject()};
            else if (o.value(QStringLiteral("ai")).toString().startsWith(QLatin1String("/API/AI/FDGroup/")))
                out << Request{o.value(QStringLiteral("ai")).toString(), o.value(QStringLiteral("data")).toObject()};
        }
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const Request &r : requests())
            out << r.path;
        return out;
    }
    // The body of the last request to a path.
    QJsonObject last(const QString &path) const
    {
        // Stays empty when the path was never requested.
        QJsonObject out;
        for (const Request &r : requests()) {
            if (r.path == path)
                out = r.body;
        }
        return out;
    }
};

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::loadNumberedTexts();
        kvInitThemeResources();
        qRegisterMetaType<QJsonObject>();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        // dialogs is looked up when a dialog opens, so a test may set or change it after the page
        // is built.
        kvwidgets::setDialogRunner([this](Dialog_Base *dialog) { return dialogs ? dialogs(dialog) : -1; });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        // The page goes first, while the devices and the fixture members its callbacks use still
        // exist.
        page.reset();
        for (auto &d : devices) {
            // A test that plays a deleted recorder leaves an empty slot here.
            if (!d)
                continue;
            delete d->m_httpObj;
            d->m_httpObj = nullptr;
        }
        devices.clear();
        // Cleared before the manager is deleted, so that no shared pointer to a dead manager
        // remains.
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        // Stopped peers stay in the vector, so a test that repeats TearDown() and SetUp() gets new
        // file numbers and finds its current peer at peers.back().
        for (AlarmPeer &p : peers) {
            p.process->kill();
            p.process->waitForFinished(kvtest::deadlineMs(10000));
        }
    }

    int startPeer(const QJsonObject &catalogue)
    {
        AlarmPeer p;
        p.catalogue = dir.filePath(QStringLiteral("catalogue%1.json").arg(peers.size()));
        p.log = dir.filePath(QStringLiteral("log%1.jsonl").arg(peers.size()));
        // Written before the process starts, so the peer finds its catalogue in place.
        p.setCatalogue(catalogue);
        p.port = setupwindowtest::startDevicePeer(*p.process, p.catalogue, p.log);
        EXPECT_GT(p.port, 0);
        peers.push_back(std::move(p));
        // An index, because a pointer into the vector would not survive its growth.
        return int(peers.size()) - 1;
    }

    // A logged-in, online recorder with every AI ability whose "Alarm" menu
    // lists the pages, reached over HTTP on the peer's port.
    DeviceIteminfo *addRecorder(quint64 id, const QString &name, int peer, const QStringList &menu)
    {
        std::unique_ptr<DeviceIteminfo> dev =
            setupwindowtest::makeRecorder(id, name, peer >= 0 ? peers[size_t(peer)].port : 0);
        dev->m_devicePage = alarmMenu(menu);
        dev->m_supportFaceAttribute = true;
        dev->m_supportAiPidlcd = true;
        dev->m_supportAiCC = true;
        dev->m_supportFaceAttendance = true;
        DeviceIteminfo *out = dev.get();
        // byId only borrows the pointer; devices owns the object.
        byId.insert(id, out);
        devices.push_back(std::move(dev));
        return out;
    }

    kvAlarmWidgetEnv env()
    {
        kvAlarmWidgetEnv e;
        // QMap sorts by key, so the page gets its devices in id order.
        e.devices = [this] { return byId.values(); };
        e.device = [this](quint64 id) { return byId.value(id, nullptr); };
        e.groupIcon = [](quint64, bool) { return QIcon(); };
        e.message = [this](const QString &text, bool success) { messages << (success ? "+" : "-") + text; };
        // Returns at once instead of running a modal loop, so the test goes on and waits in
        // settled().
        e.startWait = [this](QWidget *, int seconds) {
            waitSeconds = seconds;
            waiting = true;
        };
        e.stopWait = [this] { waiting = false; };
        e.language = [] { return 1u; };
        return e;
    }

    void makePage()
    {
        // On a second call the new page is built before the assignment deletes the former one.
        page = std::make_unique<kvAlarmWidget>(nullptr, env());
        page->resize(1280, 860);
        page->show();
    }

    void click(quint64 id) { aitest::clickDeviceRow(page->m_pListGroup, id); }
    // Waits until the last request chain has ended.
    bool settled(int ms = 20000)
    {
        // A page that started nothing counts as settled too, so a true result does not show that a
        // request went out.
        return kvtest::waitUntil(
            [this] { return !waiting && !page->refreshing() && !page->saving() && !page->copying(); }, ms);
    }
    bool saidLast(const QString &text, int ms = 20000)
    {
        // An equal message from an earlier action would satisfy this at once, so tests clear
        // messages first.
        return kvtest::waitUntil([&] { return !messages.isEmpty() && messages.last() == text; }, ms);
    }
    void picture(const QString &name)
    {
        // Delivers pending layout and style events, so the picture shows the final state.
        QApplication::sendPostedEvents();
        page->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Declared first and so destroyed last: the catalogue and log files outlast the peers.
    QTemporaryDir dir;
    std::vector<AlarmPeer> peers;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    QMap<quint64, DeviceIteminfo *> byId;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<kvAlarmWidget> page;
    QStringList messages;
    bool waiting = false;
    int waitSeconds = 0;
    // Plays the operator in the page's modal dialogs; null: cancel.
    std::function<int(Dialog_Base *)> dialogs;
};

} // namespace alarmpagetest
