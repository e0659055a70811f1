#include "KvWindowStacking.h"

#include "Dialog_Base.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace {

// A dialog and the window it gives the keyboard back to when it closes.
struct Owner {
    QPointer<QWidget> dialog;
    QPointer<QWidget> owner;
    bool named = false; // set by the dialog itself, not taken from the active window
};

QList<Owner> &owners()
{
    static QList<Owner> list;
    return list;
}

// The entry of `dialog`, with the entries of dialogs that are gone dropped.
Owner *ownerEntry(const QWidget *dialog)
{
    QList<Owner> &list = owners();
    for (int i = list.size() - 1; i >= 0; --i)
        if (!list.at(i).dialog)
            list.removeAt(i);
    for (Owner &o : list)
        if (o.dialog == dialog)
            return &o;
    return nullptr;
}

QPointer<QWidget> takeOwner(const QWidget *dialog)
{
    QPointer<QWidget> owner;
    QList<Owner> &list = owners();
    for (int i = list.size() - 1; i >= 0; --i)
        if (!list.at(i).dialog || list.at(i).dialog == dialog) {
            if (list.at(i).dialog == dialog)
                owner = list.at(i).owner;
            list.removeAt(i);
        }
    return owner;
}

void setOwner(QWidget *dialog, QWidget *owner, bool named)
{
    if (Owner *o = ownerEntry(dialog)) {
        o->owner = owner;
        o->named = named;
        return;
    }
    owners().append(Owner{dialog, owner, named});
}

// Windows the client shows without a manager that a click makes active:
// not the pop-ups (menus, lists, tips), which work without the keyboard
// or take it themselves.
bool takesKeyboardOnClick(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return kvdialogs::bypassesWindowManager(window) && type != Qt::Popup && type != Qt::ToolTip &&
           !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) && window->isVisible() &&
           window->isEnabled();
}

// Gives the keyboard to a window. The X server refuses a focus change
// stamped earlier than its last one, and a dialog's unmapping has just made
// one, after the last event the client saw: the client takes the server's
// present time first (what a window manager would do for a managed window).
void activate(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb") && kvdialogs::bypassesWindowManager(window)) {
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        using SetAppTime = void (*)(QScreen *, quint32);
        const auto setTime = reinterpret_cast<SetAppTime>(
            reinterpret_cast<void *>(native ? native->nativeResourceFunctionForScreen("setapptime") : nullptr));
        if (setTime && screen)
            setTime(screen, quint32(reinterpret_cast<quintptr>(native->nativeResourceForScreen("gettimestamp", screen))));
    }
    window->activateWindow();
}

// The client's dialog title bar over a chooser that no window manager
// frames: its title, a close and a drag to move it.
class ChooserTitle : public QObject {
public:
    explicit ChooserTitle(QDialog *chooser) : QObject(chooser), m_chooser(chooser)
    {
        m_bar = new Dialog_TitleBar(0, chooser);
        m_bar->setTitle(chooser->windowTitle());
        const QMargins margins(kBorder, Dialog_TitleBar::kHeight, kBorder, kBorder);
        chooser->setContentsMargins(margins);
        chooser->resize(chooser->size() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()));
        connect(m_bar, &Dialog_TitleBar::closeRequest, chooser, &QDialog::reject);
        connect(m_bar, &Dialog_TitleBar::moveWindowRequest, chooser,
                [chooser](QPoint by) { chooser->move(chooser->pos() + by); });
        connect(chooser, &QWidget::windowTitleChanged, m_bar, &Dialog_TitleBar::setTitle);
        chooser->installEventFilter(this);
        place();
        m_bar->show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_chooser && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return false;
    }

private:
    static constexpr int kBorder = 1;
    void place()
    {
        m_bar->setGeometry(0, 0, m_chooser->width(), Dialog_TitleBar::kHeight);
        m_bar->raise();
    }
    QDialog *m_chooser;
    Dialog_TitleBar *m_bar = nullptr;
};

class WindowStacking : public QObject {
public:
    explicit WindowStacking(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type first: the filter sees every event of the program, also
        // those (a child added) sent to an object still being built or
        // destroyed, which must not be touched.
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowDeactivate &&
            type != QEvent::MouseButtonPress)
            return false;
        if (!watched->isWidgetType())
            return false;
        if (type == QEvent::MouseButtonPress) {
            pressed(static_cast<QWidget *>(watched)->window(), static_cast<QMouseEvent *>(event));
            return false;
        }
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || !qobject_cast<QDialog *>(window))
            return false;
        if (type == QEvent::WindowDeactivate) {
            // Hiding the active dialog deactivates it first, in the same
            // pass of the event loop; a deactivation of an earlier pass
            // (the operator went to another program) is not the hiding's.
            m_deactivatedNow = window;
            QTimer::singleShot(0, this, [this] { m_deactivatedNow = nullptr; });
        } else if (type == QEvent::Show) {
            remember(window);
            if (auto *chooser = qobject_cast<QFileDialog *>(window))
                stackChooser(chooser);
            else if (auto *box = qobject_cast<QMessageBox *>(window); box && box->parentWidget())
                stackChooser(box);
        } else {
            giveBack(window);
        }
        return false;
    }

