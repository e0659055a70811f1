#pragma once
// The container of the local playback windows: the page lays them out in it;
// it adds the right-click menu of the selected window and shows the whole
// grid full screen (Escape or the menu leave it; closing it then is refused).
#include "kvPlaybackGrid.h"

class Widget_LocalPlayback_Video;

class Widget_LocalPlayback_Videos : public KvPlaybackGridBase {
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Videos(QWidget *parent = nullptr);

    void setCurSelWnd(Widget_LocalPlayback_Video *w) { m_pCurWnd = w; }
    void updateAllBtnState(bool playing);
    void setCurPlayMode(bool sync) { m_bSync = sync; }
    void prepareMenu() override;

private:
    void CreateConnection();
    void followRecordState();

    bool m_bSync = false;
    Widget_LocalPlayback_Video *m_pCurWnd = nullptr;
};
