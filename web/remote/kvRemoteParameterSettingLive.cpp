#include "kvRemoteParameterSettingLive.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvSessionWait.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewPicStream.h"
#include "PreviewVideoSetting.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvLineEdit.h"
#include "onvif_live_limits.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>

std::atomic<qint64> kvRemoteParameterSettingLive::s_oldtime{0};

namespace {
constexpr int kLiveLabelWidth = 120;
constexpr int kLiveLabelHeight = 24;
constexpr int kLiveFieldWidth = 120;
constexpr int kLiveFieldHeight = 35;
constexpr int kLiveViewWidth = 375;
constexpr int kLiveViewHeight = 301;
constexpr int kLiveFormatFamily = 3;
constexpr int kLiveMessageMs = 3000;
constexpr int kTextNoStream = 162;
constexpr int kTextNameBytes = 4400;
} // namespace

kvRemoteParameterSettingLive::kvRemoteParameterSettingLive(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvRemoteParameterSettingLive"));
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    // The settings, the 375-pixel preview and their spacing fill the window's page area exactly:
    // with margins the page would be wider than its place and the preview's right side cut off.
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    int row = 0;
    auto add = [&](QLabel *&label, QWidget *field) {
        label = new QLabel(this);
        label->setMinimumSize(kLiveLabelWidth, kLiveLabelHeight);
        field->setMinimumSize(kLiveFieldWidth, kLiveFieldHeight);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    m_pComChannel = new KvXPComboBox(this);
    m_pLineName = new kvLineEdit(this);
    m_pLineName->m_bPlainEditing = true;
    // The camera is sent no more of the name than its overlay takes: a
    // longer name is not taken at the field, which says so.
    m_pLineName->SetByteLength(onvif_live::kChannelNameBytes,
                               LoadStringFromID(kTextNameBytes).arg(onvif_live::kChannelNameBytes));
    m_pComHourSys = new KvXPComboBox(this);
    m_pComDateMode = new KvXPComboBox(this);
    m_pChkShowName = new QCheckBox(this);
    m_pChkShowTime = new QCheckBox(this);
    add(m_pLabChannel, m_pComChannel);
    add(m_pLabName, m_pLineName);
    add(m_pLabHourSys, m_pComHourSys);
    add(m_pLabDateMode, m_pComDateMode);
    add(m_pLabShowName, m_pChkShowName);
    add(m_pLabShowTime, m_pChkShowTime);
    grid->setRowStretch(row, 1);
    widget = new PreviewPicStream(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(kLiveViewWidth, kLiveViewHeight);
    widget->setMaximumSize(kLiveViewWidth, kLiveViewHeight);
    m_pLabInformation = new QLabel(this);
    outer->addLayout(grid, 0, 0);
    outer->addWidget(widget, 0, 1, Qt::AlignTop);
    outer->addWidget(m_pLabInformation, 1, 0, 1, 2);
    init();
    CreateConnect();
    readImage();
    widget->drawPic(m_lastPicture);
}

kvRemoteParameterSettingLive::~kvRemoteParameterSettingLive()
{
    delete m_info;
    m_info = nullptr;
    stopStream();
}

void kvRemoteParameterSettingLive::init()
{
    m_pLabChannel->setText(LoadStringFromID(751));
    m_pLabName->setText(LoadStringFromID(717));
    m_pLabHourSys->setText(LoadStringFromID(1655));
    m_pLabDateMode->setText(LoadStringFromID(1656));
    m_pLabShowName->setText(LoadStringFromID(793));
    m_pLabShowTime->setText(LoadStringFromID(794));
    m_pLabChannel->hide();
    m_pComChannel->hide();
    m_pComHourSys->addItem(LoadStringFromID(1658), 0);
    m_pComHourSys->addItem(LoadStringFromID(1657), 1);
    const char *const dates[] = {"MM/dd/yyyy", "yyyy/MM/dd", "dd/MM/yyyy", "yyyy-MM-dd"};
    for (int i = 0; i < 4; ++i)
        m_pComDateMode->addItem(QLatin1String(dates[i]), i);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kv::scaledMs(kRefreshMs));
    m_sessionWait = new KvSessionWait(this, [this] {
        if (!m_handle && m_streamChannel >= 0)
            startStream(m_streamChannel);
    });
}

void kvRemoteParameterSettingLive::CreateConnect()
{
    connect(m_refresh, &QTimer::timeout, this, &kvRemoteParameterSettingLive::refreshTick);
    connect(m_pChkShowName, &QCheckBox::stateChanged, this, [this](int state) { widget->HideName(state != 0); });
    connect(m_pChkShowTime, &QCheckBox::stateChanged, this, [this](int state) { widget->HideTime(state != 0); });
    connect(m_pComDateMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &kvRemoteParameterSettingLive::modifyDataFormat);
    connect(m_pComHourSys, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &kvRemoteParameterSettingLive::modifyTimeFormat);
}

void kvRemoteParameterSettingLive::readImage()
{
    const QString path = ResFun::GetPngResUrlByName(QStringLiteral("file/black"), true, QStringLiteral("png"));
    QImage placeholder;
    if (path.isEmpty() || !placeholder.load(path)) {
        // A theme without the picture still shows black, never the last live picture.
        placeholder = QImage(kOverlayWidth, kOverlayHeight, QImage::Format_RGB32);
        placeholder.fill(Qt::black);
    }
    m_lastPicture = placeholder;
}

void kvRemoteParameterSettingLive::setCurDevice(DeviceIteminfo *device)
{
    if (!device)
        return;
    connect(device, &DeviceIteminfo::DevLogout, this, &kvRemoteParameterSettingLive::logoutStreamstop,
            Qt::UniqueConnection);
    m_device = device;
    m_channels.clear();
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        m_channels = tree->getChannelbyDevID(quint64(device->m_id));
    if (m_channels.isEmpty())
        m_channels = device->m_channels;
    if (!m_channels.isEmpty() && m_channels.first() && m_channels.first()->getOnline())
        startStream(int(m_channels.first()->getNO()));
}

void kvRemoteParameterSettingLive::startStream(int channel)
{
    if (m_handle)
        stopStream();
    // Waiting for the device's new session: that session's login plays it.
    if (m_sessionWait->waiting()) {
        m_streamChannel = channel;
        return;
    }
    devBase *session = m_device ? m_device->m_conn : nullptr;
    if (!session)
        return;
    int channels = 0;
    int analog = 0;
    session->getchNums(channels, analog);
    if (channel < 0 || channel >= channels)
        return;
    QString stream = QStringLiteral("sub stream");
    if (m_device->m_paramWrap && !m_device->m_paramWrap->isSupportSubStream(qulonglong(channel)))
        stream = QStringLiteral("main stream");
    const QJsonObject request{{QStringLiteral("channel"), channel},
                              {QStringLiteral("stream type"), stream},
                              {QStringLiteral("auto connect"), true}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ param;
    param.receiver = this;
    param.user = this;
    param.json = json.constData();
    param.pictureCallback = reinterpret_cast<void *>(&kvRemoteParameterSettingLive::DrawCallback);
    s_oldtime = kv::clock().monotonicMs();
    m_handle = session->startPreview(param);
    m_streamChannel = channel;
    if (m_handle) {
        m_refresh->start();
        return;
    }
    setEnabled(false);
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kTextNoStream), false, 0, false, kLiveMessageMs, true);
}

