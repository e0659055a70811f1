#include "DbTemplateKey.h"

#include "DataBaseWrap.h"
#include "DbTestSupport.h"

#include "fastpbkdf2.h"

#include <QFile>

namespace dbtest {

namespace {

// The cipher's defaults for files of format version 4 (the template's).
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kKdfRounds = 256000;

QString deriveTemplateKey()
{
    QFile file(templatePath(QStringLiteral("base.db")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray salt = file.read(kSaltBytes);
    if (salt.size() != kSaltBytes)
        return QString();
    const QByteArray password = DataBaseWrap::defaultDatabasePassword().toUtf8();
    unsigned char key[kKeyBytes];
    // The SDK's PBKDF2, as the driver's: OpenSSL's allocates on every round,
    // which takes many seconds under a memory checker.
    if (kvpbkdf2_hmac_sha512(reinterpret_cast<const uint8_t *>(password.constData()), std::size_t(password.size()),
                             reinterpret_cast<const uint8_t *>(salt.constData()), std::size_t(salt.size()), kKdfRounds,
                             key, kKeyBytes)
        != 0)
        return QString();
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(key), kKeyBytes).toHex();
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(hex));
}

} // namespace

QString templateRawKey()
{
    // A function-local static: derived on first use, thread-safe.
    static const QString key = deriveTemplateKey();
    return key;
}

} // namespace dbtest
