/*
 * Decides which recorder windows a device may have, builds each on first use and shows the chosen
 * device in it. open() checks the device, then the AI right, then looks in the slot of that window
 * kind and builds the page and its frame only if the slot is empty. The slots are shared by open()
 * and window() and hold guarded pointers, so a deleted frame leaves its slot null. All of this
 * handles widgets and belongs on the GUI thread.
 */
#include "KvAppDeviceWindows.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvShellServices.h"
#include "KvWindBase.h"
#include "Widget_KontrolnKommand.h"
#include "kvAlarmWidget.h"
#include "kvSetupWidget.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QScreen>

namespace kvappdevicewindows {

namespace {

constexpr int kNoAiConfigText = 1752;
constexpr int kAiSetupTitle = 3281;
constexpr int kAiAlarmTitle = 3282;
constexpr int kSerialCommandsTitle = 3283;
constexpr int kMessageMs = 3000;
constexpr int kWebProtocolHttp = 0;
constexpr int kWebProtocolHttps = 1;
constexpr int kOwnFactory = 0;
constexpr QSize kAiWindowSize(1280, 860);
constexpr QSize kSerialWindowSize(1100, 760);

using Window = KvDeviceHooks::DeviceWindow;

// The recorders the two AI windows list.
bool aiRecorder(const DeviceIteminfo *device)
{
    // All conditions must hold: with m_realProtocol at 2, for example, a device is refused even if
    // m_supportFaceOp is set. A null device fails before a field is read.
    return device && device->m_supportFaceOp
           && (device->m_realProtocol == kWebProtocolHttp || device->m_realProtocol == kWebProtocolHttps)
           && !device->isIPCDevice();
}

bool serialRecorder(DeviceIteminfo *device)
{
    return device && device->getfactoryType() == kOwnFactory && !device->isIPCDevice();
}

QPointer<Dialog_Base> &slot(Window window)
{
    // The mask keeps the index inside the four entries whatever value comes in; 5 would land on
    // entry 1.
    static QPointer<Dialog_Base> windows[4];
    return windows[int(window) & 3];
}

// Makes the device of the entry whose type is its id the window's current one.
template <typename W>
void chooseInList(W *page, QListWidget *list, DeviceIteminfo *device)
{
    if (!list || !device)
        return;
    // Selecting a row from code emits no click, so the page's click handler is called by hand. A
    // device that is not listed leaves the selection as it was.
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (quint64(item->type()) == device->deviceId()) {
            list->setCurrentRow(row);
            page->OnSingleClicked(item);
            return;
        }
    }
}

QWidget *content(Window window)
{
    switch (window) {
    case KvDeviceHooks::AiSetupWindow:
        return new kvSetupWidget(nullptr);
    case KvDeviceHooks::AiAlarmWindow:
        return new kvAlarmWidget(nullptr);
    case KvDeviceHooks::SerialCommandWindow:
        return new Widget_KontrolnKommand(nullptr);
    }
    // open() does not get here with another kind, since offers() has already refused it.
    return nullptr;
}

void showOn(QWidget *page, Window window, DeviceIteminfo *device)
{
    // The page's real class picks the branch, not the window kind; a null page matches none and
    // nothing happens.
    if (auto *setup = qobject_cast<kvSetupWidget *>(page))
        chooseInList(setup, setup->deviceList(), device);
    else if (auto *alarm = qobject_cast<kvAlarmWidget *>(page))
        chooseInList(alarm, alarm->m_pListGroup, device);
    else if (auto *serial = qobject_cast<Widget_KontrolnKommand *>(page))
        serial->openOnDevice(device);
    Q_UNUSED(window);
}

} // namespace

bool offers(DeviceIteminfo *device, Window window)
{
    switch (window) {
    case KvDeviceHooks::AiSetupWindow:
    case KvDeviceHooks::AiAlarmWindow:
        // The AI right is not tested here: the entry stays on offer and open() tells the user
        // about the missing right.
        return aiRecorder(device);
    case KvDeviceHooks::SerialCommandWindow:
        return serialRecorder(device) && KvShellServices::instance()->rights().device;
    }
    return false;
}

QWidget *open(DeviceIteminfo *device, Window window)
{
    if (!offers(device, window))
        return nullptr;
    const bool ai = window != KvDeviceHooks::SerialCommandWindow;
    // Without the right nothing opens and an open window is left as it is.
    if (ai && !KvShellServices::instance()->rights().aiConfig) {
        KvShellServices::message(LoadStringFromID(kNoAiConfigText), kMessageMs);
        return nullptr;
    }
    // A reference, not a copy: the frame assigned below must land in the shared slot, or the next
    // call would build a second window.
    QPointer<Dialog_Base> &dialog = slot(window);
    if (!dialog) {
        const int title = window == KvDeviceHooks::AiSetupWindow   ? kAiSetupTitle
                          : window == KvDeviceHooks::AiAlarmWindow ? kAiAlarmTitle
                                                                   : kSerialCommandsTitle;
        QWidget *page = content(window);
        // The frame takes the size of its content: as large as the pages
        // want, within the screen below the title bar.
        QScreen *screen = KvWindBase::s_mainwindow ? KvWindBase::s_mainwindow->screen() : QGuiApplication::primaryScreen();
        // The title bar's height comes off first because the page is sized without it. With 1366 x
        // 700 of room the 1280 x 860 AI page becomes 1280 x 700, each side being cut on its own.
        // Without a screen the limit is too large to cut anything.
        const QSize room = screen ? screen->availableGeometry().size() - QSize(0, Dialog_TitleBar::kHeight)
                                  : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        page->resize((ai ? kAiWindowSize : kSerialWindowSize).boundedTo(room));
        dialog = new Dialog_Base(page, LoadStringFromID(title), KvWindBase::s_mainwindow, false, 0);
        // Without this a closed frame would only be hidden, keep its slot and come back with its
        // old page.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::NonModal);
        dialog->setMaxOrMinEnable(true);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // Runs for new and reused windows alike, which is how a second open() moves an existing page
    // to another device.
    showOn(dialog->contentWidget(), window, device);
    return dialog->contentWidget();
}

QWidget *window(Window window)
{
    // Only looks, never builds: null before the first open() and again once the frame is deleted.
    const QPointer<Dialog_Base> &dialog = slot(window);
    return dialog ? dialog->contentWidget() : nullptr;
}

} // namespace kvappdevicewindows
