#pragma once
// A self-contained playback window of one channel and one span, opened by
// feature pages to show the recording behind an item they list (an event,
// a tag, a face, a track point). It searches the channel's records for the
// span itself, draws them on its own time control, plays them in its one
// embedded window and drives it from its own control row, with 30-second
// jumps that widen the span up to 600 s from the far end of the item.
#include "KvLocalRecordFileInfo.h"
#include "Widget_DialogBase.h"
#include "kvPlaybackTypes.h"
#include "kvPopupSpan.h"
#include "kv_sdk_wrapper.h"
#include "recordInfo.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPointer>

class KvClientSvgPushBtn;
class Dialog_Base;
class KvFisheyeModeWidget;
class KvVolumeWidget;
class QHBoxLayout;
class QLabel;
class Widget_Playback_CheckBox;
class Widget_Playback_Controlbar;
class Widget_Playback_TimeCtrl;
class Widget_Playback_Video;
class devBase;
class kvChannelData;

class Widget_Playback_Fisheye : public Widget_DialogBase {
    Q_OBJECT
public:
    // Window types: who opens the window and what it shows.
    enum Type : qint64 { TagPane = 0, Item = 1, Event = 2, Tag = 3, FaceSnapshot = 4, FacePlayback = 5 };
    static constexpr int kMainStreamChoice = 1;

    Widget_Playback_Fisheye(QWidget *parent, qint64 type);
    ~Widget_Playback_Fisheye() override;

    void setType(qint64 type);
    // Runs a pop-up playback window modally in a frame titled `title`;
    // `running` names the frame while it runs. When `holder` is given, it is
    // the object `running` lives in: gone after the run, it is not written.
    static void runInDialog(QWidget *content, const QString &title, QWidget *parent, Dialog_Base **running,
                            QObject *holder = nullptr);
    // The outcome of a pop-up window's first search: one that found nothing
    // goes unseen, one that found something runs (titled with its own title
    // when `title` is empty).
    static void runWhenFound(Widget_Playback_Fisheye *window, bool ok, const QString &title, QWidget *parent,
                             Dialog_Base **running, QObject *holder = nullptr);
    qint64 type() const { return m_type; }
    void setTagCurTime(const QDateTime &begin, const QDateTime &end);
    const kvpopup::Span &span() const { return m_span; }
    void searchRecFile(kvChannelData *channel, int index, const QDateTime &begin, const QDateTime &end, int stream);
    // Plays one known record of the channel between begin and end without a
    // search; a local file, when given, is what the window plays locally.
    void setPlayInfo(kvChannelData *channel, const recordInfo &record, const QDateTime &begin, const QDateTime &end,
                     const KvLocalRecordFileInfo *localFile);
    // Plays a list of local record files with the given play request.
    void setStartRecoedInfo(const QString &begin, const QString &end, const QString &streamType, quint64 recordType,
                            const QJsonArray &recordTypeEx, const QList<KvLocalRecordFileInfo> &files);
    const recordInfo &playInfo() const { return m_recordInfo; }
    void SetPBChannel(kvChannelData *channel, int index, bool restoreSound);
    void setCurPlayTime(const QTime &time);
    void SetDisableLayout();
    void ResetAllRocord();
    void RemoveTagBtn();
    QString getTitleName() const;
    void *getPlayID() const;
    int StringToInt() const;
    QList<_recfile_info_t> *getAllRecFiles();
    // The record files of the embedded window's own bar.
    QList<_recfile_info_t> *getAllSeleteFiles();
    // true: the embedded window plays device recordings, false: workstation
    // record files.
    void setPlayMode(bool remote);
    // A window record of another time control, shown on the embedded window's bar.
    void SetRecordFile(_WndInfo *info);
    void setFisheyeMode(kvFISHEYE_COMB_TYPE_E mode);
    // Whether the embedded window gives the sound back when it is closed.
    bool getPreSound() const;
    const QList<_recfile_info_t> &foundFiles() const { return m_found; }
    int runningSearches() const { return m_searches.size(); }
    QString streamType() const { return m_streamType; }
    void setPlayOrPauseState(unsigned char playing);
    bool showsPaused() const;
    void updateSpeed(unsigned int code);
    QString speedPicture() const { return m_speedPicture; }

