#pragma once
// What the local playback window and the local player share for looking into
// a picture: the digital zoom of a dragged rectangle (nested drags zoom into
// the shown part, never below 10 x 10 pixels of the unzoomed surface; a
// plain click shows the whole picture again) and the JSON messages that steer
// a fisheye de-warping with the mouse.
#include "kv_sdk_wrapper.h"

#include <QByteArray>
#include <QMutex>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QEvent;
class QObject;

class kvLocalPlayZoom {
public:
    static constexpr int kMinMove = 4;
    static constexpr int kStillPixels = 2;
    static constexpr int kMinRegion = 10;

    void press(const QPoint &p);
    // True when the drag rectangle changed.
    bool move(const QPoint &p);
    // Ends a drag on a surface of that size; the part to show afterwards is
    // shown().
    void release(const QSize &surface);
    void clear();

    QRect drag() const { return m_drag; }
    QRect zoom() const { return m_zoom; }
    bool dragging() const { return m_dragging; }
    // The zoom rectangle as fractions of the surface; null: the whole picture.
    kv_rect shown(const QSize &surface) const { return normalised(m_zoom, surface); }
    static kv_rect normalised(const QRect &region, const QSize &surface);

private:
    QPoint m_press;
    QPoint m_last;
    QRect m_drag;
    QRect m_zoom;
    bool m_dragging = false;
};

// One mouse message of the fisheye de-warping for an event over a surface of
// that size; empty for events that send nothing. press and last are the
// remembered points, updated by presses and moves.
QByteArray kvFisheyeMouseMessage(QEvent *event, const QSize &surface, QPoint &press, QPoint &last);

// The zoom state that the player's render thread reads to draw the rectangle
// being dragged: written by the GUI thread and read by the render thread,
// both under the lock, so a rectangle is never drawn half-written.
class kvZoomHandOver {
public:
    void publish(void *handle, int vendor, bool zoom, const QRect &drag, const QSize &surface);
    // Render thread: draws the drag rectangle in red while zooming.
    void draw();

private:
    QMutex m_lock;
    void *m_handle = nullptr;
    int m_vendor = 0;
    bool m_zoom = false;
    QRect m_drag;
    QSize m_surface;
};

// Runs use(receiver) under the session layer's lock when the local play of
// that user record is still registered; reports of closed plays are dropped.
void kvWithLiveLocalPlay(void *user, const std::function<void(QObject *receiver)> &use);
