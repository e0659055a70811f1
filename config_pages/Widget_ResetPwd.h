#pragma once
#include "KvUserPwdTable.h"
#include "Widget_DialogBase.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The administrator password reset: the two security answers of the
// first-run wizard first, then a new password (at least 8 characters, typed
// twice, other than the current one), stored in the hashed form (result 1).
// The answers stay as they are.
class Widget_ResetPwd : public Widget_DialogBase {
    Q_OBJECT
public:

    explicit Widget_ResetPwd(QWidget *parent = nullptr);
    // The administrator's current stored password: a new password equal to it is refused.
    void setPassWord(const QString &stored) { m_current = stored; }

    QLineEdit *answer(int i) const { return i == 0 ? m_answer1 : m_answer2; }
    QLineEdit *questionField(int i) const { return i == 0 ? m_question1 : m_question2; }
    QLineEdit *passwordField() const { return m_pwd; }
    QLineEdit *confirmField() const { return m_confirm; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *finishButton() const { return m_finish; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *tip(int page) const { return page == 0 ? m_tip1 : m_tip2; }
    // The new password's strength meter; null when start-up installed no maker.
    QWidget *strengthMeter() const { return m_meter; }
    int currentPage() const;

private:
    void onNext();
    void onFinish();

    QString m_current;
    QList<SecurityAnswer> m_answers;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_question1 = nullptr;
    QLineEdit *m_question2 = nullptr;
    QLineEdit *m_answer1 = nullptr;
    QLineEdit *m_answer2 = nullptr;
    QLabel *m_tip1 = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_next = nullptr;
    QLineEdit *m_pwd = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLabel *m_tip2 = nullptr;
    QPushButton *m_finish = nullptr;
    QWidget *m_meter = nullptr;
};
