#include "DbTemplateKey.h"

#include "DataBaseWrap.h"
#include "DbTestSupport.h"

#include "KvPbkdf2.h"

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
    // The driver's own derivation: OpenSSL's allocates on every round, which
    // takes many seconds under a memory checker.
    if (!kvsqlcipher::pbkdf2HmacSha512(reinterpret_cast<const unsigned char *>(password.constData()),
                                       std::size_t(password.size()),
                                       reinterpret_cast<const unsigned char *>(salt.constData()),
                                       std::size_t(salt.size()), kKdfRounds, key, kKeyBytes))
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
