#pragma once
// Aids of the face library tests: recorders in place of messages, the busy
// indicator and the folder chooser; recorders logged in over loopback HTTP
// at the device role of http_peers.py with a face store each; dialogs run
// by a test-chosen player instead of modal loops.
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvApplyToDeviceModel.h"
#include "KvDialogRunner.h"
#include "KvNumberedTexts.h"
#include "KvRepeatSelSnapedFacePicDialog.h"
#include "KvSearchPicWidget.h"
#include "KvThemeResources.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"
#include "kvFaceRules.h"
#include "kvFacesEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace facestest {

inline QString T(int id) { return QStringLiteral("T%1").arg(id); }

// A small JPEG with a coloured square; distinct per seed.
inline QByteArray jpeg(int seed)
{
    QImage image(40, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
    QPainter p(&image);
    p.fillRect(8, 8, 12 + seed % 10, 14, Qt::black);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

inline QString base64Jpeg(int seed) { return QString::fromLatin1(jpeg(seed).toBase64()); }

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The operator checks these snapshots among the picker's results and
// presses OK.
inline void pickInPicker(KvRepeatSelSnapedFacePicDialog *picker, const QList<QJsonObject> &snaps)
{
    picker->results()->AddPicWidget(snaps, {});
    picker->results()->setAllPicChkStates(true);
    picker->okButton()->click();
}

inline void savePicture(QWidget *widget, const char *name)
{
    widget->grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// One recorder: a device role process with its own face store.
struct Recorder {
    QProcess peer;
    QString catalogue;
    QString dump;
    QString log;
    int port = 0;
    std::unique_ptr<DeviceIteminfo> device;
};

class FacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::loadNumberedTexts();
        kvInitThemeResources();
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        QApplication::setFont(f);
        qRegisterMetaType<QJsonObject>();
        kvfaceops::installServices();
        FaceOperateObj::env().notice = [this](const QString &text) { messages << text; };
        env.message = [this](const QString &text, bool success) {
            messages << (success ? QStringLiteral("+") + text : text);
        };
        env.fileMessage = [this](const QString &path) { messages << QStringLiteral("file:") + path; };
        env.startWait = [this](QWidget *, int seconds) {
            waitSeconds << seconds;
            waiting = true;
        };
        env.stopWait = [this] { waiting = false; };
        env.devices = [this] {
            QList<DeviceIteminfo *> list;
            for (auto &r : recorders)
                list << r->device.get();
            for (auto &d : extraDevices)
                list << d.get();
            std::sort(list.begin(), list.end(),
                      [](DeviceIteminfo *a, DeviceIteminfo *b) { return a->deviceId() < b->deviceId(); });
            return list;
        };
        env.topWindow = [](QWidget *, bool) {};
        env.chooseFolder = [this](const QString &) { return chosenFolder; };
        env.programFolder = [this] { return programFolder; };
        kvfaces::setEnv(&env);
        kvwidgets::setDialogRunner([this](Dialog_Base *dialog) {
            dialogTitles << dialog->windowTitle();
            return player ? player(dialog) : int(ResultCancelled);
        });
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        kvfaces::applyModel()->m_curDevName.clear();
        kvfaces::applyModel()->clearChk();
    }
    void TearDown() override
    {
        qDeleteAll(kvfaces::applyModel()->m_devList);
        kvfaces::applyModel()->m_devList.clear();
        kvfaces::applyModel()->clearChk();
        for (auto &r : recorders) {
            r->device.reset();
            if (r->peer.state() != QProcess::NotRunning) {
                r->peer.kill();
                r->peer.waitForFinished(kvtest::deadlineMs(10000));
            }
        }
        recorders.clear();
        extraDevices.clear();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        kvwidgets::setDialogRunner(nullptr);
        kvfaces::setEnv(nullptr);
        FaceOperateObj::resetEnv();
    }

    // A recorder with a face store, logged in over HTTP; null on failure.
    DeviceIteminfo *addRecorder(quint64 id, const QString &name, const QJsonObject &store,
                                const QJsonObject &knobs = {})
    {
        auto r = std::make_unique<Recorder>();
        const QString base = dir.filePath(QStringLiteral("rec%1").arg(id));
        r->catalogue = base + QStringLiteral(".json");
        r->dump = base + QStringLiteral("-store.json");
        r->log = base + QStringLiteral("-log.jsonl");
        writeCatalogue(r->catalogue, store, knobs);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KV_AI_CATALOGUE"), r->catalogue);
        e.insert(QStringLiteral("KV_AI_FACE_DUMP"), r->dump);
        r->peer.setProcessEnvironment(e);
        r->peer.setProgram(kvtest::systemPython());
        r->peer.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                              QStringLiteral("--log"), r->log});
        r->peer.start();
        r->port = int(kvtest::readFirstLine(r->peer, 10000).toUInt());
        if (r->port <= 0) {
            ADD_FAILURE() << "the device peer did not start: " << r->peer.readAllStandardError().toStdString();
            return nullptr;
        }
        r->device = std::make_unique<DeviceIteminfo>(nullptr);
        DeviceIteminfo *dev = r->device.get();
        dev->m_id = qint64(id);
        dev->m_name = name;
        dev->m_address = QStringLiteral("127.0.0.1");
        dev->m_realIp = dev->m_address;
        dev->m_port = dev->m_realPort = r->port;
        dev->m_realProtocol = 0;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_loginResult = 0;
        dev->m_supportFaceOp = true;
        dev->m_cookie = QStringLiteral("session=5f2c1e9d");
        dev->m_token = QStringLiteral("tok-81af");
        dev->m_httpObj = new httpObj(dev, dev);
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
        dev->m_faceOperate = new FaceOperateObj(dev);
        for (const QJsonValue &g : store.value(QStringLiteral("groups")).toArray())
            dev->m_faceGroups.insert(g.toObject().value(QStringLiteral("Id")).toInt(), g.toObject());
        recorders.push_back(std::move(r));
        return dev;
    }
    static void writeCatalogue(const QString &path, const QJsonObject &store, const QJsonObject &knobs)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("face_store"), store}, {QStringLiteral("knobs"), knobs}})
                        .toJson(QJsonDocument::Compact));
    }
    void setKnobs(int recorder, const QJsonObject &store, const QJsonObject &knobs)
    {
        writeCatalogue(recorders.at(size_t(recorder))->catalogue, store, knobs);
    }
    // The store of a recorder as it last changed.
    QJsonObject store(int recorder) const
    {
        QFile f(recorders.at(size_t(recorder))->dump);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    QJsonArray storeFaces(int recorder, qint64 groupId) const
    {
        QJsonArray out;
        for (const QJsonValue &v : store(recorder).value(QStringLiteral("faces")).toArray())
            if (v.toObject().value(QStringLiteral("GrpId")).toInt() == groupId)
                out.append(v);
        return out;
    }
    // The requests a recorder logged: (path, data).
    QList<QPair<QString, QJsonObject>> requests(int recorder) const
    {
        QList<QPair<QString, QJsonObject>> out;
        QFile f(recorders.at(size_t(recorder))->log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.contains(QStringLiteral("ai")))
                continue;
            out << qMakePair(o.value(QStringLiteral("ai")).toString(), o.value(QStringLiteral("data")).toObject());
        }
        return out;
    }
    QStringList paths(int recorder) const
    {
        QStringList out;
        for (const auto &r : requests(recorder))
            out << r.first;
        return out;
    }
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, kvtest::deadlineMs(20000)); }

    static QJsonObject group(int id, const QString &name)
    {
        return {{QStringLiteral("Id"), id}, {QStringLiteral("Name"), name}, {QStringLiteral("DetectType"), 0},
                {QStringLiteral("EnableChnAlarm"), QJsonArray()}};
    }
    static QJsonObject face(int id, int groupId, const QString &name, int age = 30, int sex = 0)
    {
        return {{QStringLiteral("Id"), id},   {QStringLiteral("GrpId"), groupId}, {QStringLiteral("Name"), name},
                {QStringLiteral("Age"), age}, {QStringLiteral("Sex"), sex},       {QStringLiteral("Image1"), base64Jpeg(id)}};
    }

    kvfaces::Env env;
    QStringList messages;
    QList<int> waitSeconds;
    bool waiting = false;
    QString chosenFolder;
    QString programFolder;
    QStringList dialogTitles;
    std::function<int(Dialog_Base *)> player;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<std::unique_ptr<DeviceIteminfo>> extraDevices;
    std::unique_ptr<QNetworkAccessManager> manager;
    QTemporaryDir dir;
};

} // namespace facestest
