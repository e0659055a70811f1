/*
 * Keeps one SHA-256 certificate fingerprint per device key in memory and rewrites a JSON file
 * whenever a pin changes. Callers may use hex strings (get, put, remove) or raw digests (pin,
 * setPin, clearPin); both forms work on the same lower-case hex map, and changes pass through
 * setHex and removeKey. m_mutex guards the map and the result of the last write.
 */
#include "KvCertStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr int kFormatVersion = 1;
constexpr int kSha256HexChars = 64;

// Accepts lower-case digits only, so callers convert first. A 32-byte digest gives the 64
// characters.
bool isFingerprint(const QString &hex)
{
    if (hex.size() != kSha256HexChars)
        return false;
    for (const QChar c : hex) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

} // namespace

KvCertStore::KvCertStore(const QString &filePath) : m_path(filePath) {}

QString KvCertStore::defaultFileName() { return QStringLiteral("deviceCerts.json"); }

bool KvCertStore::load(QString *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared first, so a failed load leaves an empty store instead of old pins. A file that does
    // not exist yet counts as success.
    m_pins.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    QString problem;
    QJsonObject pins;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString());
    } else {
        QJsonParseError parse{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
        file.close();
        // A parse error yields a null document, so this test covers broken JSON as well as a
        // top-level array. A missing version reads as 0 and is refused below.
        if (!doc.isObject())
            problem = QStringLiteral("%1 is not a certificate store: %2").arg(m_path, parse.errorString());
        else if (doc.object().value(QStringLiteral("version")).toInt() != kFormatVersion)
            problem = QStringLiteral("%1 has an unknown format version").arg(m_path);
        else
            pins = doc.object().value(QStringLiteral("pins")).toObject();
    }
    if (!problem.isEmpty()) {
        // Kept for the operator; the next pin writes a fresh file.
        const QString aside = m_path + QStringLiteral(".broken");
        // QFile::rename does not overwrite, so an earlier ".broken" file has to go first.
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        qWarning().noquote() << "certificate store:" << problem << "- kept as" << aside;
        if (error)
            *error = problem;
        return false;
    }
    for (auto it = pins.constBegin(); it != pins.constEnd(); ++it) {
        // A value that is not a string becomes empty and fails the check. Only that entry is
        // skipped, and the next save leaves it out of the file.
        const QString hex = it.value().toString().toLower();
        if (it.key().isEmpty() || !isFingerprint(hex)) {
            qWarning().noquote() << "certificate store: entry skipped, not a SHA-256 fingerprint:" << it.key();
            continue;
        }
        m_pins.insert(it.key(), hex);
    }
    return true;
}

bool KvCertStore::lastWriteOk() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastWriteOk;
}

// The caller must hold m_mutex; it is not recursive, so locking it here would deadlock.
bool KvCertStore::saveLocked()
{
    QJsonObject pins;
    for (auto it = m_pins.constBegin(); it != m_pins.constEnd(); ++it)
        pins.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(QStringLiteral("version"), kFormatVersion);
    root.insert(QStringLiteral("pins"), pins);
    // QSaveFile does not create missing directories.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written beside and renamed over the old file: a crash leaves either file
    // whole, and so does a full disk, as the flush is checked before the
    // commit (which names the file even when its last bytes never reached the
    // disk): the pins stored before stay for the next run.
    const QByteArray text = QJsonDocument(root).toJson();
    QSaveFile file(m_path);
    m_lastWriteOk =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() && file.commit();
    if (!m_lastWriteOk) {
        file.cancelWriting();
        qWarning().noquote() << "certificate store: cannot write" << m_path << file.errorString();
    }
    return m_lastWriteOk;
}

void KvCertStore::setHex(const QString &key, const QString &hex)
{
    const QString lower = hex.toLower();
    if (key.isEmpty() || !isFingerprint(lower))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unchanged pin costs no disk write. An unknown key reads as empty, which never equals a
    // valid fingerprint.
    if (m_pins.value(key) == lower)
        return;
    // The pin counts in memory even if the write fails; the next change writes the whole map
    // again.
    m_pins.insert(key, lower);
    saveLocked();
}

void KvCertStore::removeKey(const QString &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pins.remove(key) > 0)
        saveLocked();
}

bool KvCertStore::get(const std::string &device_key, std::string &fingerprint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_pins.constFind(QString::fromStdString(device_key));
    if (it == m_pins.constEnd())
        return false;
    fingerprint = it.value().toStdString();
    return true;
}

void KvCertStore::put(const std::string &device_key, const std::string &fingerprint)
{
    setHex(QString::fromStdString(device_key), QString::fromStdString(fingerprint));
}

void KvCertStore::remove(const std::string &device_key) { removeKey(QString::fromStdString(device_key)); }

QByteArray KvCertStore::pin(const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString hex = m_pins.value(key);
    return hex.isEmpty() ? QByteArray() : QByteArray::fromHex(hex.toLatin1());
}

// A digest of another length is ignored by setHex: 20 bytes give 40 digits, not 64.
void KvCertStore::setPin(const QString &key, const QByteArray &sha256) { setHex(key, QString::fromLatin1(sha256.toHex())); }

void KvCertStore::clearPin(const QString &key) { removeKey(key); }

std::shared_ptr<KvCertStore> KvCertStore::install(const QString &filePath)
{
    auto store = std::make_shared<KvCertStore>(filePath);
    // Loaded before it is handed out, so neither network layer sees it without the stored pins.
    // After a failed load it is installed empty. Both layers share this one object, so a pin set
    // through one is seen by the other.
    store->load();
    kvnet::set_cert_pin_store(store);
    kvhttp::setCertPinStore(store);
    return store;
}
