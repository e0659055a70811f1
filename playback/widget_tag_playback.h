#pragma once
// The tag tab of the playback tab page: the tags (named moments) one device
// keeps with its recordings in a date-time span, optionally by keyword,
// listed in a table; the days with tags marked in the two calendars; tags
// renamed and deleted on the device; the recording around a tag played. The
// page talks to the device over its HTTP interface only.
#include "kvBackupInputs.h"
#include "tagInfoModel.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class Dialog_Base;
class KvDateTimeEdit;
class KvTagdelegate;
class KvTreeView;
class QPushButton;
class QResizeEvent;
class QTableView;
class kvBaseLineEdit;
class kvChannelData;
class kvTreeModelProxy;

class widget_tag_playback : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchType = 138;
    static constexpr int kRenameType = 140;
    static constexpr int kDeleteType = 141;
    static constexpr int kMonthType = 145;
    static constexpr int kPlayMarginSeconds = 600;
    // The playback dialog that runs, or null.
    static Dialog_Base *playbackDialog() { return s_PlaybackDialog; }

    explicit widget_tag_playback(QWidget *parent = nullptr);
    ~widget_tag_playback() override;

    // The channel number of a tag: "chNum" when present, else the number in
    // the channel text ("IP_CH12" is 11, "CH1" is 0; nothing readable is 0).
    static int tagChannelNumber(const QString &channelText, const QJsonValue &chNum);
    // A reply counts only with status 0 and "result" exactly "success".
    static bool replyCounts(const QJsonObject &reply, int status);
    // The days of `month` whose "is_has_rec" element is 1.
    static QList<QDate> monthDays(const QJsonObject &reply, const QDate &month);
    // The play span around a tag: 600 s either side, within its day.
    static QPair<QDateTime, QDateTime> playSpan(const QDateTime &tag);

    // Where the checked channels come from: the tag check boxes of the
    // device tree unless another list is given.
    void setCheckedChannelSource(std::function<QList<kvChannelData *>()> source) { m_channelSource = std::move(source); }
    // Asks the operator for a tag's new name; false when cancelled. Without
    // one, the tag editor asks.
    using RenameAsker = std::function<bool(const tagDevInfo_ &tag, QString *name)>;
    void setRenameAsker(RenameAsker asker) { m_renameAsker = std::move(asker); }

    tagInfoModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    KvDateTimeEdit *startField() const { return m_pDateStart; }
    KvDateTimeEdit *endField() const { return m_pDateEnd; }
    kvBaseLineEdit *keywordField() const { return m_pLinekeyword; }
    kvBaseLineEdit *filterField() const { return m_TagFilter; }
    // The channel tree whose tag check boxes choose the device and channels.
    KvTreeView *treeView() const { return m_pTagTreeView; }
    DeviceIteminfo *tagDevice() const { return m_device; }

signals:
    void tagStartDialog();
    void tagStopDialog();
    // A tag to play in the pop-up playback window: its channel, the tag's
    // moment and the span to search.
    void playTagSig(kvChannelData *channel, QDateTime tag, QDateTime from, QDateTime to);
    // The span cut from a played tag, for the backup page.
    void SendTagBackupByTimeSig(QMap<QString, KvDownload_Cut> cuts, bool encrypt);

public slots:
    void searchRecFilesByDay();
    void searchTagCalendarRecbyMonth(QDate date, QObject *field, int callIndex);
    void AnalyseTagInfo(int messageType, QJsonObject reply, int status);
    void AnalyseTagMonthStartDate(int messageType, QJsonObject reply, int status, qlonglong param);
    void AnalyseTagMonthEndDate(int messageType, QJsonObject reply, int status, qlonglong param);
    void OperateRes(int row, int operation);
    void devConnectStatusChangedSlot(quint64 deviceId);
    void FilterTagOrg();
    void onTagDoubleClicked(const QModelIndex &index);
    void openFisheyeVideo(bool ok);
    void downLoadVideo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The columns keep their set widths; the last one takes the rest.
    void resizeEvent(QResizeEvent *event) override;

private:
    // Closes and frees the playback dialog that still runs.
    static void closePlaybackDialog();
    QList<kvChannelData *> checkedChannels() const;
    DeviceIteminfo *selectedDevice(const QList<kvChannelData *> &channels) const;
    kvChannelData *channelOf(const tagDevInfo_ &tag) const;
    void monthAnalysis(const QJsonObject &reply, int status, qlonglong param, KvDateTimeEdit *field);
    // The month requests of this page still waiting for their answer: every
    // analyser sees every answer of the device, and only a block listed here
    // is read (another analyser may have freed it already).
    QSet<const void *> m_monthParams;
    void connectDevice(DeviceIteminfo *device);
    void message(int id) const;
    static bool askTagName(QWidget *parent, const tagDevInfo_ &tag, QString *name);
    void playTag(kvChannelData *channel, DeviceIteminfo *device, int row, const QDateTime &tag);
    void runPlaybackDialog(QWidget *window);
    // The pop-up playback window while it runs.
    static Dialog_Base *s_PlaybackDialog;

    kvBaseLineEdit *m_TagFilter = nullptr;
    KvTreeView *m_pTagTreeView = nullptr;
    kvTreeModelProxy *m_pTagProxy = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    kvBaseLineEdit *m_pLinekeyword = nullptr;
    QPushButton *m_pBtnSearchTag = nullptr;
    QTableView *m_table = nullptr;
    tagInfoModel *m_model = nullptr;
    KvTagdelegate *m_delegate = nullptr;

    QPointer<DeviceIteminfo> m_device;
    QList<tagDevInfo_> m_tags;
    int m_pendingIndex = -1;
    QString m_newName;
    bool m_hoverReset = false;
    // A Persian calendar month spans two Gregorian months: the answer for the
    // shown month asks for the month before as well.
    bool m_persianMonths = false;
    std::function<QList<kvChannelData *>()> m_channelSource;
    RenameAsker m_renameAsker;
};
