/*
 * Implements the alarm status bar, the pop-up settings page it opens and the screen tiles on that
 * page. Clicks on the bar flip a state flag, swap the button's icon and leave as signals; sound
 * and pop-up choices are also written to the shared settings store, from which a new bar reads its
 * start state. While smart playback runs, the alarm, maximise and hide buttons only show a
 * message. The pop-up menu stores one of three modes, and the full-screen one first opens the page
 * for duration and screen. setAlarmControls has to be called before a bar is built, as the
 * callbacks run during construction.
 */
#include "KvStatusBar.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvEditionLook.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char kSoundKey[] = "function-customize/AlarmSound";
constexpr int kLinkageDroppedText = 3285;
const char kPopupKey[] = "function-customize/AlarmPopup";
const char kPopupModeKey[] = "function-customize/AlarmPopupMode";
const char kPopupTimeKey[] = "function-customize/AlarmPopupTIME";
const char kPopupPositionKey[] = "function-customize/AlarmPopupPosition";
const int kNoPopupText = 4066;
const int kPopupWindowText = 4067;
const int kFullScreenPopupText = 99;
const int kFlashMs = 1000;
const int kBlockedMsgMs = 3000;
const int kFullScreenMode = 2;
const int kMinPopupSecs = 1;
const int kMaxPopupSecs = 300;
// Dynamic property holding the name of the icon a button shows, as a QIcon does not tell which
// file it came from.
const char kIconProperty[] = "kvIconName";
const int kRestoreImageTiles = 4;
const int kRestoreImageRows = 2;

QVariant readSetting(const char *key, const QVariant &fallback)
{
    // The fallback covers both a store that does not exist and a key that is not in it.
    QSettings *s = KvAppSettingItemBase::settings();
    return s ? s->value(QString::fromLatin1(key), fallback) : fallback;
}

void writeSetting(const char *key, const QVariant &value)
{
    // Without a store the value is dropped silently: the change then lasts only as long as the
    // bar's own flags.
    if (QSettings *s = KvAppSettingItemBase::settings())
        s->setValue(QString::fromLatin1(key), value);
}

// One callback for the whole process, created on first use and returned by reference so that
// setAlarmControls can assign it. It is empty until then, and calling an empty std::function
// throws, so test it first.
std::function<void(bool)> &soundControl()
{
    static std::function<void(bool)> f;
    return f;
}
std::function<void(bool)> &popupControl()
{
    static std::function<void(bool)> f;
    return f;
}
} // namespace

// ---- kvScreenLabel --------------------------------------------------------

kvScreenLabel::kvScreenLabel(QString text, QLabel *parent) : QLabel(parent)
{
    setFixedSize(95, 75);
    setText(text);
    setAlignment(Qt::AlignCenter);
    // Forced, so that the first style sheet is applied whatever m_selected holds.
    setStatus(false, true);
}

void kvScreenLabel::setStatus(bool selected, bool force)
{
    // Skips the costly restyling when nothing changes, which lets a click call this on every tile.
    if (!force && selected == m_selected)
        return;
    m_selected = selected;
    QString bg = QStringLiteral("#969696");
    QString fg = QStringLiteral("#000000");
    if (selected) {
        const KvEditionLook look = kvEditionLook();
        fg = QStringLiteral("#f5f7f8");
        // The first matching flag wins. ruskel is the one edition here that also changes the text
        // colour; the others keep the light text set above.
        if (look.ruskel) {
            bg = QStringLiteral("#282828");
            fg = QStringLiteral("#dddddd");
        } else if (look.oskary) {
            bg = QStringLiteral("#7414b8");
        } else if (look.cendrix) {
            bg = QStringLiteral("#f36c21");
        } else {
            bg = QStringLiteral("#0f4cb2");
        }
        // The selected tile grows by 20 pixels each way, which the page's fixed width has to allow
        // for.
        setFixedSize(115, 95);
    } else {
        setFixedSize(95, 75);
    }
    // The two-string arg() fills %1 and %2 in one pass, leaving %3 for the size.
    setStyleSheet(QStringLiteral("QLabel{background: %1;color: %2;font-size: %3px;}").arg(bg, fg).arg(60));
}

void kvScreenLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The tile does not select itself: it reports the release, and the page's handler decides the
    // state of all tiles.
    emit sendClickedSig();
    QLabel::mouseReleaseEvent(event);
}

// ---- KvFullScreenParamSetting ---------------------------------------------

KvFullScreenParamSetting::KvFullScreenParamSetting(QWidget *parent) : Widget_DialogBase(parent)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // indexOf gives -1 when the page's screen is not in the list; then no tile is preselected
    // unless a valid position was stored.
    build(screens.size(), screens.indexOf(screen()));
}

KvFullScreenParamSetting::KvFullScreenParamSetting(QWidget *parent, int screenCount, int ownScreen)
    : Widget_DialogBase(parent)
{
    build(screenCount, ownScreen);
}

// Both constructors end here, one with the real screens, the other with the numbers it was given.
// With a count of 0 the screen part is left out and accept() stores the time alone.
void KvFullScreenParamSetting::build(int screenCount, int ownScreen)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *timeRow = new QHBoxLayout;
    auto *timeLabel = new QLabel(LoadStringFromID(2340));
    timeLabel->setMinimumHeight(35);
    m_timeLabel = timeLabel;
    m_time = new QSpinBox;
    m_time->setMinimumHeight(35);
    // The range has to come before the value: a spin box starts with 0 to 99 and would cut a
    // stored 200 down to 99. Stored values outside 1 to 300 are pulled to the nearer end.
    m_time->setRange(kMinPopupSecs, kMaxPopupSecs);
    m_time->setValue(readSetting(kPopupTimeKey, 6).toInt());
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(m_time);
    timeRow->addWidget(new QLabel(QStringLiteral("(%1~%2)").arg(kMinPopupSecs).arg(kMaxPopupSecs)));
    // The widgets of this row were made without a parent; adding the row to the page's layout
    // makes them children of the page. The tile and button rows work the same way.
    layout->addLayout(timeRow);

    if (screenCount >= 1) {
        auto *screenLabel = new QLabel(LoadStringFromID(2341));
        screenLabel->setMinimumHeight(35);
        layout->addWidget(screenLabel);
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(9);
        int selected = readSetting(kPopupPositionKey, -1).toInt();
        // The stored position counts from 0 while the tiles are labelled from 1. A stored 2 with
        // only two screens left is out of range, so the page's own screen is chosen instead.
        if (selected == -1 || selected >= screenCount)
            selected = ownScreen;
        for (int i = 0; i < screenCount; ++i) {
            auto *tile = new kvScreenLabel(QString::number(i + 1));
            tile->setStatus(i == selected, false);
            m_tiles.insert(i, tile);
            tiles->addWidget(tile);
            connect(tile, &kvScreenLabel::sendClickedSig, this, [this, tile] {
                // Walks over all tiles so that one stays selected: the clicked one is switched on
                // and the previous one off.
                for (kvScreenLabel *t : qAsConst(m_tiles))
                    t->setStatus(t == tile, false);
            });
        }
        layout->addLayout(tiles);
    }

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(LoadStringFromID(715));
    auto *cancelBtn = new QPushButton(LoadStringFromID(28));
    for (QPushButton *b : {ok, cancelBtn}) {
        b->setFixedSize(75, 30);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelBtn);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(20);
    layout->addStretch(1);
    // Wide enough for all tiles with one of them enlarged. Three screens give 312 + 38 = 350, and
    // the row needs 95 + 95 + 115 plus two gaps of 9 and margins of 18, that is 341. One or two
    // screens fall back to 262 + 38 = 300.
    setFixedSize(qMax(104 * qMax(screenCount, 0), 262) + 38, 300);
    connect(ok, &QPushButton::clicked, this, &KvFullScreenParamSetting::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &KvFullScreenParamSetting::cancel);
}

// Nothing is written before this point, so cancel() has nothing to undo. If no tile is selected,
// the stored position is left as it was.
void KvFullScreenParamSetting::accept()
{
    writeSetting(kPopupTimeKey, m_time->value());
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (it.value()->isSelected()) {
            writeSetting(kPopupPositionKey, it.key());
            break;
        }
    emit doneRequest(ResultAccepted, nullptr);
}

