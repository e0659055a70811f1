#pragma once
// The system maintenance page of the switch settings: factory reset, reboot
// and firmware upgrade from a "*.sw" file (and a hidden log download), each
// after the operator confirmed the switch's password. The window runs the
// requests; the page shows the progress and the wait until the switch is back.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class kvBaseLineEdit;

class kvRemoteSwitchSettingSysMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpReset = 154;
    static constexpr int kOpReboot = 155;
    static constexpr int kOpUpgrade = 156;
    static constexpr int kRebootWaitSeconds = 60;
    static constexpr int kUpgradeWaitSeconds = 90;
    // A firmware file must fit into one byte array.
    static qint64 maxUpgradeBytes();
    // The progress bar's style sheet of the customer edition.
    static QString progressBarSheet();

    explicit kvRemoteSwitchSettingSysMain(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingSysMain() override;

    void setPassword(QString password);
    void readUpgradeFile(QString path);
    void setCountdown();
    void disabled(bool on);
    void upgradeToreboot();
    void stopSwUpgrade();
    void showStatus(QString text);

    QString upgradeFileName;
    qint64 upgradeFileSize = 0;
    QByteArray upgradeFileData;

    QPushButton *m_pBtnRestore = nullptr;
    QPushButton *m_pBtnReboot = nullptr;
    QPushButton *m_pBtnDownLoadLog = nullptr;
    QPushButton *m_pBtnOpenFile = nullptr;
    QPushButton *m_pBtnUpgrade = nullptr;
    kvBaseLineEdit *m_pLinePath = nullptr;
    QProgressBar *m_pPgBar = nullptr;
    QLabel *m_pLabRestart = nullptr;
    QLabel *m_pLabCountdown = nullptr;
    QTimer progressTimer;
    QTimer countdownTimer;

signals:
    void UserOperatesig(int code);
    void DownLoadLogSig();
    void disablebtn(bool on);
    void loginDevice();

public slots:
    void onRestoreClicked();
    void onRebootClicked();
    void onDownLoadLogClicked();
    void onOpenFileClicked();
    void onUpgradeClicked();
    // One tick of each timer.
    void progressStep();
    void countdownStep();

private:
    void buildForm();
    void Init();
    void CreateConnect();
    bool verifyPassword();

    QString loginPassword;
    QString upgradeFilePath;
    QDateTime upgradeFileTime;
    int progressValue = 1;
    int countdownSeconds = kUpgradeWaitSeconds;
};
