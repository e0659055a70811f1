#include "PSW_Vertify_info.h"

#include "KvAppSettings.h"
#include "KvMulticastExchange.h"
#include "Model_ServiceLocator.h"
#include "X25519EncDec.h"

PSW_Vertify_info::PSW_Vertify_info()
    : m_ctx(createX25519())
{
    m_myPbk = getPublicKey(m_ctx, true);
    reset();
}

PSW_Vertify_info::PSW_Vertify_info(const PSW_Vertify_info &other)
    : PSW_Vertify_info()
{
    copyFrom(other);
}

PSW_Vertify_info &PSW_Vertify_info::operator=(const PSW_Vertify_info &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

PSW_Vertify_info::~PSW_Vertify_info() { destroyX25519(m_ctx); }

void PSW_Vertify_info::copyFrom(const PSW_Vertify_info &other)
{
    m_seq = other.m_seq;
    m_rules = other.m_rules;
    m_bRules = other.m_bRules;
    m_password = other.m_password;
    m_userName = other.m_userName;
    m_cipher = other.m_cipher;
    m_devPbk = other.m_devPbk;
}

void PSW_Vertify_info::reset()
{
    m_seq = 0;
    m_rules.clear(0, 0);
    m_bRules = false;
    m_password.clear();
    m_devPbk.clear();
}

void PSW_Vertify_info::resetNewPublic()
{
    destroyX25519(m_ctx);
    m_ctx = createX25519();
    m_myPbk = getPublicKey(m_ctx, true);
}

void PSW_Vertify_info::setPswObj(const QJsonObject &rules)
{
    m_bRules = true;
    m_rules.read(rules);
}

void PSW_Vertify_info::initRules(int minimum, int maximum, const QStringList &combinations, unsigned needed,
                                 const QString &special)
{
    m_rules.minLength = minimum;
    m_rules.maxLength = maximum;
    m_rules.combinations = combinations;
    m_rules.combinationsNeeded = needed;
    m_rules.specialChars = special;
    m_rules.setFlags(true);
}

void PSW_Vertify_info::initData(const DevinceInfo *device)
{
    if (device)
        initRules(int(device->pwdMinLen), int(device->pwdMaxLen), device->pwdCharTypes, device->pwdRuleCount,
                  device->pwdSpecialChars);
}

void PSW_Vertify_info::setPublicKeyAndSeq(std::string key, int seq)
{
    m_devPbk = std::move(key);
    m_seq = seq;
}

QString PSW_Vertify_info::setPassWord(QString password)
{
    m_password = password;
    const QByteArray utf8 = password.toUtf8();
    std::string out;
    // A ciphertext of an earlier password must never stand in for this one.
    if (utf8.isEmpty() || m_devPbk.empty() || !encrypt(m_ctx, m_devPbk, utf8.toStdString(), out, true))
        out.clear();
    m_cipher = QString::fromStdString(out);
    return m_cipher;
}

bool PSW_Vertify_info::isPassWordOk(QString &message) const
{
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const bool tolva = settings && settings->isTolva;
    message = m_rules.check(m_password, m_userName, tolva);
    return message.isEmpty();
}

bool PSW_Vertify_info::isDigit() const { return KvPasswordRules::hasDigit(m_password.toUtf8()); }
bool PSW_Vertify_info::isLowerCase() const { return KvPasswordRules::hasLower(m_password.toUtf8()); }
bool PSW_Vertify_info::isUpperCase() const { return KvPasswordRules::hasUpper(m_password.toUtf8()); }
bool PSW_Vertify_info::isLetter() const { return isLowerCase() || isUpperCase(); }
bool PSW_Vertify_info::isSpecialChar() const { return m_rules.hasSpecial(m_password); }
QString PSW_Vertify_info::getTips() const { return m_rules.tips(true); }
