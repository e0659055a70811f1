#include "textToAudioFileManager.h"

#include "KvAppSettings.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {
// How long the program may go without using any processor time before it
// is taken as hung; a program at work is waited for however slow the
// machine is.
constexpr int kDefaultIdleBoundMs = 60000;
constexpr int kWaitSliceMs = 200;
int g_idleBoundMs = kDefaultIdleBoundMs;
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

// The processor time (user and system, in clock ticks) the process has
// used; -1 when it cannot be read.
qint64 processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold spaces, in brackets.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after it.
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// Runs the program and waits for its end; false when it did not start,
// crashed, ended with a non-zero status or hung. A loaded machine starts
// and runs it late: it is waited for as long as it works, and only one
// that used no processor time for the whole idle bound is ended.
bool runProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    // A start is waited for as long: until then the program uses no
    // processor time either.
    if (!process.waitForStarted(g_idleBoundMs)) {
        process.kill();
        process.waitForFinished(g_idleBoundMs);
        return false;
    }
    qint64 used = processorTicks(process.processId());
    QElapsedTimer idle;
    idle.start();
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(kWaitSliceMs)) {
        const qint64 now = processorTicks(process.processId());
        if (now != used) {
            used = now;
            idle.restart();
        } else if (idle.elapsed() > g_idleBoundMs) {
            process.kill();
            process.waitForFinished(g_idleBoundMs);
            return false;
        }
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

namespace kvspeaker {

void setSpeechIdleBoundMs(int ms) { g_idleBoundMs = ms > 0 ? ms : kDefaultIdleBoundMs; }

QString exec_command(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    runProgram(process, program, arguments);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

textToAudioFileManager *textToAudioFileManager::s_textToAudioFileManager = nullptr;

namespace {
std::function<bool(const QString &)> &keptTexts()
{
    static std::function<bool(const QString &)> kept;
    return kept;
}

// The voice ids of the program's voice list: the first line is the column
// heading, the voice id is column 2.
QStringList listedVoices(const QString &listing)
{
    QStringList ids;
    const QStringList lines = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 2)
            ids << parts.at(1);
    }
    return ids;
}
} // namespace

void textToAudioFileManager::setKeptTexts(std::function<bool(const QString &)> kept)
{
    keptTexts() = std::move(kept);
}

textToAudioFileManager *textToAudioFileManager::getTextToAudioFile()
{
    if (!s_textToAudioFileManager) {
        KvAppSettings *settings = Model_ServiceLocator::getSettings();
        const QString code = settings ? settings->languageCode : QString();
        s_textToAudioFileManager = new textToAudioFileManager(
            KvAppSettings::configFolder() + QLatin1Char('/') + QLatin1String(kFolderName), code);
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, s_textToAudioFileManager, &QObject::deleteLater);
    }
    return s_textToAudioFileManager;
}

textToAudioFileManager::textToAudioFileManager(const QString &folder, const QString &languageCode,
                                               const QString &program, QObject *parent)
    : QObject(parent), m_program(program), m_languageCode(languageCode), m_folder(QDir(folder).absolutePath())
{
    QDir().mkpath(m_folder);
    // Made on the first use, which comes from a window, a page or an alarm
    // on the GUI thread: the list is not waited for here.
    startVoiceListing();
}

