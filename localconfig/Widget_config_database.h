#pragma once
// The export options: which databases (all three, the boxes are hidden) and
// the password of 5 to 8 digits that seals the export file's header.
#include "Widget_DialogBase.h"

class QAction;
class QCheckBox;
class QPushButton;
class kvLineEdit;

class Widget_config_database : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kPasswordMaxLength = 8;
    static constexpr int kPasswordMinLength = 5;
    static constexpr int kBasicBit = 1;
    static constexpr int kAlarmBit = 2;
    static constexpr int kLocalBit = 4;

    explicit Widget_config_database(QWidget *parent = nullptr);

    int getDatabaseType() const;
    QString getDatabasePass() const;

    QCheckBox *m_pChkBasic = nullptr;
    QCheckBox *m_pChkAlarm = nullptr;
    QCheckBox *m_pChkLocal = nullptr;
    kvLineEdit *m_pLinePassword = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

public slots:
    void onOKClicked();
    void onCancelClicked();
    void ShowpassWord();

private:
    void Init();
    QAction *m_eye = nullptr;
};
