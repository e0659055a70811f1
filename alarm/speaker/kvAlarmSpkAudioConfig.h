#pragma once
// The alarm audio page of one IP speaker: ten rows, each binding an alarm
// type to an audio file or a spoken text with a play count, with a try on
// the workstation and a try on the speaker. The rows are read from and saved
// to the speaker alarm audio cache; a type chosen in one row is withheld
// from the lists of the others.
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMediaPlayer>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTextToSpeech>
#include <QVector>
#include <QWidget>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvFileComboBox;
class KvXPComboBox;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QSpinBox;

class kvAlarmSpkAudioConfig : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 10;
    static constexpr int kTextMaxLength = 256;
    static constexpr int kTypeListHeight = 352;

    // The offered alarm types (number, name) of an edition, in list order.
    struct Editions {
        bool quarn = false;
        bool tolva = false;
        bool denvar = false;
    };
    static QList<QPair<int, QString>> alarmTypes(const Editions &editions);
    // The speech voice for the client's language code: the index of the first
    // locale of that language, else of the first English one, else -1.
    static int speechLocaleIndex(const QString &languageCode, const QVector<QLocale> &locales);

    explicit kvAlarmSpkAudioConfig(QWidget *parent = nullptr);
    ~kvAlarmSpkAudioConfig() override;

    void setCurIpSpeaker(DeviceIteminfo *speaker);
    DeviceIteminfo *curIpSpeaker() const { return m_speaker; }
    void refreshWidget();
    void saveChange();

    // The controls of row 1 to 10.
    KvXPComboBox *alarmTypeBox(int row) const { return m_alarmTypeBoxes.value(row); }
    KvXPComboBox *audioTypeBox(int row) const { return m_audioTypeBoxes.value(row); }
    KvFileComboBox *fileBox(int row) const { return m_sources.value(row).first; }
    QLineEdit *textEdit(int row) const { return m_sources.value(row).second; }
    QSpinBox *countBox(int row) const { return m_countBoxes.value(row); }
    KvClientSvgPushBtn *localButton(int row) const { return m_localButtons.value(row); }
    KvClientSvgPushBtn *remoteButton(int row) const { return m_remoteButtons.value(row); }
    QAbstractButton *runningLocalTry() const { return m_localTry; }
    QAbstractButton *runningRemoteTry() const { return m_remoteTry; }
    // The local try's player and speech engine, made on the first try: each
    // takes a while to start, which the page's opening need not wait for.
    QMediaPlayer *mediaPlayer();
    QTextToSpeech *speech();
    // The name of an alarm type number (empty when none) and back (0 when none).
    QString alarmName(int number) const { return m_alarmNames.value(number); }
    int alarmNumber(const QString &name) const;

public slots:
    void selectedAlarmTypeChange();
    void selectedAudioTypeChange();
    void localPlayBtnClicked();
    void remotePlayBtnClicked();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void init();
    void initAlarmList();
    void createConnect();
    void cleanData();
    void refreshConfigInfo();
    void stopLocalTry();
    void stopRemoteTry();
    void startRemoteTry(QAbstractButton *button, const QString &text, const QString &path);
    void localTryEnded();
    void speakerStatus(QObject *receiver, DeviceIteminfo *speaker, int status, const QString &text);
    void dropTextFile(const QString &text);
    template <typename Map>
    int rowOf(const Map &map) const;

    QMap<int, KvXPComboBox *> m_alarmTypeBoxes;
    QMap<int, KvXPComboBox *> m_audioTypeBoxes;
    QMap<int, QPair<KvFileComboBox *, QLineEdit *>> m_sources;
    QMap<int, QSpinBox *> m_countBoxes;
    QMap<int, KvClientSvgPushBtn *> m_localButtons;
    QMap<int, KvClientSvgPushBtn *> m_remoteButtons;
    QList<QLabel *> m_headers;
    QMap<int, QString> m_alarmNames;
    QList<QPair<int, QString>> m_alarmList;
    // The running try's text, whose spoken file it uses; empty for a file.
    QString m_remoteText;
    DeviceIteminfo *m_speaker = nullptr;
    QAbstractButton *m_localTry = nullptr;
    QAbstractButton *m_remoteTry = nullptr;
    // The button whose text is being spoken for a remote try, and that
    // request: an answer for an older one, or after the try was stopped,
    // starts nothing.
    QPointer<QAbstractButton> m_remotePending;
    quint64 m_speechRequest = 0;
    QMediaPlayer *m_player = nullptr;
    QTextToSpeech *m_speech = nullptr;
};
