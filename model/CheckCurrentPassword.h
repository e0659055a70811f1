#pragma once
// Asks the operator to type a known password again before a protected device
// action (the live view's switch of a device's USB function). With no
// password to match it hands the entered text back instead.
#include "Widget_DialogBase.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class CheckCurrentPassword : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxLength = 16;

    CheckCurrentPassword(QWidget *parent, const QString &password);
    void SetMaxLength(int length);
    // The entered text handed back with result 1 when no password was given
    // (owned by the caller once the dialog has ended).
    static QString resultText(QObject *result);
    // The size on a screen of the given size: on screens above 1080 px whose
    // height is a whole multiple of 1080 the dialog grows with the screen.
    static QSize scaledSize(const QSize &size, const QSize &screen);

    QLabel *label = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

public slots:
    void OnBtnOkClicked();
    void OnBtnCancelClicked();

private:
    QString m_password;
    int m_maxLength = kDefaultMaxLength;
};
