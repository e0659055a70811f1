#include "KvDbExportFile.h"

#include "DataBaseWrap.h"
#include "KvDbOpenCodes.h"
#include "KvClock.h"
#include "KvFileAside.h"
#include "KvFolderAccess.h"
#include "X25519EncDec.h"
#include "useRecoverPwdInfo.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace kvdbexport {

namespace {

const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kAlphabetSize = 62;
constexpr int kShufflePasses = 3;
constexpr int kKeyMode = 1;
constexpr unsigned char kRawSealMark = 0xB0;
constexpr int kSealOverhead = kIvLength + kTagLength;
const char kEmapTag[] = "Emap:";
const char kStagedPrefix[] = "new";
const char kStagedEmapSuffix[] = ".new";

struct CryptoContext {
    CryptoContext() : ctx(createX25519()) {}
    ~CryptoContext() { destroyX25519(ctx); }
    CryptoContext(const CryptoContext &) = delete;
    CryptoContext &operator=(const CryptoContext &) = delete;
    void *ctx;
};

std::string deriveKey(const QString &password, const QByteArray &salt)
{
    useRecoverPwdInfo info;
    info.setSalt(salt.toStdString(), kKeyMode, kKeyIterations, false);
    return info.enc_salt(password.toUtf8().toStdString(), false);
}

Part readPart(const QString &path)
{
    Part part;
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        part.present = true;
        part.bytes = file.readAll();
    }
    return part;
}

QString findCaseInsensitive(const QString &folder, const QString &name, const QString &usual)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + n;
    return folder + QLatin1Char('/') + usual;
}

qint64 sizeOf(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

struct Staged {
    QString path;
    qint64 size;
};

constexpr qint64 kCopyChunk = 1 << 20;
constexpr qint64 kMaxHeaderLine = 16 << 20;

// The reason the system gave for the failed call just made: Qt's error text
// of a buffered write says "Unknown error" where the system said "No space
// left on device".
QString systemReason(const QFileDevice &file, int err)
{
    return err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : file.errorString();
}

// A rename or removal reaches the disk only with its folder: without this a
// power cut could bring back a folder where the journal says a file moved.
void syncFolderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Copies size bytes from the file's position into a new file at path; the
// reason in `error` when it cannot.
bool copyPart(QFile &from, qint64 size, const QString &path, QString *error)
{
    QSaveFile to(path);
    errno = 0;
    if (!to.open(QIODevice::WriteOnly)) {
        *error = systemReason(to, errno);
        return false;
    }
    for (qint64 left = size; left > 0;) {
        const QByteArray chunk = from.read(qMin(left, kCopyChunk));
        errno = 0;
        if (chunk.isEmpty() || to.write(chunk) != chunk.size()) {
            *error = chunk.isEmpty() ? from.errorString() : systemReason(to, errno);
            to.cancelWriting();
            return false;
        }
        left -= chunk.size();
    }
    errno = 0;
    // The last buffer's flush checked here, as in writeWhole: commit() names
    // the file even when those bytes did not reach it (a full disk).
    if (to.flush() && to.commit())
        return true;
    *error = systemReason(to, errno);
    to.cancelWriting();
    return false;
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    QSaveFile file(path);
    errno = 0;
    // The buffer's flush checked here: commit() names the file even when
    // the bytes did not reach it (a full disk), and an empty journal would
    // stand for the install it was to describe.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        const int err = errno;
        if (error)
            *error = systemReason(file, err);
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (file.commit())
        return true;
    const int err = errno;
    if (error)
        *error = systemReason(file, err);
    return false;
}

// Set by the imports that stage their files: the restart of this run
// installs only what they staged.
bool g_stagedThisRun = false;

// Everything an import can leave waiting for the restart.
QStringList stagedFiles(const Installation &inst)
{
    QStringList files{inst.stagedBasePath()};
    for (const QString &target : {inst.alarmPath(), inst.localPath(), inst.screenPath()})
        files << inst.stagedPath(target);
    return files;
}

void removeStaged(const Installation &inst)
{
    for (const QString &f : stagedFiles(inst))
        QFile::remove(f);
    QDir(inst.stagedEmapFolder()).removeRecursively();
}

// What the client's "base" connection opens it with.
const char kCipherDriver[] = "SQLITECIPHER";
const char kDatabaseUser[] = "admin";
// Tables every base database of this client holds, of any version: the
// devices, their groups and channels, and the accounts.
const char *const kBaseTables[] = {"TDevice", "TGroup", "TGroupChannel", "TUser"};
constexpr int kCheckLinesShown = 1;
// The page of the client's keyed databases (SQLCipher's default): each of
// its files holds at least one.
constexpr qint64 kClientPageBytes = 4096;

QString sqlReason(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

BaseCheck checkOpenBase(QSqlDatabase &db, QString *detail)
{
    db.setUserName(QLatin1String(kDatabaseUser));
    db.setPassword(DataBaseWrap::databasePassword());
    // Only read: the chosen file is the operator's, whatever it holds.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.isValid()) {
        *detail = QStringLiteral("the database driver is missing");
        return BaseCheck::Unopened;
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        *detail = sqlReason(error);
        // The key opened the first page (checked before): what fails
        // further in is damage.
        const QString code = error.nativeErrorCode();
        return code == QLatin1String(kvdb::kOpenWrongKey) || code == QLatin1String(kvdb::kOpenDamaged)
            ? BaseCheck::Damaged
            : BaseCheck::Unopened;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check"))) {
        *detail = sqlReason(query.lastError());
        return BaseCheck::Damaged;
    }
    QStringList lines;
    while (query.next() && lines.size() < kCheckLinesShown)
        lines << query.value(0).toString();
    query.finish();
    if (lines != QStringList{QStringLiteral("ok")}) {
        *detail = lines.isEmpty() ? QStringLiteral("no answer to the integrity check") : lines.join(QStringLiteral("; "));
        return BaseCheck::Damaged;
    }
    QStringList missing;
    for (const char *table : kBaseTables) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                            .arg(QLatin1String(table)))
            || !query.next()) {
            *detail = sqlReason(query.lastError());
            return BaseCheck::Damaged;
        }
        if (query.value(0).toInt() == 0)
            missing << QLatin1String(table);
    }
    if (!missing.isEmpty()) {
        *detail = QStringLiteral("no table ") + missing.join(QStringLiteral(", "));
        return BaseCheck::NoClientTables;
    }
    return BaseCheck::Good;
}

