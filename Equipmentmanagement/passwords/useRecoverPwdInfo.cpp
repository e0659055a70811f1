#include "useRecoverPwdInfo.h"

#include "X25519EncDec.h"
#include "fastpbkdf2.h"

#include <QDebug>
#include <QJsonArray>

useRecoverPwdInfo::useRecoverPwdInfo()
    : m_ctx(createX25519())
    , m_myPbk(getPublicKey(m_ctx, true))
{
    m_rules.clear(kPasswordMin, kPasswordMax);
}

useRecoverPwdInfo::useRecoverPwdInfo(const useRecoverPwdInfo &other)
    : useRecoverPwdInfo()
{
    copyFrom(other);
}

useRecoverPwdInfo &useRecoverPwdInfo::operator=(const useRecoverPwdInfo &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

useRecoverPwdInfo::~useRecoverPwdInfo() { destroyX25519(m_ctx); }

void useRecoverPwdInfo::copyFrom(const useRecoverPwdInfo &other)
{
    // The key pair, the password and the user name stay this record's own.
    m_modes = other.m_modes;
    m_questionIds = other.m_questionIds;
    m_mac = other.m_mac;
    m_systemTime = other.m_systemTime;
    m_bNeedKeys = other.m_bNeedKeys;
    m_answerMax = other.m_answerMax;
    m_answerMin = other.m_answerMin;
    m_certMax = other.m_certMax;
    m_certMin = other.m_certMin;
    m_superMax = other.m_superMax;
    m_superMin = other.m_superMin;
    m_rules = other.m_rules;
    m_basex = other.m_basex;
    m_basexSeq = other.m_basexSeq;
    m_salt = other.m_salt;
    m_saltSeq = other.m_saltSeq;
    m_iter = other.m_iter;
}

void useRecoverPwdInfo::setSalt(std::string key, int seq, int iter, bool decode)
{
    if (decode) {
        std::string raw;
        if (!base64_decode(m_ctx, key, raw))
            raw.clear();
        qDebug() << "setSalt" << "size of saltBase64: " << raw.size();
        m_salt = raw;
    } else {
        m_salt = key;
    }
    m_saltSeq = seq;
    m_iter = iter;
    qDebug() << "setSalt" << "size of dev_salt: " << m_salt.size();
}

std::pair<std::string, int> useRecoverPwdInfo::getSalt() const
{
    if (m_salt.empty())
        return {std::string(), 0};
    return {m_salt, m_saltSeq};
}

void useRecoverPwdInfo::setBasex(std::string key, int seq)
{
    m_basex = std::move(key);
    m_basexSeq = seq;
}

std::pair<std::string, int> useRecoverPwdInfo::getBasex() const
{
    if (m_basex.empty())
        return {std::string(), 0};
    return {m_basex, m_basexSeq};
}

std::string useRecoverPwdInfo::enc_salt(std::string secret, bool base64) const
{
    qDebug() << "enc_salt" << "size of dev_salt: " << m_salt.size();
    if (m_salt.size() != static_cast<size_t>(kSaltSize) || m_iter < static_cast<int>(KV_PBKDF2_MIN_ITERATIONS))
        return std::string();
    const QByteArray text = QString::fromUtf8(secret.data(), static_cast<int>(secret.size())).toUtf8();
    std::string digest(kSaltSize, '\0');
    if (kvpbkdf2_hmac_sha256(reinterpret_cast<const uint8_t *>(text.constData()), static_cast<size_t>(text.size()),
                             reinterpret_cast<const uint8_t *>(m_salt.data()), m_salt.size(),
                             static_cast<uint32_t>(m_iter), reinterpret_cast<uint8_t *>(&digest[0]),
                             digest.size()) != 0)
        return std::string();
    if (!base64)
        return digest;
    std::string out;
    if (!base64_encode(m_ctx, digest, out))
        return std::string();
    return out;
}

std::string useRecoverPwdInfo::enc_baseX(std::string secret) const
{
    std::string out;
    if (secret.empty() || m_basex.empty() || !encrypt(m_ctx, m_basex, secret, out, true))
        return std::string();
    return out;
}

void useRecoverPwdInfo::AnalysisAuthRange(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_modes.clear();
    for (const QJsonValue &mode : data.value(QStringLiteral("mode")).toObject().value(QStringLiteral("items")).toArray())
        m_modes << mode.toString();
    const QJsonObject answers = data.contains(QStringLiteral("enc_answers"))
                                    ? data.value(QStringLiteral("enc_answers")).toObject()
                                    : data.value(QStringLiteral("answers")).toObject();
    const QJsonArray items = answers.value(QStringLiteral("items")).toArray();
    if (!items.isEmpty()) {
        const QJsonObject first = items.first().toObject();
        m_answerMax = first.value(QStringLiteral("max_len")).toInt();
        m_answerMin = first.value(QStringLiteral("min_len")).toInt();
    }
    const QJsonObject cert = data.value(QStringLiteral("certificate")).toObject();
    m_certMax = cert.value(QStringLiteral("max_len")).toInt();
    m_certMin = cert.value(QStringLiteral("min_len")).toInt();
    const QJsonObject super = data.value(QStringLiteral("super_pwd")).toObject();
    m_superMax = super.value(QStringLiteral("max_len")).toInt();
    m_superMin = super.value(QStringLiteral("min_len")).toInt();
}

void useRecoverPwdInfo::AnalysisAuthGet(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("mode")).toString() == QLatin1String("Answer"))
        for (const QJsonValue &id : data.value(QStringLiteral("questions")).toArray())
            m_questionIds << id.toInt();
    m_mac = data.value(QStringLiteral("mac_address")).toString();
    m_systemTime = data.value(QStringLiteral("system_time")).toString();
}

void useRecoverPwdInfo::reset()
{
    m_answerMax = kAnswerMax;
    m_answerMin = kAnswerMin;
    m_certMax = kCertMax;
    m_certMin = kCertMin;
    m_superMax = kSuperMax;
    m_superMin = kSuperMin;
    m_rules.clear(kPasswordMin, kPasswordMax);
    m_modes.clear();
    m_questionIds.clear();
    m_systemTime.clear();
    m_mac.clear();
}

void useRecoverPwdInfo::setPswObj(const QJsonObject &rules) { m_rules.read(rules); }

bool useRecoverPwdInfo::isPasswordOk(QString &message) const
{
    message = m_rules.check(m_password, m_userName, false);
    return message.isEmpty();
}

bool useRecoverPwdInfo::isSpecialChar() const { return m_rules.hasSpecial(m_password); }
bool useRecoverPwdInfo::isDigit() const { return KvPasswordRules::hasDigit(m_password.toUtf8()); }
bool useRecoverPwdInfo::isLowerCase() const { return KvPasswordRules::hasLower(m_password.toUtf8()); }
bool useRecoverPwdInfo::isUpperCase() const { return KvPasswordRules::hasUpper(m_password.toUtf8()); }
bool useRecoverPwdInfo::isLetter() const { return isLowerCase() || isUpperCase(); }
QString useRecoverPwdInfo::getTips() const { return m_rules.tips(false); }
