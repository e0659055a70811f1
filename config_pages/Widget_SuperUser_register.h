#pragma once
#include "Widget_DialogBase.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Widget_Register_Wizard;

// The first-run wizard: page 1 the administrator password (at least 8
// characters, typed twice), page 2 two security questions with their answers,
// stored in the hashed form when it finishes (result 1). Start-up makes the
// account from password() and, when asked, logs it in.
class Widget_SuperUser_register : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kQuestionsPerList = 5;

    // The password strength meter belongs to the device password pages above
    // this layer: start-up installs how to make one that follows a field.
    using StrengthMeterMaker = std::function<QWidget *(QLineEdit *field, QWidget *parent)>;
    static void setStrengthMeterMaker(StrengthMeterMaker maker);

    explicit Widget_SuperUser_register(QWidget *parent = nullptr);

    bool loginRequested() const;
    // The accepted password as typed (start-up stores only its hashed form);
    // empty before page 1 was accepted.
    QString password() const { return m_password; }
    int passwordLength() const { return m_password.size(); }

    QLineEdit *passwordField() const { return m_pEdtPwd; }
    QLineEdit *confirmField() const { return m_pEdtPwdConfirm; }
    QCheckBox *loginBox() const { return m_login; }
    QPushButton *nextButton() const { return m_next; }
    QComboBox *question(int i) const { return i == 0 ? m_pComQ1 : m_pComQ2; }
    QLineEdit *answer(int i) const { return i == 0 ? m_answer1 : m_answer2; }
    QPushButton *finishButton() const { return m_finish; }
    QLabel *tip(int page) const { return page == 0 ? m_tip1 : m_tip2; }
    int currentPage() const;
    Widget_Register_Wizard *stepIndicator(int page) const { return page == 0 ? m_step1 : m_step2; }
    // Null when start-up installed no maker.
    QWidget *strengthMeter() const { return m_meter; }
    QLabel *hint() const { return m_hint; }

protected:
    // Tolva: a release over a question list's text opens its pop-up.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onNext();
    void onFinish();

    QString m_password;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_pEdtPwd = nullptr;
    QLineEdit *m_pEdtPwdConfirm = nullptr;
    QCheckBox *m_login = nullptr;
    QLabel *m_tip1 = nullptr;
    QPushButton *m_next = nullptr;
    QComboBox *m_pComQ1 = nullptr;
    QComboBox *m_pComQ2 = nullptr;
    QLineEdit *m_answer1 = nullptr;
    QLineEdit *m_answer2 = nullptr;
    QLabel *m_tip2 = nullptr;
    QPushButton *m_finish = nullptr;
    Widget_Register_Wizard *m_step1 = nullptr;
    Widget_Register_Wizard *m_step2 = nullptr;
    QWidget *m_meter = nullptr;
    QLabel *m_hint = nullptr;
};