ImportResult refusalOf(BaseCheck check)
{
    switch (check) {
    case BaseCheck::Good:
        return ImportResult::Staged;
    case BaseCheck::NotDatabase:
        return ImportResult::NoDatabase;
    case BaseCheck::Unencrypted:
        return ImportResult::UnencryptedDatabase;
    case BaseCheck::OtherKey:
        return ImportResult::OtherKeyDatabase;
    case BaseCheck::Damaged:
        return ImportResult::DamagedDatabase;
    case BaseCheck::NoClientTables:
        return ImportResult::NotClientDatabase;
    case BaseCheck::Unopened:
        return ImportResult::Unreadable;
    }
    return ImportResult::Unreadable;
}

// A base part is copied beside its staging file and checked there before it
// takes the staging file's name, so a refused or interrupted import never
// leaves a base database waiting that was not checked.
class CheckedBase {
public:
    explicit CheckedBase(const QString &stagedPath) : m_staged(stagedPath), m_temp(stagedPath + QStringLiteral(".XXXXXX"))
    {
    }
    ImportResult fill(QFile &from, qint64 size, QString *detail)
    {
        if (!m_temp.open()) {
            *detail = m_temp.errorString();
            return ImportResult::StageFailed;
        }
        for (qint64 left = size; left > 0;) {
            const QByteArray chunk = from.read(qMin(left, kCopyChunk));
            if (chunk.isEmpty()) {
                *detail = from.errorString();
                return ImportResult::Unreadable;
            }
            errno = 0;
            if (m_temp.write(chunk) != chunk.size()) {
                *detail = systemReason(m_temp, errno);
                qWarning() << "import: cannot copy the base database beside" << m_staged << *detail;
                return ImportResult::StageFailed;
            }
            left -= chunk.size();
        }
        errno = 0;
        if (!m_temp.flush() || ::fsync(m_temp.handle()) != 0) {
            *detail = systemReason(m_temp, errno);
            qWarning() << "import: cannot copy the base database beside" << m_staged << *detail;
            return ImportResult::StageFailed;
        }
        const BaseCheck check = checkBaseDatabase(m_temp.fileName(), detail);
        if (check != BaseCheck::Good)
            qWarning() << "import: not a base database of this client:" << *detail;
        return refusalOf(check);
    }
    // Gives the checked copy the staging file's name in one step.
    bool stage(QString *detail)
    {
        m_temp.close();
        if (std::rename(QFile::encodeName(m_temp.fileName()).constData(), QFile::encodeName(m_staged).constData()) != 0) {
            *detail = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_temp.setAutoRemove(false);
        return true;
    }

private:
    QString m_staged;
    QTemporaryFile m_temp;
};

// Copies that a killed staging left beside their files (QSaveFile's and
// CheckedBase's "<name>.XXXXXX"): never anyone's only copy.
void removeUnfinishedCopies(const Installation &inst)
{
    for (const QString &f : stagedFiles(inst)) {
        const QFileInfo info(f);
        const QDir dir = info.absoluteDir();
        for (const QString &name : dir.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files))
            QFile::remove(dir.filePath(name));
    }
}

// Reads the header line; Staged when it is there and Base64 that can hold
// a salt and a sealed header.
ImportResult readHeaderLine(QFile &file, QByteArray *line, QString *detail)
{
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        if (detail)
            *detail = file.exists() ? file.errorString() : QString::fromLocal8Bit(std::strerror(ENOENT));
        return ImportResult::Unreadable;
    }
    // The line is small; a file without one in reach is not an export.
    *line = file.readLine(kMaxHeaderLine);
    if (line->endsWith('\n'))
        line->chop(1);
    else if (!file.atEnd())
        return ImportResult::BadLine;
    if (line->isEmpty() || !QByteArray::fromBase64Encoding(*line, QByteArray::AbortOnBase64DecodingErrors))
        return ImportResult::BadLine;
    return ImportResult::Staged;
}

} // namespace

namespace {

BaseCheck checkWithDriver(const QString &path, QString *said)
{
    static std::atomic<int> s_checks{0};
    const QString connection = QStringLiteral("import-check-%1").arg(++s_checks);
    BaseCheck check = BaseCheck::Unopened;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kCipherDriver), connection);
        db.setDatabaseName(path);
        check = checkOpenBase(db, said);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return check;
}