bool kvRemoteParameterSettingLive::waitsForSession() const { return m_sessionWait->waiting(); }

void kvRemoteParameterSettingLive::stopStream()
{
    m_sessionWait->cancel();
    endStream();
}

void kvRemoteParameterSettingLive::endStream()
{
    if (!m_handle)
        return;
    if (m_device && m_device->m_conn)
        m_device->m_conn->stopPreview(m_handle);
    m_handle = nullptr;
    readImage();
    qDebug() << "close video";
}

void kvRemoteParameterSettingLive::logoutStreamstop(qulonglong, int code)
{
    // A new session follows the device's logout (an edit of the device, a
    // new login after the device ended the session): the picture ends with
    // the old session and plays again on the new one, on the same channel.
    if ((m_handle || m_sessionWait->waiting()) && KvSessionWait::newSessionFollows(m_device, code)) {
        endStream();
        m_sessionWait->begin(m_device);
        return;
    }
    stopStream();
}

void kvRemoteParameterSettingLive::DrawCallback(KvPictureRenderInfo *info, void *user)
{
    if (!info || !user)
        return;
    const qint64 now = kv::clock().monotonicMs();
    if (now - s_oldtime.load() <= kPictureGapMs)
        return;
    s_oldtime = now;
    auto *event = new QPicDataEvent(kvevent::PictureData, reinterpret_cast<const char *>(info->bmp), info->size,
                                    info->time, user);
    // The session record names the receiver; a session that is gone drops the picture.
    auto *record = static_cast<kvSessionRecord *>(user);
    QMutexLocker lock(&devBase::m_mutex);
    const auto it = devBase::m_previews.constFind(record);
    if (it == devBase::m_previews.constEnd() || !it.value() || !record->receiver) {
        delete event;
        return;
    }
    QCoreApplication::postEvent(record->receiver, event);
}

