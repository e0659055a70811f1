/*
 * Creates the alarm pop-up windows on first use and passes alarms, previews and channel removals
 * on to them. Calls that bring in something new go through screen() or dialog(), which build the
 * window if needed, while hiding, stopping and forgetting act only on windows that exist. Signals
 * from the screen lead back here to hide the dialog, and close() tears everything down.
 */
#include "KvAlarmPopupScreens.h"

#include "AlarmVideoNewScreen.h"
#include "BlackListInfo.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAlarmVideoFullScreen.h"
#include "alarm_modelitem.h"

#include <QCoreApplication>

namespace {
constexpr int kTextTitle = 658;
} // namespace

KvAlarmPopupScreens::KvAlarmPopupScreens(alarm_tablemodel *linkage, std::function<bool()> mainWindow)
    : m_linkage(linkage)
    , m_mainWindow(std::move(mainWindow))
{
    // The windows must not outlive the application object.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &KvAlarmPopupScreens::close);
}

KvAlarmPopupScreens::~KvAlarmPopupScreens() { close(); }

bool KvAlarmPopupScreens::hasMainWindow() { return m_mainWindow && m_mainWindow(); }

// Builds screen and dialog together, so one test covers both. The dialog starts hidden; an alarm
// can fill the screen before showDialog brings it up.
Dialog_Base *KvAlarmPopupScreens::dialog()
{
    if (!m_dialog) {
        m_screen = new AlarmVideoNewScreen;
        m_screen->setLinkage(m_linkage);
        m_dialog = new Dialog_Base(m_screen, LoadStringFromID(kTextTitle), nullptr, false);
        m_dialog->move(kDialogX, kDialogY);
        m_dialog->hide();
        connect(m_dialog.data(), &Dialog_Base::sendCloseReq, m_screen.data(), &AlarmVideoNewScreen::stopPreview);
        connect(m_screen.data(), &AlarmVideoNewScreen::allPreviewStop, this, [this] {
            if (dialogVisible())
                hideDialog();
        });
        connect(m_screen.data(), &AlarmVideoNewScreen::sendDialogHide, this, &KvAlarmPopupScreens::hideDialog);
    }
    return m_dialog;
}

AlarmVideoNewScreen *KvAlarmPopupScreens::screen()
{
    // Called for its side effect: it makes sure that m_screen is set.
    dialog();
    return m_screen;
}

void KvAlarmPopupScreens::addFullScreenChannel(kvChannelData *node)
{
    if (!m_fullScreen)
        m_fullScreen = new KvAlarmVideoFullScreen;
    m_fullScreen->addChannelPreview(node);
}

void KvAlarmPopupScreens::addAlarmItem(const alarm_modelitem &row, const QJsonObject &json)
{
    screen()->addAlarmItem(row.m_channel, &row, json);
}

void KvAlarmPopupScreens::addBlacklistItem(kvChannelData *node, BlackListInfo *info, int timeoutSeconds)
{
    screen()->addBlacklistItem(node, info, timeoutSeconds);
}

bool KvAlarmPopupScreens::dialogVisible() { return m_dialog && m_dialog->isVisible(); }

void KvAlarmPopupScreens::showDialog()
{
    Dialog_Base *d = dialog();
    d->show();
    d->activateWindow();
    d->raise();
}

void KvAlarmPopupScreens::hideDialog()
{
    if (m_dialog)
        m_dialog->hide();
}

void KvAlarmPopupScreens::setChannelPreview(kvChannelData *node) { screen()->setChannelPreview(node); }

void KvAlarmPopupScreens::stopPreview()
{
    if (m_screen)
        m_screen->stopPreview();
}

void KvAlarmPopupScreens::forgetChannel(kvChannelData *node)
{
    if (m_screen)
        m_screen->longOutChannel(node);
    // The full-screen window shows one channel at a time here, so it is closed only if that is the
    // channel being forgotten.
    if (m_fullScreen && node && m_fullScreen->getChannel() == node)
        m_fullScreen->ClosePreviewWidget();
}

// Reached from aboutToQuit and again from the destructor, so it has to cope with windows already
// gone. The preview is stopped while the screen still exists, before the dialog built around it is
// deleted.
void KvAlarmPopupScreens::close()
{
    delete m_fullScreen.data();
    if (m_screen)
        m_screen->stopPreview();
    delete m_dialog.data();
}
