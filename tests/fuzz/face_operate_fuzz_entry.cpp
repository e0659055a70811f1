/*
 * Pushes one fuzz input at a single long-lived AI request object and then checks that its alarm
 * queue is within the limit. The object, its device and two channels sit in one static set-up
 * whose hooks stand in for sending, logging, linkage and the clock. State that one input leaves in
 * the object is therefore still there for the next. Each input is parsed, its posted events are
 * delivered, and only then is the queue measured.
 */
#include "face_operate_fuzz_entry.h"

#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "kvChannelData.h"
#include "kv_fuzz_check.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// One device with two channel nodes; every outward call is a no-op.
struct Surroundings {
    Surroundings()
    {
        // The object's timers need an application (the corpus replay has one).
        static int argc = 1;
        static char name[] = "kv_face_operate_fuzzer";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // The hooks are set before the request object is built below, and the fixed clock gives a
        // replayed input the same time in every run.
        FaceOperateObj::Env &e = FaceOperateObj::env();
        e.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)); };
        e.send = [](DeviceIteminfo *, const QByteArray &) { return true; };
        e.notice = [](const QString &) {};
        e.logEntry = [](int, kvChannelData *, const QDateTime &) { return KvAlarmLogEntry{}; };
        e.writeLog = [](const QVector<KvAlarmLogEntry> &) {};
        e.linkage = [](DeviceIteminfo *, int, const QJsonObject &, int) {};
        // Capturing this is valid because the one instance is a function-level static that is
        // never moved.
        e.deviceChannels = [this](quint64) { return channels; };
        // With two channels, 0 and 1 give a node; -1 or 2 gives null.
        e.channelNode = [this](quint64, int no) -> kvChannelData * {
            return no >= 0 && no < channels.size() ? channels.at(no) : nullptr;
        };
        e.lookupChannel = [this](quint64, int no, int) -> kvChannelData * {
            return no >= 0 && no < channels.size() ? channels.at(no) : nullptr;
        };
        e.alarmConfig = [](quint64) -> const KvChannelAlarmConfig * { return nullptr; };
        e.armed = [](const KvChannelAlarmConfig *, int, const QDateTime &) { return true; };
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 12;
        device->m_realProtocol = 2;
        for (int i = 0; i < 2; ++i) {
            auto *ch = new kvChannelData;
            ch->setID(quint64(100 + i));
            ch->setDeviceID(device->deviceId());
            channels << ch;
        }
        own = new FaceOperateObj(device.get());
        device->m_faceOperate = own;
    }
    // The body runs before the members are destroyed, so the channels go before the device.
    ~Surroundings() { qDeleteAll(channels); }
    std::unique_ptr<DeviceIteminfo> device;
    FaceOperateObj *own = nullptr;
    QList<kvChannelData *> channels;
};

Surroundings &surroundings()
{
    static Surroundings s;
    return s;
}

} // namespace

void kvfuzz_face_operate_init() { surroundings(); }

int kvfuzz_face_operate(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    Surroundings &s = surroundings();
    // A copy that Qt ends with a zero byte, which the alarm path needs because it passes no
    // length. A two-byte input gives empty text.
    const QByteArray text(reinterpret_cast<const char *>(data + 2), int(size - 2));
    switch (data[0] % 3) {
    case 0:
        s.own->ParseJsonData(text.constData(), text.size(), s.device.get());
        break;
    case 1: {
        // Text that is not a JSON object becomes an empty object and is still handed on.
        const QJsonObject reply = QJsonDocument::fromJson(text).object();
        const int status = data[1] & 1;
        // Byte 1 = 11 (binary 1011) gives status 1, a true flag and message type 2; the type
        // ranges from 0 to 63.
        s.own->analyseMsgid(reply, s.device.get(), status, (data[1] & 2) != 0, int(data[1] >> 2));
        break;
    }
    default:
        s.own->ParseFaceAlarmData(text.constData(), QStringLiteral("{\"report type\":1}"), s.device.get());
        break;
    }
    // What the input queued (signals to other threads' receivers, deferred
    // deletes) is delivered before the next one: no loop runs here.
    QCoreApplication::sendPostedEvents();
    // The live queue never grows past its limit, whatever the device sends.
    kvfuzz::require(s.own->queuedAlarms() <= FaceOperateObj::kAlarmQueueLimit, "alarm queue bounded");
    return 0;
}
