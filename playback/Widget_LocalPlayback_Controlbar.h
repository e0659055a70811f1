#pragma once
// The small floating bar of capture, record and zoom buttons at the bottom of
// a local playback window while the mouse is over a window that plays. Every
// window owns one; the page owns one more that follows the mouse over the
// windows. The buttons sit in a live-view control bar placed over the window.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "Widget_Video_Controlbar.h"

class KvClientSvgPushBtn;
class Widget_LocalPlayback_Video;

class Widget_LocalPlayback_Controlbar : public QWidget {
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Controlbar(QWidget *parent = nullptr);
    ~Widget_LocalPlayback_Controlbar() override;

    void setParent1(QWidget *w) { m_pParent1 = w; }
    void setCurVideoWidget(Widget_LocalPlayback_Video *v) { m_pCurVideo = v; }
    Widget_LocalPlayback_Video *curVideo() const { return m_pCurVideo; }
    void setSyncPlay(bool on) { m_bSyncPlay = on; }
    QWidget *getVideoControlbar() const;
    // Places the bar along the bottom of the window; always false.
    bool locateControlBar(Widget_LocalPlayback_Video *v);
    void hideControlbar(bool hide);
    void updateControlBar(Widget_LocalPlayback_Video *v);
    void updateRecordState(bool recording);
    void updateBtnZoomState();

    KvClientSvgPushBtn *zoomButton() const { return m_btnZoom; }
    KvClientSvgPushBtn *captureButton() const { return m_btnCapture; }
    KvClientSvgPushBtn *recordButton() const { return m_btnRecord; }
    QString recordImage() const { return m_recordImage; }
    // The user's rights on a window's channel; tests replace them.
    enum Right { Capture, Record };
    static void setRightCheck(std::function<bool(Right, Widget_LocalPlayback_Video *)> check);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place(Widget_LocalPlayback_Video *v);
    void setRecordImage(bool recording);
    bool allowed(Right right, Widget_LocalPlayback_Video *v) const;
    int barHeight() const;

    bool m_bBusy = false;
    bool m_bSyncPlay = false;
    KvClientSvgPushBtn *m_btnZoom = nullptr;
    KvClientSvgPushBtn *m_btnCapture = nullptr;
    KvClientSvgPushBtn *m_btnRecord = nullptr;
    QWidget *m_pParent1 = nullptr;
    // Placed into the window it serves, so it may go with that window.
    QPointer<Widget_Video_Controlbar> m_pBar;
    Widget_LocalPlayback_Video *m_pCurVideo = nullptr;
    QString m_recordImage;
};
