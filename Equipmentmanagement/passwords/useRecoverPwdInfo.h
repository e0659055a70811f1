#pragma once
// One device-password recovery, from the page that starts it to the recovery
// page: the recovery ways and limits the device offers, its questions, MAC
// address and time, its password rules, and the transport keys through which
// secrets reach the device as salt digests or base-X ciphertexts.
#include "KvPasswordRules.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>

class useRecoverPwdInfo {
public:
    static constexpr int kSaltSize = 32;
    static constexpr int kMaxQuestions = 15;

    useRecoverPwdInfo();
    useRecoverPwdInfo(const useRecoverPwdInfo &other);
    useRecoverPwdInfo &operator=(const useRecoverPwdInfo &other);
    ~useRecoverPwdInfo();

    // ---- transport keys ----
    // decode: key is the Base64 text of the salt.
    void setSalt(std::string key, int seq, int iter, bool decode);
    std::pair<std::string, int> getSalt() const;
    void setBasex(std::string key, int seq);
    std::pair<std::string, int> getBasex() const;
    std::string getMyPbk() const { return m_myPbk; }
    int iterations() const { return m_iter; }
    // PBKDF2-HMAC-SHA256 digest of secret under the device salt: the Base64
    // text or the 32 raw bytes. Empty when the salt is not 32 bytes or the
    // iteration count is not usable: nothing is sent then.
    std::string enc_salt(std::string secret, bool base64) const;
    // Sealed under the device's base-X key with a fresh nonce per message;
    // empty when there is no usable key or the secret is empty.
    std::string enc_baseX(std::string secret) const;

    // ---- recovery record ----
    void AnalysisAuthRange(const QJsonObject &reply);
    void AnalysisAuthGet(const QJsonObject &reply);
    void reset();
    void setPswObj(const QJsonObject &rules);
    bool isPasswordOk(QString &message) const;
    bool isSpecialChar() const;
    bool isDigit() const;
    bool isLowerCase() const;
    bool isUpperCase() const;
    bool isLetter() const;
    QString getTips() const;

    QStringList m_modes;
    QList<int> m_questionIds;
    QString m_mac;
    QString m_systemTime;
    bool m_bNeedKeys = true;
    int m_answerMax = kAnswerMax;
    int m_answerMin = kAnswerMin;
    int m_certMax = kCertMax;
    int m_certMin = kCertMin;
    int m_superMax = kSuperMax;
    int m_superMin = kSuperMin;
    KvPasswordRules m_rules; // its length limits start at 8 and 15
    QString m_password;
    QString m_userName = QStringLiteral("admin");

private:
    static constexpr int kAnswerMax = 64;
    static constexpr int kAnswerMin = 1;
    static constexpr int kCertMax = 128;
    static constexpr int kCertMin = 1;
    static constexpr int kSuperMax = 16;
    static constexpr int kSuperMin = 1;
    static constexpr int kPasswordMin = 8;
    static constexpr int kPasswordMax = 15;

    void copyFrom(const useRecoverPwdInfo &other);

    void *m_ctx = nullptr;
    std::string m_myPbk;
    std::string m_basex;
    int m_basexSeq = 0;
    std::string m_salt;
    int m_saltSeq = 0;
    int m_iter = 0;
};
