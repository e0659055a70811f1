#pragma once
// The container of the local playback windows: the page lays them out in it;
// it adds the right-click menu of the selected window and shows the whole
// grid full screen (Escape or the menu leave it; closing it then is refused).
#include <QWidget>

class KvWidgetAction;
class QStackedWidget;
class Widget_LocalPlayback_Video;
class kvPopMenuWidget;

class Widget_LocalPlayback_Videos : public QWidget {
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Videos(QWidget *parent = nullptr);

    void doFullscreen();
    void setCurSelWnd(Widget_LocalPlayback_Video *w) { m_pCurWnd = w; }
    void updateAllBtnState(bool playing);
    void updateFisheyeState(bool on);
    void setCurPlayMode(bool sync) { m_bSync = sync; }
    bool isFullScreen() const { return m_bFullScreen; }
    // Enables the actions for the selected window as a right click does.
    void prepareMenu();
    kvPopMenuWidget *menu() const { return m_pMenu; }
    KvWidgetAction *action(int i) const;
    enum Action { Play = 0, Stop, Snap, Record, Fisheye, Full, ActionCount };

signals:
    void exitFullscreen();
    void openFisheyeRequest();
    void openFullscreenRequest(bool on);
    void onVideoPlayStateChange(bool playing);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Init();
    void CreateConnection();
    void followRecordState();

    bool m_bFullScreen = false;
    bool m_bSync = false;
    QStackedWidget *m_pHome = nullptr;
    Widget_LocalPlayback_Video *m_pCurWnd = nullptr;
    kvPopMenuWidget *m_pMenu = nullptr;
    KvWidgetAction *m_actions[ActionCount] = {};
};
