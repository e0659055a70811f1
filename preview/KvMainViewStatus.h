#pragma once
// The saved state of one live view page's grid, as the window status file
// keeps it: the page fills the layout index, its grid the rest.
#include <QList>
#include <QtGlobal>

// One grid window that held a channel.
struct StreamStatus {
    qint64 groupChannelID = 0;
    int videoIndex = 0;
    int isCurSelected = 0;
    int isSoundOn = 0;
};

struct MainViewStatus {
    bool isFullScreen = false;
    int screenIndex = 0;
    int screenBeginIndex = 0;
    int isScreenEnlarge = 0;
    int autoSwitchInterval = 0;
    int autoSwitchIndependent = 0;
    int autoSwitchIsOn = 0;
    QList<StreamStatus> streams;
};
