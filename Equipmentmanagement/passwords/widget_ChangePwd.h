#pragma once
// A new password for a device: the first password of a device that has
// none, or the forced change of a default one. In rule mode (a rule record
// with rules) the host checks and seals the password; in plain mode the page
// checks the length itself.
#include "Widget_DialogBase.h"

#include <QString>

class PSW_Vertify_info;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class kvLineEdit;

class widget_ChangePwd : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 470;
    static constexpr int kHeight = 430;
    static constexpr int kDefaultMax = 15;
    static constexpr int kDefaultMin = 8;

    explicit widget_ChangePwd(QWidget *parent = nullptr);

    void setVinfo(PSW_Vertify_info *info);
    void setPwdLength(int maximum, int minimum);
    void setActivationPwd(bool show, bool checked, bool useDefault);
    bool getActivationEnable() const;
    QString getActivationPwd() const;
    bool getUseDefaultPwd() const;
    QString getMyPbk() const;
    int getSeq() const;
    void setTips(const QString &text);
    void restoreTips();

    QString m_strNewPwd;

    QLabel *m_pLabModPwd = nullptr;
    QLabel *m_pLabWizard = nullptr;
    QLabel *m_pLabNewPwd = nullptr;
    kvLineEdit *m_pEdtNewPwd = nullptr;
    QLabel *m_pLabConPwd = nullptr;
    kvLineEdit *m_pEdtConPwd = nullptr;
    QLabel *m_pLabTip = nullptr;
    QCheckBox *m_pChkActivation = nullptr;
    QLabel *m_pLabActivationPwd = nullptr;
    kvLineEdit *m_pLineActivationPwd = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

signals:
    void changePwd(QString password);
    void encryChangePwd(QString password, QString confirm);

public slots:
    void setStateChanged(int state);
    void onBtnOKClicked();
    void onBtnCancelClicked();
    void ShowOrHidepassWord();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *m_newEye = nullptr;
    QAction *m_conEye = nullptr;
    int m_maxLength = kDefaultMax;
    int m_minLength = kDefaultMin;
    bool m_bUseDefault = false;
    bool m_bActivationTyped = false;
    PSW_Vertify_info *m_info = nullptr;
};
