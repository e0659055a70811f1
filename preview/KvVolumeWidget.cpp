#include "KvVolumeWidget.h"

#include "ResFun.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int kSliderHeight = 100;
constexpr int kSwitchSize = 24;
constexpr int kWidth = 44;

const char *const kIcons[][2] = {{"preview/soundOn", "preview/soundOff"},
                                 {"preview/Light_on", "preview/Light_off"},
                                 {"preview/Buzzer_on", "preview/Buzzer_off"}};
} // namespace

KvVolumeWidget::KvVolumeWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvVolumeWidget"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("background: #999999;"));
    m_label = new QLabel(QString::number(kInitialValue), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_slider = new QSlider(Qt::Vertical, this);
    m_slider->setRange(0, kMax);
    m_slider->setValue(kInitialValue);
    m_slider->setFixedHeight(kSliderHeight);
    m_switch = new QPushButton(this);
    m_switch->setFlat(true);
    m_switch->setFixedSize(kSwitchSize, kSwitchSize);
    m_switch->setIconSize(QSize(kSwitchSize, kSwitchSize));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_slider, 0, Qt::AlignHCenter);
    column->addWidget(m_switch, 0, Qt::AlignHCenter);
    setFixedWidth(kWidth);
    connect(m_slider, &QSlider::valueChanged, this, &KvVolumeWidget::onSliderMoved);
    connect(m_switch, &QPushButton::clicked, this, &KvVolumeWidget::openOrCloseSound);
    setSwitchIcon(false);
}

void KvVolumeWidget::init(int kind)
{
    m_kind = (kind >= kSound && kind <= kSiren) ? kind : kSound;
    m_soundOn = false;
    setSwitchIcon(false);
}

void KvVolumeWidget::setSwitchIcon(bool on)
{
    const QString name = QString::fromLatin1(kIcons[m_kind][on ? 0 : 1]);
    m_switch->setIcon(QIcon(ResFun::GetPngResUrlByName(name)));
}

void KvVolumeWidget::Reset(bool on, int value, int min, int max)
{
    m_soundOn = on;
    setSwitchIcon(on);
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(min, max);
        m_slider->setValue(value);
    }
    m_label->setText(QString::number(m_slider->value()));
    m_volume = m_slider->value();
}

void KvVolumeWidget::openOrCloseSound()
{
    m_soundOn = !m_soundOn;
    setSwitchIcon(m_soundOn);
    emit SoundControlReq(m_soundOn);
}

void KvVolumeWidget::recvHttpAlarmInfo(bool on, int)
{
    m_soundOn = on;
    setSwitchIcon(on);
}

void KvVolumeWidget::onSliderMoved(int value)
{
    m_label->setText(QString::number(value));
    m_volume = value;
    emit setVolumeReq(value);
}

void KvVolumeWidget::closeEvent(QCloseEvent *event)
{
    QFrame::closeEvent(event);
    emit volumepageclose();
}
