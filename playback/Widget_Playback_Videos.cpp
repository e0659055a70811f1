/*
 * Connects the right-click menu of a grid of playback windows to whichever window is currently
 * selected. The page sets that window and the play mode; the menu actions then call it and read
 * its state back to enable or disable themselves. prepareMenu() works out the whole menu from
 * state, rights and mode, while updateAllBtnState() gives the quick answer after play or stop. The
 * selected window is not owned here and may be null.
 */
#include "Widget_Playback_Videos.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvPreviewEnv.h"
#include "KvWidgetAction.h"
#include "Widget_Playback_Video.h"

#include <QGridLayout>
#include <QKeyEvent>

Widget_Playback_Videos::Widget_Playback_Videos(QWidget *parent) : KvPlaybackGridBase(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_Videos"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NativeWindow);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The selected window is looked up when the action fires, not when it is connected, so one
    // connection serves whichever window is current.
    connect(m_actions[Stop], &QAction::triggered, this, [this] {
        if (!m_selected)
            return;
        m_selected->stop();
        updateAllBtnState(m_selected->isPlaying(), m_selected->isPaused());
        emit onVideoPlayStateChange(false);
    });
    connect(m_actions[Play], &QAction::triggered, this, [this] {
        if (!m_selected)
            return;
        m_selected->play();
        emit setScale(m_selected->getChannel());
        // State is read back from the window instead of taken for granted, so a play that did not
        // start leaves Play enabled.
        updateAllBtnState(m_selected->isPlaying(), m_selected->isPaused());
        emit onVideoPlayStateChange(true);
    });
    connect(m_actions[Record], &QAction::triggered, this, [this] {
        if (!m_selected)
            return;
        m_selected->record();
        showRecordState(m_selected->isRecording());
    });
    connect(m_actions[Snap], &QAction::triggered, this, [this] {
        if (m_selected)
            m_selected->capture();
    });
    connect(m_actions[Fisheye], &QAction::triggered, this, [this] {
        if (m_selected)
            emit openFisheyeRequest();
    });
    // Editions without fisheye functions never offer the picker.
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && !settings->isFisheyeSupported())
        m_actions[Fisheye]->setVisible(false);
    // Back in the page, the current window's smart-search overlay fits its view again.
    connect(this, &KvPlaybackGridBase::exitFullscreen, this, [this] {
        if (m_selected)
            m_selected->moveSmartWidget();
    });
}

QGridLayout *Widget_Playback_Videos::replaceLayout(int spacing)
{
    // A widget holds one layout, so the old one must go before the new one is created. Its windows
    // stay children of the grid but lose their places, and the caller has to add them again.
    delete layout();
    auto *grid = new QGridLayout(this);
    grid->setSpacing(spacing);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

void Widget_Playback_Videos::updateAllBtnState(bool playing, bool paused)
{
    m_actions[Play]->setEnabled(!playing);
    m_actions[Stop]->setEnabled(playing);
    m_actions[Snap]->setEnabled(playing);
    m_actions[Fisheye]->setEnabled(playing && !m_bFullScreen);
    m_actions[Record]->setEnabled(!paused);
}

void Widget_Playback_Videos::prepareMenu()
{
    kvChannelData *channel = m_selected ? m_selected->getChannel() : nullptr;
    // A null selection gives a null channel, so the first test also protects the call on
    // m_selected.
    if (!channel || !m_selected->keepsChannel()) {
        disableWindowActions();
        m_actions[Full]->setEnabled(false);
        return;
    }
    const bool playing = m_selected->isPlaying();
    const bool paused = m_selected->isPaused();
    // Order matters: this sets the basic states, and the steps after it narrow them by rights,
    // synchronous play and smart mode. Run later, it would switch Snap or Fisheye back on.
    updateAllBtnState(playing, paused);
    showRecordState(m_selected->isRecording());
    m_actions[Snap]->setEnabled(playing && KvPreviewEnv::hasRight(KvPreviewEnv::Capture, channel));
    m_actions[Record]->setEnabled(playing && !paused &&
                                  KvPreviewEnv::hasRight(KvPreviewEnv::Record, channel));
    if (m_synchronous)
        for (int i : {Play, Stop, Fisheye})
            m_actions[i]->setEnabled(false);
    if (m_smart)
        m_actions[Fisheye]->setEnabled(false);
    m_actions[Full]->setEnabled(!m_smart);
}

void Widget_Playback_Videos::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return QWidget::keyPressEvent(event);
    if (isFullScreen())
        doFullscreen();
    // Escape is taken even outside full screen, so it does not travel on to the parent.
    event->accept();
}
