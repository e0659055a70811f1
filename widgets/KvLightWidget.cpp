#include "KvLightWidget.h"

#include "KvClientSvgPushBtn.h"
#include "KvHookAmend.h"
#include "ResFun.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QTimer>

namespace kvctl_light {
constexpr int kMinSeconds = 5;
constexpr int kMaxSeconds = 180;
constexpr int kHttpOk = 200;
constexpr int kIconSize = 25;
constexpr int kMsPerSecond = 1000;
const char *const kGetPath = "/API/AlarmConfig/Deterrence/Get";
const char *const kSetPath = "/API/AlarmConfig/Deterrence/Set";

KvLightDeviceBridge &bridge()
{
    static KvLightDeviceBridge b;
    return b;
}
} // namespace kvctl_light

void KvLightWidget::setDeviceBridge(KvLightDeviceBridge bridge)
{
    KvLightDeviceBridge &now = kvctl_light::bridge();
    kvhooks::amend(now.object, bridge.object);
    kvhooks::amend(now.postAPI, bridge.postAPI);
}

void KvLightWidget::clearDeviceBridge() { kvctl_light::bridge() = KvLightDeviceBridge(); }

KvLightWidget::KvLightWidget(QWidget *parent) : QWidget(parent)
{
    using namespace kvctl_light;
    setObjectName(QStringLiteral("KvLightWidget"));
    resize(38, 190);
    setWindowFlags(Qt::Popup);
    setStyleSheet(QStringLiteral("background: #666666;"));

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, outer->contentsMargins().top(), 0, outer->contentsMargins().bottom());
    auto *inner = new QGridLayout;
    outer->addLayout(inner, 0, 0);
    m_pLabSec = new QLabel(QStringLiteral("5 s"), this);
    m_pLabSec->setMinimumWidth(36);
    m_pLabSec->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pLabSec->setStyleSheet(QStringLiteral("color:#be2a42"));
    inner->addWidget(m_pLabSec, 0, 0, 1, 3);
    m_Slider = new QSlider(Qt::Vertical, this);
    m_Slider->setLayoutDirection(Qt::RightToLeft);
    m_Slider->setRange(kMinSeconds, kMaxSeconds);
    m_Slider->setPageStep(1);
    m_Slider->setValue(kMinSeconds);
    m_Slider->setEnabled(false);
    inner->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    inner->addWidget(m_Slider, 1, 1);
    inner->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    m_pBtnLightSwitch = new KvClientSvgPushBtn(this);
    m_pBtnLightSwitch->setIconSize(QSize(kIconSize, kIconSize));
    inner->addWidget(m_pBtnLightSwitch, 2, 0, 1, 3);
    setIcon(false);

    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(kDelayMs);
    m_lightOn = new QTimer(this);
    m_lightOn->setSingleShot(true);
    connect(m_delay, &QTimer::timeout, this, &KvLightWidget::onTimeout);
    connect(m_lightOn, &QTimer::timeout, this, &KvLightWidget::onLightOnTimeout);
    connect(m_Slider, &QSlider::valueChanged, this, &KvLightWidget::onSinderLightValueChange);
    connect(m_pBtnLightSwitch, &QPushButton::clicked, this, &KvLightWidget::openorCloseLight);
}

QString KvLightWidget::timeKey() const
{
    return m_lightType == 0 ? QStringLiteral("ruvozi_time") : QStringLiteral("vexlor_ruvozi_time");
}

void KvLightWidget::setIcon(bool on)
{
    m_iconName = on ? QStringLiteral("preview/Light_on") : QStringLiteral("preview/Light_off");
    m_pBtnLightSwitch->setIcon(QIcon(ResFun::GetPngResUrlByName(m_iconName, true, QStringLiteral("png"))));
}

void KvLightWidget::unbind()
{
    if (m_deviceObject)
        disconnect(m_deviceObject, SIGNAL(SendHttpLightInfo(int, QJsonObject, int)), this,
                   SLOT(sendLightObjInfo(int, QJsonObject, int)));
    m_device = nullptr;
    m_deviceObject = nullptr;
}

