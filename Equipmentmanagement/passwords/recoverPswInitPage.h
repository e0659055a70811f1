#pragma once
// Sets up how a device's password can be recovered later: three security
// questions with answers, an authorization certificate exported to a text
// file, and the super code. The host sends the result object as the data of
// "/API/RecoverPassword/Set".
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <string>

class DeviceIteminfo;
class KvXPComboBox;
class QCheckBox;
class QPushButton;
class kvBaseLineEdit;

// The recovery ways and answer limits of a device's range reply, and the
// key pair that seals the answers.
class recoverPwdInfo {
public:
    static constexpr int kMaxIds = 15;
    recoverPwdInfo();
    recoverPwdInfo(const recoverPwdInfo &other);
    recoverPwdInfo &operator=(const recoverPwdInfo &other);
    ~recoverPwdInfo();

    void anlysisAuthRange(const QJsonObject &data);
    // Sealed under the device key with a fresh nonce; empty on failure.
    std::string enc(std::string plain) const;
    void setDevPbkAndSeq(std::string key, int seq);
    void reset();
    std::string myPbk() const { return m_myPbk; }

    int m_ids[kMaxIds] = {};
    int m_answerMin = 1;
    int m_answerMax = 64;
    std::string m_devPbk;
    int m_seq = 0;
    bool m_questions = false;
    bool m_certificate = false;
    bool m_superCode = false;

private:
    void *m_ctx = nullptr;
    std::string m_myPbk;
};

class recoverPswInitPage : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 470;
    static constexpr int kHeight = 532;
    static constexpr int kRangeType = 173;
    static constexpr int kTransKeyType = 170;
    static constexpr int kCertificateType = 175;

    recoverPswInitPage(DeviceIteminfo *device, QWidget *parent = nullptr);

    void setRinfo(const QJsonObject &data);
    void SendRequestToDev(int messageType);
    // The chosen name with its extension replaced by ".txt".
    static QString certificatePath(const QString &chosen);

    QJsonObject m_jsonResult;
    QWidget *widget = nullptr;
    QCheckBox *m_pQuestionChk = nullptr;
    KvXPComboBox *m_pQuestionCombo[3] = {};
    kvBaseLineEdit *m_pAnswerEdit[3] = {};
    QCheckBox *m_pAuthChkBox = nullptr;
    QPushButton *m_pExportButton = nullptr;
    QCheckBox *m_pSuperCodeChk = nullptr;
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
    bool certificateSaved() const { return m_bSaved; }

signals:
    void SwitchRecoverPage();

public slots:
    void recvComboxIndexChange(QString text);
    void getCertificate();
    void recvCertificate(int type, QJsonObject obj, int res);
    void onOkBtnClicked();
    void recvdevinfo(int type, QJsonObject obj, int res);

private:
    void adjustPage();
    void rebuildBox(int box);
    void buildResult();
    void message(int text, QString arg1 = QString(), QString arg2 = QString());

    QStringList m_questions;
    recoverPwdInfo m_info;
    QPointer<DeviceIteminfo> m_device; // gone with a device deleted while the page is open
    bool m_bSaved = false;
};
