#pragma once
// One time row of the voice prompts page: a time range of the day and the
// buttons for the row's prompt audio on the device (set, clear, play) and for
// removing the row. The row raises signals; the page sends the requests and
// hands the replies back through Parserhttpespond.
#include <QJsonObject>
#include <QString>
#include <QTime>
#include <QUrl>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QTimeEdit;
class QTimer;
class QToolButton;

class TimeList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSetType = 214;
    static constexpr int kClearType = 215;
    static constexpr int kPlayType = 216;
    // How long a prompt may stay at its start after it was told to play:
    // then it is played once more, and after a second such wait it counts
    // as failed. A fetch that stalls and a player that sits at position 0
    // with the prompt in (prerolled) are played again once each.
    static constexpr int kPromptStartWaitMs = 5000;
    // The message of a prompt that did not start twice.
    static constexpr int kPlayFailedText = 3450;

    TimeList(int index, bool hasAudio, QWidget *parent = nullptr);
    ~TimeList() override;

    int index() const { return m_index; }
    // "00" ... "09", "10", "11": the row's file name on the device without ".mp3".
    QString indexName() const { return m_indexName; }
    bool hasAudio() const { return m_hasAudio; }

    void changeTime(QTime start, QTime end);
    void getTime(QTime &start, QTime &end) const;
    void SetAudioStatus(bool status);

    // The page's prompt URL ("FileName" standing for the row's file) and the
    // device host it may point at; nothing else is played.
    void setAudioUrl(const QString &url) { m_audioUrl = url; }
    QString audioUrl() const { return m_audioUrl; }
    void setDeviceHost(const QString &host) { m_deviceHost = host; }
    // The URL a play reply plays: "FileName" in the path replaced by the
    // row's file, the time stamp as an encoded query; empty when the URL is
    // not http(s) on the device's own host.
    QUrl playUrl(const QString &stamp) const;

    void Parserhttpespond(int type, QJsonObject obj, int res);

    // The wait of kPromptStartWaitMs for every row (before scaling); 0
    // restores it.
    static void setPromptStartWaitMs(int ms);

    QMediaPlayer *player() const { return m_player; }
    QPushButton *removeButton() const { return m_btnRemove; }
    QToolButton *setButton() const { return m_btnSet; }
    QToolButton *clearButton() const { return m_btnClear; }
    QToolButton *soundButton() const { return m_btnSound; }
    QTimeEdit *startEdit() const { return m_timeEditStart; }
    QTimeEdit *endEdit() const { return m_timeEditEnd; }

signals:
    void timeItemRemove(QWidget *widget);
    void btnSetRequest();
    void btnSoundRequest(int index);
    void SendHttpInfoToSubWidget(int type, QJsonObject obj, int res);
    void ChangeVoiceStatus(bool status);

private:
    void init();
    void initTime();
    void createConnection();
    static bool accepted(const QJsonObject &obj, int res);
    // Sets the player's media to the row's prompt and plays it, with the
    // wait for its start; a refused URL plays nothing.
    void playPrompt();
    // The start wait has passed: a prompt still at its start is played once
    // more, or counts as failed when it was played again already.
    void checkPromptStarted();

    int m_index = 0;
    QString m_indexName;
    QString m_audioUrl;
    QString m_deviceHost;
    QMediaPlayer *m_player = nullptr;
    QTimer *m_startCheck = nullptr;
    bool m_playedAgain = false;       // after a fetch that stalled
    bool m_playedAgainWhenIn = false; // after a player that sat with the prompt in
    bool m_hasAudio = false;

    QHBoxLayout *m_row = nullptr;
    QPushButton *m_btnRemove = nullptr;
    QTimeEdit *m_timeEditStart = nullptr;
    QLabel *m_label = nullptr;
    QTimeEdit *m_timeEditEnd = nullptr;
    QToolButton *m_btnSet = nullptr;
    QToolButton *m_btnClear = nullptr;
    QToolButton *m_btnSound = nullptr;
};