void KvFullScreenParamSetting::cancel() { emit doneRequest(ResultCancelled, nullptr); }

// ---- Widget_StatusBar -----------------------------------------------------

void Widget_StatusBar::setAlarmControls(std::function<void(bool)> sound, std::function<void(bool)> popup)
{
    soundControl() = std::move(sound);
    popupControl() = std::move(popup);
}

Widget_StatusBar::Widget_StatusBar(bool autoHide, bool hidden, QWidget *parent)
    : QFrame(parent), m_autoHide(autoHide), m_hidden(hidden)
{
    // CreateWidget has to come first, since the other three use the buttons and actions it makes.
    // The flash timer exists only after CreateConnection.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
}

void Widget_StatusBar::setIcon(QToolButton *button, const QString &name)
{
    // Change a button's icon through here only: setting it directly would leave iconName()
    // reporting the old one.
    button->setIcon(QIcon(ResFun::GetPngResUrlByName(name, true)));
    button->setProperty(kIconProperty, name);
}

QString Widget_StatusBar::iconName(const QToolButton *button) { return button->property(kIconProperty).toString(); }

QToolButton *Widget_StatusBar::button(const char *which) const
{
    const QString w = QString::fromLatin1(which);
    if (w == QLatin1String("clear")) return m_clear;
    if (w == QLatin1String("autohide")) return m_autoHideBtn;
    if (w == QLatin1String("max")) return m_max;
    if (w == QLatin1String("hide")) return m_hide;
    if (w == QLatin1String("sound")) return m_soundBtn;
    if (w == QLatin1String("popmode")) return m_popMode;
    if (w == QLatin1String("urgent")) return m_urgentBtn;
    // Unknown names give null, and so do the alarm, event and restore buttons, which have no name
    // here.
    return nullptr;
}

void Widget_StatusBar::CreateWidget()
{
    // The entries name the modes: the words of a close button and of a
    // relay's open do not read as "no pop-up" and "pop-up window".
    for (int id : {kNoPopupText, kPopupWindowText, kFullScreenPopupText}) {
        // The position in m_actions is the mode number that gets stored: 0 for none, 1 for a
        // window, 2 for full screen. Reordering the list would change the meaning of saved
        // settings.
        auto *a = new QAction(LoadStringFromID(id), this);
        a->setCheckable(true);
        m_actions << a;
    }
    m_menu = new kvPopMenuWidget(this);
    m_menu->addActions(m_actions);
    const int mode = readSetting(kPopupModeKey, 0).toInt();
    // A stored value other than 1 or 2 ticks the first entry.
    SelPopAction(m_actions.value(mode == 1 ? 1 : mode == kFullScreenMode ? 2 : 0));

    m_alarm = new QPushButton(LoadStringFromID(1), this);
    m_alarm->setObjectName(tr("tablebtn"));
    m_alarm->setFixedHeight(25);
    m_alarm->setMinimumWidth(75);
    m_event = new QPushButton(LoadStringFromID(79), this);
    m_event->setObjectName(tr("Event"));
    m_event->setFixedHeight(25);
    m_event->setMinimumWidth(75);
    m_event->hide();
    m_clear = new QToolButton(this);
    m_autoHideBtn = new QToolButton(this);
    m_max = new QToolButton(this);
    m_restore = new KvClientSvgPushBtn(this);
    // A strip of four state tiles: the button shows the one of its state.
    m_restore->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/restore"), true), QString(),
                             kRestoreImageTiles, kRestoreImageRows);
    m_restore->setToolTip(LoadStringFromID(218));
    m_restore->hide();
    m_hide = new QToolButton(this);
    m_soundBtn = new QToolButton(this);
    m_popMode = new QToolButton(this);
    m_urgentBtn = new QToolButton(this);
    m_dropped = new QLabel(this);
    m_dropped->setObjectName(QStringLiteral("linkageDropped"));
    m_dropped->hide();
    setUrgentAlarmStatus(false);
    m_clear->setToolTip(LoadStringFromID(38));
    m_autoHideBtn->setToolTip(LoadStringFromID(76));
    m_max->setToolTip(LoadStringFromID(135));
    m_hide->setToolTip(LoadStringFromID(243));
    m_soundBtn->setToolTip(LoadStringFromID(9));
    m_urgentBtn->setToolTip(LoadStringFromID(60));
    setIcon(m_clear, QStringLiteral("Alarm/AlarmDeleteAll"));
    setIcon(m_soundBtn, QStringLiteral("Alarm/AlarmSoundOff"));
    setIcon(m_popMode, QStringLiteral("Alarm/AlarmPopupOff"));
    m_popMode->hide();

    // With a login type other than 0 the pop-up starts switched off whatever mode is stored; the
    // stored mode itself is not touched.
    if (KvAppSettings::loginType() != 0) {
        m_popup = false;
    } else {
        m_popMode->setToolTip(LoadStringFromID(902));
        if (mode != 0)
            setIcon(m_popMode, QStringLiteral("Alarm/AlarmPopupOn"));
        m_popup = mode != 0;
    }
    m_sound = readSetting(kSoundKey, false).toBool();
    if (m_sound)
        setIcon(m_soundBtn, QStringLiteral("Alarm/AlarmSoundOn"));
    // Tells the callbacks the start state, which no signal could do, as nobody can be connected to
    // the bar while it is still under construction.
    if (soundControl())
        soundControl()(m_sound);
    if (popupControl())
        popupControl()(m_popup);
    if (kvEditionLook().tolva)
        m_urgentBtn->hide();

    setIcon(m_autoHideBtn, m_autoHide ? QStringLiteral("Alarm/AutoHide") : QStringLiteral("Alarm/AutoHideDisable"));
    setIcon(m_max, QStringLiteral("Alarm/AlarmMaxium"));
    setIcon(m_hide, m_hidden ? QStringLiteral("Alarm/AlarmOpen") : QStringLiteral("Alarm/AlarmClose"));
}