// Whether the key opens the file's first page: the page alone, copied
// aside, opens with the key, or the driver finds it sound and only what it
// points to missing. The driver judges a whole file whose first page
// refuses the key but which ends inside a page as damaged; the first page
// tells another key (or no database) from damage.
bool firstPageOpens(QFile &file, QString *said)
{
    QTemporaryFile page(QDir::tempPath() + QStringLiteral("/kv-import-page.XXXXXX"));
    if (!file.seek(0) || !page.open() || page.write(file.read(kClientPageBytes)) != kClientPageBytes
        || !page.flush()) {
        *said = page.errorString();
        return false;
    }
    page.close();
    static std::atomic<int> s_pages{0};
    const QString connection = QStringLiteral("import-page-%1").arg(++s_pages);
    bool opens = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kCipherDriver), connection);
        db.setDatabaseName(page.fileName());
        db.setUserName(QLatin1String(kDatabaseUser));
        db.setPassword(DataBaseWrap::databasePassword());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            opens = true;
        } else {
            const QSqlError error = db.lastError();
            *said = sqlReason(error);
            opens = error.nativeErrorCode() == QLatin1String(kvdb::kOpenDamaged);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return opens;
}

} // namespace

BaseCheck checkBaseDatabase(const QString &path, QString *detail)
{
    QString said;
    if (!detail)
        detail = &said;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *detail = file.errorString();
        return BaseCheck::Unopened;
    }
    // An SQLite file without a key begins with its format's name; a keyed
    // one with its random salt.
    static const QByteArray kPlainHeader("SQLite format 3", 16);
    if (file.peek(kPlainHeader.size()) == kPlainHeader) {
        *detail = QStringLiteral("an SQLite database without a key");
        return BaseCheck::Unencrypted;
    }
    if (file.size() < kClientPageBytes) {
        *detail = QStringLiteral("%1 bytes, less than one page of %2").arg(file.size()).arg(kClientPageBytes);
        return BaseCheck::NotDatabase;
    }
    if (!firstPageOpens(file, detail)) {
        if (detail->isEmpty())
            *detail = QStringLiteral("its first page does not open with the key");
        return BaseCheck::OtherKey;
    }
    file.close();
    return checkWithDriver(path, detail);
}

Installation::Installation(const QString &settingsFolder) : folder(settingsFolder) {}

QString Installation::databaseFolder() const { return folder + QStringLiteral("/sqldatabase"); }
QString Installation::basePath() const { return databaseFolder() + QStringLiteral("/base.db"); }
QString Installation::alarmPath() const
{
    return findCaseInsensitive(databaseFolder(), QStringLiteral("alarm.db"), QStringLiteral("Alarm.db"));
}
QString Installation::localPath() const
{
    return findCaseInsensitive(databaseFolder(), QStringLiteral("local.db"), QStringLiteral("Local.db"));
}
QString Installation::screenPath() const { return folder + QStringLiteral("/screen.xml"); }
QString Installation::emapFolder() const { return folder + QStringLiteral("/E-Map"); }
QString Installation::stagedBasePath() const { return databaseFolder() + QStringLiteral("/newbase.db"); }
QString Installation::stagedPath(const QString &target) const
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + QLatin1String(kStagedPrefix) + info.fileName();
}
QString Installation::stagedEmapFolder() const { return emapFolder() + QLatin1String(kStagedEmapSuffix); }

bool isSafePictureName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

Contents collect(const Installation &inst, bool withLocal)
{
    Contents c;
    c.base = readPart(inst.basePath());
    c.alarm = readPart(inst.alarmPath());
    if (withLocal)
        c.local = readPart(inst.localPath());
    c.screen = readPart(inst.screenPath());
    const QDir emap(inst.emapFolder());
    if (emap.exists()) {
        const QStringList names =
            emap.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                            QStringLiteral("*.png")},
                           QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString &name : names) {
            // "*" and "|" separate the header's picture list.
            if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('|'))) {
                qDebug() << "export: picture name cannot be carried:" << name;
                continue;
            }
            QFile file(emap.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            c.pictures.append({name, file.readAll()});
        }
    }
    return c;
}

QString headerText(const Contents &c)
{
    QString text;
    const std::pair<const char *, const Part *> parts[] = {
        {"base", &c.base}, {"alarm", &c.alarm}, {"local", &c.local}, {"screen", &c.screen}};
    for (const auto &p : parts)
        if (p.second->present)
            text += QLatin1String(p.first) + QLatin1Char(':') + QString::number(p.second->bytes.size())
                + QLatin1Char(' ');
    if (!c.pictures.isEmpty()) {
        text += QLatin1String(kEmapTag);
        for (const Picture &pic : c.pictures)
            text += pic.name + QLatin1Char('*') + QString::number(pic.bytes.size()) + QLatin1Char('|');
        text += QLatin1Char(' ');
    }
    return text;
}

HeaderSizes parseHeader(const QString &text)
{
    HeaderSizes sizes;
    const int emapAt = text.indexOf(QLatin1String(kEmapTag));
    const QString dbPart = emapAt < 0 ? text : text.left(emapAt);
    const QStringList pieces = dbPart.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (!piece.contains(QLatin1Char(':')))
            continue;
        const QStringList fields = piece.split(QLatin1Char(':'));
        const qint64 size = sizeOf(fields.last());
        if (fields.contains(QLatin1String("base")))
            sizes.base = size;
        else if (fields.contains(QLatin1String("alarm")))
            sizes.alarm = size;
        else if (fields.contains(QLatin1String("local")))
            sizes.local = size;
        else if (fields.contains(QLatin1String("screen")))
            sizes.screen = size;
    }
    if (emapAt >= 0) {
        const QString list = text.mid(emapAt + int(qstrlen(kEmapTag)));
        for (const QString &entry : list.split(QLatin1Char('|'))) {
            const QStringList fields = entry.split(QLatin1Char('*'));
            if (fields.size() != 2 || fields.at(0).isEmpty())
                continue;
            const qint64 size = sizeOf(fields.at(1));
            if (size > 0)
                sizes.pictures.append({fields.at(0), size});
        }
    }
    return sizes;
}

