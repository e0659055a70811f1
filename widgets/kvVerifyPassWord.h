#pragma once
// Asks for a password before a protected action (verification: OK only when
// the typed text equals the expected password) or lets the operator type a
// password or numeric key (entry: no expected password). On success the
// accepted flag is set and the frame closes with result 1.
#include "Widget_DialogBase.h"

#include <QString>

class QAction;
class QKeyEvent;
class QLabel;
class QPushButton;
class kvLineEdit;

class kvVerifyPassWord : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kKeyMaxLength = 8;
    static constexpr int kKeyMinLength = 5;

    kvVerifyPassWord(QWidget *parent, int kind);
    ~kvVerifyPassWord() override;

    // The expected password; an empty text is ignored (entry use).
    void setPassword(const QString &password);
    // A numeric key of 5 to 8 digits.
    void setLimitInputNum();

    bool m_bAccepted = false;
    // The expected password while open; the typed text once OK succeeded.
    QString m_password;
    int m_kind = 0;

    QLabel *m_pLabPassword = nullptr;
    kvLineEdit *m_pLinePassword = nullptr;
    QPushButton *m_pBtnOK = nullptr;

public slots:
    void onOKClicked();
    void ShowpassWord();

    // The resource name of the eye action's icon.
    QString eyeIcon() const { return m_eyeIcon; }
    QAction *eyeAction() const { return m_eye; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *m_eye = nullptr;
    QString m_eyeIcon = QStringLiteral("login/Invisible");
    bool m_limitKey = false;
};
