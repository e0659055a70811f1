#include "textToAudioFileManager.h"

#include "KvAppSettings.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

namespace {
constexpr int kStartTimeoutMs = 10000;
constexpr int kRunTimeoutMs = 60000;
const char kFolderName[] = "AudioFile";
const char kFallbackVoice[] = "en-us";
const char kChineseVoice[] = "cmn";

// The locale wanted for each language code of the client.
QString wantedLocale(const QString &code)
{
    static const QMap<QString, QString> locales{
        {QStringLiteral("ENU"), QStringLiteral("en_US")}, {QStringLiteral("CHS"), QStringLiteral("zh_CN")},
        {QStringLiteral("CHT"), QStringLiteral("zh_TW")}, {QStringLiteral("DEU"), QStringLiteral("de_DE")},
        {QStringLiteral("FRA"), QStringLiteral("fr_FR")}, {QStringLiteral("ITA"), QStringLiteral("it_IT")},
        {QStringLiteral("JPN"), QStringLiteral("ja_JP")}, {QStringLiteral("PLK"), QStringLiteral("pl_PL")},
        {QStringLiteral("PTB"), QStringLiteral("pt_PT")}, {QStringLiteral("RUS"), QStringLiteral("ru_RU")},
        {QStringLiteral("ESN"), QStringLiteral("es_ES")}, {QStringLiteral("UKA"), QStringLiteral("uk_UA")},
    };
    return locales.value(code);
}

// Runs the program and waits for its end within the bounds; false when it
// did not start, crashed, timed out or ended with a non-zero status.
bool runProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(kStartTimeoutMs))
        return false;
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStartTimeoutMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

namespace kvspeaker {

QString exec_command(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    runProgram(process, program, arguments);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

textToAudioFileManager *textToAudioFileManager::s_textToAudioFileManager = nullptr;

textToAudioFileManager *textToAudioFileManager::getTextToAudioFile()
{
    if (!s_textToAudioFileManager) {
        KvAppSettings *settings = Model_ServiceLocator::getSettings();
        const QString dir = settings ? QFileInfo(settings->fileName()).absolutePath() : QDir::tempPath();
        const QString code = settings ? settings->languageCode : QString();
        s_textToAudioFileManager = new textToAudioFileManager(dir + QLatin1Char('/') + QLatin1String(kFolderName), code);
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, s_textToAudioFileManager, &QObject::deleteLater);
    }
    return s_textToAudioFileManager;
}

textToAudioFileManager::textToAudioFileManager(const QString &folder, const QString &languageCode,
                                               const QString &program, QObject *parent)
    : QObject(parent), m_program(program), m_folder(QDir(folder).absolutePath())
{
    QDir().mkpath(m_folder);
    QStringList ids;
    const QStringList lines = exec_command(m_program, {QStringLiteral("--voices")}).split(QLatin1Char('\n'),
                                                                                         Qt::SkipEmptyParts);
    // The first line is the column heading; the voice id is column 2.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 2)
            ids << parts.at(1);
    }
    m_voice = ids.isEmpty() ? QString() : chooseVoice(languageCode, ids);
}

textToAudioFileManager::~textToAudioFileManager()
{
    QDir(m_folder).removeRecursively();
    if (s_textToAudioFileManager == this)
        s_textToAudioFileManager = nullptr;
}

QString textToAudioFileManager::chooseVoice(const QString &languageCode, const QStringList &voiceIds)
{
    const QString locale = wantedLocale(languageCode);
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    if (language == QLatin1String("zh") && voiceIds.contains(QLatin1String(kChineseVoice)))
        return QLatin1String(kChineseVoice);
    if (!locale.isEmpty()) {
        const QString regional = locale.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        if (voiceIds.contains(regional))
            return regional;
        if (voiceIds.contains(language))
            return language;
    }
    // Without an American English voice the program's own default speaks: a
    // voice it does not have would make every conversion fail.
    return voiceIds.contains(QLatin1String(kFallbackVoice)) ? QString(QLatin1String(kFallbackVoice)) : QString();
}

QString textToAudioFileManager::textToAudioFile(const QString &text)
{
    auto known = m_texts.find(text);
    if (known != m_texts.end()) {
        if (QFileInfo(known.value()).isFile())
            return known.value();
        // Removed behind the manager's back: made again, never handed out
        // as a path to nothing.
        m_texts.erase(known);
    }
    const QString path = m_folder + QLatin1Char('/') + QUuid::createUuid().toString() + QStringLiteral(".wav");
    QStringList arguments;
    if (!m_voice.isEmpty())
        arguments << QStringLiteral("-v") << m_voice;
    // "--" ends the options: a text that starts with "-" is spoken, not
    // taken as an option (which writes no file and still ends with 0).
    arguments << QStringLiteral("-w") << path << QStringLiteral("--") << text;
    QProcess process;
    const bool ran = runProgram(process, m_program, arguments);
    const QFileInfo written(path);
    if (!ran || !written.isFile() || written.size() == 0) {
        QFile::remove(path);
        return QString();
    }
    m_texts.insert(text, path);
    return path;
}

void textToAudioFileManager::removeText(const QString &text)
{
    auto it = m_texts.find(text);
    if (it == m_texts.end())
        return;
    if (QFile::remove(it.value()) || !QFileInfo::exists(it.value()))
        m_texts.erase(it);
}

} // namespace kvspeaker
