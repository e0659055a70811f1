#pragma once
// The still picture of an event (a captured face, an attendance punch) that
// plays, on request, the device's recording around the event in the same
// place: a record search by day of the channel and span, then a remote
// playback session of that span. Face mode widens the event by 5 s either
// side; attendance mode searches at least 30 s from the begin and plays
// the exact event span (at least 10 s). Hosts embed one instance.
#include <QDateTime>
#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QWidget>

class KvClientSvgPushBtn;
class KvSessionWait;
class KvVolumeWidget;
class QFrame;
class KvFacePicWidget;
class QLabel;
class QTimer;
class devBase;
class kvChannelData;

class Widget_Video;
class KvFacePlaybackWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFaceMarginSeconds = 5;
    static constexpr int kAttendanceSearchSeconds = 30;
    static constexpr int kAttendanceMinPlaySeconds = 10;
    static constexpr int kRelayLimitMs = 300000;
    static constexpr int kRelayIdMaxLength = 19;
    static constexpr int kNormalSpeed = 5;

    explicit KvFacePlaybackWidget(QWidget *parent = nullptr);
    ~KvFacePlaybackWidget() override;

    // One record search of this widget (owned until the search ends).
    struct Search {
        quint64 deviceId = 0;
    };

    // The event's span as searched and played.
    static QPair<QDateTime, QDateTime> faceSpan(const QDateTime &begin, const QDateTime &end);
    static QDateTime attendanceSearchEnd(const QDateTime &begin, const QDateTime &end);
    static QDateTime attendancePlayEnd(const QDateTime &begin, const QDateTime &end);
    // Whether an address or P2P identifier falls under the relay playback limit.
    static bool relayLimited(const QString &identifier);
    // The "operation type" and the speed label of a step (1 to 9, 5 normal).
    static QString speedOperation(int step);
    static QString speedLabel(int step);

    void setPlaybackParam(kvChannelData *channel, const QDateTime &begin, const QDateTime &end,
                          const QByteArray &picture);
    void setAttendancePlaybackParam(kvChannelData *channel, const QDateTime &begin, const QDateTime &end,
                                    bool attendance);
    void SetFrameCtrFacePBVisible(bool visible);
    void SetCurrentPlayTime(const QDateTime &t);
    // The device's play time and the recorded span, on the device's wall
    // clock as local time (the same basis as the requested span).
    QDateTime GetCurrentPlayTime() const;
    void GetFileTime(QDateTime &begin, QDateTime &end) const;
    bool pause(const QString &mode);
    int setSpeedOrder();
    void isAttendancePlayback();

    QDateTime m_attendBeginTime;
    QDateTime m_attendEndTime;
    void *m_pSession = nullptr;
    devBase *m_pDev = nullptr;
    KvSessionWait *m_sessionWait = nullptr;

    // For the hosts and tests.
    bool isPlaying() const { return m_bPlaying; }
    bool isPaused() const { return m_bPaused; }
    int speedStep() const { return m_nSpeed; }
    QDateTime beginTime() const { return m_beginTime; }
    QDateTime endTime() const { return m_endTime; }
    QString fileBeginText() const { return m_fileBeginTime; }
    QString fileEndText() const { return m_fileEndTime; }
    int pendingSearches() const { return m_searchMap.size(); }
    QTimer *limitTimer() const { return m_pLimitTimer; }
    QLabel *speedLabelWidget() const { return m_pLabSpeed; }
    QFrame *controlBar() const { return m_pFrameCtrFacePB; }
    KvFacePicWidget *pictureArea() const { return m_pWidgetPic; }
    Widget_Video *videoArea() const { return m_pWidgetVideo; }
    KvClientSvgPushBtn *playButton() const { return m_pBtnPlay; }
    KvClientSvgPushBtn *stopButton() const { return m_pBtnStop; }
    KvClientSvgPushBtn *soundButton() const { return m_pBtnSound; }
    KvVolumeWidget *volumePopup() const { return m_pVolumePop; }
    // The draw callback of the playback session (a player thread): a play
    // reset request of the player reaches recvfacevideomsg on the GUI thread.
    static void faceDrawCallback(void *info, void *user);
    void setFileTimes(const QString &begin, const QString &end)
    {
        m_fileBeginTime = begin;
        m_fileEndTime = end;
    }

signals:
    void OnFullScreenReq();
    void UpdateTotalTimeSignal();
    void NoVideoFileSignal();
    void FilePlayEndSignal();
    void OnStopPlaySignal();
    void openOrCloseSoundSig();
    // The player's message code (emitted on a player thread).
    void sendfacevideomsg(unsigned char msg);

public slots:
    void OnPlayBtnClick();
    void OnStopBtnClick();
    void OnPauseBtnClick();
    void OnSlowBtnClick();
    void OnFastBtnClick();
    void OnSingleBtnClick();
    void OnSoundBtnClick();
    void setVolumeResp(int value);
    void setSoundResp(bool open);
    void searchRecFile();
    void stopPlayBackStream(quint64 devId, qint32 chno);
    // Code 2: the player asks for a play reset of the session.
    void recvfacevideomsg(unsigned char msg);

protected:
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The device's new session is logged in: the clip plays again on it.
    void playOnNewSession();
    void buildForm();
    void buildVolumePopup();
    void setSoundButtonImage(bool open);
    void setDevice(kvChannelData *channel);
    QString streamType() const;
    QJsonObject playRequest(const QString &stream, const QDateTime &begin, const QDateTime &end) const;
    bool startSession(const QJsonObject &request);
    void onSearchItem(Search *search, const QByteArray &text);
    void onStatus(const QByteArray &text);
    void onLimitTimeout();
    void stepSpeed(int next, int fallback);
    void setTransportEnabled(bool playing);
    void message(int id) const;

    KvFacePicWidget *m_pWidgetPic = nullptr;
    Widget_Video *m_pWidgetVideo = nullptr;
    QFrame *m_pFrameCtrFacePB = nullptr;
    KvClientSvgPushBtn *m_pBtnSlow = nullptr;
    KvClientSvgPushBtn *m_pBtnPlay = nullptr;
    KvClientSvgPushBtn *m_pBtnPause = nullptr;
    KvClientSvgPushBtn *m_pBtnStop = nullptr;
    KvClientSvgPushBtn *m_pBtnFast = nullptr;
    KvClientSvgPushBtn *m_pBtnSingle = nullptr;
    KvClientSvgPushBtn *m_pBtnSound = nullptr;
    KvClientSvgPushBtn *m_pBtnFullScreen = nullptr;
    QLabel *m_pLabSpeed = nullptr;
    QByteArray m_pictureBytes;

    bool m_bAttendance = false;
    bool m_bFoundRecord = false;
    int m_nSpeed = kNormalSpeed;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    // Opens of the stream that failed in a row (a success starts again).
    int m_openFailures = 0;
    bool m_bSingleFrame = false;
    bool m_bSoundOpen = false;
    QMap<Search *, void *> m_searchMap;
    QPointer<QObject> m_channelGuard;
    kvChannelData *m_pChannel = nullptr;
    QDateTime m_beginTime;
    QDateTime m_endTime;
    QString m_fileBeginTime;
    QString m_fileEndTime;
    // The recordings the search found, each with its "begin time" and "end time".
    QJsonArray m_recordings;
    QTimer *m_pLimitTimer = nullptr;
    KvVolumeWidget *m_pVolumePop = nullptr;
};
