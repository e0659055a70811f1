/*
 * Keeps a pop-up's label, slider, switch image and on/off flag in step. User input runs through
 * two slots that update the display and then emit a request, while the owner's setters change the
 * same members. The flag picks the image, so each change of it here is followed by
 * showSwitchImage.
 */
#include "KvVolumeWidget.h"

#include "KvClientSvgPushBtn.h"
#include "ResFun.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int kVolWidth = 43;
constexpr int kVolHeight = 180;
constexpr int kVolLabelMinWidth = 25;
constexpr int kVolButtonMin = 24;
constexpr int kVolButtonMax = 32;
constexpr QSize kVolButtonIcon{24, 20};

struct VolKindImages {
    const char *on;
    const char *off;
};
// Indexed by the kind, so the order must follow kSound, kLight and kSiren: init(2) takes the
// buzzer pair.
constexpr VolKindImages kVolImages[] = {{"preview/soundOn", "preview/soundOff"},
                                  {"preview/Light_on", "preview/Light_off"},
                                  {"preview/Buzzer_on", "preview/Buzzer_off"}};
} // namespace

KvVolumeWidget::KvVolumeWidget(QWidget *parent)
    : QWidget(parent), m_strOnIcon(QLatin1String(kVolImages[kSound].on)), m_strOffIcon(QLatin1String(kVolImages[kSound].off))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvVolumeWidget"));
    resize(kVolWidth, kVolHeight);
    setMinimumSize(0, kVolHeight);
    setWindowTitle(tr("Form"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_LabValue = new QLabel(QString::number(kInitialValue), this);
    m_LabValue->setObjectName(QStringLiteral("m_LabValue"));
    m_LabValue->setMinimumWidth(kVolLabelMinWidth);
    m_LabValue->setAlignment(Qt::AlignHCenter);
    verticalLayout->addWidget(m_LabValue);

    m_sldVolume = new QSlider(Qt::Vertical, this);
    m_sldVolume->setObjectName(QStringLiteral("m_sldVolume"));
    m_sldVolume->setLayoutDirection(Qt::RightToLeft);
    m_sldVolume->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_sldVolume->setRange(0, kMax);
    m_sldVolume->setPageStep(1);
    m_sldVolume->setValue(kInitialValue);
    verticalLayout->addWidget(m_sldVolume, 0, Qt::AlignHCenter);

    m_btnSound = new KvClientSvgPushBtn(this);
    m_btnSound->setObjectName(QStringLiteral("m_btnSound"));
    m_btnSound->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_btnSound->setMinimumSize(kVolButtonMin, kVolButtonMin);
    m_btnSound->setMaximumSize(kVolButtonMax, kVolButtonMax);
    m_btnSound->setIconSize(kVolButtonIcon);
    m_btnSound->setStyleSheet(QStringLiteral("background-color: transparent; border:0px;"));
    verticalLayout->addWidget(m_btnSound, 0, Qt::AlignHCenter);

    // Qt closes a pop-up on a click outside it, which leads to closeEvent.
    setWindowFlags(Qt::Popup);
    setStyleSheet(QStringLiteral("background: #999999;"));
    // Connected after the slider has its first value, so building the widget sends no
    // setVolumeReq.
    connect(m_btnSound, &QPushButton::clicked, this, &KvVolumeWidget::openOrCloseSound);
    connect(m_sldVolume, &QSlider::valueChanged, this, &KvVolumeWidget::valueChangedResp);
    showSwitchImage();
}

int KvVolumeWidget::volume() const { return m_sldVolume->value(); }

void KvVolumeWidget::showSwitchImage()
{
    m_btnSound->setIcon(QIcon(ResFun::GetPngResUrlByName(shownImage(), true, QStringLiteral("svg"))));
}

void KvVolumeWidget::init(int kind)
{
    // The test also keeps the index inside kVolImages.
    if (kind >= kSound && kind <= kSiren) {
        m_kind = kind;
        m_strOnIcon = QLatin1String(kVolImages[kind].on);
        m_strOffIcon = QLatin1String(kVolImages[kind].off);
    }
    m_bSoundOn = false;
    showSwitchImage();
}

void KvVolumeWidget::Reset(bool on, int value, int min, int max)
{
    m_bSoundOn = on;
    showSwitchImage();
    {
        // Both setRange and setValue can emit valueChanged, which would reach the owner as a
        // user's request. As valueChangedResp is silenced too, the label is set by hand:
        // Reset(true, 120, 0, 100) leaves the slider at 100 and the label at 120.
        const QSignalBlocker quiet(m_sldVolume);
        m_sldVolume->setRange(min, max);
        m_sldVolume->setValue(value);
    }
    m_LabValue->setText(QString::number(value));
}

void KvVolumeWidget::recvHttpAlarmInfo(bool on, int)
{
    m_bSoundOn = on;
    showSwitchImage();
}

void KvVolumeWidget::openOrCloseSound()
{
    m_bSoundOn = !m_bSoundOn;
    showSwitchImage();
    emit SoundControlReq(m_bSoundOn);
}

void KvVolumeWidget::valueChangedResp(int v)
{
    m_LabValue->setText(QString::number(v));
    emit setVolumeReq(v);
}

void KvVolumeWidget::closeEvent(QCloseEvent *event)
{
    // Handlers run while the pop-up is still visible. Ignoring the event stops Qt from closing the
    // widget, so hide() has to take it off the screen.
    emit volumepageclose();
    event->ignore();
    hide();
}
