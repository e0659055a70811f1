#pragma once
// The password rules of one device and the base-X form of a new password for
// it: rules from the device's reply or its search record, the check of a
// candidate with the reason it fails, the rule hint, and the ciphertext.
#include "KvPasswordRules.h"

#include <QJsonObject>
#include <QString>
#include <string>

class DevinceInfo;

class PSW_Vertify_info {
public:
    PSW_Vertify_info();
    PSW_Vertify_info(const PSW_Vertify_info &other);
    PSW_Vertify_info &operator=(const PSW_Vertify_info &other);
    ~PSW_Vertify_info();

    void reset();
    // A fresh key pair for a second secret that must travel under its own key.
    void resetNewPublic();
    void setPswObj(const QJsonObject &rules);
    // The rule of a found device's search record (min, max, combinations).
    void initRules(int minimum, int maximum, const QStringList &combinations, unsigned needed,
                   const QString &special);
    // The rules of a device found on the LAN, from its search record (its
    // not-the-user-name flag, denied passwords and received flag stay).
    void initData(const DevinceInfo *device);
    void setPublicKeyAndSeq(std::string key, int seq);
    std::string getMypbk() const { return m_myPbk; }
    // Stores the candidate and returns its ciphertext for the device; empty
    // when it cannot be sealed (no usable key, empty candidate).
    QString setPassWord(QString password);
    bool isPassWordOk(QString &message) const;
    bool isDigit() const;
    bool isLowerCase() const;
    bool isUpperCase() const;
    bool isLetter() const;
    bool isSpecialChar() const;
    QString getTips() const;
    bool rulesReceived() const { return m_bRules; }
    const KvPasswordRules &rules() const { return m_rules; }

    int m_seq = 0;

private:
    void copyFrom(const PSW_Vertify_info &other);

    KvPasswordRules m_rules;
    bool m_bRules = false;
    QString m_password;
    QString m_userName = QStringLiteral("admin");
    QString m_cipher;
    std::string m_devPbk;
    std::string m_myPbk;
    void *m_ctx = nullptr;
};
