/*
 * Drives the right-click menu of the playback grid: its actions are passed on to the selected
 * window, and their enabled state is read back from that window's flags. The page names the
 * selected window through setCurSelWnd(), and until then the actions do nothing. prepareMenu()
 * works out the state afresh from playback, user rights and sync mode.
 */
#include "Widget_LocalPlayback_Videos.h"

#include "KvAppSettings.h"
#include "KvChannelRightCheck.h"
#include "KvWidgetAction.h"
#include "Widget_LocalPlayback_Video.h"

#include <QGridLayout>

Widget_LocalPlayback_Videos::Widget_LocalPlayback_Videos(QWidget *parent) : KvPlaybackGridBase(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    if (const KvAppSettings *settings = KvAppSettings::instance(); settings && !settings->isFisheyeSupported())
        m_actions[Fisheye]->setVisible(false);
    CreateConnection();
}

void Widget_LocalPlayback_Videos::CreateConnection()
{
    // The handlers look up m_pCurWnd when triggered, so one connection serves whichever window is
    // selected then.
    connect(m_actions[Play], &QAction::triggered, this, [this] {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->play(false);
        // Reads the flag after play(), so the buttons follow what the window really did.
        updateAllBtnState(m_pCurWnd->m_bPlaying);
        emit onVideoPlayStateChange(true);
    });
    connect(m_actions[Stop], &QAction::triggered, this, [this] {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->stop();
        updateAllBtnState(m_pCurWnd->m_bPlaying);
        emit onVideoPlayStateChange(false);
    });
    connect(m_actions[Snap], &QAction::triggered, this, [this] {
        if (m_pCurWnd)
            m_pCurWnd->capture();
    });
    connect(m_actions[Record], &QAction::triggered, this, [this] {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->record();
        // record() may start, end or be refused, so the shown state is taken from the window.
        followRecordState();
    });
    connect(m_actions[Fisheye], &QAction::triggered, this, [this] {
        if (m_pCurWnd)
            emit openFisheyeRequest();
    });
}

void Widget_LocalPlayback_Videos::followRecordState() { showRecordState(m_pCurWnd && m_pCurWnd->m_bRecording); }

void Widget_LocalPlayback_Videos::updateAllBtnState(bool playing)
{
    m_actions[Play]->setEnabled(!playing);
    for (int i : {Stop, Snap, Record})
        m_actions[i]->setEnabled(playing);
    // Fisheye is also kept off while the grid is full screen.
    m_actions[Fisheye]->setEnabled(playing && !m_bFullScreen);
}

void Widget_LocalPlayback_Videos::prepareMenu()
{
    // Without a window, a channel and at least one file there is nothing to act on.
    if (m_pCurWnd && m_pCurWnd->getChannel() && m_pCurWnd->getRecFileCount() > 0) {
        const bool playing = m_pCurWnd->m_bPlaying;
        updateAllBtnState(playing);
        followRecordState();
        kvChannelData *channel = m_pCurWnd->getChannel();
        // These lines narrow what updateAllBtnState() enabled, so they must follow it: a playing
        // window still needs the user's right on this channel.
        m_actions[Snap]->setEnabled(playing && kvChannelAllowed(KvCurUserRight::ChannelRight::Capture, channel));
        m_actions[Record]->setEnabled(playing && kvChannelAllowed(KvCurUserRight::ChannelRight::Record, channel));
        // In sync mode a single window cannot be started or stopped from the menu; capture and
        // record stay as set above.
        if (m_bSync) {
            m_actions[Play]->setEnabled(false);
            m_actions[Stop]->setEnabled(false);
        }
    } else {
        disableWindowActions();
    }
}
