#include "KvStartup.h"

#include "CMergerCfgAndDatabase.h"
#include "DataBaseWrap.h"
#include "KvAppSettings.h"
#include "KvNet.h"
#include "KvIPsound.h"
#include "KvOnvif.h"
#include "KvPlayer.h"
#include "hl_strand.h"
#include "kvVendorDispatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cstdlib>

unsigned char s_global_init_lib = 1;
unsigned char s_global_onvif_init_lib = 1;

void kvExitGuard()
{
    if (s_global_init_lib == 0) {
        KvPlayDeinitPlayLib();
        KvNetRelease();
        s_global_init_lib = 1;
    }
}

void kvReleaseDeviceLibraries()
{
    if (s_global_init_lib == 0) {
        // The devices are gone by now: the wrapper drops its parameter pages.
        qt_sdk_wrapper_uninit(kVendorOwn, "");
        kvExitGuard();
    }
    if (s_global_onvif_init_lib == 0) {
        KvOnvifRelease();
        s_global_onvif_init_lib = 1;
    }
    // The RTSP sessions' threads end here, not inside the program's static
    // teardown, where what they use goes away: the program's own (the ONVIF
    // cameras' streams) and the IP speaker library's (its talks' teardowns),
    // which has executors of its own.
    hl::strand::stop_backends();
    KvIPsoundRelease();
}

namespace {
// Registered with the flag's static initialisation, so that an exit that
// skipped the orderly shutdown still releases the network SDK and the player.
[[maybe_unused]] const bool s_exit_guard_registered = std::atexit(kvExitGuard) == 0;
} // namespace

namespace kvstartup {

namespace {

constexpr double kScaleUpperLimit = 1.1;
constexpr double kScaleLowerMin = 0.1;
constexpr double kScaleLowerMax = 0.8;
constexpr unsigned kMaxHardwareDecoders = 256;

bool copyTemplate(const QString &templatePath, const QString &target)
{
    if (!QFile::copy(templatePath, target))
        return false;
    setDatabasePermissions(target);
    return true;
}

struct LanguageRow {
    uint bit;
    const char *code;
    const char *file;
    const char *qtTranslation;
};

// Languages without a plain file use a fixed edition file; the file names of
// editions are ours to choose.
const LanguageRow kLanguages[] = {
    {1, "ENU", "/Language/ENU.xml", ""},
    {2, "CHS", "/Language/CHS.xml", "/qt_zh_CN.qm"},
    {4, "RUS", "/Language/RUS.xml", "/qt_ru.qm"},
    {8, "DEU", "/Language/DEU.xml", "/qt_de.qm"},
    {16, "UKA", "/Language/UKR.xml", "/qt_ru.qm"},
    {32, "ITA", "/Language/ITA.xml", "/qt_lt.qm"},
    {64, "ELL", "/Language/ELL.xml", "/qt_lt.qm"},
    {128, "PLK", "/Language/PLK.xml", "/qt_pl.qm"},
    {256, "FRA", "/Language/FRA.xml", "/qt_fr.qm"},
    {512, "ESN", "/Language/SPA.xml", "/qt_sp.qm"},
    {2048, "KOR", "/Language/KOR.xml", "/qt_ko.qm"},
    {4096, "TUR", "/Language/TUR.xml", ""},
    {8192, "PTG", "/Language/PTB.xml", ""},
    {16384, "PTG", "/Language/PTG.xml", ""},
    {32768, "HOL", "/Language/HOL.xml", ""},
    {65536, "CHT", "/Language/CHT_COM.xml", ""},
    {131072, "JPN", "/Language/JPN_QEL.xml", ""},
    {262144, "BRG", "/Language/BRG.xml", ""},
    {524288, "HUN", "/Language/HUN.xml", ""},
    {1048576, "ARA", "/Language/ARA_STD.xml", ""},
    {2097152, "POS", "/Language/POS_TILLET.xml", ""},
    {4194304, "VIE", "/Language/VNU.xml", ""},
};

} // namespace

void setDatabasePermissions(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser);
}

ScaleArgument parseScaleArgument(const QStringList &args)
{
    ScaleArgument result;
    if (args.size() != 1)
        return result;
    const QStringList parts = args.first().split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2)
        return result;
    bool ok = false;
    const float single = parts.at(1).toFloat(&ok);
    const double value = ok ? double(single) : 0.0;
    if (value > kScaleUpperLimit || (value >= kScaleLowerMin && value <= kScaleLowerMax)) {
        result.apply = true;
        result.text = parts.at(1);
        result.value = value;
    }
    return result;
}