textToAudioFileManager::~textToAudioFileManager()
{
    if (m_running) {
        QProcess *process = m_running;
        m_running = nullptr;
        process->disconnect(this);
        process->kill();
        if (process->waitForFinished(kWaitSliceMs))
            delete process;
    }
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

QString textToAudioFileManager::knownFile(const QString &text)
{
    auto known = m_texts.find(text);
    if (known == m_texts.end() || known->path.isEmpty())
        return QString();
    if (QFileInfo(known->path).isFile())
        return known->path;
    // Removed behind the manager's back: made again, never handed out as a
    // path to nothing. Its users stay users of the text's new file.
    known->path.clear();
    if (known->uses == 0)
        m_texts.erase(known);
    return QString();
}

void textToAudioFileManager::addUse(const QString &text, const QString &path)
{
    SpokenFile &file = m_texts[text];
    file.path = path;
    ++file.uses;
}

QStringList textToAudioFileManager::speechArguments(const QString &text, const QString &path) const
{
    QStringList arguments;
    if (!m_voice.isEmpty())
        arguments << QStringLiteral("-v") << m_voice;
    // "--" ends the options: a text that starts with "-" is spoken, not
    // taken as an option (which writes no file and still ends with 0).
    arguments << QStringLiteral("-w") << path << QStringLiteral("--") << text;
    return arguments;
}

void textToAudioFileManager::waitForVoices()
{
    while (!m_voicesListed && m_running && m_runningVoices) {
        // Its end is handled by the finished report, emitted in this wait.
        if (!m_running->waitForFinished(kWaitSliceMs))
            checkRunningProgram();
    }
}

QString textToAudioFileManager::textToAudioFile(const QString &text)
{
    waitForVoices();
    QString path = knownFile(text);
    if (path.isEmpty()) {
        path = m_folder + QLatin1Char('/') + QUuid::createUuid().toString() + QStringLiteral(".wav");
        QProcess process;
        const bool ran = runProgram(process, m_program, speechArguments(text, path));
        const QFileInfo written(path);
        if (!ran || !written.isFile() || written.size() == 0) {
            QFile::remove(path);
            return QString();
        }
    }
    addUse(text, path);
    return path;
}

void textToAudioFileManager::deliver(const QString &text, const QString &path, const Waiter &waiter)
{
    // The use counts from now: the file stays while the answer is on its
    // way, and a context gone meanwhile gives it back.
    if (!path.isEmpty())
        addUse(text, path);
    const QPointer<QObject> context = waiter.context;
    const std::function<void(const QString &)> done = waiter.done;
    QMetaObject::invokeMethod(
        this,
        [this, context, done, text, path] {
            if (context)
                done(path);
            else if (!path.isEmpty())
                removeText(text);
        },
        Qt::QueuedConnection);
}

void textToAudioFileManager::textToAudioFile(const QString &text, QObject *context,
                                             std::function<void(const QString &)> done)
{
    if (!context || !done)
        return;
    const QString known = knownFile(text);
    if (!known.isEmpty()) {
        deliver(text, known, {context, std::move(done)});
        return;
    }
    for (Request &request : m_requests) {
        if (request.text == text) {
            request.waiters.append({context, std::move(done)});
            return;
        }
    }
    m_requests.append({text, {{context, std::move(done)}}});
    if (!m_running)
        startNextRequest();
}

void textToAudioFileManager::startProgram(const QString &program, const QStringList &arguments)
{
    QProcess *process = m_running;
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, process](int code, QProcess::ExitStatus status) {
                if (process == m_running)
                    endRunningProgram(process, status == QProcess::NormalExit && code == 0);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == m_running) {
            process->deleteLater();
            endRunningProgram(nullptr, false);
        }
    });
    if (!m_idleCheck) {
        m_idleCheck = new QTimer(this);
        m_idleCheck->setInterval(kWaitSliceMs);
        connect(m_idleCheck, &QTimer::timeout, this, &textToAudioFileManager::checkRunningProgram);
    }
    m_usedTicks = -1;
    m_idle.start();
    m_idleCheck->start();
    process->start(program, arguments, QIODevice::ReadOnly);
}

void textToAudioFileManager::startVoiceListing()
{
    // Without a parent, as a speech run: one that does not die when killed
    // is left to itself rather than waited for.
    m_running = new QProcess;
    m_runningVoices = true;
    m_running->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startProgram(m_program, {QStringLiteral("--voices")});
}