bool fitsIn(const HeaderSizes &sizes, quint64 available)
{
    // Summed without overflow: each size is checked against what is left.
    quint64 left = available;
    auto take = [&left](qint64 size) {
        if (size < 0 || quint64(size) > left)
            return false;
        left -= quint64(size);
        return true;
    };
    for (qint64 s : {sizes.base, sizes.alarm, sizes.local, sizes.screen})
        if (!take(s))
            return false;
    for (const auto &pic : sizes.pictures)
        if (!take(pic.size))
            return false;
    return true;
}

QString getRandomString(int length)
{
    QByteArray chars;
    chars.reserve(length);
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        chars.append(kAlphabet[rng->bounded(kAlphabetSize)]);
    return QString::fromLatin1(randomArrangement(chars));
}

QByteArray randomArrangement(QByteArray bytes)
{
    const int n = bytes.size();
    if (n < 2)
        return bytes;
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int pass = 0; pass < kShufflePasses * n; ++pass) {
        for (int k = n - 1; k >= 1; --k) {
            const quint64 r = rng->generate();
            const int index = int((quint64(k) * r) >> 32);
            const char moved = bytes.at(index);
            bytes.remove(index, 1);
            bytes.append(moved);
        }
    }
    return bytes;
}

QByteArray sealHeader(const QString &header, const QString &password, const QByteArray &salt, const QByteArray &iv)
{
    if (salt.size() != kSaltLength || iv.size() != kIvLength)
        return {};
    CryptoContext crypto;
    std::string sealed;
    if (!crypto.ctx
        || !encrypt256(crypto.ctx, deriveKey(password, salt), iv.toStdString(), header.toUtf8().toStdString(), sealed,
                       false)
        || sealed.size() < 2)
        return {};
    // The format byte marks the raw form; the file leaves it out.
    const QByteArray body = salt + QByteArray(sealed.data() + 1, int(sealed.size() - 1));
    return body.toBase64();
}

OpenResult openHeader(const QByteArray &line, const QString &password, QString *header)
{
    if (line.isEmpty())
        return OpenResult::BadLine;
    const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return OpenResult::BadLine;
    const QByteArray &bytes = *decoded;
    const QByteArray salt = bytes.left(kSaltLength);
    const QByteArray rest = bytes.size() > kSaltLength ? bytes.mid(kSaltLength) : QByteArray();
    if (rest.size() <= kSealOverhead)
        return OpenResult::WrongPassword;
    CryptoContext crypto;
    std::string plain;
    const std::string sealed = std::string(1, char(kRawSealMark)) + rest.toStdString();
    if (!crypto.ctx || !decrypt256(crypto.ctx, deriveKey(password, salt), sealed, plain))
        return OpenResult::WrongPassword;
    if (header)
        *header = QString::fromUtf8(plain.data(), int(plain.size()));
    return OpenResult::Ok;
}

bool writeExport(const QString &filePath, const Contents &c, const QString &password, QString *error)
{
    const QByteArray line = sealHeader(headerText(c), password, getRandomString(kSaltLength).toLatin1(),
                                       getRandomString(kIvLength).toLatin1());
    if (line.isEmpty()) {
        if (error)
            *error = QStringLiteral("the header could not be sealed");
        return false;
    }
    QByteArray out = line + '\n';
    for (const Part *p : {&c.base, &c.alarm, &c.local, &c.screen})
        if (p->present)
            out += p->bytes;
    for (const Picture &pic : c.pictures)
        out += pic.bytes;
    return writeWhole(filePath, out, error);
}

namespace {
const char kJournalName[] = "install.journal";

QString journalPath(const Installation &inst)
{
    return inst.databaseFolder() + QLatin1Char('/') + QLatin1String(kJournalName);
}
} // namespace

bool installUnsettled(const Installation &inst) { return QFileInfo::exists(journalPath(inst)); }

ImportResult judgeExportFile(const QString &filePath, QString *detail)
{
    QFile file(filePath);
    QByteArray line;
    return readHeaderLine(file, &line, detail);
}