DebugSwitches readDebugSwitches(const QString &path)
{
    DebugSwitches s;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return s;
    probe.close();
    s.fileFound = true;
    QSettings ini(path, QSettings::IniFormat);
    s.debug = ini.value(QStringLiteral("function-customize/DebugMsg"), false).toBool();
    s.info = ini.value(QStringLiteral("function-customize/InfoMsg"), false).toBool();
    s.warning = ini.value(QStringLiteral("function-customize/WarnMsg"), false).toBool();
    return s;
}

LanguageChoice chooseLanguage(uint languageBit, const KvAppSettings &editions, const QString &executableDir)
{
    LanguageChoice choice{QStringLiteral("ENU"), QStringLiteral("/Language/ENU.xml"), QString()};
    for (const LanguageRow &row : kLanguages) {
        if (row.bit != languageBit)
            continue;
        choice.code = QLatin1String(row.code);
        choice.file = QLatin1String(row.file);
        choice.qtTranslation = QLatin1String(row.qtTranslation);
        if (row.bit == 131072 && editions.isWK)
            choice.file = QStringLiteral("/Language/JPN_WK.xml");
        // The edition's own file of this language, named by the language's
        // prefix (the file name up to its first "_") and the edition string.
        const QString edition = editions.company.trimmed().toUpper();
        if (!executableDir.isEmpty() && !edition.isEmpty() && !edition.contains(QLatin1Char('/'))
            && !edition.contains(QLatin1String(".."))) {
            const QString prefix = QFileInfo(choice.file).completeBaseName().section(QLatin1Char('_'), 0, 0);
            const QString own = QStringLiteral("/Language/") + prefix + QLatin1Char('_') + edition + QStringLiteral(".xml");
            if (QFileInfo(executableDir + own).isFile())
                choice.file = own;
        }
        break;
    }
    return choice;
}

QList<QByteArray> networkParameters(bool mirad, const QString &p2pDirectory, bool hardwareDecoding,
                                    int gpuNumber, const QString &cacheDirectory)
{
    QList<QByteArray> out;
    if (mirad) {
        QJsonObject o;
        o.insert(QStringLiteral("mirad p2p directory"), p2pDirectory);
        out.append(QJsonDocument(o).toJson(QJsonDocument::Indented));
    }
    const int count = hardwareDecoding ? gpuNumber : 0;
    // Negative counts are huge as unsigned numbers and skip the text too.
    if (unsigned(count) <= kMaxHardwareDecoders) {
        QJsonObject o;
        o.insert(QStringLiteral("max hardware decode num"), count);
        o.insert(QStringLiteral("enable hw render"), true);
        o.insert(QStringLiteral("cache_directory"), cacheDirectory);
        out.append(QJsonDocument(o).toJson(QJsonDocument::Indented));
    }
    return out;
}

int prepareDatabases(const QString &executableDir, const QString &backupDir)
{
    const QString dbDir = executableDir + QStringLiteral("/sqldatabase");
    QDir().mkpath(dbDir);

    const QString basePath = dbDir + QStringLiteral("/base.db");
    const QString baseTemplate = executableDir + QStringLiteral("/base.db");
    if (!QFileInfo::exists(basePath)) {
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->setPwdExist(true);
        if (!copyTemplate(baseTemplate, basePath)) {
            qCritical() << "cannot copy the database template" << baseTemplate;
            return -1;
        }
        if (QDir(backupDir).exists()
            && !CMergerCfgAndDatabase::MergerDatabase(basePath, backupDir + QStringLiteral("/base.db"), true)) {
            QFile::remove(basePath);
            if (!copyTemplate(baseTemplate, basePath)) {
                qCritical() << "cannot copy the database template" << baseTemplate;
                return -1;
            }
        }
    }
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->setDBpath(basePath);

    for (const char *name : {"Alarm", "Local"}) {
        const QString file = QLatin1String(name) + QStringLiteral(".db");
        const QString path = dbDir + QLatin1Char('/') + file;
        if (!QFileInfo::exists(path) && !copyTemplate(executableDir + QLatin1Char('/') + file, path)) {
            qCritical() << "cannot copy the database template" << file;
            return -1;
        }
        DataBaseWrap::getSqlDB(QLatin1String(name))->setDBpath(path);
    }
    return 0;
}

bool allowWebEngineAsRoot(bool runsAsRoot)
{
    if (!runsAsRoot || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

} // namespace kvstartup