void textToAudioFileManager::startNextRequest()
{
    if (m_running || !m_voicesListed)
        return;
    // Requests whose windows and pages have all gone are not spoken.
    const auto anyoneWaits = [](const Request &request) {
        return std::any_of(request.waiters.cbegin(), request.waiters.cend(),
                           [](const Waiter &waiter) { return !waiter.context.isNull(); });
    };
    while (!m_requests.isEmpty() && !anyoneWaits(m_requests.first()))
        m_requests.removeFirst();
    if (m_requests.isEmpty())
        return;
    const QString text = m_requests.first().text;
    // Spoken meanwhile (a blocking call), or asked while the voices were
    // listed: the file there is handed out.
    const QString known = knownFile(text);
    if (!known.isEmpty()) {
        const Request request = m_requests.takeFirst();
        for (const Waiter &waiter : request.waiters) {
            if (waiter.context)
                deliver(request.text, known, waiter);
        }
        startNextRequest();
        return;
    }
    m_runningPath = m_folder + QLatin1Char('/') + QUuid::createUuid().toString() + QStringLiteral(".wav");
    m_running = new QProcess;
    m_runningVoices = false;
    m_running->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_running->setStandardOutputFile(QProcess::nullDevice());
    startProgram(m_program, speechArguments(text, m_runningPath));
}

void textToAudioFileManager::checkRunningProgram()
{
    if (!m_running)
        return;
    // A loaded machine starts and runs the program late: it is waited for
    // as long as it works; one that used no processor time for the whole
    // idle bound (or never started) is ended.
    const qint64 used = processorTicks(m_running->processId());
    if (used != m_usedTicks) {
        m_usedTicks = used;
        m_idle.restart();
        return;
    }
    if (m_idle.elapsed() <= g_idleBoundMs)
        return;
    QProcess *process = m_running;
    process->kill();
    // Its end is not waited for: the answer goes out now, and the process
    // object goes with the program's end.
    endRunningProgram(nullptr, false);
}

void textToAudioFileManager::endRunningProgram(QProcess *process, bool ran)
{
    m_idleCheck->stop();
    m_running = nullptr;
    if (m_runningVoices) {
        m_runningVoices = false;
        voicesEnded(process, ran);
    } else {
        speechEnded(ran);
    }
    startNextRequest();
}

void textToAudioFileManager::voicesEnded(QProcess *process, bool)
{
    // A list that ended by itself is read whatever its status; one that
    // never started or hung leaves the program's own voice.
    const QStringList ids =
        process ? listedVoices(QString::fromLocal8Bit(process->readAllStandardOutput())) : QStringList();
    m_voice = ids.isEmpty() ? QString() : chooseVoice(m_languageCode, ids);
    m_voicesListed = true;
}

void textToAudioFileManager::speechEnded(bool ran)
{
    const QString path = m_runningPath;
    m_runningPath.clear();
    const Request request = m_requests.takeFirst();
    QList<Waiter> waiting;
    for (const Waiter &waiter : request.waiters) {
        if (waiter.context)
            waiting << waiter;
    }
    const QFileInfo written(path);
    // A file nobody waits for any more is not kept.
    const bool made = ran && written.isFile() && written.size() > 0 && !waiting.isEmpty();
    if (!made)
        QFile::remove(path);
    for (const Waiter &waiter : qAsConst(waiting))
        deliver(request.text, made ? path : QString(), waiter);
}

void textToAudioFileManager::removeText(const QString &text)
{
    auto it = m_texts.find(text);
    if (it == m_texts.end() || it->uses == 0)
        return;
    --it->uses;
    dropUnusedText(text);
}

void textToAudioFileManager::dropUnusedText(const QString &text)
{
    auto it = m_texts.find(text);
    if (it == m_texts.end() || it->uses > 0 || m_holds.value(it->path) > 0)
        return;
    if (keptTexts() && keptTexts()(text))
        return;
    // A file that cannot be deleted stays mapped: later requests for the
    // text get the same path.
    if (it->path.isEmpty() || QFile::remove(it->path) || !QFileInfo::exists(it->path))
        m_texts.erase(it);
}

void textToAudioFileManager::holdFile(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).absolutePath() == m_folder)
        ++m_holds[path];
}

void textToAudioFileManager::releaseFile(const QString &path)
{
    auto held = m_holds.find(path);
    if (held == m_holds.end())
        return;
    if (--held.value() > 0)
        return;
    m_holds.erase(held);
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (it->path == path) {
            dropUnusedText(it.key());
            return;
        }
    }
}

} // namespace kvspeaker