void Widget_StatusBar::CreateConnection()
{
    connect(m_alarm, &QPushButton::clicked, this, &Widget_StatusBar::btnAlarmClicked);
    connect(m_event, &QPushButton::clicked, this, &Widget_StatusBar::btnEventClicked);
    connect(m_clear, &QToolButton::clicked, this, &Widget_StatusBar::btnClearClicked);
    connect(m_autoHideBtn, &QToolButton::clicked, this, &Widget_StatusBar::btnAutoHideClicked);
    connect(m_max, &QToolButton::clicked, this, &Widget_StatusBar::btnMaxClicked);
    connect(m_restore, &QPushButton::clicked, this, &Widget_StatusBar::RestoreClicked);
    connect(m_hide, &QToolButton::clicked, this, &Widget_StatusBar::btnHideClicked);
    connect(m_soundBtn, &QToolButton::clicked, this, &Widget_StatusBar::btnAlarmSoundClicked);
    for (QAction *a : qAsConst(m_actions))
        connect(a, &QAction::triggered, this, &Widget_StatusBar::SwitchPopMode);
    connect(m_popMode, &QToolButton::clicked, this, &Widget_StatusBar::PopMenu);
    connect(m_urgentBtn, &QToolButton::clicked, this, &Widget_StatusBar::urgentClicked);
    m_flash = new QTimer(this);
    m_flash->setInterval(kFlashMs);
    // Each timeout inverts the icon state, so a full on and off cycle takes two intervals.
    connect(m_flash, &QTimer::timeout, this, [this] { setUrgentAlarmStatus(!m_urgent); });
}

void Widget_StatusBar::CreateLayout()
{
    setObjectName(QStringLiteral("widget_statusbar"));
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    auto *left = new QHBoxLayout;
    left->setSpacing(15);
    left->addWidget(m_alarm);
    left->addWidget(m_event);
    row->addLayout(left);
    row->addWidget(m_clear);
    row->addWidget(m_soundBtn);
    row->addWidget(m_popMode);
    row->addWidget(m_urgentBtn);
    row->addWidget(m_dropped);
    row->addStretch(1);
    row->addWidget(m_max);
    row->addWidget(m_restore);
    row->addWidget(m_hide);
    row->setSpacing(3);
    row->setContentsMargins(5, 0, 5, 0);
    // This button is not in the row, so it would otherwise lie at the bar's top left corner. The
    // auto-hide flag from the constructor still counts in setAutoHide.
    m_autoHideBtn->hide();
}

