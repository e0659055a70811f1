#pragma once
// The daily purge of old logs: a repeating GUI-thread timer that the writer
// arms for the next midnight; each time-out purges and arms it again.
#include <QObject>
#include <QTimer>

class KvLogTimer : public QObject
{
    Q_OBJECT
public:
    explicit KvLogTimer(QObject *parent = nullptr);

    // The one timer of the process, made on first use (GUI thread).
    static KvLogTimer *instance();

    void start(qint64 intervalMs);
    QTimer *timer() { return &m_timer; }

public slots:
    void autoDelLogs();

private:
    QTimer m_timer;
};
