/*
 * Plays one channel's live video in a native child window and falls back to a black placeholder
 * with a setup button when no stream runs. setCurChannel supplies the device, channel number and
 * stream type, so it comes before startPreview. m_bPreviewOn holds the wish to play and
 * m_pPreviewHandle the running stream; they differ after a failed start or while a new device
 * session is awaited. endStream ends only the stream, whereas stopPreview also drops the wish and
 * the wait. The channel label and number bar are handled apart from this, in setpoint.
 */
#include "kvScenePreview.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvSessionWait.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QDebug>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QIcon>

namespace {
const char kMainStream[] = "main stream";
const char kSubStream[] = "sub stream";
constexpr int kPreviewMargin = 4;
constexpr int kInnerMargin = 2;
constexpr int kLabelMinWidth = 60;
} // namespace

kvScenePreview::kvScenePreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvScenePreview"));
    resize(326, 264);
    setWindowTitle(QStringLiteral("Form"));
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(kPreviewMargin, kPreviewMargin, kPreviewMargin, kPreviewMargin);
    m_pInner = new QWidget(this);
    m_pInner->setObjectName(QStringLiteral("widget"));
    outer->addWidget(m_pInner, 0, 0);
    auto *column = new QVBoxLayout(m_pInner);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(kInnerMargin, kInnerMargin, kInnerMargin, kInnerMargin);

    m_pChannelLabel = new QLabel(m_pInner);
    m_pChannelLabel->setMinimumWidth(kLabelMinWidth);
    m_pChannelLabel->setStyleSheet(QStringLiteral("color:#ffffff;"));
    m_pChannelLabel->hide();
    m_pVideo = new QWidget(m_pInner);
    m_pVideo->setObjectName(QStringLiteral("widget_2"));
    m_pVideo->setStyleSheet(QStringLiteral("border: 0px;"));
    // The player draws into this window's native surface.
    m_pVideo->setAttribute(Qt::WA_NativeWindow);
    auto *centre = new QGridLayout(m_pVideo);
    centre->setObjectName(QStringLiteral("gridLayout"));
    m_pBtnToSetup = new QPushButton(m_pVideo);
    m_pBtnToSetup->setObjectName(QStringLiteral("m_pBtnToSetup"));
    m_pBtnToSetup->setStyleSheet(QStringLiteral("border:0px;background-color:#010101;"));
    m_pBtnToSetup->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_addFrame"))));
    m_pBtnToSetup->setIconSize(QSize(kAddIconSide, kAddIconSide));
    // Expanding spacers on all four sides keep the button in the middle of the video area.
    centre->addItem(new QSpacerItem(20, 121, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    centre->addItem(new QSpacerItem(166, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    centre->addWidget(m_pBtnToSetup, 1, 1);
    centre->addItem(new QSpacerItem(166, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    centre->addItem(new QSpacerItem(20, 120, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    m_pNumbar = new kvDisplayNumbar(m_pInner);
    // The bar sits below the picture, inside the window, not floating.
    m_pNumbar->setWindowFlags(Qt::Widget);
    m_pNumbar->setStyleSheet(QStringLiteral("border: 0px;"));
    m_pNumbar->hide();
    column->addWidget(m_pChannelLabel);
    column->addWidget(m_pVideo, 1);
    column->addWidget(m_pNumbar);

    connect(m_pBtnToSetup, &QPushButton::clicked, this, &kvScenePreview::toSetupWidget);
    connect(m_pNumbar, &kvDisplayNumbar::sendTonumber, this, &kvScenePreview::sendnumber);
    m_pPointTimer = new QTimer(this);
    m_pPointTimer->setInterval(kPointTimerMs);
    connect(m_pPointTimer, &QTimer::timeout, this, &kvScenePreview::setpoint);
    m_sessionWait = new KvSessionWait(this, [this] { playOnNewSession(); });
    readImage();
}

// The child widgets and m_sessionWait still exist at this point; stopPreview uses them, so it
// cannot be left to a later stage of destruction.
kvScenePreview::~kvScenePreview() { stopPreview(); }

bool kvScenePreview::waitsForSession() const { return m_sessionWait->waiting(); }

kvChannelData *kvScenePreview::getCurChannel() const { return m_pCurChannel.data(); }

DeviceIteminfo *kvScenePreview::device() const { return m_pDevice.data(); }

void kvScenePreview::setCurChannel(kvChannelData *channel)
{
    // A null channel is ignored and the former one stays in place.
    if (!channel)
        return;
    // A wait belongs to the old device; left running, that device's login would start playback on
    // the new one.
    if (m_pDevice && m_pDevice != channel->getDevice())
        m_sessionWait->cancel();
    m_pCurChannel = channel;
    m_nChannel = int(channel->getNO());
    m_pDevice = channel->getDevice();
    // Sub stream is the default, and main stream is used when the device reports no sub stream for
    // this channel. Each call resets an earlier setStreamType choice.
    m_strStreamType = QString::fromLatin1(kSubStream);
    if (m_pDevice && m_pDevice->m_paramWrap && !m_pDevice->m_paramWrap->isSupportSubStream(qulonglong(m_nChannel)))
        m_strStreamType = QString::fromLatin1(kMainStream);
    // Unique connections let this be called repeatedly for the same device or channel without a
    // slot running twice per signal.
    if (m_pDevice)
        connect(m_pDevice, &DeviceIteminfo::DevLogout, this, &kvScenePreview::logoutStreamstop, Qt::UniqueConnection);
    connect(channel, &kvChannelData::videoState, this, &kvScenePreview::startorstopVideo, Qt::UniqueConnection);
}

void kvScenePreview::startPreview()
{
    // stopPreview also clears m_bPreviewOn, so the flag has to be set after it.
    if (m_pPreviewHandle)
        stopPreview();
    // Set before the early returns below, so the wish survives a start that cannot happen yet.
    m_bPreviewOn = true;
    // Waiting for the device's new session: that session's login plays it.
    if (m_sessionWait->waiting())
        return;
    if (!m_pDevice || !m_pDevice->m_conn)
        return;
    int total = 0;
    int analog = 0;
    m_pDevice->m_conn->getchNums(total, analog);
    // Channel numbers count from zero: with a total of 8, 0 to 7 are accepted.
    if (m_nChannel < 0 || m_nChannel >= total || m_strStreamType.isEmpty())
        return;
    const QJsonObject request{{QStringLiteral("channel"), m_nChannel},
                              {QStringLiteral("stream type"), m_strStreamType},
                              {QStringLiteral("auto connect"), true}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    // Only a raw pointer into json is passed, so json must stay alive and unchanged during the
    // startPreview call.
    params.json = json.constData();
    params.window = reinterpret_cast<void *>(m_pVideo->winId());
    m_pPreviewHandle = m_pDevice->m_conn->startPreview(params);
    // A failed start leaves m_bPreviewOn set, so a later change of stream type tries again.
    if (!m_pPreviewHandle) {
        readImage();
        if (!m_bAttendance)
            m_pBtnToSetup->show();
    } else if (!m_bAttendance) {
        m_pBtnToSetup->hide();
    }
}

void kvScenePreview::stopPreview()
{
    m_bPreviewOn = false;
    m_sessionWait->cancel();
    endStream();
}

void kvScenePreview::endStream()
{
    if (!m_pPreviewHandle)
        return;
    // Without a connection there is nothing to tell the device; the handle is just dropped.
    if (m_pDevice && m_pDevice->m_conn)
        m_pDevice->m_conn->stopPreview(m_pPreviewHandle);
    // Clearing the handle makes a second call return at once.
    m_pPreviewHandle = nullptr;
    if (!m_bAttendance)
        m_pBtnToSetup->show();
    readImage();
    qDebug() << "close video";
}

// Showing the bar also starts the video and hiding it stops the video; setpoint reads the flag the
// next time it runs.
void kvScenePreview::setShowdisplaybar(bool shown)
{
    m_bShowDisplaybar = shown;
    if (shown)
        startPreview();
    else
        stopPreview();
}

void kvScenePreview::setIsAttendance(bool attendance)
{
    // startPreview and endStream check this flag before touching the setup button, so it stays
    // hidden in this mode as streams come and go.
    m_bAttendance = attendance;
    m_bInfoHide = attendance;
    m_pBtnToSetup->setVisible(!attendance);
}

void kvScenePreview::setCurInfoHide(bool hide)
{
    m_bInfoHide = hide;
    setpoint();
}

// Returns false only when the sub stream is asked for and the device reports that it has none. A
// missing device or wrapper does not block the change.
bool kvScenePreview::setStreamType(bool mainStream)
{
    const QString wanted = QString::fromLatin1(mainStream ? kMainStream : kSubStream);
    if (wanted == m_strStreamType)
        return true;
    const bool allowed = mainStream || !m_pDevice || !m_pDevice->m_paramWrap ||
                         m_pDevice->m_paramWrap->isSupportSubStream(qulonglong(m_nChannel));
    if (!allowed)
        return false;
    m_strStreamType = wanted;
    // startPreview ends the old stream first, so the new type takes effect at once.
    if (m_bPreviewOn)
        startPreview();
    return true;
}

bool kvScenePreview::isSupportSubStream() const
{
    // Stricter than setStreamType: with no device or wrapper the answer here is false.
    return m_pDevice && m_pDevice->m_paramWrap && m_pDevice->m_paramWrap->isSupportSubStream(qulonglong(m_nChannel));
}

void kvScenePreview::readImage()
{
    m_image.load(ResFun::GetPngResUrlByName(QStringLiteral("file/black")));
    update();
}

void kvScenePreview::logoutStreamstop(qulonglong devid, int chid)
{
    if (!m_pDevice || devid != m_pDevice->deviceId() || chid != -1)
        return;
    // A new session follows (an edit of the device, a new login after the
    // device ended the session): a window that plays, or is to play, ends
    // its stream with the old session, keeps its channel and plays again on
    // the new one.
    if (m_bPreviewOn && KvSessionWait::newSessionFollows(m_pDevice, chid)) {
        // stopPreview would not do here: it would clear m_bPreviewOn, and playOnNewSession would
        // then play nothing.
        endStream();
        m_sessionWait->begin(m_pDevice);
        return;
    }
    stopPreview();
}

void kvScenePreview::playOnNewSession()
{
    // The wish may have been withdrawn in the meantime, and a stream that already runs is not
    // restarted.
    if (m_bPreviewOn && !m_pPreviewHandle)
        startPreview();
}

void kvScenePreview::setpoint()
{
    // Stopping the timer here makes it fire once per start. The bar is hidden first, so an early
    // return leaves it hidden.
    m_pPointTimer->stop();
    m_pNumbar->hide();
    if (!m_bDisplaybar || !m_pDevice || !m_pCurChannel || !m_bShowDisplaybar)
        return;
    QString name = m_pDevice->getBoardChName(m_nChannel);
    // Underscores go first, so any in the translated text are kept: a name like CH_3 becomes "CH
    // 3", then the translated text followed by " 3".
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.replace(QStringLiteral("CH"), LoadStringFromID(1051));
    m_pChannelLabel->setText(name);
    // m_bInfoHide affects only the number bar; the channel name is shown either way.
    if (!m_bInfoHide)
        m_pNumbar->show();
    m_pChannelLabel->show();
}

void kvScenePreview::startorstopVideo(bool b)
{
    // Mind the direction: true stops the video and false starts it.
    if (b)
        stopPreview();
    else
        startPreview();
}

void kvScenePreview::mousePressEvent(QMouseEvent *event)
{
    // Left and right clicks both report this window's number; other buttons pass on to the parent.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit sendnumber(m_pNumbar->getNumber());
}

void kvScenePreview::paintEvent(QPaintEvent *event)
{
    if (!m_image.isNull()) {
        // The painter's scope ends before the base class call, so it is no longer active on this
        // widget by then.
        QPainter painter(this);
        // The placeholder reaches 2 pixels past the inner widget on every
        // side: an even black frame round the cell, not a strip on two sides.
        painter.drawImage(m_pInner->geometry().adjusted(-2, -2, 2, 2), m_image);
    }
    QWidget::paintEvent(event);
}

void kvScenePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs at once and again when the timer fires. setpoint stops the timer, so the start must
    // follow it; a burst of resizes keeps restarting it and ends in one late run.
    setpoint();
    m_pPointTimer->start();
}
