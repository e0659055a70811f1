#include "KvWindowStacking.h"

#include "Dialog_Base.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace {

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
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowDeactivate)
            return false;
        if (!watched->isWidgetType())
            return false;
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
    // The window that was active when a dialog showed.
    void remember(QWidget *dialog)
    {
        forget(dialog);
        QWidget *before = QApplication::activeWindow();
        if (before && before != dialog)
            m_before.append(qMakePair(QPointer<QWidget>(dialog), QPointer<QWidget>(before)));
    }
    QPointer<QWidget> forget(QWidget *dialog)
    {
        QPointer<QWidget> before;
        for (int i = m_before.size() - 1; i >= 0; --i) {
            if (m_before.at(i).first == dialog)
                before = m_before.at(i).second;
            if (!m_before.at(i).first || m_before.at(i).first == dialog)
                m_before.removeAt(i);
        }
        return before;
    }
    // A dialog that had the keyboard gives it back to the window it was
    // opened from, once the hiding is through and nothing else took it.
    void giveBack(QWidget *dialog)
    {
        const QPointer<QWidget> before = forget(dialog);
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

    QList<QPair<QPointer<QWidget>, QPointer<QWidget>>> m_before;
    QPointer<QWidget> m_deactivatedNow;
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

void kvdialogs::installWindowStacking()
{
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new WindowStacking(qApp);
    qApp->installEventFilter(installed);
}