private:
    // The window that was active when a dialog showed, unless the dialog
    // named the window it belongs to itself.
    void remember(QWidget *dialog)
    {
        if (const Owner *o = ownerEntry(dialog))
            if (o->named)
                return;
        takeOwner(dialog);
        QWidget *before = QApplication::activeWindow();
        if (before && before != dialog)
            setOwner(dialog, before, false);
    }
    // A dialog that had the keyboard gives it back to the window it was
    // opened from, once the hiding is through and nothing else took it
    // (a dialog that gave it back before it hid has no entry left).
    void giveBack(QWidget *dialog)
    {
        const QPointer<QWidget> before = takeOwner(dialog);
        const bool hadKeyboard = QApplication::activeWindow() == dialog || m_deactivatedNow == dialog;
        if (!before || !hadKeyboard)
            return;
        const QPointer<QWidget> gone = dialog;
        QTimer::singleShot(0, before, [before, gone] {
            QWidget *active = QApplication::activeWindow();
            if (!before || !before->isVisible() || (active && active != gone && active->isVisible()))
                return;
            activate(before);
        });
    }
    // A chooser, or a message box that a chooser or a dialog of the client
    // opens (a chooser's "file not found"), over a window that bypasses the
    // manager: the manager would stack it below that window, out of sight.
    static void stackChooser(QDialog *chooser)
    {
        QWidget *owner = kvdialogs::chooserOwner(chooser);
        if (!owner || !kvdialogs::bypassesWindowManager(owner) || kvdialogs::bypassesWindowManager(chooser))
            return;
        // Told to the window system only: setWindowFlags would hide the
        // chooser in the middle of its showing.
        const Qt::WindowFlags flags = chooser->windowFlags() | Qt::BypassWindowManagerHint;
        chooser->overrideWindowFlags(flags);
        if (QWindow *handle = chooser->windowHandle())
            handle->setFlags(flags);
        new ChooserTitle(chooser);
        QRect place(QPoint(), chooser->size());
        place.moveCenter(owner->frameGeometry().center());
        if (QScreen *screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            place.moveLeft(qBound(room.left(), place.left(), qMax(room.left(), room.right() - place.width() + 1)));
            place.moveTop(qBound(room.top(), place.top(), qMax(room.top(), room.bottom() - place.height() + 1)));
        }
        chooser->move(place.topLeft());
        // Without the manager nobody gives it the keyboard.
        QTimer::singleShot(0, chooser, [chooser] {
            chooser->raise();
            activate(chooser);
        });
    }

    // No manager makes a window the client shows without one active when
    // it is clicked, and Qt leaves such windows alone too: the keyboard
    // would stay where it was, typed text going to another window.
    void pressed(QWidget *window, const QMouseEvent *press)
    {
        // A press travels up from the child under the pointer to its
        // parents: the first one is enough.
        if (press->timestamp() == m_lastPressTime && window == m_lastPressWindow)
            return;
        m_lastPressTime = press->timestamp();
        m_lastPressWindow = window;
        if (takesKeyboardOnClick(window) && !window->isActiveWindow())
            activate(window);
    }

    QPointer<QWidget> m_deactivatedNow;
    ulong m_lastPressTime = 0;
    QPointer<QWidget> m_lastPressWindow;
};

} // namespace

bool kvdialogs::bypassesWindowManager(const QWidget *window)
{
    return window && window->window()->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

QWidget *kvdialogs::chooserOwner(const QWidget *chooser)
{
    if (!chooser)
        return nullptr;
    if (QWidget *parent = chooser->parentWidget())
        return parent->window();
    for (QWidget *front : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (front && front != chooser && front->isVisible())
            return front;
    return nullptr;
}

void kvdialogs::setKeyboardOwner(QWidget *dialog, QWidget *owner)
{
    if (!dialog)
        return;
    if (!owner || owner == dialog)
        takeOwner(dialog);
    else
        setOwner(dialog, owner, true);
}

void kvdialogs::giveKeyboardBack(QWidget *dialog)
{
    const QPointer<QWidget> owner = takeOwner(dialog);
    if (!owner || !owner->isVisible() || owner == dialog)
        return;
    // The operator went on to another of the client's windows: it keeps it.
    QWidget *active = QApplication::activeWindow();
    if (active && active != dialog && active != owner && active->isVisible())
        return;
    activate(owner);
}

void kvdialogs::installWindowStacking()
{
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new WindowStacking(qApp);
    qApp->installEventFilter(installed);
}
