#pragma once
// Turns typed texts into audio files for the IP speakers with the system's
// speech program (espeak-ng), once per distinct text, in a voice of the
// client's language. The files live in the folder "AudioFile" beside the
// settings file while the client runs.
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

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
    static textToAudioFileManager *getTextToAudioFile();
    // Tests name their own folder, language and program.
    textToAudioFileManager(const QString &folder, const QString &languageCode,
                           const QString &program = QStringLiteral("espeak-ng"), QObject *parent = nullptr);
    ~textToAudioFileManager() override;

    // The text's audio file, made when the text is new; empty on failure.
    QString textToAudioFile(const QString &text);
    void removeText(const QString &text);

    // The voice id a language code selects among the listed voices (the
    // second column of the program's voice list).
    static QString chooseVoice(const QString &languageCode, const QStringList &voiceIds);
    QString voice() const { return m_voice; }
    QString folder() const { return m_folder; }

private:
    QString m_program;
    QString m_voice;
    QString m_folder;
    QMap<QString, QString> m_texts;
    static textToAudioFileManager *s_textToAudioFileManager;
};

} // namespace kvspeaker
