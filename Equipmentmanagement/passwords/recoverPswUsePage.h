#pragma once
// Sets a new password on a device whose password was lost, proven by the
// answers to its security questions, its authorization certificate or its
// super code. The page fetches the device's transport keys and rules, checks
// the new password and builds the request; the opener sends it to
// "/API/RecoverPassword/Authorization/Set".
#include "Httparam.h"
#include "Widget_DialogBase.h"
#include "useRecoverPwdInfo.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>

class DeviceIteminfo;
class DevinceInfo;
class KvXPComboBox;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class Widget_CipherStrength;
class kvBaseLineEdit;
class kvLineEdit;

class recoverPswUsePage : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRulesKind = 169;
    static constexpr int kBaseXKind = 170;
    static constexpr int kSaltKind = 179;

    explicit recoverPswUsePage(QWidget *parent = nullptr);
    ~recoverPswUsePage() override;

    void setUinfo(const useRecoverPwdInfo &info);
    void setPwdLength(int maximum, int minimum);

    // The device whose password is recovered: a configured one or, when
    // set, one found on the local network (neither owned).
    DeviceIteminfo *m_pDevice = nullptr;
    DevinceInfo *m_pFoundDevice = nullptr;
    QJsonObject m_jsonObj;
    QString m_strNewPwd;

    KvXPComboBox *m_pModeCombo = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *m_pQuesPage = nullptr;
    QWidget *m_pCertificatePage = nullptr;
    QWidget *m_pSuperCodePage = nullptr;
    KvXPComboBox *m_pQuesCombo[3] = {};
    kvBaseLineEdit *m_pAnswerEdit[3] = {};
    kvLineEdit *m_pNewPwdEdit[3] = {};
    kvLineEdit *m_pComfirmPwdEdit[3] = {};
    QLabel *m_pTip[3][2] = {};      // per page: under the new password, under the confirmation
    QLabel *m_pAnswerTip[3] = {};
    kvLineEdit *m_pCertificateEdit = nullptr;
    QPushButton *m_pImport = nullptr;
    kvBaseLineEdit *m_pSuperCodeEdit = nullptr;
    QLabel *m_pTimeMacLabel = nullptr;
    Widget_CipherStrength *m_pCipher[3] = {};
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;

public slots:
    void swtichPage(const QString &text);
    void onBtnOkClicked();
    void onBtnImportClicked();
    void ShowpassWord();
    void dispatchHttpResp(QString target, int failed, HttparamContext *context, int kind, QJsonObject answer);

private:
    class Context : public HttparamContext {};
    HttparamContext *requestContext();
    void adjustUI();
    bool getDevInfo(QString *protocol, QString *address, QString *port) const;
    void post(const QString &path, const QJsonObject &body, int kind);
    void generateJsonObj();
    void recoverByAnswer();
    void recoverByCertificate();
    void recoverBySuperCode();
    bool encrypted() const;
    // Checks the new password of page; false with the tips shown.
    bool checkNewPassword(int page);
    // The new password of page in the form the device takes; false when it
    // cannot be sealed (the request is not built).
    bool addPassword(int page, QJsonObject &data);
    void finish(QJsonObject data);
    void showTips(int page, const QString &text);

    QStringList m_questions;
    useRecoverPwdInfo m_info;
    bool m_bCertificate = false;
    int m_replies = 0;
    QString m_certificate;
    QList<QAction *> m_eyes;
    Httparam *m_http = nullptr;
    // One per kind of device, so that replies name the device they were for.
    Context m_context;
    Context m_foundContext;
};
