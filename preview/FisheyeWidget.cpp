/*
 * Plays one channel in a window of its own and turns mouse, mode and PTZ input into requests on
 * that preview session. The constructor starts the session and installs the event filter on the
 * video widget. Those requests go out only while both m_pSession and m_pDev are set. A session
 * ends in one of two ways: endSession drops the channel for good, while endStream keeps it, so
 * that playOnNewSession can start again after the device's next login.
 */
#include "FisheyeWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvSessionWait.h"
#include "Model_MsgHelper.h"
#include "PTZControlWidget.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

// ---- fisheye window ---------------------------------------------------------------------------

FisheyeWidget::FisheyeWidget(kvChannelData *channel, QWidget *parent) : Widget_DialogBase(parent), m_pChannel(channel)
{
    setObjectName(QStringLiteral("FisheyeWidget"));
    resize(1024, 768);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 0);
    auto *left = new QFrame(this);
    left->setFrameShape(QFrame::StyledPanel);
    left->setFrameShadow(QFrame::Raised);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setSpacing(48);
    leftColumn->setContentsMargins(0, 24, 0, 0);
    m_pPtzWidget = new PTZControlWidget(left);
    m_pPtzWidget->setMinimumWidth(200);
    m_pFisheyeWidget = new KvFisheyeModeWidget(left);
    leftColumn->addWidget(m_pPtzWidget);
    leftColumn->addWidget(m_pFisheyeWidget);
    leftColumn->addStretch();
    auto *right = new QVBoxLayout;
    m_pVideoWidget = new QWidget(this);
    m_pVideoWidget->setObjectName(QStringLiteral("m_pVideoWidget"));
    m_pVideoWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pVideoWidget->setMinimumSize(800, 710);
    auto *info = new QHBoxLayout;
    m_pLabInfo = new QLabel(this);
    m_pLabInfo->setMinimumHeight(32);
    m_pBtnSound = new KvClientSvgPushBtn(this);
    m_pBtnSound->setFixedSize(40, 40);
    m_pBtnSound->setIconSize(QSize(40, 40));
    info->addWidget(m_pLabInfo);
    info->addStretch();
    info->addWidget(m_pBtnSound);
    right->addWidget(m_pVideoWidget);
    right->addLayout(info);
    row->addWidget(left, 1);
    row->addLayout(right, 4);

    m_pPtzWidget->hideTabWiget();
    m_pRelayTimer = new QTimer(this);
    m_pRelayTimer->setSingleShot(true);
    connect(m_pRelayTimer, &QTimer::timeout, this, &FisheyeWidget::relayExpired);
    // stopFisheyepreview arms this wait with begin(), and endSession cancels it.
    m_sessionWait = new KvSessionWait(this, [this] { playOnNewSession(); });
    // With no channel, or a device without a connection, m_pDev stays null and startPreview
    // returns at once: the window opens without a picture.
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    m_pDev = device ? device->m_conn : nullptr;
    if (device && m_pDev)
        connect(device, &DeviceIteminfo::DevLogout, this, &FisheyeWidget::stopFisheyepreview, Qt::UniqueConnection);
    m_pPtzWidget->hide();
    startPreview();
    m_pLabInfo->setText(channel ? channel->itemName() : QString());
    m_pVideoWidget->installEventFilter(this);
    m_pBtnSound->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("preview/sound_off")), QString(), 4, 2);
    connect(m_pFisheyeWidget, &KvFisheyeModeWidget::setFisheyeModeReq, this, &FisheyeWidget::setFisheyeModeRsp);
    connect(m_pBtnSound, &QPushButton::clicked, this, &FisheyeWidget::openOrCloseSound);
    connect(m_pPtzWidget, &PTZControlWidget::ptzNormalCtrl, this,
            [this](int type, bool flag, int speed, const QString &) { ptzNormalRes(type, flag, speed); });
}

FisheyeWidget::~FisheyeWidget() = default;

