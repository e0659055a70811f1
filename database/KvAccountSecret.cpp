#include "KvAccountSecret.h"

#include "KvStoredPassword.h"
#include "fastpbkdf2.h"

#include <QByteArray>
#include <QDebug>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <mutex>

namespace {

const char kScheme[] = "pbkdf2-sha256";
constexpr QChar kSeparator = QLatin1Char('$');
constexpr int kParts = 4;

std::atomic<int> g_iterations{KvAccountSecret::kDefaultIterations};

std::mutex g_runnerMutex;
KvAccountSecret::Runner g_runner;

QByteArray deriveHere(const QByteArray &secret, const QByteArray &salt, int iterations);

// One derivation, where the installed runner puts it.
QByteArray derive(const QByteArray &secret, const QByteArray &salt, int iterations)
{
    KvAccountSecret::Runner runner;
    {
        std::lock_guard<std::mutex> lock(g_runnerMutex);
        runner = g_runner;
    }
    if (!runner)
        return deriveHere(secret, salt, iterations);
    QByteArray digest;
    runner([&] { digest = deriveHere(secret, salt, iterations); });
    return digest;
}

QByteArray deriveHere(const QByteArray &secret, const QByteArray &salt, int iterations)
{
    QByteArray digest(KvAccountSecret::kDigestBytes, '\0');
    // The SDK's PBKDF2 allocates nothing; OpenSSL's allocates on every round
    // (hundreds of thousands for one password), which a memory checker
    // records one by one. OpenSSL takes the counts the SDK's refuses.
    if (iterations >= int(KV_PBKDF2_MIN_ITERATIONS) && unsigned(iterations) <= KV_PBKDF2_MAX_ITERATIONS)
        return kvpbkdf2_hmac_sha256(reinterpret_cast<const uint8_t *>(secret.constData()), std::size_t(secret.size()),
                                    reinterpret_cast<const uint8_t *>(salt.constData()), std::size_t(salt.size()),
                                    uint32_t(iterations), reinterpret_cast<uint8_t *>(digest.data()),
                                    std::size_t(digest.size()))
                == 0
            ? digest
            : QByteArray();
    if (PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), digest.size(),
                          reinterpret_cast<unsigned char *>(digest.data())) != 1)
        return QByteArray();
    return digest;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QByteArray strictBase64(const QString &text)
{
    const QByteArray in = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(in, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

namespace KvAccountSecret {

void setIterations(int n) { g_iterations = n >= 1 ? qMin(n, kMaxIterations) : kDefaultIterations; }
int iterations() { return g_iterations; }

void setRunner(Runner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_runner = std::move(runner);
}

QString hash(const QString &secret)
{
    if (secret.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1) {
        qWarning() << "no random salt from the system: password not stored";
        return QString();
    }
    const int n = g_iterations;
    const QByteArray digest = derive(secret.toUtf8(), salt, n);
    if (digest.isEmpty())
        return QString();
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(n)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

bool isHashed(const QString &stored) { return stored.startsWith(QLatin1String(kScheme) + kSeparator); }

Verdict verify(const QString &secret, const QString &stored)
{
    if (secret.isEmpty() || stored.isEmpty())
        return Verdict::Refused;
    if (!isHashed(stored)) {
        // The earlier form cannot hold more than 32 bytes: a longer secret
        // made the empty form, refused above.
        const QByteArray expected = KvStoredPassword::encrypt(secret).toLatin1();
        return sameBytes(expected, stored.toLatin1()) ? Verdict::MatchedLegacy : Verdict::Refused;
    }
    const QStringList parts = stored.split(kSeparator);
    if (parts.size() != kParts)
        return Verdict::Refused;
    bool ok = false;
    const int n = parts[1].toInt(&ok);
    const QByteArray salt = strictBase64(parts[2]);
    const QByteArray digest = strictBase64(parts[3]);
    if (!ok || n < 1 || n > kMaxIterations || salt.size() < kSaltBytes || digest.size() != kDigestBytes) {
        qWarning() << "malformed stored password form refused";
        return Verdict::Refused;
    }
    return sameBytes(derive(secret.toUtf8(), salt, n), digest) ? Verdict::Matched : Verdict::Refused;
}

bool sameSecret(const QString &a, const QString &b) { return sameBytes(a.toUtf8(), b.toUtf8()); }

QString upgrade(const QString &stored)
{
    if (isHashed(stored))
        return stored;
    return hash(KvStoredPassword::decrypt(stored));
}

} // namespace KvAccountSecret
