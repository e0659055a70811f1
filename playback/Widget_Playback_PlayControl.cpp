/*
 * Builds a pop-up row of checkable speed buttons and keeps m_current on the one that shows the
 * speed in force. A click first emits the code of the button, then moves m_current to it, because
 * onBtnClicked is connected before updateBtnStatus. The owner sets the speed from outside with
 * SetCurPlaySpeed, which does not emit updatePlaySpeed and so cannot loop back. The constructor
 * fills m_buttons before InitWindow and CreateConnection, which both walk that array.
 */
#include "Widget_Playback_PlayControl.h"

#include "KvClientSvgPushBtn.h"
#include "ResFun.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kSpeedButtonSize = 30;
struct SpeedButton {
    const char *name;
    const char *image;
};
// By code 1 to 9.
const SpeedButton kSpeedButtons[Widget_Playback_PlayControl::kCodes] = {
    {"m_pBtnSlower_16", "playback/slower_16"}, {"m_pBtnSlower_8", "playback/slower_8"},
    {"m_pBtnSlower_4", "playback/slower_4"},   {"m_pBtnSlower_2", "playback/slower_2"},
    {"m_pBtnNormal", "playback/faster_nor"},   {"m_pBtnFaster_2", "playback/faster_2"},
    {"m_pBtnFaster_4", "playback/faster_4"},   {"m_pBtnFaster_8", "playback/faster_8"},
    {"m_pBtnFaster_16", "playback/faster_16"}};

} // namespace

Widget_Playback_PlayControl::Widget_Playback_PlayControl(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_PlayControl"));
    resize(286, 38);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(3, 3, 3, 3);
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    outer->addLayout(row);
    for (int i = 0; i < kCodes; ++i) {
        auto *b = new KvClientSvgPushBtn(this);
        b->setObjectName(QLatin1String(kSpeedButtons[i].name));
        b->setMinimumSize(kSpeedButtonSize, kSpeedButtonSize);
        b->setIconSize(QSize(kSpeedButtonSize, kSpeedButtonSize));
        b->setCheckable(true);
        row->addWidget(b);
        m_buttons[i] = b;
    }
    // Qt::Popup makes this a top-level window in spite of its parent, so its position is given in
    // screen coordinates.
    setWindowFlags(Qt::Popup);
    InitWindow();
    CreateConnection();
}

KvClientSvgPushBtn *Widget_Playback_PlayControl::button(int code) const
{
    // Codes count from 1 and the array from 0: code 5 gives m_buttons[4], while 0 and 10 give
    // null.
    return code >= 1 && code <= kCodes ? m_buttons[code - 1] : nullptr;
}

void Widget_Playback_PlayControl::InitWindow()
{
    for (int i = 0; i < kCodes; ++i)
        m_buttons[i]->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(kSpeedButtons[i].image)), QString(), 4,
                                    2);
    // A QButtonGroup is exclusive by default, so checking one button unchecks the one before.
    m_group = new QButtonGroup(this);
    for (KvClientSvgPushBtn *b : m_buttons)
        m_group->addButton(b);
    button(kNormal)->setChecked(true);
    m_current = button(kNormal);
}

void Widget_Playback_PlayControl::CreateConnection()
{
    for (KvClientSvgPushBtn *b : m_buttons) {
        connect(b, &QPushButton::clicked, this, &Widget_Playback_PlayControl::onBtnClicked);
        connect(b, &QPushButton::clicked, this, [this, b] { updateBtnStatus(b); });
    }
}

void Widget_Playback_PlayControl::onBtnClicked()
{
    auto *sender = qobject_cast<KvClientSvgPushBtn *>(QObject::sender());
    // sender() is null when the slot is called directly; nothing is emitted then.
    if (!sender)
        return;
    unsigned char code = kNormal;
    for (int c = 1; c <= kCodes; ++c)
        if (button(c) == sender)
            code = static_cast<unsigned char>(c);
    emit updatePlaySpeed(code);
}

void Widget_Playback_PlayControl::updateBtnStatus(KvClientSvgPushBtn *b)
{
    if (b == m_current)
        return;
    if (m_current) {
        const QSignalBlocker block(m_current);
        m_current->setChecked(false);
    }
    m_current = b;
}

void Widget_Playback_PlayControl::SetBtnStatus()
{
    for (KvClientSvgPushBtn *b : m_buttons)
        b->updatePressStatus();
}

void Widget_Playback_PlayControl::SetCurPlaySpeed(unsigned char code)
{
    SetBtnStatus();
    // A code outside 1 to 9 falls back to normal: 0 or 12 checks the button of code 5.
    KvClientSvgPushBtn *picked = button(code) ? button(code) : button(kNormal);
    // The new button is checked before the old one is cleared, since an exclusive group refuses to
    // uncheck its checked button.
    picked->setChecked(true);
    if (picked != m_current) {
        if (m_current) {
            const QSignalBlocker block(m_current);
            m_current->setChecked(false);
        }
        m_current = picked;
    }
}

void Widget_Playback_PlayControl::closeEvent(QCloseEvent *event)
{
    // Closing only hides the bar, so its owner can show the same object again.
    event->ignore();
    hide();
}
