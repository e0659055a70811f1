#pragma once
// A recorder on the media port for the AI tests: the session handle that
// kve2e::SessionE2e logged in through the real wrapper and network SDK to the
// simulated device becomes the session of a device object, with its own AI
// request object and the parameter channel on which the device's alarm side
// answers the AI texts from a catalogue file; the texts the device received;
// a recording of the device's day search.
#include "AiPeerAids.h"
#include "AlarmSim.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvDeviceHooks.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "RecorderSim.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvTreeEnv.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace aitest {

// Bounds only a hang: the parameter channel comes up in milliseconds.
constexpr int kMediaWaitMs = 60000;

// The device objects' hooks as the program has them for the AI objects: the
// shared AI object, which also takes the face reports a device pushes.
struct SharedFaceHooks : KvDeviceHooks {
    QObject *sharedFaceOperate(DeviceIteminfo *) override { return Model_ServiceLocator::getFaceOperateObj(); }
    void parseFaceAlarmData(const char *data, const QString &name, DeviceIteminfo *dev) override
    {
        Model_ServiceLocator::getFaceOperateObj()->ParseFaceAlarmData(data, name, dev);
    }
};

// Writes a catalogue (or any JSON object) to a file, replacing it.
inline bool writeCatalogue(const QString &path, const QJsonObject &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(QJsonDocument(content).toJson(QJsonDocument::Compact)) > 0;
}

// Hands the logged-in handle `conn` (taken: it becomes null) to `recorder`
// as a media-port session with its own AI request object, and opens the
// parameter channel that carries the AI texts.
inline ::testing::AssertionResult attachMediaRecorder(DeviceIteminfo *recorder, kvDev *&conn,
                                                      const devsim::AlarmDevice &alarm)
{
    recorder->m_realProtocol = kvTreeEnv::kMediaPortProtocol;
    recorder->m_connectStatus = 1;
    recorder->m_logined = true;
    recorder->m_conn = conn;
    conn = nullptr;
    recorder->m_faceOperate = new FaceOperateObj(recorder);
    aitest::FaceParamReady subscribed(recorder);
    recorder->m_faceParamHandle = recorder->m_conn->startHumanFaceParam(recorder, recorder);
    if (!recorder->m_faceParamHandle)
        return ::testing::AssertionFailure() << "the parameter channel did not start";
    if (!kvtest::waitUntil([&] { return !alarm.param_links().empty() && subscribed.ready(); }, kMediaWaitMs))
        return ::testing::AssertionFailure() << "the device accepted no parameter channel, or the client heard no answer";
    return ::testing::AssertionSuccess();
}

// The "data" of the AI texts of one "msgType" the simulated device received,
// in order.
inline QList<QJsonObject> mediaRequests(const devsim::AlarmDevice &alarm, const char *msgType)
{
    QList<QJsonObject> out;
    for (const std::string &text : alarm.ai_requests()) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
        if (o.value(QStringLiteral("msgType")).toString() == QLatin1String(msgType))
            out << o.value(QStringLiteral("data")).toObject();
    }
    return out;
}

// A scheduled recording of `minutes` from `begin`, as the day search lists it.
inline devsim::Recording scheduledRecording(const QDateTime &begin, int minutes)
{
    devsim::Recording r;
    r.begin_s = begin.toSecsSinceEpoch();
    r.end_s = r.begin_s + minutes * 60;
    r.types = 2;
    r.size_bytes = 4096;
    return r;
}

// Ends the HTTP recorder's peer and releases what a fixture with a media-port
// and an HTTP recorder set up, in the order that leaves no dangling owner.
inline void releaseMediaAndHttp(QProcess &peer, std::unique_ptr<DeviceIteminfo> &http,
                                std::unique_ptr<DeviceIteminfo> &media,
                                std::unique_ptr<QNetworkAccessManager> &manager, std::unique_ptr<QObject> &owner)
{
    if (peer.state() != QProcess::NotRunning) {
        peer.kill();
        peer.waitForFinished(kvtest::deadlineMs(10000));
    }
    http.reset();
    media.reset();
    kvhttp::setSharedManager(nullptr);
    manager.reset();
    DeviceIteminfo::setHooks(nullptr);
    owner.reset();
    Model_ServiceLocator::setFaceReportSink(nullptr);
    Model_ServiceLocator::setFaceOperateMaker(nullptr);
    FaceOperateObj::resetEnv();
}

} // namespace aitest
