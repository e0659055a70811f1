#pragma once
// The screen shown while the client shuts down: a background picture, an
// optional logo, a text and an animation. It polls every 200 ms until every
// worker thread of the client has stopped and more than 3 s have passed,
// then emits closeMain() and closes. A worker that never stops does not keep
// the client alive: after kMaximumMs the busy workers are logged and the
// screen closes anyway.
#include <QFrame>
#include <QPixmap>
#include <QStringList>
#include <functional>

class QLabel;
class QMovie;
class QSvgWidget;
class QTimer;

class KvCloseFlash : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPollMs = 200;
    static constexpr int kMinimumMs = 3000;
    static constexpr int kMaximumMs = 30000;
    // Names of further workers still running (empty when none).
    using BusyProbe = std::function<QStringList()>;

    // Workers of other parts of the client (local disk and local record
    // workers, alarm linkage) register how to ask whether they still run.
    static void addWorkerProbe(const QString &name, std::function<bool()> running);
    static void clearWorkerProbes();

    explicit KvCloseFlash(QWidget *parent = nullptr);
    // With a probe of its own besides the client's workers.
    explicit KvCloseFlash(BusyProbe probe, QWidget *parent = nullptr);

    void showCloseFlash();
    // The workers still running: the SQL workers of "base", "Alarm" and
    // "Local", the device worker, the registered ones and the probe's.
    QStringList busyWorkers() const;

    QLabel *m_LabText = nullptr;
    QLabel *m_LabGif = nullptr;
    QSvgWidget *logo() const { return m_logo; }

signals:
    void closeMain();

public slots:
    void checkThreadexit();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();

    BusyProbe m_probe;
    QSvgWidget *m_logo = nullptr;
    QMovie *m_movie = nullptr;
    QTimer *m_timer = nullptr;
    qint64 m_startMs = 0; // monotonic time of construction (kv::clock)
    QPixmap m_background;
    bool m_done = false;
};
