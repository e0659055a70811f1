/*
 * Covers one screen with an alarm channel's live view. addChannelPreview shows the window, hands
 * the channel to the view and starts the single-shot close timer. The timer and Escape both end in
 * ClosePreviewWidget, which hides the window but keeps it for the next alarm.
 */
#include "KvAlarmVideoFullScreen.h"

#include "KvAppSettings.h"
#include "kvChannelData.h"
#include "KvScreenWindow.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>

namespace {
constexpr int kMsPerSecond = 1000;

std::function<KvAlarmVideoFullScreen::Settings()> s_settings;

// An installed source wins, then the application settings; without either the struct's defaults
// stand, 6 seconds on the widget's own screen.
KvAlarmVideoFullScreen::Settings currentSettings()
{
    if (s_settings)
        return s_settings();
    KvAlarmVideoFullScreen::Settings out;
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        out.seconds = s->function_customize_AlarmPopupTIME.value();
        out.screen = s->function_customize_AlarmPopupPosition.value();
    }
    return out;
}
} // namespace

void KvAlarmVideoFullScreen::setLiveViewMaker(LiveViewMaker maker) { KvAlarmLiveView::setMaker(std::move(maker)); }

void KvAlarmVideoFullScreen::setSettingsSource(std::function<Settings()> source) { s_settings = std::move(source); }

KvAlarmVideoFullScreen::KvAlarmVideoFullScreen(QWidget *parent)
    : QWidget(parent)
{
    m_view = KvAlarmLiveView::make();
    m_view->setTitleVisible(false);
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view->widget());
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &KvAlarmVideoFullScreen::ClosePreviewWidget);
    hide();
}

KvAlarmVideoFullScreen::~KvAlarmVideoFullScreen()
{
    // The layout does not own the view's widget: the view does.
    if (QWidget *w = m_view->widget())
        w->setParent(nullptr);
}

// With two screens, setting 1 gives screen 1, while 2 or -1 gives widgetScreen.
int KvAlarmVideoFullScreen::screenIndex(int setting, int screenCount, int widgetScreen)
{
    if (setting == kScreenOfWidget || setting < 0 || setting >= screenCount)
        return widgetScreen;
    return setting;
}

void KvAlarmVideoFullScreen::addChannelPreview(kvChannelData *channel)
{
    if (!channel)
        return;
    kvwidgets::showBypassingWindowManager(this);
    activateWindow();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_view->setChannel(channel);
    const Settings settings = currentSettings();
    // A further alarm restarts a running timer, so the period counts from the latest one. With 0
    // seconds or less no timer is started here and Escape still closes the window.
    if (settings.seconds > 0)
        m_closeTimer->start(settings.seconds * kMsPerSecond);
    QDesktopWidget *desktop = QApplication::desktop();
    const int screen = screenIndex(settings.screen, desktop->screenCount(), desktop->screenNumber(this));
    setGeometry(desktop->screenGeometry(screen));
}

void KvAlarmVideoFullScreen::ClosePreviewWidget()
{
    // Escape may come before the timeout; a timer left running would close a later preview too
    // early.
    m_closeTimer->stop();
    m_view->stopPreview();
    hide();
}

kvChannelData *KvAlarmVideoFullScreen::getChannel() const { return m_view->channel(); }

void KvAlarmVideoFullScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        ClosePreviewWidget();
    event->ignore();
}
