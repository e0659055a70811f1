#include "KvAlarmPlayBackWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAlarmSchemes.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvFacePicWidget.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "Widget_Video.h"
#include "devBase.h"
#include "kvVendorDispatch.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kButtonSize = 24;
constexpr int kMessageMs = 3000;
constexpr int kCrcMessageMs = 10000;
constexpr int kPlayText = 190;
constexpr int kPauseText = 175;
constexpr int kStopText = 268;
constexpr int kSnapText = 30;
constexpr int kFullScreenText = 99;
constexpr int kUnreadableText = 1120;
constexpr int kAviRefusedText = 653;
constexpr int kClipRefusedText = 654;
constexpr int kSnapFailedText = 657;
constexpr int kCrcFailedText = 2396;
constexpr int kNoDecoderText = 1117;
// Player message asking for a reset of the session.
constexpr unsigned char kResetMessage = 2;
constexpr int kHeaderSize = 8;

KvAlarmPlayBackWidget::CaptureNamer s_captureNamer;

QString picture(const char *name) { return ResFun::GetPngResUrlByName(QLatin1String(name)); }

KvClientSvgPushBtn *barButton(const char *icon, int tip, QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setFixedSize(kButtonSize, kButtonSize);
    b->LoadImagePath(picture(icon), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tip));
    return b;
}

int clipStrategy()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return 0;
    if (s->isDenvar)
        return 1;
    return KvAlarmSchemes::fromSettings().graphite || s->clipStrategyEdition ? 2 : 0;
}

// The player's message record: its code is the first byte.
void alarmPlayMsgCallback(void *message, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    QMutexLocker lock(&devBase::s_devMutex);
    if (!devBase::m_preview_local.value(record, nullptr) || !record->receiver || !message)
        return;
    if (auto *widget = qobject_cast<KvAlarmPlayBackWidget *>(record->receiver))
        emit widget->sendalarmlocalplaymsgsig(*static_cast<unsigned char *>(message));
}

void alarmPlayStatusCallback(const char *json, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    QMutexLocker lock(&devBase::s_devMutex);
    if (!devBase::m_preview_local.value(record, nullptr))
        return;
    devBase::sessionEvent(record->type, json, record->receiver, record->user);
}
} // namespace

KvAlarmControlBar::KvAlarmControlBar(QWidget *parent)
    : QWidget(parent)
{
    m_playBtn = barButton("playback/Controlbar_pause", kPauseText, this);
    m_stopBtn = barButton("preview/CtrBar_stop", kStopText, this);
    m_captureBtn = barButton("preview/CtrBar_snap", kSnapText, this);
    m_fullScreenBtn = barButton("preview/CtrBar_fullscreen", kFullScreenText, this);
    m_playBtn->initCheckTimer();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->addStretch(1);
    for (KvClientSvgPushBtn *b : {m_playBtn, m_stopBtn, m_captureBtn, m_fullScreenBtn})
        layout->addWidget(b);
    layout->addStretch(1);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_playBtn, &QPushButton::clicked, this, &KvAlarmControlBar::playOrPauseReq);
    connect(m_stopBtn, &QPushButton::clicked, this, &KvAlarmControlBar::stopReq);
    connect(m_captureBtn, &QPushButton::clicked, this, &KvAlarmControlBar::captureReq);
    connect(m_fullScreenBtn, &QPushButton::clicked, this, &KvAlarmControlBar::fullScreenReq);
}

void KvAlarmControlBar::setPlayState(int paused)
{
    m_playBtn->LoadImagePath(picture(paused ? "playback/Controlbar_play" : "playback/Controlbar_pause"), QString(), 4, 2);
    m_playBtn->setToolTip(LoadStringFromID(paused ? kPlayText : kPauseText));
}

void KvAlarmControlBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(43, 44, 46));
    QWidget::paintEvent(event);
}