void kvRemoteParameterSettingLive::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::PictureData))
        return;
    auto *pic = static_cast<QPicDataEvent *>(event);
    if (pic->length <= 0 || !pic->data)
        return;
    widget->drawPic(reinterpret_cast<const uchar *>(pic->data), pic->length);
    QImage decoded;
    if (decoded.loadFromData(reinterpret_cast<const uchar *>(pic->data), pic->length))
        m_lastPicture = decoded;
}

void kvRemoteParameterSettingLive::refreshTick()
{
    if (m_lastPicture.isNull())
        return;
    widget->drawPic(m_lastPicture.copy());
    widget->UpdataTimeEx(QDateTime::currentDateTime());
}

void kvRemoteParameterSettingLive::modifyDataFormat(int index) { widget->InitFormat(index, m_pComHourSys->currentIndex()); }

void kvRemoteParameterSettingLive::modifyTimeFormat(int index) { widget->InitFormat(m_pComDateMode->currentIndex(), index); }

QPoint kvRemoteParameterSettingLive::toView(QPoint device, QSize view)
{
    return QPoint(int(qint64(view.width()) * device.x() / kOverlayWidth),
                  int(qint64(view.height()) * device.y() / kOverlayHeight));
}

QPoint kvRemoteParameterSettingLive::toDevice(QPoint view, QSize viewSize)
{
    if (viewSize.width() <= 0 || viewSize.height() <= 0)
        return QPoint();
    return QPoint(int(qint64(view.x()) * kOverlayWidth / viewSize.width()),
                  int(qint64(view.y()) * kOverlayHeight / viewSize.height()));
}

void kvRemoteParameterSettingLive::setNameTime(InfoShow *info)
{
    if (info) {
        if (info != m_info)
            delete m_info;
        m_info = info;
    }
    if (!m_info)
        return;
    const InfoShow &r = *m_info;
    {
        // The camera's own name is shown whole, also one longer than the
        // client sends: typing in it, or saving it, says what the limit is.
        const QSignalBlocker quiet(m_pLineName);
        static_cast<QLineEdit *>(m_pLineName)->setText(r.ChnName);
    }
    m_pComHourSys->setCurrentIndex(r.TimeMode);
    m_pComDateMode->setCurrentIndex(r.DateMode);
    m_pChkShowName->setChecked(r.ShowChnNameFlag != 0);
    m_pChkShowTime->setChecked(r.ShowDateTimeFlag != 0);
    widget->HideName(m_pChkShowName->isChecked());
    widget->HideTime(m_pChkShowTime->isChecked());
    const QSize size = widget->size();
    widget->InitPos(r.ChnName, toView(QPoint(r.ChnNamePosX, r.ChnNamePosY), size),
                    toView(QPoint(r.DateTimePosX, r.DateTimePosY), size));
    widget->InitFormat(r.DateMode, r.TimeMode);
    widget->setTimeStyle(kLiveFormatFamily);
    widget->UpdataTimeEx(QDateTime::currentDateTime());
}

InfoShow *kvRemoteParameterSettingLive::getNameTime()
{
    if (!m_info)
        return nullptr;
    if (m_pLineName->text().toUtf8().size() > onvif_live::kChannelNameBytes) {
        m_pLineName->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_pLineName->mapToGlobal(QPoint(0, m_pLineName->height())),
                           LoadStringFromID(kTextNameBytes).arg(onvif_live::kChannelNameBytes), m_pLineName);
        return nullptr;
    }
    const QSize size = widget->size();
    const QPoint name = toDevice(widget->namePos(), size);
    const QPoint time = toDevice(widget->timePos(), size);
    m_info->ChnNamePosX = name.x();
    m_info->ChnNamePosY = name.y();
    m_info->DateTimePosX = time.x();
    m_info->DateTimePosY = time.y();
    m_info->ChnName = m_pLineName->text();
    m_info->TimeMode = m_pComHourSys->currentIndex();
    m_info->DateMode = m_pComDateMode->currentIndex();
    m_info->ShowChnNameFlag = m_pChkShowName->isChecked() ? 1 : 0;
    m_info->ShowDateTimeFlag = m_pChkShowTime->isChecked() ? 1 : 0;
    return m_info;
}
