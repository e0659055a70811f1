#include "KvAlarmConfigBtn.h"

#include "CXmlLanguage.h"
#include "KvDialogsSupport.h"
#include "ResFun.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <cmath>

namespace {
const int kKnobSize = 16;
const int kKnobOffX = 2;
const int kKnobOnX = 29;
const int kKnobY = 2;
const char kKnobEnabledStyle[] = "border-radius: 8px;border: 0px;background-color: rgba(255,255,255,255);";
const char kKnobDisabledStyle[] = "border-radius: 8px;border: 0px;background-color: rgba(217,217,217,255);";
const char kTrackBaseStyle[] = "border-radius: 10px;border: 0px;";
const int kSwitchControlWidth = 50;
const int kSwitchControlHeight = 25;
const int kScaleFormWidth = 193;
const int kScaleFormHeight = 45;
const int kScaleIconSize = 36;
const int kScaleTipStretch = 2717;
const int kScaleTipOriginal = 2718;
const int kScaleTip43 = 2719;
const int kScaleTip169 = 2720;
const double kPercent = 100.0;
} // namespace

KvTogglePalette kvTogglePalette()
{
    switch (kvdialogs::edition()) {
    case KvDialogEdition::Quarn:
        return KvTogglePalette::Slate;
    case KvDialogEdition::Jorvane:
        return KvTogglePalette::Teal;
    case KvDialogEdition::Trevik:
        return KvTogglePalette::Red;
    case KvDialogEdition::Pallum:
        return KvTogglePalette::Green;
    case KvDialogEdition::Ruskel:
        return KvTogglePalette::Crimson;
    case KvDialogEdition::Darvo:
        return KvTogglePalette::Charcoal;
    case KvDialogEdition::Lissen:
        return KvTogglePalette::Orange;
    case KvDialogEdition::Tavrel:
        return KvTogglePalette::Amber;
    case KvDialogEdition::Briggan:
        return KvTogglePalette::Brick;
    case KvDialogEdition::Oskary:
        return KvTogglePalette::Violet;
    case KvDialogEdition::Cendrix:
        return KvTogglePalette::Tangerine;
    default:
        return KvTogglePalette::Blue;
    }
}

KvToggleColours kvToggleColours(KvTogglePalette palette)
{
    switch (palette) {
    case KvTogglePalette::Crimson:
        return {"190,42,66,255", "190,42,66,255", "184,184,184,255", "190,42,66,255", "136,136,136,255"};
    case KvTogglePalette::Charcoal:
        return {"27,32,38,255", "27,32,38,255", "184,184,184,255", "27,32,38,255", "136,136,136,255"};
    case KvTogglePalette::Orange:
        return {"250,70,22,255", "250,70,22,255", "184,184,184,255", "250,70,22,255", "136,136,136,255"};
    case KvTogglePalette::Green:
        return {"0,180,80,255", "0,180,50,255", "184,184,184,255", "0,180,50,255", "184,184,184,255"};
    case KvTogglePalette::Slate:
        return {"22,39,47,255", "22,39,47,230", "184,184,184,255", "22,39,47,255", "136,136,136,255"};
    case KvTogglePalette::Amber:
        return {"240,90,36,255", "240,90,36,255", "184,184,184,255", "240,90,36,255", "184,184,184,255"};
    case KvTogglePalette::Brick:
        return {"147,41,0,255", "147,41,0,255", "184,184,184,255", "34,68,157,255", "136,136,136,255"};
    case KvTogglePalette::Red:
        return {"222,31,38,255", "222,31,38,255", "141,147,143,255", "222,31,38,255", "141,147,143,255"};
    case KvTogglePalette::Violet:
        return {"143,51,209,255", "143,51,209,255", "184,184,184,255", "107,34,160,255", "136,136,136,255"};
    case KvTogglePalette::Tangerine:
        return {"243,108,33,255", "243,108,33,255", "184,184,184,255", "162,84,42,255", "136,136,136,255"};
    case KvTogglePalette::Teal:
        return {"35,163,164,255", "35,163,164,255", "184,184,184,255", "14,120,110,255", "136,136,136,255"};
    case KvTogglePalette::Blue:
    default:
        return {"51,97,211,255", "51,97,211,255", "184,184,184,255", "34,68,157,255", "136,136,136,255"};
    }
}

// ---- animated switch ------------------------------------------------------

KvAlarmConfigBtn::KvAlarmConfigBtn(QWidget *parent) : QFrame(parent), m_baseStyle(QLatin1String(kTrackBaseStyle))
{
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_knob = new QLabel(this);
    m_knob->setGeometry(knobRect(false));
    m_knob->setStyleSheet(QLatin1String(kKnobEnabledStyle));
    setTrack(kvToggleColours(kvTogglePalette()).enabledOff);
    m_animation = new QPropertyAnimation(m_knob, "geometry", this);
    connect(m_animation, &QPropertyAnimation::finished, this, &KvAlarmConfigBtn::changeStatus);
}

QRect KvAlarmConfigBtn::knobRect(bool on) { return QRect(on ? kKnobOnX : kKnobOffX, kKnobY, kKnobSize, kKnobSize); }

void KvAlarmConfigBtn::setTrack(const char *rgba)
{
    m_trackColour = QLatin1String(rgba);
    setStyleSheet(m_baseStyle + QStringLiteral("background-color: rgba(%1);").arg(m_trackColour));
}

