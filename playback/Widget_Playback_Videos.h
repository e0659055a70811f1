#pragma once
// The grid of playback windows of a search page; the page replaces its
// layout when the window layout changes.
#include <QWidget>

class Widget_Playback_Video;

class Widget_Playback_Videos : public QWidget {
    Q_OBJECT
public:
    explicit Widget_Playback_Videos(QWidget *parent = nullptr);

    void setCurSelWnd(Widget_Playback_Video *window) { m_selected = window; }
    void setCurPlayMode(bool synchronous) { m_synchronous = synchronous; }
    bool curPlayMode() const { return m_synchronous; }
    void setCurSmartMode(bool smart) { m_smart = smart; }
    // Full screen of the grid on its screen; Escape leaves.
    void doFullscreen();
    bool isFullscreen() const { return m_fullscreen; }

signals:
    void openFullscreenRequest(bool on);
    void exitFullscreen();
    void onVideoPlayStateChange(bool playing);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Widget_Playback_Video *m_selected = nullptr;
    bool m_synchronous = false;
    bool m_smart = false;
    bool m_fullscreen = false;
    QWidget *m_oldParent = nullptr;
};