ImportResult importExport(const QString &filePath, const QString &password, const Installation &inst,
                          QString *detail)
{
    QString reason;
    if (!detail)
        detail = &reason;
    if (installUnsettled(inst))
        return ImportResult::InstallUnsettled;
    QFile file(filePath);
    QByteArray line;
    const ImportResult read = readHeaderLine(file, &line, detail);
    if (read != ImportResult::Staged)
        return read;
    QString header;
    switch (openHeader(line, password, &header)) {
    case OpenResult::BadLine:
        return ImportResult::BadLine;
    case OpenResult::WrongPassword:
        return ImportResult::WrongPassword;
    case OpenResult::Ok:
        break;
    }
    const HeaderSizes sizes = parseHeader(header);

    // The header's sizes are checked against the file before anything is
    // read, so a cut file changes nothing.
    const quint64 available = quint64(file.size() - file.pos());
    if (!fitsIn(sizes, available)) {
        qDebug() << "import: the header names more than the" << available << "bytes after it";
        return ImportResult::Truncated;
    }

    // The base database comes first in the file: it is checked before
    // anything that waits is replaced.
    QDir().mkpath(inst.databaseFolder());
    CheckedBase base(inst.stagedBasePath());
    if (sizes.base > 0) {
        const ImportResult checked = base.fill(file, sizes.base, detail);
        if (checked != ImportResult::Staged)
            return checked;
    }

    // Where each other part goes, in file order; an empty path passes its
    // bytes over.
    QList<Staged> plan;
    const std::pair<qint64, QString> parts[] = {{sizes.alarm, inst.stagedPath(inst.alarmPath())},
                                                {sizes.local, inst.stagedPath(inst.localPath())},
                                                {sizes.screen, inst.stagedPath(inst.screenPath())}};
    for (const auto &p : parts)
        if (p.first > 0)
            plan.append({p.second, p.first});
    const QString emapStage = inst.stagedEmapFolder();
    for (const auto &pic : sizes.pictures) {
        if (isSafePictureName(pic.name)) {
            plan.append({emapStage + QLatin1Char('/') + pic.name, pic.size});
        } else {
            qDebug() << "import: picture skipped, its name leaves E-Map:" << pic.name;
            plan.append({QString(), pic.size});
        }
    }

    // What an earlier import left waiting must not come in with this one.
    removeStaged(inst);
    if (!sizes.pictures.isEmpty())
        QDir().mkpath(emapStage);

    // Stage everything; on any failure remove what this import wrote.
    QStringList written;
    auto undo = [&] {
        for (const QString &w : written)
            QFile::remove(w);
        QDir(emapStage).removeRecursively();
    };
    if (sizes.base > 0) {
        if (!base.stage(detail)) {
            qWarning() << "import: cannot stage" << inst.stagedBasePath() << *detail;
            return ImportResult::StageFailed;
        }
        written << inst.stagedBasePath();
    }
    for (const Staged &s : plan) {
        QString why;
        const bool ok = s.path.isEmpty() ? file.skip(s.size) == s.size : copyPart(file, s.size, s.path, &why);
        if (!ok) {
            qWarning() << "import: cannot stage" << s.path << why;
            *detail = why;
            QFile::remove(s.path);
            undo();
            return ImportResult::StageFailed;
        }
        if (!s.path.isEmpty())
            written << s.path;
    }
    g_stagedThisRun = true;
    return ImportResult::Staged;
}

ImportResult stagePlainDatabase(const QString &dbFile, const Installation &inst, QString *detail)
{
    QString reason;
    if (!detail)
        detail = &reason;
    if (installUnsettled(inst))
        return ImportResult::InstallUnsettled;
    QFile from(dbFile);
    if (!from.open(QIODevice::ReadOnly)) {
        *detail = from.errorString();
        return ImportResult::Unreadable;
    }
    QDir().mkpath(inst.databaseFolder());
    // A second import replaces the first whole once it is checked: the new
    // file takes the staging file's place in one step, and the first one's
    // other parts go.
    CheckedBase base(inst.stagedBasePath());
    const ImportResult checked = base.fill(from, from.size(), detail);
    if (checked != ImportResult::Staged)
        return checked;
    if (!base.stage(detail)) {
        qWarning() << "import: cannot stage" << inst.stagedBasePath() << *detail;
        return ImportResult::StageFailed;
    }
    for (const QString &f : stagedFiles(inst).mid(1))
        QFile::remove(f);
    QDir(inst.stagedEmapFolder()).removeRecursively();
    g_stagedThisRun = true;
    return ImportResult::Staged;
}

bool importStagedThisRun() { return g_stagedThisRun; }

void discardStagedImport(const Installation &inst)
{
    removeStaged(inst);
    g_stagedThisRun = false;
}

