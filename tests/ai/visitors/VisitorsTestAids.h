/*
 * Swaps the page's environment for callbacks that write into a Recorder, so a test reads what the
 * page sent and answers by hand. After install(), requests collect in the order they were sent;
 * of() picks those of one step, and reply() builds the answer that belongs to one of them. The
 * callbacks hold a pointer to the Recorder, so it must outlive their use or the environment must
 * be reset first.
 */
#pragma once
// Aids of the repeat visitors tests: an environment that records what the
// page sends and shows, devices with their AI request objects, and replies
// built as a device sends them (the request's MsgId echoed).
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsRules.h"
#include "kvChannelData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <memory>
#include <vector>

namespace visitorstest {

struct Sent {
    DeviceIteminfo *dev = nullptr;
    QJsonObject request;
    QString path;
    bool queued = false;
    QJsonObject data() const { return request.value("data").toObject(); }
    QString msgId() const { return data().value("MsgId").toString(); }
    // Compares by step name: the MsgId on the wire also ends in "#" and the search number, which
    // changes between searches.
    QString step() const { return kvvisitors::untaggedMsgId(msgId(), nullptr); }
};

struct Recorder {
    QList<Sent> sent;
    QList<int> messages;
    QSet<DeviceIteminfo *> media;
    QSet<DeviceIteminfo *> refusing;
    QList<QPair<QJsonObject, qint64>> months;
    int waits = 0;
    int stops = 0;
    std::vector<std::unique_ptr<kvChannelData>> channels;

    void install()
    {
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        e.send = [this](DeviceIteminfo *dev, const QJsonObject &request, const QString &path, bool queued) {
            // A refused request returns before the append, so it leaves no entry in sent.
            if (refusing.contains(dev))
                return false;
            sent.append({dev, request, path, queued});
            return true;
        };
        e.isMedia = [this](DeviceIteminfo *dev) { return media.contains(dev); };
        e.monthSearch = [this](DeviceIteminfo *, const QJsonObject &body, qint64 param) {
            months.append({body, param});
            return true;
        };
        e.message = [this](int id, bool) { messages << id; };
        e.startWait = [this](QWidget *, int) { ++waits; };
        e.stopWait = [this] { ++stops; };
        e.checkedChannels = [this] {
            QList<kvChannelData *> out;
            // The pointers stay owned by channels; a growing vector moves the unique_ptrs, not the
            // channel objects, so lists handed out earlier stay valid.
            for (const auto &c : channels)
                out << c.get();
            return out;
        };
    }
    void check(DeviceIteminfo *dev, int no)
    {
        auto c = std::make_unique<kvChannelData>();
        c->setDeviceID(dev->deviceId());
        c->setNO(quint64(no));
        channels.push_back(std::move(c));
    }
    QList<Sent> of(const QString &step) const
    {
        QList<Sent> out;
        for (const Sent &s : sent)
            if (s.step() == step)
                out << s;
        return out;
    }
    // With nothing sent this gives an empty Sent with a null dev, since QList::last() must not be
    // called on an empty list.
    Sent last() const { return sent.isEmpty() ? Sent() : sent.last(); }
};

// A device logged in with its own AI request object.
inline std::unique_ptr<DeviceIteminfo> device(int id, const QString &name)
{
    auto d = std::make_unique<DeviceIteminfo>(nullptr);
    d->m_id = id;
    d->m_name = name;
    d->m_connectStatus = 1;
    d->m_logined = true;
    d->m_faceOperate = new FaceOperateObj(d.get());
    return d;
}

// The device's answer to a request: its MsgId echoed beside the members.
inline QJsonObject reply(const Sent &request, QJsonObject members)
{
    // Replaces a MsgId already among the members; they are a copy, so the caller's object stays as
    // it was.
    members.insert("MsgId", request.msgId());
    return QJsonObject{{"data", members}};
}

inline QJsonObject snap(const QString &uuid, qint64 start, int chn = 0)
{
    // The start time doubles as SnapId, so snaps with different starts have different ids.
    return QJsonObject{{"UUId", uuid}, {"StartTime", double(start)}, {"EndTime", double(start + 2)},
                       {"SnapId", double(start)}, {"Chn", chn}};
}

// Numbers run from "from": strings("c", 3, 2) gives c2, c3, c4.
inline QJsonArray strings(const QString &prefix, int n, int from = 0)
{
    QJsonArray out;
    for (int i = from; i < from + n; ++i)
        out.append(prefix + QString::number(i));
    return out;
}

} // namespace visitorstest
