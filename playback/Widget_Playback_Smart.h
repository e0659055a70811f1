#pragma once
// The smart playback page: one channel's recordings of a day, first over
// the whole picture, then with motion inside the cells the operator marks
// on the playing picture (the motion-area selector of its one window).
#include "Widget_Playback_Video.h"

#include <QDate>
#include <QMap>
#include <QVector>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class KvCalendar;
class QCheckBox;
class QVBoxLayout;
class KvClientSvgPushBtn;
class KvTreeView;
class kvBaseLineEdit;
class kvTreeModelProxy;
class KvVolumeWidget;
class QPushButton;
class Widget_Playback_Controlbar;
class Widget_Playback_SearchConfig;
class Widget_Playback_PlayControl;
class Widget_Playback_TimeCtrl;
class Widget_Playback_Videos;
class kvChannelData;
class kvGroupData;

class Widget_Playback_Smart : public QWidget, public KvIndexObject {
    Q_OBJECT
public:
    enum { MonthSearch = 0, ButtonDaySearch = 1, DropDaySearch = 2 };
    static constexpr int kRegionWords = 18;
    // The fill colour of every smart hit.
    static constexpr QRgb kHitColour = 0xff0055ffu;

    explicit Widget_Playback_Smart(QWidget *parent = nullptr);
    ~Widget_Playback_Smart() override;

    // Where the smart-checked channels come from: the device tree's smart
    // checks unless another list is given (null restores the tree).
    void setCheckedChannelSource(std::function<QList<kvChannelData *>()> source) { m_source = std::move(source); }
    // Where the channels of a dropped group or device come from: the device
    // tree unless another source is given.
    void setGroupChannelSource(std::function<QList<kvChannelData *>(kvGroupData *)> source)
    {
        m_groupSource = std::move(source);
    }

    Widget_Playback_Video *window() const { return m_window; }
    Widget_Playback_Videos *videoGrid() const { return m_videos; }
    Widget_Playback_TimeCtrl *timeControl() const { return m_timeCtrl; }
    KvCalendar *calendar() const { return m_calendar; }
    Widget_Playback_SearchConfig *options() const { return m_option; }
    QPushButton *searchButton() const { return m_btnSearch; }
    QPushButton *searchOptionsButton() const { return m_btnSearchConfig; }
    KvVolumeWidget *volumePopup() const { return m_volume; }
    Widget_Playback_PlayControl *speedPopup() const { return m_speedBar; }
    KvClientSvgPushBtn *button(const QString &name) const;
    kvBaseLineEdit *filterField() const { return m_filter; }
    KvTreeView *treeView() const { return m_tree; }
    int outstandingSearches() const { return m_searches.size(); }
    int searchKind() const { return m_searchKind; }
    int playState() const { return m_playState; }

    bool search(kvChannelData *channel, int wndIndex, bool wholePicture);
    bool searchRecFilesByMonth(kvChannelData *channel);

signals:
    void smartStartDialog();
    void smartStopDialog();
    // Smart playback started (true) or stopped.
    void smartPlayBackSig(bool running);

public slots:
    void searchRecFilesByDay();
    void SmartSearchOperation();
    void searchCalendarRecFilesByMonth();
    void StopWaitForDialg();
    void searchTimeOut() { StopWaitForDialg(); }
    void clearSearchParam();
    void playOrPause();
    void stopVideo();
    void setControlBtnEnable(bool enable);
    void moveSmartWidget();
    void searchResponseByDrag(kvChannelData *channel, QWidget *target = nullptr, bool single = false);
    // Device-login mode: check boxes of the login device's channels take the
    // tree's place; one of them may be checked.
    void addDevLoginChannels(DeviceIteminfo *device = nullptr);
    kvChannelData *getDevLoginChannel(int index) const;
    QList<kvChannelData *> getDevLoginCkChannel() const;
    void devChStateChange(QCheckBox *box);
    const QVector<QCheckBox *> &channelBoxes() const { return m_channelBoxes; }
    // A group or device dropped on the window.
    void openDragDevResp(kvGroupData *group);
    void openCurDevChannels(const QList<kvChannelData *> &channels);
    // A smart check changed in the tree: the marks follow the checked channel.
    void UpdataSmartPlaybackRes(kvChannelData *channel);
    // The tree: the filter text shows matching rows, a double click opens
    // or closes a group or device.
    void FilterOrg();
    void onTreeViewDoubleClicked(const QModelIndex &index);
    // The window's speed changed (a step, the end of a single frame).
    void updateSpeed(quint32 code);

protected:
    void customEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Search;
    QList<kvChannelData *> checkedChannels() const;
    std::function<QList<kvChannelData *>(kvGroupData *)> m_groupSource;
    DeviceIteminfo *m_loginDevice = nullptr;
    QVector<QCheckBox *> m_channelBoxes;
    bool m_checkBoxMode = false;
    QVBoxLayout *m_paneLayout = nullptr;
    bool searchMonth(DeviceIteminfo *device, kvChannelData *channel, int callIndex);
    void areaOperation(bool search);
    void onDayAnswer(Search *record, const QByteArray &text);
    void onMonthAnswer(Search *record, const QByteArray &text);
    void answered();
    void message(int id) const;
    void setPlayOrPauseState(bool showPause, int state);
    void normalPlayVideo();
    void updateSpeedIcon(int code);
    void leaveSnapshotMode();

    std::function<QList<kvChannelData *>()> m_source;
    Widget_Playback_Video *m_window = nullptr;
    Widget_Playback_Videos *m_videos = nullptr;
    KvTreeView *m_tree = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    kvBaseLineEdit *m_filter = nullptr;
    Widget_Playback_TimeCtrl *m_timeCtrl = nullptr;
    Widget_Playback_Controlbar *m_ctrlBar = nullptr;
    KvCalendar *m_calendar = nullptr;
    Widget_Playback_SearchConfig *m_option = nullptr;
    QPushButton *m_btnSearch = nullptr;
    QPushButton *m_btnSearchConfig = nullptr;
    KvVolumeWidget *m_volume = nullptr;
    Widget_Playback_PlayControl *m_speedBar = nullptr;
    QMap<QString, KvClientSvgPushBtn *> m_buttons;
    QMap<Search *, void *> m_searches;
    // Records of cleared searches, freed only after later ones.
    QList<Search *> m_retired;
    QVector<QDate> m_dayMarks;
    int m_searchKind = MonthSearch;
    int m_sent = 0;
    int m_answered = 0;
    int m_playState = 0;
    bool m_playAfterSearch = false;
    // A Persian calendar month spans two Gregorian months: each month
    // search asks for the month before as well.
    bool m_persianMonths = false;
    uint m_recordMask = 0;
    QString m_spanBegin;
    QString m_spanEnd;
};