namespace {

// The install of an import swaps a set of files: it keeps a copy of each
// file it replaces beside oldbase.db, then renames the staged files over
// their targets. A journal written before the first change names the set,
// so a start after a kill at any moment completes the install or undoes it
// and never runs on part of the old set beside part of the new one.
const char kJournalMagic[] = "kv-import-install 1";
const char kBegun[] = "begun";       // nothing in use changed yet: set aside at the next start
const char kForward[] = "forward";   // being installed: completed at the next start
const char kBack[] = "back";         // being undone: undone at the next start
const char kUndone[] = "undone";     // undone whole: the next start says so
const char kKeptPrefix[] = "old";

InstallStepHook g_stepHook = nullptr;
int g_step = 0;

void stepDone()
{
    ++g_step;
    if (g_stepHook)
        g_stepHook(g_step);
}

struct Swap {
    QString target;
    QString staged;
    QString kept;
    bool existed = false;
};

struct Journal {
    QString state;
    QList<Swap> swaps;
};

// Where the install keeps the file it replaces: beside oldbase.db, named
// "old" and the file's name; pictures in the folder "oldE-Map".
QString keptPath(const Installation &inst, const QString &target)
{
    const QFileInfo info(target);
    if (info.absolutePath() == QFileInfo(inst.emapFolder()).absoluteFilePath())
        return inst.databaseFolder() + QLatin1Char('/') + QLatin1String(kKeptPrefix) + QStringLiteral("E-Map/")
            + info.fileName();
    return inst.databaseFolder() + QLatin1Char('/') + QLatin1String(kKeptPrefix) + info.fileName();
}

// The names an earlier install kept its files under.
QStringList keptNames(const Installation &inst)
{
    QStringList names{inst.databaseFolder() + QStringLiteral("/oldbase.db")};
    for (const QString &target : {inst.alarmPath(), inst.localPath(), inst.screenPath()})
        names << keptPath(inst, target);
    names << inst.databaseFolder() + QLatin1Char('/') + QLatin1String(kKeptPrefix) + QStringLiteral("E-Map");
    return names;
}

// What waits for the restart, the base database last.
QList<Swap> plannedSwaps(const Installation &inst)
{
    QList<Swap> swaps;
    auto add = [&](const QString &staged, const QString &target) {
        if (!QFileInfo::exists(staged))
            return;
        Swap s;
        s.target = target;
        s.staged = staged;
        s.kept = keptPath(inst, target);
        s.existed = QFileInfo::exists(target);
        swaps.append(s);
    };
    for (const QString &target : {inst.alarmPath(), inst.localPath(), inst.screenPath()})
        add(inst.stagedPath(target), target);
    const QDir stage(inst.stagedEmapFolder());
    for (const QString &name : stage.entryList(QDir::Files, QDir::Name))
        add(stage.filePath(name), inst.emapFolder() + QLatin1Char('/') + name);
    add(inst.stagedBasePath(), inst.basePath());
    return swaps;
}

QString relativeTo(const Installation &inst, const QString &path) { return QDir(inst.folder).relativeFilePath(path); }

bool writeJournal(const Installation &inst, const Journal &j)
{
    QByteArray text = QByteArray(kJournalMagic) + '\n' + j.state.toUtf8() + '\n';
    for (const Swap &s : j.swaps)
        text += QByteArray(s.existed ? "1" : "0") + '\t' + relativeTo(inst, s.target).toUtf8() + '\t'
            + relativeTo(inst, s.staged).toUtf8() + '\t' + relativeTo(inst, s.kept).toUtf8() + '\n';
    QString why;
    if (writeWhole(journalPath(inst), text, &why)) {
        syncFolderOf(journalPath(inst));
        return true;
    }
    qWarning() << "import install: cannot write" << journalPath(inst) << why;
    return false;
}

// A journal name as the journal holds it (relative to the installation
// folder, as writeJournal writes it) into `path`; false for an absolute name
// and for one that leads out of the folder ("../") or is the folder itself.
bool insideInstallation(const Installation &inst, const QByteArray &name, QString *path)
{
    const QString relative = QString::fromUtf8(name);
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return false;
    const QString root = QDir::cleanPath(QDir(inst.folder).absolutePath());
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (!full.startsWith(root + QLatin1Char('/')))
        return false;
    *path = full;
    return true;
}

bool readJournal(const Installation &inst, Journal *j)
{
    QFile file(journalPath(inst));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines.at(0) != kJournalMagic)
        return false;
    j->state = QString::fromUtf8(lines.at(1));
    for (int i = 2; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const QList<QByteArray> f = lines.at(i).split('\t');
        if (f.size() != 4)
            return false;
        Swap s;
        s.existed = f.at(0) == "1";
        // The install reads, copies onto and removes these files: a name
        // outside the installation folder is none this client wrote, and
        // the journal is not taken.
        if (!insideInstallation(inst, f.at(1), &s.target) || !insideInstallation(inst, f.at(2), &s.staged)
            || !insideInstallation(inst, f.at(3), &s.kept)) {
            qWarning() << "import install: the journal names a file outside" << inst.folder << ":" << lines.at(i);
            return false;
        }
        j->swaps.append(s);
    }
    return true;
}

// Copies a file whole into `to`: beside it first, then one rename, so `to`
// is either as it was or the whole copy.
bool placeCopy(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning() << "import install: cannot read" << from << in.errorString();
        return false;
    }
    QDir().mkpath(QFileInfo(to).absolutePath());
    QTemporaryFile out(kv::newFileTemplate(to));
    if (!out.open()) {
        qWarning() << "import install: cannot write beside" << to << out.errorString();
        return false;
    }
    for (;;) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size()) {
            qWarning() << "import install: cannot write" << out.fileName() << out.errorString();
            return false;
        }
    }
    if (!in.atEnd() || !out.flush() || ::fsync(out.handle()) != 0) {
        qWarning() << "import install: cannot copy" << from << "to" << to;
        return false;
    }
    out.setPermissions(in.permissions());
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(to).constData()) != 0) {
        qWarning() << "import install: cannot name" << out.fileName() << "as" << to << std::strerror(errno);
        return false;
    }
    out.setAutoRemove(false);
    syncFolderOf(to);
    return true;
}

// Copies a kill left beside the files of an install (placeCopy's), and
// nothing else of their folders: an administrator's "Alarm.db.backup" beside
// the file in use stays.
void removeInstallLeftovers(const Journal &j)
{
    for (const Swap &s : j.swaps) {
        for (const QString &f : {s.target, s.kept})
            kv::removeCutNewFiles(f);
    }
}

// Puts back the files already replaced. False when one could not be: the
// journal stays, and the next start tries again.
bool undo(const Installation &inst, Journal &j)
{
    if (j.state != QLatin1String(kBack)) {
        j.state = QLatin1String(kBack);
        if (!writeJournal(inst, j))
            return false;
        stepDone();
    }
    bool whole = true;
    for (const Swap &s : j.swaps) {
        // A staged file still there was never moved: its target is the old one.
        if (QFileInfo::exists(s.staged))
            continue;
        if (s.existed) {
            if (!placeCopy(s.kept, s.target)) {
                whole = false;
                continue;
            }
        } else if (QFileInfo::exists(s.target) && !QFile::remove(s.target)) {
            qWarning() << "import install: cannot remove" << s.target;
            whole = false;
            continue;
        }
        stepDone();
    }
    if (!whole)
        return false;
    j.state = QLatin1String(kUndone);
    if (!writeJournal(inst, j))
        return false;
    stepDone();
    return true;
}

// Keeps a copy of every file the install replaces, then renames each staged
// file over its target, the base database last.
bool forward(Journal &j)
{
    for (const Swap &s : j.swaps) {
        if (!QFileInfo::exists(s.staged) || !s.existed)
            continue;
        if (!placeCopy(s.target, s.kept))
            return false;
        stepDone();
    }
    for (const Swap &s : j.swaps) {
        if (!QFileInfo::exists(s.staged))
            continue;
        QDir().mkpath(QFileInfo(s.target).absolutePath());
        if (std::rename(QFile::encodeName(s.staged).constData(), QFile::encodeName(s.target).constData()) != 0) {
            qWarning() << "import install: cannot install" << s.staged << "as" << s.target << std::strerror(errno);
            return false;
        }
        syncFolderOf(s.target);
        stepDone();
    }
    return true;
}

