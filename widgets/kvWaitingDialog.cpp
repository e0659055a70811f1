#include "kvWaitingDialog.h"

#include "KvClock.h"
#include "KvWindowStacking.h"
#include "ResFun.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSpacerItem>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <memory>

namespace {
const int kWaitMaxHeight = 95;
const int kWaitMargin = 4;
const int kWaitRoundness = 4;
const int kWaitLabelPoints = 11;
const int kWaitEndCode = -1;
const int kMsPerSecond = 1000;
const QColor kWaitBackground(85, 85, 85, 204);

QSpacerItem *waitSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }
} // namespace

WaitingDialog::WaitingDialog(QWidget *parent, int mode) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WaitingDialog"));
    resize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMaximumSize(kWidth, kWaitMaxHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(kWaitMargin, kWaitMargin, kWaitMargin, kWaitMargin);

    auto *row3 = new QHBoxLayout;
    row3->setObjectName(QStringLiteral("horizontalLayout_3"));
    row3->addItem(waitSpacer());
    m_closeBtn = new QToolButton(this);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    row3->addWidget(m_closeBtn);
    layout->addLayout(row3);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(-1, 0, -1, 0);
    row->addItem(waitSpacer());
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("image"));
    m_image->setMinimumSize(0, 0);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setPixmap(QPixmap(QStringLiteral(":/png/res/darkgreen/png/common/loading.gif")));
    row->addWidget(m_image);
    row->addItem(waitSpacer());
    layout->addLayout(row);

    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    row2->setSpacing(0);
    row2->setContentsMargins(0, 0, -1, -1);
    row2->addItem(waitSpacer());
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    QFont font = m_label->font();
    font.setPointSize(kWaitLabelPoints);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: lightgray;"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row2->addWidget(m_label);
    row2->addItem(waitSpacer());
    layout->addLayout(row2);
    QMetaObject::connectSlotsByName(this);

    setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    if (mode == kNoCloseMode)
        m_closeBtn->hide();

    m_movie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("common/CustomDialog/loading"), true));
    // Every wait plays the same frames: decoded once, not again at each turn.
    m_movie->setCacheMode(QMovie::CacheAll);
    m_image->setMovie(m_movie);

    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, kWidth, kHeight), kWaitRoundness, kWaitRoundness, Qt::RelativeSize);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    // The animation starts with a wait (kvWaitingDialog::wait): playing from
    // here, the hidden window woke the GUI thread for every frame until the
    // first wait ended.
}

WaitingDialog::~WaitingDialog() { delete m_movie; }

void WaitingDialog::Start()
{
    if (m_stopped) {
        m_movie->start();
        m_stopped = false;
    }
}

void WaitingDialog::Stop()
{
    if (!m_stopped) {
        m_movie->stop();
        m_stopped = true;
    }
}

void WaitingDialog::setVisible(bool visible)
{
    if (!visible && isVisible())
        kvdialogs::giveKeyboardBack(this);
    QDialog::setVisible(visible);
}

void WaitingDialog::on_closeBtn_clicked()
{
    emit canselProcessReq();
    Stop();
    close();
}

void WaitingDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WaitingDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kWaitBackground);
}

kvWaitingDialog::kvWaitingDialog(QObject *parent) : QObject(parent)
{
    m_window = new WaitingDialog(nullptr, WaitingDialog::kNoCloseMode);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &kvWaitingDialog::stopWaitForDialg);
}

kvWaitingDialog::~kvWaitingDialog()
{
    if (m_window)
        m_window->deleteLater();
}

void kvWaitingDialog::startWaitForDialg(QWidget *widget, int seconds)
{
    QPoint centre;
    if (widget) {
        const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
        centre = topLeft + QPoint(widget->width() / 2, widget->height() / 2);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        centre = avail.topLeft() + QPoint(avail.width() / 2, avail.height() / 2);
    }
    wait(centre, widget ? widget->window() : nullptr, seconds);
}

void kvWaitingDialog::startWaitForDialg(QPoint point, QWidget *, int seconds)
{
    startWaitForDialg(point.x(), point.y(), seconds);
}

void kvWaitingDialog::startWaitForDialg(int x, int y, int seconds) { wait(QPoint(x, y), nullptr, seconds); }

void kvWaitingDialog::wait(const QPoint &centre, QWidget *over, int seconds)
{
    if (!m_window || m_window->isVisible())
        return;
    // The window the wait is for gets the keyboard back when it ends: the
    // one it is shown over, which may not be the active one yet (a window
    // that starts its first load as it opens), else the client's window
    // under its centre, else the active one.
    QWidget *owner = over;
    if (!owner) {
        QWidget *under = QApplication::topLevelAt(centre);
        owner = under && under != m_window ? under : QApplication::activeWindow();
    }
    kvdialogs::setKeyboardOwner(m_window, owner);
    const int x = centre.x();
    const int y = centre.y();
    const int boundedSeconds = qBound(0, seconds, std::numeric_limits<int>::max() / kMsPerSecond);
    m_timer.start(kv::scaledMs(boundedSeconds * kMsPerSecond));
    m_window->move(x - m_window->width() / 2, y - m_window->height() / 2);
    m_window->Start();
    m_window->activateWindow();
    m_window->raise();
    m_window->exec();
}

void kvWaitingDialog::runWhileWaiting(QWidget *over, const std::function<void()> &work, int seconds)
{
    if (!work)
        return;
    if (!m_window || m_window->isVisible() || QThread::currentThread() != thread()) {
        work();
        return;
    }
    // The end reaches the window through this object's queue: a wait that
    // its time-out ended drops it with the object, so that it never ends a
    // later wait.
    QObject ended;
    std::unique_ptr<QThread> worker(QThread::create(work));
    connect(worker.get(), &QThread::finished, &ended, [this] { stopWaitForDialg(); }, Qt::QueuedConnection);
    worker->start();
    startWaitForDialg(over, seconds);
    worker->wait();
}

void kvWaitingDialog::stopWaitForDialg()
{
    if (!m_window)
        return;
    m_timer.stop();
    // Taken back from a parent that adopted it; reparenting a window that has
    // none would only restyle it at every stop.
    if (m_window->parentWidget())
        m_window->setParent(nullptr, m_window->windowFlags());
    m_window->Stop();
    m_window->done(kWaitEndCode);
}