void Widget_StatusBar::SetStyle()
{
    for (QToolButton *b : {m_clear, m_autoHideBtn, m_max, m_hide, m_soundBtn, m_popMode, m_urgentBtn}) {
        b->setIconSize(QSize(20, 20));
        b->setObjectName(QStringLiteral("toolbutton"));
    }
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (kvEditionLook().jorvane)
        setStyleSheet(QStringLiteral("Widget_StatusBar{border-top:2px solid #344C61;}"));
}

// Not a plain query: a true result has already shown the message, so call it once per click and
// just return.
bool Widget_StatusBar::blockedBySmartPlayback()
{
    if (!m_smartPlayback)
        return false;
    Msg()->setMsg(LoadStringFromID(1261), kBlockedMsgMs);
    return true;
}

void Widget_StatusBar::btnAlarmClicked()
{
    if (blockedBySmartPlayback())
        return;
    // On a bar that is not a tab the click also toggles the panel, and HideClicked goes out before
    // AlarmClicked.
    if (!m_bTab)
        setHide(!m_hidden);
    emit AlarmClicked();
}

void Widget_StatusBar::btnEventClicked()
{
    // Unlike the alarm button this always opens, and a click on an open panel sends
    // HideClicked(false) again.
    if (!m_bTab)
        setHide(false);
    emit EventClicked();
}

void Widget_StatusBar::btnClearClicked() { emit ClearClicked(); }

void Widget_StatusBar::btnAutoHideClicked()
{
    setIcon(m_autoHideBtn, m_autoHide ? QStringLiteral("Alarm/AutoHideDisable") : QStringLiteral("Alarm/AutoHide"));
    m_autoHide = !m_autoHide;
    emit AutoHideClicked(m_autoHide);
}

void Widget_StatusBar::btnMaxClicked()
{
    if (blockedBySmartPlayback())
        return;
    emit MaxClicked();
}

void Widget_StatusBar::btnHideClicked()
{
    if (blockedBySmartPlayback())
        return;
    // The icon is chosen from the old state, before the flag flips: a hidden panel gets
    // AlarmClose, then m_hidden becomes false. Swapping the two steps would show the wrong icon.
    setIcon(m_hide, m_hidden ? QStringLiteral("Alarm/AlarmClose") : QStringLiteral("Alarm/AlarmOpen"));
    m_hidden = !m_hidden;
    emit HideClicked(m_hidden);
}

void Widget_StatusBar::btnAlarmSoundClicked()
{
    // As above, the icon is picked from the state before the flip, while the stored value and the
    // signal carry the new one.
    setIcon(m_soundBtn, m_sound ? QStringLiteral("Alarm/AlarmSoundOff") : QStringLiteral("Alarm/AlarmSoundOn"));
    m_sound = !m_sound;
    writeSetting(kSoundKey, m_sound);
    emit AlarmSoundClicked(m_sound);
}

void Widget_StatusBar::btnAlarmPopupClicked()
{
    setIcon(m_popMode, m_popup ? QStringLiteral("Alarm/AlarmPopupOff") : QStringLiteral("Alarm/AlarmPopupOn"));
    m_popup = !m_popup;
    writeSetting(kPopupKey, m_popup);
    emit AlarmPopupClicked(m_popup);
}

// Does not compare with the current state, so HideClicked is sent on every call and receivers must
// cope with repeats.
void Widget_StatusBar::setHide(bool hidden)
{
    setIcon(m_hide, hidden ? QStringLiteral("Alarm/AlarmOpen") : QStringLiteral("Alarm/AlarmClose"));
    m_hidden = hidden;
    emit HideClicked(hidden);
}

void Widget_StatusBar::setAutoHide(bool hidden)
{
    // Automatic hiding gives way to tab mode, to a switched-off auto-hide and to running smart
    // playback; in those cases the request is dropped and not made up for later.
    if (m_bTab || !m_autoHide || m_smartPlayback)
        return;
    setHide(hidden);
}

void Widget_StatusBar::smartPalyBackResp(bool running) { m_smartPlayback = running; }

