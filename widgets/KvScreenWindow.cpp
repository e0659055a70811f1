#include "KvScreenWindow.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace {

enum class Placement { Fill, KeepInside };

QMargins frameMarginsOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The first position of `length` from `low` on that keeps it inside
// [low, high]; `low` when it does not fit.
int clampedStart(int start, int length, int low, int high)
{
    if (length > high - low + 1)
        return low;
    return qBound(low, start, high - length + 1);
}

// The offscreen and minimal platforms draw into memory: their made-up
// screen (800 x 600) is no room a window has to keep to.
bool screenBoundsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The client size a framed window may take at most: the free area of its
// screen less the frame.
QSize roomFor(const QWidget *window, const QMargins &margins)
{
    return QApplication::desktop()->availableGeometry(window).marginsRemoved(margins).size();
}

void place(QWidget *window, Placement placement, const QMargins &margins)
{
    const QRect area = QApplication::desktop()->availableGeometry(window);
    if (placement == Placement::Fill) {
        window->setGeometry(area.marginsRemoved(margins));
        return;
    }
    // A window larger than the free area shrinks to it; its top left corner
    // then goes to the area's.
    const QSize room = roomFor(window, margins);
    if (screenBoundsWindows() && (window->width() > room.width() || window->height() > room.height()))
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize().boundedTo(room)));
    const QRect frame = window->geometry().marginsAdded(margins);
    const QPoint to(clampedStart(frame.left(), frame.width(), area.left(), area.right()),
                    clampedStart(frame.top(), frame.height(), area.top(), area.bottom()));
    if (to != frame.topLeft())
        window->setGeometry(window->geometry().translated(to - frame.topLeft()));
}

// Places a window again once its manager has framed it: until then the
// frame has no margins, and a window placed as if unframed has its title
// bar above the screen.
class PendingPlacement : public QObject {
public:
    PendingPlacement(QWidget *window, Placement placement) : QObject(window), m_window(window), m_placement(placement)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A manager that frames a window without moving it sends no move:
        // the frame is looked for again at the window's next paint or
        // activation as well.
        const QEvent::Type t = event->type();
        const bool maybeFramed = t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize ||
                                 t == QEvent::Paint || t == QEvent::WindowActivate;
        if (watched != m_window || !maybeFramed || m_done)
            return false;
        if (frameMarginsOf(m_window).isNull())
            return false;
        m_done = true;
        // Not from inside the window's own event.
        QPointer<PendingPlacement> self(this);
        QTimer::singleShot(0, m_window, [self] {
            if (!self)
                return;
            place(self->m_window, self->m_placement, frameMarginsOf(self->m_window));
            self->deleteLater();
        });
        return false;
    }

private:
    QWidget *m_window;
    Placement m_placement;
    bool m_done = false;
};

// Keeps a framed window's smallest size within the free area of its screen:
// the size it asks for where that fits, else the room there is. Looked at
// again whenever the frame or the screen may have changed.
class ScreenBoundMinimum : public QObject {
public:
    ScreenBoundMinimum(QWidget *window, const QSize &wanted) : QObject(window), m_window(window), m_wanted(wanted)
    {
        window->installEventFilter(this);
        apply();
    }
    void setWanted(const QSize &wanted)
    {
        m_wanted = wanted;
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        // The manager sends a maximised or restored window its new geometry
        // before its new state: the state's change is looked at too, or a
        // restore that came before it would never be.
        if (watched == m_window && (t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize ||
                                    t == QEvent::WindowActivate || t == QEvent::ScreenChangeInternal ||
                                    t == QEvent::WindowStateChange)) {
            // Not from inside the window's own event: a resize there would
            // come back here at once.
            if (!m_queued) {
                m_queued = true;
                QPointer<ScreenBoundMinimum> self(this);
                QTimer::singleShot(0, this, [self] {
                    if (self) {
                        self->m_queued = false;
                        self->apply();
                    }
                });
            }
        }
        return false;
    }

private:
    void apply()
    {
        // A maximised or full-screen window's frame (a manager draws no side
        // edges around a maximised one) says nothing of the room its normal
        // state has.
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        if (!screenBoundsWindows()) {
            if (m_window->minimumSize() != m_wanted)
                m_window->setMinimumSize(m_wanted);
            return;
        }
        // The widest frame seen on each side: the geometry of a maximise
        // may arrive before its state, and a frame then measured without
        // its side edges would give a smallest size that no restored frame
        // fits on the screen.
        const QMargins now = frameMarginsOf(m_window);
        m_frame = QMargins(qMax(m_frame.left(), now.left()), qMax(m_frame.top(), now.top()),
                           qMax(m_frame.right(), now.right()), qMax(m_frame.bottom(), now.bottom()));
        const QMargins margins = m_frame;
        const QSize room = roomFor(m_window, margins);
        const QSize minimum = m_wanted.boundedTo(room);
        if (m_window->minimumSize() != minimum)
            m_window->setMinimumSize(minimum);
        // The manager may have framed a window of the old smallest size
        // larger than the screen; once the frame is known it shrinks to fit.
        if (!margins.isNull() && m_window->isVisible() &&
            (m_window->width() > room.width() || m_window->height() > room.height()))
            place(m_window, Placement::KeepInside, margins);
    }

    QWidget *m_window;
    QSize m_wanted;
    QMargins m_frame;
    bool m_queued = false;
};

void placeFramed(QWidget *window, Placement placement)
{
    // A newer placement replaces one still waiting for the frame.
    // (Not findChildren: without a meta-object of its own that finds every child.)
    const QObjectList children = window->children();
    for (QObject *child : children)
        delete dynamic_cast<PendingPlacement *>(child);
    const QMargins margins = frameMarginsOf(window);
    place(window, placement, margins);
    if (margins.isNull())
        new PendingPlacement(window, placement);
}

} // namespace

namespace kvwidgets {

void showBypassingWindowManager(QWidget *widget)
{
    if (!widget)
        return;
    const QRect geometry = widget->geometry();
    if (!(widget->windowFlags() & Qt::BypassWindowManagerHint)) {
        widget->hide();
        widget->setWindowFlags(Qt::BypassWindowManagerHint);
    }
    widget->setGeometry(geometry);
    widget->setWindowState(Qt::WindowMaximized);
    widget->show();
}

void boundMinimumToScreen(QWidget *window, const QSize &minimum)
{
    if (!window)
        return;
    for (QObject *child : window->children())
        if (auto *bound = dynamic_cast<ScreenBoundMinimum *>(child)) {
            bound->setWanted(minimum);
            return;
        }
    new ScreenBoundMinimum(window, minimum);
}

void fitFramedWindowToScreen(QWidget *window)
{
    if (window)
        placeFramed(window, Placement::Fill);
}

void restoreFramedWindow(QWidget *window, const QRect &geometry)
{
    if (!window)
        return;
    // A window the manager maximised would keep the manager's size.
    if (window->windowState() & Qt::WindowMaximized)
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    window->setGeometry(geometry);
    placeFramed(window, Placement::KeepInside);
}

} // namespace kvwidgets
