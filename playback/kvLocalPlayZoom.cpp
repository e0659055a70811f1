/*
 * Digital zoom by mouse for local playback, fisheye mouse messages and access to a running
 * playback's receiver. In kvLocalPlayZoom, press() starts a drag, move() grows its rectangle and
 * release() turns that into the zoomed region, all in surface pixels; normalised() converts such a
 * rectangle to fractions of the surface. kvZoomHandOver passes the drag rectangle under a lock
 * from the code that publishes it to the code that draws it.
 */
#include "kvLocalPlayZoom.h"

#include "devBase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QWheelEvent>

void kvLocalPlayZoom::press(const QPoint &p)
{
    m_press = m_last = p;
    m_dragging = true;
}

bool kvLocalPlayZoom::move(const QPoint &p)
{
    if (!m_dragging)
        return false;
    // Both directions must reach kMinMove, so a purely horizontal or vertical drag makes no
    // rectangle.
    if (qAbs(m_press.x() - p.x()) < kMinMove || qAbs(m_press.y() - p.y()) < kMinMove)
        return false;
    // Measured from the last accepted point, so slow small steps add up until they count.
    if (qAbs(p.x() - m_last.x()) <= kStillPixels && qAbs(p.y() - m_last.y()) <= kStillPixels)
        return false;
    m_last = p;
    // The same rectangle whichever corner the drag started from.
    m_drag = QRect(qMin(m_press.x(), p.x()), qMin(m_press.y(), p.y()), qAbs(p.x() - m_press.x()),
                   qAbs(p.y() - m_press.y()));
    return true;
}

void kvLocalPlayZoom::release(const QSize &surface)
{
    // m_last changes only with an accepted move, so equality means a plain click, which drops the
    // zoom.
    if (m_press == m_last) {
        m_drag = QRect();
        m_zoom = QRect();
        return;
    }
    m_dragging = false;
    if (m_drag.isNull()) {
        m_zoom = QRect();
    } else if (m_zoom.isNull()) {
        m_zoom = m_drag;
    } else if (surface.width() > 0 && surface.height() > 0) {
        // A drag made in the zoomed view is scaled back to the unzoomed surface. On 800x600 with a
        // zoom of 400x300 at (100, 50), both factors are 0.5, so a drag of 200x150 at (40, 20)
        // gives 100x75 at (120, 60). A result below kMinRegion in either direction leaves the zoom
        // as it was.
        const float sx = float(double(m_zoom.width()) / surface.width());
        const float sy = float(double(m_zoom.height()) / surface.height());
        const int w = int(float(m_drag.width()) * sx);
        const int h = int(float(m_drag.height()) * sy);
        if (w >= kMinRegion && h >= kMinRegion)
            m_zoom = QRect(m_zoom.left() + int(float(m_drag.left()) * sx), m_zoom.top() + int(float(m_drag.top()) * sy),
                           w, h);
    }
    m_drag = QRect();
}

void kvLocalPlayZoom::clear()
{
    m_press = m_last = QPoint();
    m_drag = QRect();
    m_zoom = QRect();
    m_dragging = false;
}

kv_rect kvLocalPlayZoom::normalised(const QRect &region, const QSize &surface)
{
    // No region, or a surface without size, means the whole picture; this also prevents a division
    // by zero.
    if (region.isNull() || surface.width() <= 0 || surface.height() <= 0)
        return kv_rect{0.0f, 0.0f, 1.0f, 1.0f};
    const auto part = [](int v, int size) { return v < 0 ? 0.0f : float(v) / float(size); };
    // QRect::right() is left + width - 1, so a region 400 wide from 0 on a surface of 800 ends at
    // 399 / 800 = 0.49875.
    return kv_rect{part(region.left(), surface.width()), part(region.top(), surface.height()),
                   part(region.right(), surface.width()), part(region.bottom(), surface.height())};
}

QByteArray kvFisheyeMouseMessage(QEvent *event, const QSize &surface, QPoint &press, QPoint &last)
{
    if (surface.width() <= 0 || surface.height() <= 0)
        return QByteArray();
    // Release, double click and wheel report the position of the latest press or move, so the
    // caller must keep `last` between calls.
    QPoint point = last;
    QString flag;
    QJsonObject o;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        point = press = last = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        flag = QStringLiteral("mouse lbutton down");
        break;
    case QEvent::MouseButtonRelease:
        // The wrapper's fisheye table knows the release by this text only.
        flag = QStringLiteral("mouse lbutton up");
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
        flag = b == Qt::LeftButton    ? QStringLiteral("mouse lbutton dbclick")
               : b == Qt::RightButton ? QStringLiteral("mouse rbutton dbclick")
                                      : QString(QLatin1String(""));
        break;
    }
    case QEvent::MouseMove:
        point = last = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        flag = QStringLiteral("mouse move");
        break;
    case QEvent::Wheel:
        flag = QStringLiteral("mouse wheel");
        o.insert(QStringLiteral("mouse delta"), static_cast<QWheelEvent *>(event)->angleDelta().y());
        break;
    default:
        return QByteArray();
    }
    o.insert(QStringLiteral("mouse flag"), flag);
    // Positions are fractions of the surface: (400, 150) on 800x600 is sent as 0.5 and 0.25.
    o.insert(QStringLiteral("mouse x"), double(float(point.x()) / float(surface.width())));
    o.insert(QStringLiteral("mouse y"), double(float(point.y()) / float(surface.height())));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

void kvZoomHandOver::publish(void *handle, int vendor, bool zoom, const QRect &drag, const QSize &surface)
{
    // All five values change under one lock, so draw() never pairs a handle with another surface's
    // rectangle.
    QMutexLocker lock(&m_lock);
    m_handle = handle;
    m_vendor = vendor;
    m_zoom = zoom;
    m_drag = drag;
    m_surface = surface;
}

void kvZoomHandOver::draw()
{
    void *handle = nullptr;
    int vendor = 0;
    QRect drag;
    QSize surface;
    {
        // The values are copied under the lock and drawn after it is released, so publish() does
        // not wait for the drawing.
        QMutexLocker lock(&m_lock);
        if (!m_handle || !m_zoom || m_drag.isNull())
            return;
        handle = m_handle;
        vendor = m_vendor;
        drag = m_drag;
        surface = m_surface;
    }
    const kv_rect rect = kvLocalPlayZoom::normalised(drag, surface);
    devBase::drawLoaclPlayZoomRect(vendor, handle, kv_color{255, 0, 0, 0}, &rect, 1);
}

void kvWithLiveLocalPlay(void *user, const std::function<void(QObject *receiver)> &use)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    QMutexLocker lock(&devBase::s_devMutex);
    // The pointer is looked up among the local playbacks before it is dereferenced, because the
    // record may be gone by now. The lock stays held while `use` runs, so `use` should be brief.
    if (!devBase::m_preview_local.value(record, nullptr) || !record->receiver)
        return;
    use(record->receiver);
}
