#pragma once
// Maintenance page of the simplified remote settings: restore, reboot and
// firmware upgrade, each after the device password was confirmed; the
// firmware upload with its progress; the 60-second restart count-down that
// ends in a new login.
#include <QByteArray>
#include <functional>
#include <QPointer>
#include <QString>
#include <QWidget>

class DeviceIteminfo;
class KvHttp;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class kvRemoteParameterSettingMaintain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kProgressMs = 100;
    static constexpr int kCountdownMs = 1000;
    static constexpr int kCountdownStart = 60;
    static constexpr int kProgressDone = 100;

    explicit kvRemoteParameterSettingMaintain(QWidget *parent = nullptr);
    ~kvRemoteParameterSettingMaintain() override;

    void setCurDevice(DeviceIteminfo *device);
    void sendHttp(const QString &url);
    void setCountdown();
    void prompt();
    void disabled(bool disable);
    void readUpgradeFile(const QString &path);

    // Tests: how the password question is run (default: modally in its frame);
    // returns whether the password was confirmed.
    static void setConfirmRunner(std::function<bool(QWidget *content)> runner);

    KvHttp *http() const { return m_http; }
    const QByteArray &fileContents() const { return m_contents; }
    qint64 fileSize() const { return m_size; }
    int fileReads() const { return m_reads; }
    int progressValue() const { return m_progress; }
    int countdownValue() const { return m_countdown; }
    QTimer *progressTimer() const { return m_progressTimer; }
    QTimer *countdownTimer() const { return m_countdownTimer; }

    QGroupBox *groupBox_2 = nullptr;
    QPushButton *m_pBtnRestore = nullptr;
    QPushButton *m_pBtnReboot = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *m_pLabUpgradeFile = nullptr;
    QLineEdit *m_pLinePath = nullptr;
    QPushButton *m_pBtnOpenFile = nullptr;
    QLabel *m_pLabUpgrade = nullptr;
    QProgressBar *m_pPgBar = nullptr;
    QPushButton *m_pBtnUpgrade = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QLabel *m_pLabRestart = nullptr;
    QLabel *m_pLabCountdown = nullptr;
    QLabel *m_pLabInformation = nullptr;

signals:
    void restoreSig();
    void rebootSig();
    void upgradeSig();
    void disablebtn(bool disable);

public slots:
    void onRestoreClicked();
    void onRebootClicked();
    void onOpenFileClicked();
    void onUpgradeClicked();
    void httpRespSlot(int result);

private:
    void init();
    void CreateConnect();
    bool confirm();
    void progressTick();
    void countdownTick();

    QPointer<DeviceIteminfo> m_device;
    QString m_path;
    qint64 m_size = 0;
    QByteArray m_contents;
    int m_reads = 0;
    KvHttp *m_http = nullptr;
    QTimer *m_progressTimer = nullptr;
    QTimer *m_countdownTimer = nullptr;
    int m_progress = 1;
    int m_countdown = kCountdownStart;
};