KvAlarmPlayBackWidget::KvAlarmPlayBackWidget(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvAlarmPlayBackWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pause = new KvFacePicWidget(this);
    m_pause->m_isVideo = true;
    m_pause->m_picData = QByteArray("1");
    m_pause->m_picPath = picture("playback/playeritem");
    // The player draws into the native window of this widget, made when a
    // clip starts (winId): a native child from the start would make every
    // window around the event centre native.
    m_video = new Widget_Video(this);
    layout->addWidget(m_pause);
    layout->addWidget(m_video);
    m_video->hide();
    m_controlBar = new KvAlarmControlBar(this);
    m_controlBar->hide();
    m_picTimer = new QTimer(this);
    m_picTimer->setInterval(kPicturePollMs);

    connect(m_picTimer, &QTimer::timeout, this, &KvAlarmPlayBackWidget::delayshowPic);
    connect(m_controlBar, &KvAlarmControlBar::playOrPauseReq, this, &KvAlarmPlayBackWidget::play);
    connect(m_controlBar, &KvAlarmControlBar::stopReq, this, &KvAlarmPlayBackWidget::stop);
    connect(m_controlBar, &KvAlarmControlBar::captureReq, this, &KvAlarmPlayBackWidget::capture);
    connect(m_controlBar, &KvAlarmControlBar::fullScreenReq, this, &KvAlarmPlayBackWidget::fullScreen);
    // Queued also when the player reports on this thread: the report is
    // emitted under the session registry's lock, which the reset takes again.
    connect(this, &KvAlarmPlayBackWidget::sendalarmlocalplaymsgsig, this,
            &KvAlarmPlayBackWidget::recvalarmlocalplaymsgsig,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

KvAlarmPlayBackWidget::~KvAlarmPlayBackWidget()
{
    // No late player report may reach a destroyed receiver.
    if (m_playHandle) {
        devBase::stopLocalPlay(m_fileFactory, m_playHandle);
        m_playHandle = nullptr;
    }
}

void KvAlarmPlayBackWidget::setCaptureNamer(CaptureNamer namer) { s_captureNamer = std::move(namer); }

QString KvAlarmPlayBackWidget::stillPath(const QString &clip)
{
    const QFileInfo info(clip);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString folder = clip.left(clip.size() - name.size());
    return folder + base + QStringLiteral(".png");
}

void KvAlarmPlayBackWidget::stopSession()
{
    if (m_playHandle) {
        m_video->RenderImageBySdk(false);
        devBase::stopLocalPlay(m_fileFactory, m_playHandle);
        m_playHandle = nullptr;
    }
    m_playState = Stopped;
    m_pause->show();
    m_video->hide();
    m_controlBar->hide();
}

void KvAlarmPlayBackWidget::stop() { stopSession(); }

void KvAlarmPlayBackWidget::showStill()
{
    m_pause->m_picPath = stillPath(m_filePath);
    m_pause->update();
}

void KvAlarmPlayBackWidget::setfilePath(const QString &path)
{
    stopSession();
    m_filePath = path;
    if (QFileInfo::exists(stillPath(path)))
        showStill();
    else if (!m_picTimer->isActive())
        m_picTimer->start();
}

void KvAlarmPlayBackWidget::delayshowPic()
{
    if (QFileInfo::exists(stillPath(m_filePath))) {
        showStill();
        m_picTimer->stop();
        return;
    }
    m_pause->m_picPath = picture("playback/playeritem");
    m_pause->update();
}

int KvAlarmPlayBackWidget::getFileFactory(QString file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return kUnreadableFile;
    const QByteArray head = f.read(kHeaderSize);
    if (head.size() < kHeaderSize)
        return 0;
    if (head == "ALKvFile")
        return 0;
    if (head.startsWith("IMKH"))
        return 1;
    if (head.startsWith("DHAV"))
        return 2;
    return 0;
}

int KvAlarmPlayBackWidget::changePlayState(QString type)
{
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("operation type"), type}}).toJson(QJsonDocument::Compact);
    return devBase::setLocalPlayMode(m_fileFactory, m_playHandle, json.constData());
}

