#pragma once
// What the window grids of remote and local playback share: the right-click
// menu of the selected window (play, stop, snapshot, record, fisheye, full
// screen) and the whole grid full screen on its screen; Escape or the menu
// leave it, and closing it then is refused.
#include <QWidget>

class KvWidgetAction;
class QStackedWidget;
class kvPopMenuWidget;

class KvPlaybackGridBase : public QWidget {
    Q_OBJECT
public:
    enum Action { Play = 0, Stop, Snap, Record, Fisheye, Full, ActionCount };

    explicit KvPlaybackGridBase(QWidget *parent = nullptr);

    void doFullscreen();
    bool isFullScreen() const { return m_bFullScreen; }
    void updateFisheyeState(bool on);
    kvPopMenuWidget *menu() const { return m_pMenu; }
    KvWidgetAction *action(int i) const;
    // Enables the actions for the selected window as a right click does.
    virtual void prepareMenu() = 0;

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
    // A close outside full screen asks first; yes logs the devices out and
    // lets it go on.
    virtual bool closeAllowed();
    void showRecordState(bool recording);
    // Play, stop, record and snapshot (with the rights), disabled together.
    void disableWindowActions();

    KvWidgetAction *m_actions[ActionCount] = {};
    kvPopMenuWidget *m_pMenu = nullptr;
    bool m_bFullScreen = false;

private:
    QStackedWidget *m_pHome = nullptr;
};
