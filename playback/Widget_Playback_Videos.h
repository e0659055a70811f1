#pragma once
// The grid of playback windows of a remote search page (a grid layout
// without spacing or margins); the page lays the windows out in it. It adds the right-click menu of the current window,
// full screen of the whole grid and the close confirmation (the base's).
#include "kvPlaybackGrid.h"

class QGridLayout;
class Widget_Playback_Video;
class kvChannelData;

class Widget_Playback_Videos : public KvPlaybackGridBase {
    Q_OBJECT
public:
    explicit Widget_Playback_Videos(QWidget *parent = nullptr);

    void setCurSelWnd(Widget_Playback_Video *window) { m_selected = window; }
    void setCurPlayMode(bool synchronous) { m_synchronous = synchronous; }
    bool curPlayMode() const { return m_synchronous; }
    void setCurSmartMode(bool smart) { m_smart = smart; }
    bool isFullscreen() const { return isFullScreen(); }
    void updateAllBtnState(bool playing, bool paused);
    void prepareMenu() override;
    // A page lays its windows out in a grid of its own: the grid's layout
    // gives way to one without margins and with the page's spacing.
    QGridLayout *replaceLayout(int spacing);

signals:
    // The play action started the current window on this channel.
    void setScale(kvChannelData *channel);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Widget_Playback_Video *m_selected = nullptr;
    bool m_synchronous = false;
    bool m_smart = false;
};
