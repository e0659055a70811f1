/*
 * Covers the display during shutdown and decides when the client may go. showCloseFlash starts a
 * timer, and each tick runs checkThreadexit, which asks busyWorkers who is still running and
 * either waits for the next tick or emits closeMain and closes. The registered probes are shared
 * by all screens in the process, while the probe given to the constructor belongs to one screen.
 */
#include "KvCloseFlash.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvEquipmentModelEnv.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvDevThread.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMovie>
#include <QPainter>
#include <QPair>
#include <QScreen>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kClosingText = 954;
constexpr int kTopMargin = 100;
constexpr int kTextSpacing = 2;
constexpr int kBottomSpacing = 6;
constexpr int kCentreStretch = 100;

// The list is created on the first call, so a worker can register before any screen exists. It is
// returned by reference because adding and clearing must change this one list.
QList<QPair<QString, std::function<bool()>>> &workerProbes()
{
    static QList<QPair<QString, std::function<bool()>>> probes;
    return probes;
}

// Editions that show the logo, colour the text white, hide it, or keep the
// spacings at 0; none of them is set by this client's editions yet except
// through the edition string.
bool showsLogo() { return kvedition::is("QUELBAR"); }
bool whiteText() { return kvedition::is("TRAVEK"); }
bool hiddenText() { return kvedition::is("YESTREL"); }
bool noSpacing() { return kvedition::is("YESTREL"); }

// The isMirad setting is tested first and so wins over the edition; the settings object may be
// null, and then the edition alone decides.
QString backgroundName()
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    if (settings && settings->isMirad)
        return QStringLiteral("splash/splash_mirad");
    if (kvedition::is("KRANDEL"))
        return QStringLiteral("splash/splash1");
    return QStringLiteral("splash/splash");
}

} // namespace

void KvCloseFlash::addWorkerProbe(const QString &name, std::function<bool()> running)
{
    // Names are not compared: registering the same one twice means it is asked twice and can be
    // listed twice.
    workerProbes().append(qMakePair(name, std::move(running)));
}

void KvCloseFlash::clearWorkerProbes() { workerProbes().clear(); }

// Passes an empty probe, which busyWorkers tests for before calling.
KvCloseFlash::KvCloseFlash(QWidget *parent) : KvCloseFlash(BusyProbe(), parent) {}

KvCloseFlash::KvCloseFlash(BusyProbe probe, QWidget *parent) : QFrame(parent), m_probe(std::move(probe))
{
    build();
    // The wait counts from construction; the main window shows the screen at once.
    m_startMs = kv::clock().monotonicMs();
}

void KvCloseFlash::build()
{
    setObjectName(QStringLiteral("KvCloseFlash"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);

    if (showsLogo()) {
        m_logo = new QSvgWidget(ResFun::GetSvgResUrlByName(QStringLiteral("login/Logo")), this);
        m_logo->setFixedSize(240, 60);
    }
    m_LabText = new QLabel(LoadStringFromID(kClosingText), this);
    if (whiteText())
        m_LabText->setStyleSheet(QStringLiteral("color:#ffffff"));
    if (hiddenText())
        m_LabText->hide();
    m_LabGif = new QLabel(this);
    // A QLabel does not take ownership of its movie, so the movie is made a child of the screen
    // and lives as long as it.
    m_movie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("splash/splash_load")), QByteArray(), this);
    m_LabGif->setMovie(m_movie);
    m_movie->start();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kTopMargin, 0, 0);
    layout->addStretch(0);
    // Equal stretches on both sides keep the widget at its own width in the middle of the row.
    auto centred = [layout](QWidget *w) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(w);
        row->addStretch(1);
        layout->addLayout(row);
    };
    if (m_logo)
        centred(m_logo);
    // This stretch takes the spare height, since the one above has factor 0: a logo stays just
    // below the top margin, while the text and the animation move to the bottom.
    layout->addStretch(kCentreStretch);
    centred(m_LabText);
    layout->addSpacing(noSpacing() ? 0 : kTextSpacing);
    centred(m_LabGif);
    layout->addSpacing(noSpacing() ? 0 : kBottomSpacing);

    m_background = QPixmap::fromImage(QImage(ResFun::GetPngResUrlByName(backgroundName())));
    // The screen covers the whole display; the picture is scaled to it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    else if (!m_background.isNull())
        resize(m_background.size());

    m_timer = new QTimer(this);
    // The interval goes through the same scaling as both time limits, so their proportions hold
    // when time is scaled.
    m_timer->setInterval(kv::scaledMs(kPollMs));
    connect(m_timer, &QTimer::timeout, this, &KvCloseFlash::checkThreadexit);
}

void KvCloseFlash::showCloseFlash()
{
    show();
    m_timer->start();
}

QStringList KvCloseFlash::busyWorkers() const
{
    QStringList busy;
    for (const char *name : {"base", "Alarm", "Local"}) {
        const QString connection = QString::fromLatin1(name);
        // Existence is checked first, so getSqlDB is asked only for a connection that is there.
        if (DataBaseWrap::exists(connection) && DataBaseWrap::getSqlDB(connection)->isDataThreadWork())
            busy << QStringLiteral("SQL worker ") + connection;
    }
    if (Model_ServiceLocator::GetDevThread()->isDevThreadRun())
        busy << QStringLiteral("device worker");
    for (const auto &probe : workerProbes())
        if (probe.second && probe.second())
            busy << probe.first;
    if (m_probe)
        busy << m_probe();
    return busy;
}

void KvCloseFlash::checkThreadexit()
{
    // Ticks and direct calls both arrive here; once the screen has finished, a further call must
    // not emit closeMain again.
    if (m_done)
        return;
    const QStringList busy = busyWorkers();
    const qint64 elapsed = kv::clock().monotonicMs() - m_startMs;
    // Unscaled, a busy worker holds the screen at 29,800 ms but no longer at 30,000 ms.
    if (!busy.isEmpty() && elapsed < kv::scaledMs(kMaximumMs))
        return;
    // Idle workers do not shorten the minimum: if all stop after 1,000 ms, the screen still waits
    // for the first tick later than 3,000 ms.
    if (elapsed <= kv::scaledMs(kMinimumMs))
        return;
    if (!busy.isEmpty())
        qWarning() << "closing with workers still running after" << elapsed << "ms:" << busy;
    // The flag is set and the timer stopped before the signal, so a slot that runs an event loop
    // cannot start this a second time. Such a slot must not delete the screen directly, because
    // close() is still called on it afterwards.
    m_done = true;
    m_timer->stop();
    emit closeMain();
    close();
}

void KvCloseFlash::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_background.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QScreen *screen = this->screen();
    const QSize area = screen ? screen->size() : size();
    // Expanding fills the area without distortion and lets the excess run off the right or bottom
    // edge: a 1600x1000 picture on a 1920x1080 screen becomes 1920x1200, and the lowest 120 rows
    // are not seen.
    painter.drawPixmap(0, 0, m_background.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}