void FisheyeWidget::startPreview()
{
    if (!m_pChannel || !m_pDev)
        return;
    static const char *const kStreams[] = {"main stream", "sub stream", "mobile stream"};
    const int kind = m_pChannel->getStreamType();
    // A kind outside 0 to 2 sends an empty stream type instead of reading past the table; 1 sends
    // "sub stream".
    const QJsonObject request{{QStringLiteral("channel"), double(m_pChannel->getNO())},
                              {QStringLiteral("stream type"),
                               kind >= 0 && kind <= 2 ? QString::fromLatin1(kStreams[kind]) : QString()},
                              {QStringLiteral("auto connect"), true}};
    // p.json points into this array's buffer, so the array has to be a named local that lives
    // until startPreview has returned.
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ p;
    p.receiver = this;
    p.user = this;
    p.json = json.constData();
    p.window = reinterpret_cast<void *>(m_pVideoWidget->winId());
    m_pSession = m_pDev->startPreview(p);
    DeviceIteminfo *device = m_pChannel->getDevice();
    // The time limit applies only when the id starts with "KvV" in any letter case, has at most 19
    // characters and the device is in relay mode. The limit of 300000 ms is five minutes. The
    // timer starts whether or not a session came back; relayExpired checks for one.
    const QString id = device ? device->m_p2pId : QString();
    if (device && id.left(3).compare(QLatin1String("KvV"), Qt::CaseInsensitive) == 0 && id.size() < 20 &&
        device->m_relayMode)
        m_pRelayTimer->start(kRelayLimitMs);
}

// Ends the session but keeps m_pChannel and m_pDev. Sound goes off first, because soundControl
// needs the session handle that stopPreview is about to end.
void FisheyeWidget::endStream()
{
    if (m_bSoundOn)
        openOrCloseSound();
    if (m_pSession && m_pDev)
        m_pDev->stopPreview(m_pSession);
    m_pSession = nullptr;
}

// With m_pChannel null, a later logout signal or new session finds no device and does nothing, so
// this window does not play again.
void FisheyeWidget::endSession()
{
    endStream();
    m_pChannel = nullptr;
    m_sessionWait->cancel();
}

void FisheyeWidget::playOnNewSession()
{
    // The connection is read from the device again, since stopFisheyepreview cleared the old
    // pointer at logout.
    DeviceIteminfo *device = m_pChannel ? m_pChannel->getDevice() : nullptr;
    m_pDev = device ? device->m_conn : nullptr;
    if (!m_pDev || m_pSession)
        return;
    startPreview();
    // m_modeAsked tells a mode that was asked for from the initial value of m_mode; without a
    // request the new session is sent no mode.
    if (m_pSession && m_modeAsked)
        m_pDev->setFisheyeMode(m_pSession, m_mode);
}

void FisheyeWidget::relayExpired()
{
    if (!m_pSession)
        return;
    if (Model_MsgHelper *m = Msg())
        m->Popinfo(LoadStringFromID(kMsgRelayLimit), 0);
    endSession();
}

void FisheyeWidget::stopPreview()
{
    m_pRelayTimer->stop();
    endSession();
}

void FisheyeWidget::stopFisheyepreview(quint64 devid, qint32 chno)
{
    // A chno of -1 means the whole device. For channel 4 of this device, 4 and -1 go on from here,
    // while 3 returns.
    DeviceIteminfo *device = m_pChannel ? m_pChannel->getDevice() : nullptr;
    if (!device || device->deviceId() != devid || (chno != -1 && quint64(chno) != m_pChannel->getNO()))
        return;
    // A new session follows the device's logout (an edit of the device, a
    // new login after the device ended the session): the window keeps its
    // channel and plays on that session, in the mode it had.
    if (KvSessionWait::newSessionFollows(device, chno)) {
        // startPreview starts the timer anew, so a relayed new session gets its full five minutes.
        // The stream is ended before m_pDev is cleared, because endStream stops it through that
        // pointer.
        m_pRelayTimer->stop();
        endStream();
        m_pDev = nullptr;
        m_sessionWait->begin(device);
        return;
    }
    endSession();
    if (chno == -1)
        m_pDev = nullptr;
}

void FisheyeWidget::setFisheyeModeRsp(FISHEYE_COMB_TYPE_E mode)
{
    // The mode is stored even when there is no session, so that playOnNewSession can send it
    // later.
    m_mode = mode;
    m_modeAsked = true;
    if (m_pSession && m_pDev)
        m_pDev->setFisheyeMode(m_pSession, mode);
}