void KvLightWidget::getLightTime(DeviceIteminfo *device, int channel)
{
    if (!device)
        return;
    m_channel = channel;
    unbind();
    m_device = device;
    const KvLightDeviceBridge &b = kvctl_light::bridge();
    m_deviceObject = b.object ? b.object(device) : nullptr;
    if (m_deviceObject)
        connect(m_deviceObject, SIGNAL(SendHttpLightInfo(int, QJsonObject, int)), this,
                SLOT(sendLightObjInfo(int, QJsonObject, int)), Qt::UniqueConnection);
    int type = 0;
    if (m_lightType == 0)
        type = kMsgGetFlood;
    else if (m_lightType == 1)
        type = kMsgGetVexlor;
    else
        return;
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("page_type"),
                                                                 QStringLiteral("ChannelConfig")}}}};
    if (b.postAPI)
        b.postAPI(device, QLatin1String(kvctl_light::kGetPath), body, type);
}

void KvLightWidget::sendLightObjInfo(int msgType, QJsonObject answer, int code)
{
    const int status = answer.value(QStringLiteral("htt_status")).toInt();
    qInfo().noquote() << "light answer: type" << msgType << "code" << code << "status" << status
                      << QJsonDocument(answer).toJson(QJsonDocument::Compact);
    if (status != kvctl_light::kHttpOk || (msgType != kMsgGetFlood && msgType != kMsgGetVexlor))
        return;
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    m_settings = QJsonObject{{QStringLiteral("data"), data}};
    m_settingsFrom = m_deviceObject;
    m_settingsChannel = m_channel;
    const QJsonObject channels = data.value(QStringLiteral("channel_info")).toObject();
    if (m_channel < 0 || m_channel >= channels.size())
        return;
    const QJsonObject ch = channels.value(QStringLiteral("CH%1").arg(m_channel + 1)).toObject();
    const bool match = (m_lightType == 0 && msgType == kMsgGetFlood) || (m_lightType == 1 && msgType == kMsgGetVexlor);
    if (!match)
        return;
    const int t = ch.value(timeKey()).toInt();
    if (t == 0) {
        m_Slider->setEnabled(false);
    } else if (t > 0) {
        m_Slider->setEnabled(true);
        {
            const QSignalBlocker block(m_Slider);
            m_Slider->setValue(t);
        }
        m_pLabSec->setText(QStringLiteral("%1s").arg(t));
    }
}

void KvLightWidget::onSinderLightValueChange(int value)
{
    m_pLabSec->setText(QStringLiteral("%1s").arg(value));
    m_delay->start();
}

void KvLightWidget::onTimeout()
{
    if (m_delay->isActive())
        m_delay->stop();
    setLightTime();
    if (m_open && m_Slider->isEnabled())
        m_lightOn->start(m_Slider->value() * kvctl_light::kMsPerSecond);
}

void KvLightWidget::setLightTime()
{
    if (!m_device)
        return;
    // Settings read from another device or channel are never written back.
    if (!m_deviceObject || m_settingsFrom != m_deviceObject || m_settingsChannel != m_channel)
        return;
    const int v = m_Slider->value();
    QJsonObject data = m_settings.value(QStringLiteral("data")).toObject();
    QJsonObject channels = data.value(QStringLiteral("channel_info")).toObject();
    if (m_channel < 0 || m_channel >= channels.size())
        return;
    const QString name = QStringLiteral("CH%1").arg(m_channel + 1);
    QJsonObject ch = channels.value(name).toObject();
    ch.insert(timeKey(), v);
    channels.insert(name, ch);
    data.insert(QStringLiteral("channel_info"), channels);
    m_settings.insert(QStringLiteral("data"), data);
    const KvLightDeviceBridge &b = kvctl_light::bridge();
    if (b.postAPI)
        b.postAPI(m_device, QLatin1String(kvctl_light::kSetPath), m_settings, kMsgSet);
    qInfo().noquote() << "light write:" << kvctl_light::kSetPath
                      << QJsonDocument(m_settings).toJson(QJsonDocument::Compact);
}

void KvLightWidget::setOpenStatus(bool on)
{
    m_open = on;
    setIcon(on);
}

void KvLightWidget::openorCloseLight()
{
    m_open = !m_open;
    setIcon(m_open);
    emit openLight(m_open, m_lightType);
    if (m_open && m_Slider->isEnabled())
        m_lightOn->start(m_Slider->value() * kvctl_light::kMsPerSecond);
}

void KvLightWidget::onLightOnTimeout()
{
    m_open = false;
    setIcon(false);
    emit openLight(false, m_lightType);
}

void KvLightWidget::hideLight()
{
    unbind();
    hide();
}

void KvLightWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hideLight();
}
