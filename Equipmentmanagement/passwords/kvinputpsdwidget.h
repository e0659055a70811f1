#pragma once
// Asks for one password within a length range: the password protecting a
// backed-up or downloaded record file, or opening a protected local file.
#include "Widget_DialogBase.h"

#include <QString>

class QAction;
class QLabel;
class QPushButton;
class kvLineEdit;

class kvinputpsdwidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kDefaultMin = 6;
    static constexpr int kDefaultMax = 32;
    explicit kvinputpsdwidget(QWidget *parent = nullptr);
    ~kvinputpsdwidget() override;

    void SetInputLength(int minimum, int maximum);

    QString m_strPassword;
    QLabel *label = nullptr;
    kvLineEdit *m_password = nullptr;
    QPushButton *m_btnok = nullptr;
    QPushButton *m_btncancel = nullptr;
    QAction *m_eye = nullptr;

public slots:
    void onOkClicked();
    void onCancelClicked();
    void ShowpassWord();

private:
    int m_min = kDefaultMin;
    int m_max = kDefaultMax;
};
