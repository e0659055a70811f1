#pragma once
// Instant playback inside a live cell: the recordings of the last minutes of
// the cell's channel, searched on the device and played over the cell with
// a progress slider over the found recordings only, pause, sound, seeking
// and a return to live view.
#include <QDateTime>
#include <functional>
#include <QList>
#include <QPointer>
#include <QTime>
#include <QWidget>

class KvClientSvgPushBtn;
class QFrame;
class QLabel;
class QMovie;
class QStackedWidget;
class QTimer;
class DeviceIteminfo;
class KvSessionWait;
class Widget_Video;
class devBase;
class kvChannelData;
class kvSlider;

struct RecordSpan {
    QDateTime begin;
    QDateTime end;
    int inWindow = 0;
    qint64 seconds = 0;
};

// The span arithmetic of the progress slider, without a widget.
namespace kvspans {
// Clips the spans that overlap the window to it and marks them; the total
// seconds inside the window.
qint64 clipToWindow(QList<RecordSpan> &spans, const QDateTime &begin, const QDateTime &end);
// Slider value (1..100) of a play time; 0 without recorded time.
int sliderValue(const QList<RecordSpan> &spans, qint64 totalSeconds, const QDateTime &time);
// The play time at a slider position (percent); invalid when none.
QDateTime seekTarget(const QList<RecordSpan> &spans, qint64 totalSeconds, int percent);
} // namespace kvspans

class simpPlayback : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchTickMs = 3000;
    static constexpr int kPlayTickMs = 1000;
    static constexpr int kSearchEndWaitSec = 2;
    static constexpr int kSearchGiveUpSec = 14;
    static constexpr int kMsgNoRight = 180;
    static constexpr int kMsgNoRecord = 152;
    static constexpr int kMsgDevicePlayback = 1038;
    static constexpr int kStatePlaying = 0;
    static constexpr int kStatePaused = 2;
    static constexpr int kStateStopped = 3;

    explicit simpPlayback(QWidget *parent);
    ~simpPlayback() override;

    void startSearch(QFrame *frame, kvChannelData *channel, QDateTime begin, QDateTime end);
    void stopSearch();
    void startPlayback();
    void stopPlayback();
    bool isPlaying(QFrame *frame) const;
    bool chnisPlaying(kvChannelData *channel) const;
    void controlSound();
    void setPlayMode(const QString &mode);
    void ChangeScale(int kind);
    void DisplayScale(int kind);
    void hideCtrls(bool visible);

    // ---- state for tests ----
    void *searchHandle() const { return m_searchHandle; }
    void *playHandle() const { return m_playID; }
    int playState() const { return m_nPlayState; }
    bool isSoundOn() const { return m_bSound; }
    qint64 totalSeconds() const { return m_nTotalSeconds; }
    QList<RecordSpan> spans() const { return m_spans; }
    kvSlider *slider() const { return m_pSlider; }
    KvClientSvgPushBtn *returnButton() const { return m_pBtnReturn; }
    QTimer *timer() const { return m_timer; }
    Widget_Video *videoWidget() const { return m_pVideo; }
    // The clock of the search watchdog (tests drive it); null: the system clock.
    static void setClock(std::function<QTime()> source);
    // The player's draw report of a play session (render thread): its
    // message byte reaches the widget that opened a still registered session.
    static void playbackDrawCallback(void *drawInfo, void *user);
    // "strategy" of the play request and "stream type" of the search, by
    // edition (and, for the search, the device's AI playback stream).
    static int playStrategy();
    static QString searchStreamType(const kvChannelData *channel);

signals:
    void restorePreviewSig();
    void selCurChannel();
    void sendsimpvideomsg(unsigned char msg);

public slots:
    void playback();
    void OpenSoundOn();
    void OnTimer();
    void Onclicked(int pos);
    void videoSliderReleased();
    void videoLostForVideoScreen(bool lost);
    void stopPlayStream(quint64 devID, qint32 chNo);
    void recvsimpvideomsg(unsigned char msg);

protected:
    void customEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    devBase *conn() const;
    QString windowText(const QDateTime &t) const;
    void searchEnded();
    void showPlayingPage();
    void updatePlaySlider(const QString &time);
    void reposPlayback(const QString &time);
    void setPlayIcon(bool playing);
    // Follows the channel's video state and its device's logout (null: none).
    void watchChannel(kvChannelData *channel);
    // The device's new session is logged in: the search or the play goes on
    // on it from where it was.
    void goOnOnNewSession();
    static QTime now();

    kvChannelData *m_channel = nullptr;
    void *m_searchHandle = nullptr;
    void *m_playID = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    int m_sliderRange = 0;
    int m_nPlayState = kStatePlaying;
    qint64 m_nTotalSeconds = 0;
    QTimer *m_timer = nullptr;
    bool m_bActive = false;
    QList<RecordSpan> m_spans;
    QMovie *m_pMovie = nullptr;
    QTime m_searchStart;
    QFrame *m_pFrame = nullptr;
    bool m_bSound = false;
    bool m_bPortrait = false;
    QStackedWidget *m_pStack = nullptr;
    QLabel *m_pLoading = nullptr;
    Widget_Video *m_pVideo = nullptr;
    QPointer<kvChannelData> m_watchedChannel;
    QPointer<DeviceIteminfo> m_watchedDevice;
    QWidget *m_pControlBar = nullptr;
    KvClientSvgPushBtn *m_pBtnPlay = nullptr;
    KvClientSvgPushBtn *m_pBtnVoice = nullptr;
    KvClientSvgPushBtn *m_pBtnReturn = nullptr;
    kvSlider *m_pSlider = nullptr;
    // Across a new session of the device: the wait, the second the play had
    // reached, whether it was paused, and whether the search still ran.
    KvSessionWait *m_sessionWait = nullptr;
    QString m_resumeAt;
    bool m_resumePaused = false;
    bool m_resumeSearch = false;
    // "open stream failed" statuses in a row of the play session.
    int m_openFailures = 0;
};
