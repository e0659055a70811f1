#pragma once
// The playback tab (page 1): the search pages as tabs (the basic page; the
// smart, picture, tag, event and backup pages), the
// waiting dialog and the 30 s search time-out of the pages' searches.
#include "kvPlaybackTypes.h"

#include "recordInfo.h"

#include <QMap>
#include <QMultiMap>
#include <QTabWidget>

class QTimer;
class kvChannelData;
class kvPlayVideoBackupWidget;
class widget_basic_playback;
class Widget_Playback_Smart;
class Widget_Playback_Image;
class Widget_Event_Playback;
class widget_tag_playback;

class Widget_Playback : public QTabWidget {
    Q_OBJECT
public:
    explicit Widget_Playback(QWidget *parent = nullptr);
    ~Widget_Playback() override;

    widget_basic_playback *basicPage() const { return m_basic; }
    kvPlayVideoBackupWidget *backupPage() const { return m_backup; }
    Widget_Playback_Smart *smartPage() const { return m_smart; }
    // Null when logged in to one device directly (no picture tab).
    Widget_Playback_Image *imagePage() const { return m_image; }
    Widget_Event_Playback *eventPage() const { return m_event; }
    widget_tag_playback *tagPage() const { return m_tag; }
    bool isSearchTimerActive() const;
    // The smart-search tab is shown: the page cannot be dragged to another window.
    bool isSmartSearch() const;

signals:
    // Smart playback started (true) or ended; the alarm bar follows it.
    void smartPlayBackSig(bool running);

public slots:
    // Record files chosen on the basic page go to the backup page's tasks.
    void addRemotePlaybackBackupByFile(kvChannelData *channel, QMap<QString, _recfile_info_t> files, void *session,
                                       bool encrypt);
    // Records saved on the event page go to the backup page's tasks.
    void addEventPlaybackBackup(QMultiMap<kvChannelData *, recordInfo> records, bool remote, bool encrypt);
    void StartWaitForDialg();
    void StopWaitForDialg();
    void stopAllPlayBack(bool stop);
    // The main window hides (close true) or shows the page again.
    void openOrCloseSoundForPageChange(bool close);
    // The window that holds the page moved: the smart page's floating
    // selector follows it (nothing floats until the smart page exists).
    void windowBaseMoveRes();

private:
    void onTabChanged(int index);
    void onSearchTimeOut();

    widget_basic_playback *m_basic = nullptr;
    kvPlayVideoBackupWidget *m_backup = nullptr;
    Widget_Playback_Smart *m_smart = nullptr;
    Widget_Playback_Image *m_image = nullptr;
    Widget_Event_Playback *m_event = nullptr;
    widget_tag_playback *m_tag = nullptr;
    QTimer *m_searchTimer = nullptr;
    int m_lastTab = 0;
};
