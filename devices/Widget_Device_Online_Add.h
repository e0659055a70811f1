#pragma once
// The user name and password under which found devices are added to the
// device list. Without a row (batch) it hands the two texts back; with a row
// (LoginDevice) it writes them into that row.
#include "Widget_DialogBase.h"

#include <QStringList>

class KvEquipment;
class QLabel;
class QPushButton;
class kvBaseLineEdit;

class Widget_Device_Online_Add : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_Device_Online_Add(QWidget *parent = nullptr);

    void LoginDevice(KvEquipment *row) { m_pOnlineDev = row; }
    void setDefaultFouce();
    // Batch mode: user name then password, once the add action succeeded.
    QStringList credentials() const { return m_credentials; }

    kvBaseLineEdit *userField() const { return m_user; }
    kvBaseLineEdit *passwordField() const { return m_password; }
    QPushButton *addButton() const { return m_pBtnAdd; }

public slots:
    void AddOnlineDevice();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    KvEquipment *m_pOnlineDev = nullptr;
    QLabel *m_labelUser = nullptr;
    QLabel *m_labelPassword = nullptr;
    kvBaseLineEdit *m_user = nullptr;
    kvBaseLineEdit *m_password = nullptr;
    QLabel *m_labtime = nullptr;
    QPushButton *m_pBtnAdd = nullptr;
    QStringList m_credentials;
};
