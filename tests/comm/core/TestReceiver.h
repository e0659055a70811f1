/*
 * Turns each custom event delivered to the object into a plain SeenEvent, which the test reads
 * once it has waited for the delivery. Copying is needed because Qt deletes a posted event after
 * its handler returns. The list has no lock: it is filled on the thread that delivers the events.
 */
#pragma once
// Records the custom events a receiver gets, with their payload copied.
#include "KvCustomEvent.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThread>

struct SeenEvent {
    int type = 0;
    QByteArray data;
    QString text;
    void *user = nullptr;
    int value1 = 0;
    int value2 = 0;
    int alarmKind = 0;
    QThread *thread = nullptr;
};

class TestReceiver : public QObject {
public:
    QList<SeenEvent> events;

    QList<SeenEvent> ofType(int type) const
    {
        QList<SeenEvent> out;
        for (const SeenEvent &e : events) {
            if (e.type == type)
                out.append(e);
        }
        return out;
    }

protected:
    void customEvent(QEvent *event) override
    {
        SeenEvent seen;
        seen.type = int(event->type());
        seen.thread = QThread::currentThread();
        // The type number alone chooses the cast, so a new event class needs its own branch here.
        // StartupDone keeps just its type and thread.
        if (seen.type == kvevent::AlarmReport) {
            auto *e = static_cast<QAlaramEvent *>(event);
            seen.data = QByteArray(e->data, e->length);
            seen.user = e->user;
            seen.alarmKind = e->alarmType;
        } else if (seen.type != kvevent::StartupDone) {
            auto *e = static_cast<QDevDataEvent *>(event);
            seen.data = e->data ? QByteArray(e->data, e->length) : QByteArray();
            seen.text = e->text;
            seen.user = e->user;
            seen.value1 = e->value1;
            seen.value2 = e->value2;
        }
        events.append(seen);
    }
};
