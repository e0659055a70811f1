#pragma once
// Turns typed texts into audio files for the IP speakers with the system's
// speech program (espeak-ng), once per distinct text, in a voice of the
// client's language. The files live in the folder "AudioFile" beside the
// settings file while the client runs.
//
// One file serves every user of its text: each window, page or alarm that
// is handed the file holds one use of it until it gives the use back
// (removeText), and each speaker task that names the file holds it until
// the task is done (holdFile, releaseFile). The file goes with the last use
// and hold, unless the alarm rows name its text (kept texts are spoken again
// at every alarm).
#include <QMap>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;
class QTimer;

namespace kvspeaker {

// Runs the program without a shell and returns its standard output; empty
// when it cannot start or hangs.
QString exec_command(const QString &program, const QStringList &arguments);
// How long a speech run may use no processor time before it is taken as
// hung and ended (a minute; tests shorten it); 0 or less restores it.
void setSpeechIdleBoundMs(int ms);

class textToAudioFileManager : public QObject {
    Q_OBJECT
public:
    // Made on first use. The voice list is asked of the speech program
    // while the caller goes on: texts asked for meanwhile are spoken once it
    // has answered (or, hung, was ended after the idle bound; the program's
    // own voice speaks then).
    static textToAudioFileManager *getTextToAudioFile();
    // The shared manager when it has been made, else null (then no file of
    // it exists to hold or give back).
    static textToAudioFileManager *instance() { return s_textToAudioFileManager; }
    // Texts whose file stays when nobody uses it: the alarm rows' texts.
    // Unset, no text is kept.
    static void setKeptTexts(std::function<bool(const QString &)> kept);

    // Tests name their own folder, language and program.
    textToAudioFileManager(const QString &folder, const QString &languageCode,
                           const QString &program = QStringLiteral("espeak-ng"), QObject *parent = nullptr);
    ~textToAudioFileManager() override;

    // The text's audio file, made when the text is new; empty on failure.
    // A path given is one use of the caller's. Blocks until the speech
    // program ends (and the voice list before it): not for the GUI thread.
    QString textToAudioFile(const QString &text);
    // The same without blocking: the program runs while the caller's thread
    // goes on handling events, and `done` gets the path (empty on failure)
    // later through the event loop of the manager's thread, never before
    // this returns. Nothing is delivered once `context` is gone (its use is
    // then given back here). Requests while a text is spoken wait their
    // turn, one program at a time: each comes from its own window or page
    // and each is answered; a request for the text being spoken shares its
    // run. Each path delivered is one use of the caller's.
    void textToAudioFile(const QString &text, QObject *context, std::function<void(const QString &)> done);
    // A user of the text's file is done with it: the use is given back, and
    // the file goes when it was the last and nothing else holds the file.
    void removeText(const QString &text);
    // The alarm rows may no longer name the text: its file goes now when no
    // use or hold is left.
    void dropUnusedText(const QString &text);
    // A speaker task names the file (and is done with it). Paths of files
    // not made here are left alone.
    void holdFile(const QString &path);
    void releaseFile(const QString &path);

    // The voice id a language code selects among the listed voices (the
    // second column of the program's voice list).
    static QString chooseVoice(const QString &languageCode, const QStringList &voiceIds);
    // The voice chosen; empty while the list is asked for (voicesListed).
    QString voice() const { return m_voice; }
    bool voicesListed() const { return m_voicesListed; }
    QString folder() const { return m_folder; }

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const QString &)> done;
    };
    struct Request {
        QString text;
        QList<Waiter> waiters;
    };
    struct SpokenFile {
        QString path; // empty while a file that vanished is spoken again
        int uses = 0;
    };
    QStringList speechArguments(const QString &text, const QString &path) const;
    QString knownFile(const QString &text);
    void addUse(const QString &text, const QString &path);
    void deliver(const QString &text, const QString &path, const Waiter &waiter);
    void startVoiceListing();
    void waitForVoices();
    void startProgram(const QString &program, const QStringList &arguments);
    void startNextRequest();
    void checkRunningProgram();
    void endRunningProgram(QProcess *process, bool ran);
    void voicesEnded(QProcess *process, bool ran);
    void speechEnded(bool ran);

    QString m_program;
    QString m_languageCode;
    QString m_voice;
    bool m_voicesListed = false;
    QString m_folder;
    QMap<QString, SpokenFile> m_texts;
    // Speaker tasks naming each file, by path.
    QMap<QString, int> m_holds;
    // The first request is the one being spoken while a speech run is on.
    QList<Request> m_requests;
    // The one program at work: the voice list first, then speech runs.
    QProcess *m_running = nullptr;
    bool m_runningVoices = false;
    QString m_runningPath;
    QTimer *m_idleCheck = nullptr;
    qint64 m_usedTicks = -1;
    QElapsedTimer m_idle;
    static textToAudioFileManager *s_textToAudioFileManager;
};

} // namespace kvspeaker