    // A found file kept on the searched day: false when it does not end on
    // that day or lies outside the searched times; else its times are held
    // within them and its size scaled to the part kept.
    bool compareTheRecFileTime(RecordDetailRsp *detail) const;
    // A file's times clipped to the clip span: false when it lies outside.
    bool setTagPlayTime(QDateTime &begin, QDateTime &end) const;
    // Puts the found files on the time control again after the clip span
    // changed; the argument is not used.
    void reChangeTime(bool unused = false);
    static DateTime getDatetime(const QDateTime &time);
    // The colour of a record's bar by its record-type names, by its record
    // type and new types, or (setting the bar's record type as well) by the
    // type of a workstation recording.
    static QColor getRecordFileFillColorString(const QString &names);
    static QColor getRecordFileFillColor(int type, const unsigned *newTypes);
    static void getLocalRecordFillColor(int localType, _recfile_info_t &file);

    Widget_Playback_Video *video() const { return m_video; }
    KvFisheyeModeWidget *picker() const { return m_picker; }
    Dialog_Base *pickerDialog() const { return m_pickerDialog; }
    Widget_Playback_TimeCtrl *timeControl() const { return m_timeCtrl; }
    Widget_Playback_Controlbar *controlBar() const { return m_ctrlBar; }
    KvVolumeWidget *volumePopup() const { return m_volume; }
    KvClientSvgPushBtn *button(const QString &name) const;
    Widget_Playback_CheckBox *legendLine(const QString &name) const;

signals:
    void restoreRequest();
    void getRecSuccess(bool success);
    void openOrCloseSoundSig();
    void sendDownloadSig();

public slots:
    void setVolumeResp(int value);
    void setSoundResp(bool open);
    void openFisheye();
    void StopWaitForDialg();
    void playOrPause();
    void changeMinus30();
    void changeAdd30();
    void onBtnFisheyeClicked();
    // Shows or hides the fisheye picker; placed once, on its first showing.
    void setFishDialog(bool show);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct SearchContext;

    void buildForm();
    void InitWindows();
    void CreateConnection();
    KvClientSvgPushBtn *addButton(QHBoxLayout *row, const char *name, const char *picture, int tip);
    void setPicture(KvClientSvgPushBtn *b, const QString &picture);
    void onResult(SearchContext *context, const QByteArray &text);
    void onSearchEnd();
    bool placeFile(_recfile_info_t file, int windowIndex);
    bool jumpBack(const QTime &current);
    bool jumpForward(const QTime &current, int margin);
    void set30Enabled(bool on);
    void stopPlay();
    void speedStep(int which);
    void toggleVolume();
    void restoreSound();
    void endCutOut();
    bool mayRecord() const;
    QTime currentPlayTime() const;

    qint64 m_type = Item;
    int m_finished = 0;
    devBase *m_dev = nullptr;
    QDateTime m_searchBegin;
    QDateTime m_searchEnd;
    QTime m_searchBeginTime;
    QMap<SearchContext *, void *> m_searches;
    kvChannelData *m_channel = nullptr;
    unsigned m_fisheyeMode = 0;
    QString m_streamType;
    int m_stream = 0;
    kvpopup::Span m_span;
    QList<_recfile_info_t> m_found;
    recordInfo m_recordInfo;
    QString m_speedPicture;

    QWidget *m_side = nullptr;
    QHBoxLayout *m_top = nullptr;
    KvFisheyeModeWidget *m_formPicker = nullptr;
    QWidget *m_ptz = nullptr;
    Widget_Playback_Video *m_video = nullptr;
    QWidget *m_controlRow = nullptr;
    Widget_Playback_TimeCtrl *m_timeCtrl = nullptr;
    QHash<QString, KvClientSvgPushBtn *> m_buttons;
    QHash<QString, Widget_Playback_CheckBox *> m_legend;
    QLabel *m_speedLabel = nullptr;
    KvVolumeWidget *m_volume = nullptr;
    Widget_Playback_Controlbar *m_ctrlBar = nullptr;
    KvFisheyeModeWidget *m_picker = nullptr;
    // The framed dialog that hosts the pop-up picker.
    Dialog_Base *m_pickerDialog = nullptr;
    bool m_pickerPlaced = false;
};