void KvAlarmPlayBackWidget::play()
{
    m_pause->hide();
    m_video->show();
    m_controlBar->show();
    m_controlBar->raise();
    if (m_playHandle) {
        if (m_playState == Paused) {
            if (changePlayState(QStringLiteral("normal")) == 0) {
                m_playState = Playing;
                m_controlBar->setPlayState(0);
            }
        } else if (m_playState == Playing) {
            if (changePlayState(QStringLiteral("pause")) == 0) {
                m_playState = Paused;
                m_controlBar->setPlayState(1);
            }
        }
        return;
    }
    if (m_filePath.isEmpty())
        return;
    m_fileFactory = getFileFactory(m_filePath);
    if (m_fileFactory == kUnreadableFile) {
        stopSession();
        Msg()->setMsg(LoadStringFromID(kUnreadableText), kMessageMs);
        return;
    }
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("file name"), m_filePath},
                                                      {QStringLiteral("strategy"), clipStrategy()}})
                                .toJson();
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    params.window = reinterpret_cast<void *>(m_video->winId());
    params.drawCallback = reinterpret_cast<void *>(&alarmPlayMsgCallback);
    params.statusCallback = &alarmPlayStatusCallback;
    kv_error_code error = 0;
    void *handle = devBase::startLocalPlay(m_fileFactory, kvevent::LocalPlayStatus, params, error);
    if (handle) {
        m_playHandle = handle;
        m_video->RenderImageBySdk(true);
        m_playState = Playing;
        m_controlBar->setPlayState(0);
        return;
    }
    m_playState = Stopped;
    m_pause->show();
    m_video->hide();
    m_controlBar->hide();
    const bool avi = QFileInfo(m_filePath).suffix().compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0;
    Msg()->setMsg(LoadStringFromID(avi ? kAviRefusedText : kClipRefusedText), kMessageMs);
    m_video->RenderImageBySdk(false);
}

void KvAlarmPlayBackWidget::capture()
{
    const QString now = KvDateTime::toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString path = s_captureNamer ? s_captureNamer(m_filePath, now)
                                        : FileSearch::getLocalCaptureFileName(m_filePath, now);
    // A folder that cannot take the picture is named with its fault, as in
    // live view: the bare "could not be taken" left it unsaid.
    if (path.isEmpty()) {
        Msg()->setMsg(kvwritefolder::snapshotFailedText(path, kSnapFailedText), kMessageMs);
        return;
    }
    // A refused snapshot removes only what this request wrote, never a file
    // that was there before.
    const bool existedBefore = QFileInfo::exists(path);
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("picture name"), path}}).toJson(QJsonDocument::Compact);
    const int result = m_playHandle ? devBase::getLocalPlayCapture(m_fileFactory, m_playHandle, json.constData()) : -1;
    if (result == 0) {
        Msg()->setMsg(path, true, 1, false, kMessageMs);
        return;
    }
    if (!existedBefore && QFileInfo::exists(path))
        QFile::remove(path);
    Msg()->setMsg(kvwritefolder::snapshotFailedText(path, kSnapFailedText), kMessageMs);
}

void KvAlarmPlayBackWidget::fullScreen()
{
    stopSession();
    emit videoFullScreen(m_filePath);
}

void KvAlarmPlayBackWidget::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::LocalPlayStatus))
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    const QJsonObject status = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "")).object();
    if (status.isEmpty())
        return;
    const QString what = status.value(QStringLiteral("status")).toString();
    if (what == QLatin1String("file play end")) {
        stopSession();
    } else if (what == QLatin1String("check crc failed")) {
        Msg()->setMsg(LoadStringFromID(kCrcFailedText), kCrcMessageMs);
        stopSession();
    } else if (what == QLatin1String("create decoder failed")) {
        const int factory = m_fileFactory;
        stopSession();
        Msg()->setMsg(LoadStringFromID(kNoDecoderText), kMessageMs);
        if (DeviceIteminfo::getVendor(factory) == 0)
            qt_clear_resources_shortage(VendorType(0));
    } else if (what == QLatin1String("render picture")) {
        if (m_playHandle)
            m_video->RenderImageBySdk(true);
    }
}

void KvAlarmPlayBackWidget::recvalarmlocalplaymsgsig(unsigned char msg)
{
    if (!m_playHandle || msg != kResetMessage)
        return;
    const int result = devBase::localplayreset(m_fileFactory, m_playHandle, nullptr);
    qInfo() << "KvAlarmPlayBackWidget resetres:" << result;
}

void KvAlarmPlayBackWidget::enterEvent(QEvent *event)
{
    if (m_playHandle && m_video->isVisible())
        m_controlBar->show();
    event->ignore();
}

void KvAlarmPlayBackWidget::leaveEvent(QEvent *event)
{
    m_controlBar->hide();
    event->ignore();
}

void KvAlarmPlayBackWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_controlBar->setGeometry(1, height() - m_controlBar->height(), width() - 2, m_controlBar->height());
}

void KvAlarmPlayBackWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pause->isVisible()) {
        stopSession();
        play();
    }
    QWidget::mouseReleaseEvent(event);
}

void KvAlarmPlayBackWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    fullScreen();
    QWidget::mouseDoubleClickEvent(event);
}