void Widget_StatusBar::setButtonVisiable(bool visible)
{
    // Restore is the counterpart of maximise and hide, so one flag swaps them. hideRestore touches
    // the restore button alone, and the next call here overrides it.
    m_restore->setVisible(!visible);
    m_max->setVisible(visible);
    m_hide->setVisible(visible);
}

void Widget_StatusBar::setPopVisiable(bool visible) { m_popMode->setVisible(visible); }

void Widget_StatusBar::hideRestore(bool hidden) { m_restore->setVisible(!hidden); }

void Widget_StatusBar::PopMenu()
{
    // x() and y() are relative to the bar, the button's parent, so the bar does the mapping to the
    // screen.
    m_menu->exec(mapToGlobal(QPoint(m_popMode->x(), m_popMode->y() + m_popMode->width())));
}

void Widget_StatusBar::SwitchPopMode()
{
    // Relies on sender(), so it works only as a slot of the actions. Called directly, it finds no
    // action, gets index -1 and returns.
    auto *action = qobject_cast<QAction *>(sender());
    const int mode = m_actions.indexOf(action);
    if (mode < 0) {
        qDebug() << "SwitchPopMode" << __LINE__ << "Switch error";
        return;
    }
    if (mode == kFullScreenMode) {
        Dialog_Base dialog(new KvFullScreenParamSetting(nullptr), LoadStringFromID(629), this, true, 0);
        dialog.activateWindow();
        dialog.raise();
        // The mode is stored only after this dialog has closed, so duration and screen are already
        // in the store by then.
        kvwidgets::runDialog(&dialog);
    }
    writeSetting(kPopupModeKey, mode);
    setIcon(m_popMode, mode == 0 ? QStringLiteral("Alarm/AlarmPopupOff") : QStringLiteral("Alarm/AlarmPopupOn"));
    // Clicking a checkable action toggles it, so choosing the current mode again would clear its
    // tick. This sets the ticks back to the chosen one.
    SelPopAction(action);
}

void Widget_StatusBar::SelPopAction(QAction *action)
{
    // The mask keeps the actions from reporting the ticks moved here. It has to be lifted again on
    // every path: a blocked action would not send triggered either, and the menu would go dead.
    MaskActionSig(true);
    for (QAction *a : qAsConst(m_actions))
        a->setChecked(a == action);
    MaskActionSig(false);
}

void Widget_StatusBar::MaskActionSig(bool mask)
{
    for (QAction *a : qAsConst(m_actions))
        a->blockSignals(mask);
}

void Widget_StatusBar::StartUrgentFlash()
{
    // start() on a running timer begins its interval anew, so alarms arriving faster than once a
    // second would keep the icon from ever flashing.
    if (!m_flash->isActive())
        m_flash->start();
}

void Widget_StatusBar::setUrgentAlarmStatus(bool on)
{
    m_urgent = on;
    setIcon(m_urgentBtn, on ? QStringLiteral("Alarm/AlarmGraphicsOn") : QStringLiteral("Alarm/AlarmGraphicsOff"));
}

void Widget_StatusBar::urgentClicked()
{
    m_flash->stop();
    emit OpenUrgentAlarm();
    setUrgentAlarmStatus(false);
    // The slots of OpenUrgentAlarm may run inside the emit and start the flash again, so the timer
    // is stopped a second time after it.
    m_flash->stop();
}

void Widget_StatusBar::paintEvent(QPaintEvent *)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    // This override replaces QFrame's painting, so the background and border of the style sheet,
    // such as the top line set in SetStyle, appear only because they are drawn here.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}

void Widget_StatusBar::hideEvent(QHideEvent *event)
{
    // A pop-up menu is a window of its own and would stay on the screen without its bar.
    m_menu->hide();
    QFrame::hideEvent(event);
}

void Widget_StatusBar::setLinkageDropped(quint64 total)
{
    // Takes the running total, not an increase: each call replaces the number shown. Zero neither
    // shows nor clears the label, so once visible it stays.
    if (total == 0)
        return;
    m_dropped->setText(LoadStringFromID(kLinkageDroppedText).arg(total));
    m_dropped->show();
}
