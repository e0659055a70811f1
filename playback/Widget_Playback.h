#pragma once
// The playback tab (page 1): a frame whose tab widget holds the search pages
// (the basic page; the smart, picture, tag, event and backup pages), each in
// a tab page of its own; the waiting dialog and the 30 s search time-out of
// the pages' searches.
#include "kvBackupInputs.h"
#include "kvPlaybackTypes.h"

#include "recordInfo.h"

#include <QMap>
#include <QMultiMap>
#include <QFrame>

class QTabWidget;
class QTimer;
class DeviceIteminfo;
class kvChannelData;
class kvGroupData;
class KvLocalRecordFileInfo;
class kvPlayVideoBackupWidget;
class widget_basic_playback;
class Widget_Playback_Smart;
class Widget_Playback_Image;
class Widget_Event_Playback;
class widget_tag_playback;

class Widget_Playback : public QFrame {
    Q_OBJECT
public:
    explicit Widget_Playback(QWidget *parent = nullptr);
    ~Widget_Playback() override;

    // The tabs of the search pages; the page tells its tabs by their texts.
    QTabWidget *tabWidget() const { return m_tabs; }
    widget_basic_playback *basicPage() const { return m_basic; }
    kvPlayVideoBackupWidget *backupPage() const { return m_backup; }
    Widget_Playback_Smart *smartPage() const { return m_smart; }
    // The picture, tag and event pages are null when logged in to one
    // device directly (those tabs are not offered).
    Widget_Playback_Image *imagePage() const { return m_image; }
    Widget_Event_Playback *eventPage() const { return m_event; }
    widget_tag_playback *tagPage() const { return m_tag; }
    // Makes the tab current that holds the search page.
    void showPage(QWidget *page);
    bool isSearchTimerActive() const;
    // The smart-search tab is shown: the page cannot be dragged to another window.
    bool isSmartSearch() const;
    // The page switcher's notice of a page or playback change: the smart
    // video stops.
    void updateSmartWidgetSate();
    // The main window closes: the basic page's full-screen grid closes.
    void closeVideos();
    // The basic, picture or event page named (the current tab's text when
    // empty) repeats its search by month.
    void LocalMonthSearch(QString name);
    // A device logged out: its channels checked in the basic list are
    // unchecked and the basic calendar is searched again without them.
    void searchRecFilesByMonth(DeviceIteminfo *device);
    // Face-event recordings to back up: shown on the backup tab.
    void addFaceRecordBackup(DeviceIteminfo *device, QList<_KvFaceRecordTimeInfo> spans, bool encrypt);

signals:
    // Smart playback started (true) or ended; the alarm bar follows it.
    void smartPlayBackSig(bool running);

public slots:
    // Record files chosen on the basic page go to the backup page's tasks.
    void addRemotePlaybackBackupByFile(kvChannelData *channel, QMap<QString, _recfile_info_t> files, void *session,
                                       bool encrypt);
    // Records saved on the event page go to the backup page's tasks.
    void addEventPlaybackBackup(QMultiMap<kvChannelData *, recordInfo> records, bool remote, bool encrypt);
    void addRemotePlaybackBackupByTime(QMap<QString, KvDownload_Cut> cuts, bool encrypt);
    void addLocalPlayBackBackupByFile(kvChannelData *channel, QMap<QString, KvLocalRecordFileInfo *> files);
    // The one waiting dialog of the client, over the page, while a page
    // searches (at most 30 s; a second request does not extend it).
    void StartWaitForDialg();
    void StopWaitForDialg();
    void curPageChange(int index);
    void stopAllPlayBack(bool stop);
    // The main window hides (close true) or shows the page again.
    void openOrCloseSoundForPageChange(bool close);
    // The window that holds the page moved: the smart page's floating
    // selector follows it (nothing floats until the smart page exists).
    void windowBaseMoveRes();
    // A device group to play back (the live tree's playback entry): the
    // basic tab is shown and opens the group as if it had been dropped on it.
    void openDragDevResp(kvGroupData *group);

private slots:
    // No page ended its search within 30 s: the current page's time-out
    // action, then the dialog closes.
    void searchTimeOut();

private:
    // The page's tabs are told by their texts: in device-login mode some are missing.
    bool tabIs(int index, int textId) const;

    QTabWidget *m_tabs = nullptr;
    widget_basic_playback *m_basic = nullptr;
    kvPlayVideoBackupWidget *m_backup = nullptr;
    Widget_Playback_Smart *m_smart = nullptr;
    Widget_Playback_Image *m_image = nullptr;
    Widget_Event_Playback *m_event = nullptr;
    widget_tag_playback *m_tag = nullptr;
    QTimer *m_searchTimer = nullptr;
};
