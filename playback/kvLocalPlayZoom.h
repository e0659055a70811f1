#pragma once
// What the local playback window and the local player share for looking into
// a picture: the digital zoom of a dragged rectangle (nested drags zoom into
// the shown part, never below 10 x 10 pixels of the unzoomed surface; a
// plain click shows the whole picture again) and the JSON messages that steer
// a fisheye de-warping with the mouse.
#include "kv_sdk_wrapper.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

class QEvent;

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