// Every staged file is still there: the files in use are the ones from
// before the install, whole, and only the copies kept of them were made.
bool nothingMoved(const Journal &j)
{
    for (const Swap &s : j.swaps)
        if (!QFileInfo::exists(s.staged))
            return false;
    return true;
}

// Marks the journal undone where it stands: "forward" and its line feed
// become "undone" and two line feeds, the same 8 bytes in its first
// sector, so the disk that was too full for a copy takes it.
bool markUndoneInPlace(const Installation &inst)
{
    QFile file(journalPath(inst));
    const QByteArray from = QByteArray(kJournalMagic) + '\n' + kForward + '\n';
    QByteArray to = QByteArray(kJournalMagic) + '\n' + kUndone + '\n';
    to += QByteArray(from.size() - to.size(), '\n');
    if (!file.open(QIODevice::ReadWrite) || file.read(from.size()) != from || !file.seek(0)
        || file.write(to) != to.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        qWarning() << "import install: cannot mark" << journalPath(inst) << "undone" << file.errorString();
        return false;
    }
    return true;
}

// An install that could not keep its copies (the disk full) before any
// file moved: there is nothing to put back. The copies made go, which
// gives the disk back its room, and the journal says undone for the next
// start to tell, without the rewrite as being undone that a full disk
// refuses. Where it cannot be marked the journal goes: the set in use is
// whole either way.
bool dropCopies(const Installation &inst, Journal &j)
{
    removeInstallLeftovers(j);
    for (const Swap &s : j.swaps) {
        if (s.existed && QFileInfo::exists(s.kept) && !QFile::remove(s.kept))
            qWarning() << "import install: cannot remove the copy" << s.kept;
    }
    QDir().rmdir(inst.databaseFolder() + QLatin1Char('/') + QLatin1String(kKeptPrefix) + QStringLiteral("E-Map"));
    syncFolderOf(inst.basePath());
    j.state = QLatin1String(kUndone);
    if (writeJournal(inst, j) || markUndoneInPlace(inst)) {
        stepDone();
        return true;
    }
    if (!QFile::remove(journalPath(inst)))
        return false;
    syncFolderOf(journalPath(inst));
    return true;
}

bool finishJournal(const Installation &inst)
{
    // Every staged picture is in place: only the empty folder is left.
    QDir().rmdir(inst.stagedEmapFolder());
    if (!QFile::remove(journalPath(inst)))
        return false;
    syncFolderOf(journalPath(inst));
    stepDone();
    return true;
}

// Completes or undoes an install the journal names. Installed when the new
// set is in place, Undone when the old one is (then nothing waits).
enum class Outcome { None, Installed, Undone, Stuck };

Outcome runJournal(const Installation &inst, Journal &j)
{
    if (j.state == QLatin1String(kForward)) {
        if (forward(j))
            return finishJournal(inst) ? Outcome::Installed : Outcome::Stuck;
        if (nothingMoved(j))
            return dropCopies(inst, j) ? Outcome::Undone : Outcome::Stuck;
    }
    if (j.state == QLatin1String(kUndone) || undo(inst, j))
        return Outcome::Undone;
    return Outcome::Stuck;
}

} // namespace

void setInstallStepHook(InstallStepHook hook)
{
    g_stepHook = hook;
    g_step = 0;
}

QStringList filesKeptByInstall(const Installation &inst)
{
    QStringList kept;
    for (const Swap &s : plannedSwaps(inst)) {
        if (!s.existed)
            continue;
        // The pictures by their folder.
        const QString shown = QFileInfo(s.kept).path() == inst.databaseFolder() ? s.kept : QFileInfo(s.kept).path();
        if (!kept.contains(shown))
            kept << shown;
    }
    return kept;
}

bool anythingStaged(const Installation &inst) { return !plannedSwaps(inst).isEmpty(); }

bool installStagedImport(const QString &settingsFolder)
{
    const Installation inst(settingsFolder);
    g_stagedThisRun = false;
    removeUnfinishedCopies(inst);
    Journal j;
    j.swaps = plannedSwaps(inst);
    if (j.swaps.isEmpty())
        return false;
    // An install the start could not settle still names its files.
    if (QFileInfo::exists(journalPath(inst))) {
        qWarning() << "import install: an earlier install is not settled:" << journalPath(inst);
        return false;
    }
    // Marked before anything moves, so that a start after a kill from here
    // on tells an install cut short, not a restart that never came.
    j.state = QLatin1String(kBegun);
    if (!writeJournal(inst, j))
        return false;
    // The copies an earlier install kept are never deleted: they move to
    // their dated names, and the names without a date hold this install's.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    for (const QString &earlier : keptNames(inst)) {
        if (QFileInfo::exists(earlier) && kv::moveAside(earlier, now).isEmpty()) {
            qWarning() << "import install: cannot keep the earlier copy" << earlier << "- nothing is installed";
            j.state = QLatin1String(kUndone);
            j.swaps.clear();
            writeJournal(inst, j);
            return false;
        }
    }
    stepDone();
    j.state = QLatin1String(kForward);
    if (!writeJournal(inst, j))
        return false;
    stepDone();
    const Outcome outcome = runJournal(inst, j);
    qInfo() << "import install:" << (outcome == Outcome::Installed ? "installed" : "not installed, the files in use stay");
    return outcome == Outcome::Installed;
}

