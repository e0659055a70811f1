#pragma once
// The e-mail tab: the mail account of the alarm mails, held by the e-mail
// manager, and a test mail through a one-shot SMTP client.
#include "KvSmtpClient.h"

#include <QPointer>
#include <QWidget>

class KvAlarmConfigBtn;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class kvBaseLineEdit;
class kvLineEdit;

class Widget_Config_Email : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPortMin = 1;
    static constexpr int kPortMax = 65535;
    static constexpr int kDefaultPort = 25;
    static constexpr int kPasswordMaxLength = 32;
    static constexpr int kTickMs = 1000;

    explicit Widget_Config_Email(QWidget *parent = nullptr);

    void InitSetting();
    bool SaveSetting();
    void SetDefault();
    // The settings on the page as a record (enabled and interval as shown).
    MailInfo mailInfo() const;
    bool isTestRunning() const { return m_testRunning; }
    KvSmtpClient *testClient() const { return m_client; }

    KvAlarmConfigBtn *m_SwitchBtn = nullptr;
    KvXPComboBox *m_ComboBoxEncryp = nullptr;
    QSpinBox *m_SpinBoxPort = nullptr;
    kvBaseLineEdit *m_LineEditServer = nullptr;
    kvBaseLineEdit *m_LineEditUserName = nullptr;
    kvLineEdit *m_LineEditPassword = nullptr;
    kvBaseLineEdit *m_LineEditSender = nullptr;
    kvBaseLineEdit *m_LineEditReceiver1 = nullptr;
    kvBaseLineEdit *m_LineEditReceiver2 = nullptr;
    kvBaseLineEdit *m_LineEditReceiver3 = nullptr;
    KvXPComboBox *m_ComboBoxInterval = nullptr;
    QPushButton *m_BtnTest = nullptr;
    QLabel *m_LabTest = nullptr;

public slots:
    void SetWidgetEnable(bool on);
    void SendTestEMail();

private slots:
    void progressTick();
    void testFinished(bool);

private:
    void buildForm();
    void refuseField(QWidget *field, const QString &text);

    bool m_testRunning = false;
    int m_ticks = 0;
    QTimer *m_timer = nullptr;
    QPointer<KvSmtpClient> m_client;
};