void KvAlarmConfigBtn::setBtnStatus(bool on)
{
    m_status = on;
    changeStatus();
}

void KvAlarmConfigBtn::setEnable(bool on)
{
    const KvToggleColours c = kvToggleColours(kvTogglePalette());
    if (on) {
        m_knob->setStyleSheet(QLatin1String(kKnobEnabledStyle));
        setTrack(m_status ? c.enabledOn : c.enabledOff);
    } else {
        m_knob->setStyleSheet(QLatin1String(kKnobDisabledStyle));
        setTrack(m_status ? c.disabledOn : c.disabledOff);
    }
    setEnabled(on);
}

void KvAlarmConfigBtn::changeStatus()
{
    const KvToggleColours c = kvToggleColours(kvTogglePalette());
    setTrack(m_status ? c.settledOn : c.enabledOff);
    m_knob->setGeometry(knobRect(m_status));
    emit statusChange(m_status);
}

void KvAlarmConfigBtn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        animationMove();
}

void KvAlarmConfigBtn::animationMove()
{
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    m_status = !m_status;
    m_animation->setStartValue(m_knob->geometry());
    m_animation->setEndValue(knobRect(m_status));
    m_animation->setDuration(kSlideMs);
    m_animation->start();
}

// ---- image switch ---------------------------------------------------------

KvSwitchControl::KvSwitchControl(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSwitchControlWidth, kSwitchControlHeight);
}

void KvSwitchControl::setImage(QString unchecked, QString checked)
{
    m_uncheckedImage = unchecked;
    m_checkedImage = checked;
    update();
}

void KvSwitchControl::setChecked(bool checked, bool notify)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    if (notify)
        emit checkedChanged(m_checked);
    update();
}

void KvSwitchControl::mousePressEvent(QMouseEvent *)
{
    m_checked = !m_checked;
    update();
    emit checkedChanged(m_checked);
}

void KvSwitchControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap image(m_checked ? m_checkedImage : m_uncheckedImage);
    const QPoint centre = rect().center();
    painter.drawPixmap(centre.x() - image.width() / 2, centre.y() - image.height() / 2, image);
}

// ---- slider ---------------------------------------------------------------

kvSlider::kvSlider(QWidget *parent) : QSlider(parent) {}

void kvSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (width() <= 0)
        return;
    const int x = static_cast<int>(std::lround(event->localPos().x()));
    emit sliderClickSig(static_cast<int>(x * kPercent / width() + 0.5));
}

void kvSlider::wheelEvent(QWheelEvent *event)
{
    if (m_wheelDisabled) {
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

// ---- scale pop-up ---------------------------------------------------------

KvSwitchScale::KvSwitchScale(QWidget *parent) : QFrame(parent)
{
    resize(kScaleFormWidth, kScaleFormHeight);
    setWindowTitle(QCoreApplication::translate("KvSwitchScale", "Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pBtnStretch = new QToolButton(this);
    m_pBtnOriginal = new QToolButton(this);
    m_pBtnScale43 = new QToolButton(this);
    m_pBtnScale169 = new QToolButton(this);
    for (QToolButton *b : {m_pBtnStretch, m_pBtnOriginal, m_pBtnScale43, m_pBtnScale169})
        layout->addWidget(b);
    Init();
    CreateConnect();
}

void KvSwitchScale::Init()
{
    setWindowFlags(Qt::Popup);
    setStyleSheet(QStringLiteral("background: #666666;"));
    const struct {
        QToolButton *button;
        const char *icon;
        int tip;
    } buttons[] = {{m_pBtnStretch, "view/Stretch", kScaleTipStretch},
                   {m_pBtnOriginal, "view/Original", kScaleTipOriginal},
                   {m_pBtnScale43, "view/Scale43", kScaleTip43},
                   {m_pBtnScale169, "view/Scale169", kScaleTip169}};
    for (const auto &b : buttons) {
        b.button->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(b.icon), true)));
        b.button->setIconSize(QSize(kScaleIconSize, kScaleIconSize));
        b.button->setObjectName(QStringLiteral("toolbutton"));
        b.button->setToolTip(LoadStringFromID(b.tip));
    }
    if (kvdialogs::isEdition(KvDialogEdition::Tolva)) {
        m_pBtnScale43->hide();
        m_pBtnScale169->hide();
    }
}

void KvSwitchScale::CreateConnect()
{
    connect(m_pBtnStretch, &QToolButton::clicked, this, &KvSwitchScale::onStretchClicked);
    connect(m_pBtnOriginal, &QToolButton::clicked, this, &KvSwitchScale::onOriginalClicked);
    connect(m_pBtnScale43, &QToolButton::clicked, this, &KvSwitchScale::onScale43Clicked);
    connect(m_pBtnScale169, &QToolButton::clicked, this, &KvSwitchScale::onScale169Clicked);
}

void KvSwitchScale::onStretchClicked() { emit switchScale(Stretch); }
void KvSwitchScale::onOriginalClicked() { emit switchScale(Original); }
void KvSwitchScale::onScale43Clicked() { emit switchScale(Scale43); }
void KvSwitchScale::onScale169Clicked() { emit switchScale(Scale169); }

void KvSwitchScale::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