InstallRecovery recoverInterruptedInstall(const Installation &inst)
{
    Journal j;
    if (!QFileInfo::exists(journalPath(inst)))
        return InstallRecovery::None;
    if (!readJournal(inst, &j)) {
        // Not one this client wrote whole: nothing can be known of the set.
        qWarning() << "import install: the journal cannot be read:" << journalPath(inst);
        return InstallRecovery::Stuck;
    }
    removeInstallLeftovers(j);
    if (j.state == QLatin1String(kBegun)) {
        // Only the copies of an earlier install may have moved to their
        // dated names: every file in use is the one from before.
        if (!QFile::remove(journalPath(inst)))
            return InstallRecovery::Stuck;
        syncFolderOf(journalPath(inst));
        qInfo() << "import install: an install cut short before it changed a file is not installed";
        return InstallRecovery::CutShort;
    }
    const bool wasUndone = j.state == QLatin1String(kUndone);
    switch (runJournal(inst, j)) {
    case Outcome::Installed:
        qInfo() << "import install: an interrupted install completed";
        return InstallRecovery::Completed;
    case Outcome::Undone:
        if (!wasUndone)
            qInfo() << "import install: an interrupted install was undone";
        QFile::remove(journalPath(inst));
        return InstallRecovery::Undone;
    case Outcome::None:
    case Outcome::Stuck:
        break;
    }
    return InstallRecovery::Stuck;
}

StaleImport setStaleImportAside(const Installation &inst, const QDateTime &now)
{
    StaleImport stale;
    stale.folder = inst.folder;
    // An install the last run began at its restart is completed or undone
    // before anything opens the files.
    const QDateTime journalAt = QFileInfo(journalPath(inst)).lastModified();
    stale.install = recoverInterruptedInstall(inst);
    if (stale.install == InstallRecovery::Undone)
        stale.stagedAt = journalAt;
    // Its staged files are what a later start needs to complete it: they
    // stay where the journal names them.
    if (stale.install == InstallRecovery::Stuck) {
        stale.found = true;
        stale.stagedAt = journalAt;
        stale.keptAs = journalPath(inst);
        qWarning() << "import install: neither completed nor undone, tried again at the next start";
        return stale;
    }
    removeUnfinishedCopies(inst);
    for (const QString &f : stagedFiles(inst)) {
        const QFileInfo info(f);
        if (!info.exists())
            continue;
        if (!stale.found || !stale.stagedAt.isValid() || info.lastModified() < stale.stagedAt)
            stale.stagedAt = info.lastModified();
        stale.found = true;
    }
    if (!QDir(inst.stagedEmapFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        stale.found = true;
    if (stale.install == InstallRecovery::Undone || stale.install == InstallRecovery::CutShort)
        stale.found = true;
    if (!stale.found)
        return stale;
    if (QFileInfo::exists(inst.stagedBasePath())) {
        stale.keptAs = kv::moveAside(inst.stagedBasePath(), now);
        if (stale.keptAs.isEmpty())
            qWarning() << "import: cannot keep the waiting database aside:" << inst.stagedBasePath();
    }
    // Without its base the rest of the import is not installed either.
    if (!QFileInfo::exists(inst.stagedBasePath()))
        removeStaged(inst);
    qInfo() << "import not installed, its restart did not come:" << stale.keptAs;
    return stale;
}

namespace {

// Whether two files hold the same bytes (a copy put back by an undo).
bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(kCopyChunk);
        if (chunk.isEmpty() || chunk != fb.read(chunk.size()))
            return false;
    }
    return true;
}

} // namespace

bool stuckInstallFiles(const Installation &inst, QList<InstallFile> *files)
{
    Journal j;
    if (!readJournal(inst, &j))
        return false;
    using State = InstallFile::State;
    for (const Swap &s : j.swaps) {
        InstallFile f;
        f.path = s.target;
        f.kept = s.kept;
        const bool inUse = QFileInfo::exists(s.target);
        if (QFileInfo::exists(s.staged))
            f.state = inUse ? State::FromBefore : State::NotThere;
        else if (!inUse)
            f.state = State::Missing;
        else if (!s.existed)
            f.state = State::ImportedNew;
        else if (!QFileInfo::exists(s.kept))
            f.state = State::ImportedCopyLost;
        // An undo that began puts the copies back one by one.
        else
            f.state = sameBytes(s.target, s.kept) ? State::FromBefore : State::Imported;
        files->append(f);
    }
    return true;
}

QString stuckJournalAsideName(const Installation &inst, const QDateTime &when)
{
    return kv::datedAsideName(journalPath(inst), when);
}

QString setStuckInstallAside(const Installation &inst, const QDateTime &when)
{
    const QString journal = kv::moveAside(journalPath(inst), when);
    if (journal.isEmpty()) {
        qWarning() << "import install: cannot set the journal aside:" << journalPath(inst);
        return journal;
    }
    syncFolderOf(journal);
    // What it did not install is kept beside it, never picked up as an
    // import that waits.
    removeUnfinishedCopies(inst);
    for (const QString &f : stagedFiles(inst)) {
        if (QFileInfo::exists(f) && kv::moveAside(f, when).isEmpty())
            qWarning() << "import install: cannot set aside" << f;
    }
    const QString pictures = inst.stagedEmapFolder();
    if (QFileInfo(pictures).isDir() && !QDir().rename(pictures, kv::datedAsideName(pictures, when)))
        qWarning() << "import install: cannot set aside" << pictures;
    syncFolderOf(inst.basePath());
    qInfo() << "import install: set aside as" << journal << "; the files in use stay as they are";
    return journal;
}

} // namespace kvdbexport
