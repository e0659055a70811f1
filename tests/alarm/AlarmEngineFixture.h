#pragma once
// An alarm engine with a real worker on a manual clock; the events it emits
// are collected on the worker and read after a round trip through it.
#include "KvAlarmHandling.h"
#include "KvClock.h"
#include "kvDiskWorkThreadWrap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QtEndian>

#include <gtest/gtest.h>
#include <memory>

struct AlarmEvent {
    quint64 devId;
    int type;
    QJsonObject json;
};

class AlarmEngineTest : public ::testing::Test {
protected:
    static constexpr quint64 kDev = 77;

    void SetUp() override
    {
        kv::setClock(&clock);
        engine = std::make_unique<KvAlarmHandling>();
        QObject::connect(
            engine.get(), &KvAlarmHandling::processFinished, engine.get(),
            [this](quint64 dev, int type, const QJsonObject &json) {
                QMutexLocker lock(&eventsMutex);
                events.append({dev, type, json});
            },
            Qt::DirectConnection);
    }
    void TearDown() override
    {
        engine.reset();
        kv::setClock(nullptr);
    }

    // Registers a device and waits until the worker has it.
    void addDevice(int channels, int bitmapFlag = 0, int devType = 3, int analog = 0, int magic = 0,
                   quint64 dev = kDev)
    {
        engine->refresh(dev, channels, analog, bitmapFlag, magic, devType);
        flush();
    }
    void flush() { ASSERT_TRUE(engine->workerThread()->sendWork({})); }
    // One cache step and the decoding pass it posts; returns the events of the pass.
    QList<AlarmEvent> pass()
    {
        engine->cacheTimeout();
        flush();
        return takeEvents();
    }
    QList<AlarmEvent> tick()
    {
        engine->workerThread()->sendWork([this] { engine->checkAlarmTimeout(); });
        return takeEvents();
    }
    QList<AlarmEvent> takeEvents()
    {
        QMutexLocker lock(&eventsMutex);
        QList<AlarmEvent> out;
        out.swap(events);
        return out;
    }
    QList<AlarmEvent> report(int kind, const QByteArray &data, quint64 dev = kDev)
    {
        engine->processAlarm(dev, kind, data);
        return pass();
    }
    QList<AlarmEvent> push(const QJsonObject &doc) { return report(65502, QJsonDocument(doc).toJson()); }

    // The alarm list of the only type 0 event among events (empty when none).
    static QJsonArray alarmList(const QList<AlarmEvent> &events)
    {
        QJsonArray list;
        int found = 0;
        for (const AlarmEvent &e : events) {
            if (e.type == 0) {
                list = e.json.value("alarm list").toArray();
                ++found;
            }
        }
        EXPECT_LE(found, 1);
        return list;
    }
    static QList<AlarmEvent> ofType(const QList<AlarmEvent> &events, int type)
    {
        QList<AlarmEvent> out;
        for (const AlarmEvent &e : events) {
            if (e.type == type)
                out.append(e);
        }
        return out;
    }

    static QByteArray singleRecord(qint32 channel, qint8 state, quint32 flags = 0)
    {
        QByteArray r(KvAlarmHandling::kSingleRecordBytes, '\0');
        qToLittleEndian<qint32>(channel, r.data());
        r[4] = char(state);
        qToLittleEndian<quint32>(flags, r.data() + 24);
        return r;
    }
    // Bitmap record; channels is a list of (channel, on) that are reported.
    static QByteArray bitmapRecord(const QList<QPair<int, bool>> &channels, quint32 flags = 0)
    {
        QByteArray r(KvAlarmHandling::kBitmapRecordBytes, '\0');
        auto setBit = [&r](int lowOffset, int highOffset, int ch) {
            const int offset = ch < 32 ? lowOffset : highOffset + 4 * ((ch - 32) / 32);
            const int bit = ch < 32 ? ch : (ch - 32) % 32;
            quint32 w = qFromLittleEndian<quint32>(r.constData() + offset);
            qToLittleEndian<quint32>(w | (1u << bit), r.data() + offset);
        };
        for (const auto &c : channels) {
            setBit(0, 28, c.first);
            if (c.second)
                setBit(4, 60, c.first);
        }
        qToLittleEndian<quint32>(flags, r.data() + 100);
        return r;
    }

    kv::ManualClock clock;
    std::unique_ptr<KvAlarmHandling> engine;
    QMutex eventsMutex;
    QList<AlarmEvent> events;
};