void FisheyeWidget::openOrCloseSound()
{
    if (!m_pDev)
        return;
    // The flag flips first, so the value sent (1 for on) and the icon both show the new state.
    m_bSoundOn = !m_bSoundOn;
    m_pDev->soundControl(m_pSession, m_bSoundOn ? 1 : 0);
    m_pBtnSound->LoadImagePath(
        ResFun::GetPngResUrlByName(m_bSoundOn ? QStringLiteral("preview/sound") : QStringLiteral("preview/sound_off")),
        QString(), 4, 2);
}

void FisheyeWidget::ptzNormalRes(int Type, bool flag, int Speed)
{
    static const char *const kOps[] = {"up", "up right", "right", "down right", "auto scan", "down", "down left",
                                       "left", "up left", "zoom in", "zoom out", "focus near", "focus far",
                                       "iris open", "iris close"};
    // Type counts from 1: 1 is "up", 5 "auto scan" and 15 "iris close", the last entry of the
    // table.
    if (!m_pSession || !m_pDev || Type < 1 || Type > 15)
        return;
    const QJsonObject request{{QStringLiteral("flag"), flag ? QStringLiteral("start") : QStringLiteral("stop")},
                              {QStringLiteral("speed"), Speed},
                              {QStringLiteral("operation"), QLatin1String(kOps[Type - 1])}};
    m_pDev->ptzCtrFisheye(m_pSession, QJsonDocument(request).toJson(QJsonDocument::Indented).constData());
}

// Gives the position as a fraction of the widget, so x 400 in a width of 800 becomes 0.5. A width
// or height of zero gives 0 instead of a division by zero, and a null flag leaves "mouse flag"
// out.
QJsonObject FisheyeWidget::mouseRequest(const char *flag, const QPoint &pos, const QSize &size)
{
    QJsonObject o;
    if (flag)
        o.insert(QStringLiteral("mouse flag"), QLatin1String(flag));
    const float x = size.width() > 0 ? float(pos.x()) / float(size.width()) : 0.0f;
    const float y = size.height() > 0 ? float(pos.y()) / float(size.height()) : 0.0f;
    o.insert(QStringLiteral("mouse x"), double(x));
    o.insert(QStringLiteral("mouse y"), double(y));
    return o;
}

void FisheyeWidget::send(const QJsonObject &request)
{
    // Both pointers are used unchecked here; eventFilter tests them before it calls.
    m_pDev->mouseCtrFisheye(m_pSession, QJsonDocument(request).toJson(QJsonDocument::Compact).constData());
}

bool FisheyeWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pVideoWidget || !m_pSession || !m_pDev)
        return false;
    const QSize size = m_pVideoWidget->size();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressPos = m_lastPos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        send(mouseRequest("mouse lbutton down", m_pressPos, size));
        break;
    case QEvent::MouseButtonRelease:
        // The release is sent at the last position seen. A press sets that too, so a click without
        // a move is released where it was pressed.
        send(mouseRequest("mouse lbutton up", m_lastPos, size));
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
        // A double click of another button goes out without a "mouse flag".
        send(mouseRequest(b == Qt::LeftButton    ? "mouse lbutton dbclick"
                          : b == Qt::RightButton ? "mouse rbutton dbclick"
                                                 : nullptr,
                          m_lastPos, size));
        break;
    }
    case QEvent::MouseMove:
        m_lastPos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        send(mouseRequest("mouse move", m_lastPos, size));
        break;
    case QEvent::Wheel: {
        QJsonObject o = mouseRequest("mouse wheel", m_lastPos, size);
        o.insert(QStringLiteral("mouse delta"), static_cast<QWheelEvent *>(event)->angleDelta().y());
        send(o);
        break;
    }
    default:
        break;
    }
    // False lets the video widget handle the event as well.
    return false;
}

void FisheyeWidget::getBtnStatus(btnStatus_s &status) const { m_pFisheyeWidget->fillButtonStatus(status); }

void FisheyeWidget::setBtnStatus(btnStatus_s &status)
{
    // The copy is taken first, because the mode widget gets the caller's object by non-const
    // reference.
    m_openedWith = status;
    m_pFisheyeWidget->setfisheyebtnStatus(status);
}
