#pragma once
// The general tab of the local configuration window: language, log keeping,
// date format, side bar, live-view and start-up options, and the buttons of
// the client database export and import. The page reads the settings when
// it is built; the window's Save reads its getters and writes the keys.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class KvAppSettings;
class KvXPComboBox;
class kvAuth;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class Widget_Config_General : public QWidget {
    Q_OBJECT
public:
    explicit Widget_Config_General(QWidget *parent = nullptr);
    ~Widget_Config_General() override;

    void init();
    void InitText();
    static QString InitLanguage(int bitIndex);

    // Getters read by the window's Save.
    uint language(QString &code) const;
    int LogKTime() const;
    int getDateFormat() const;
    int sidebarAutoHideTime() const;
    int liveDefaultStream() const;
    int GpuNumSave() const;
    int previewCpuThreshold() const;
    bool cpuThreshold() const;
    bool isRememberPwd() const;
    bool enableAutoOpensound() const;
    bool getIgnoreAllHddAlarm() const;
    bool autologin() const;
    bool liveViewStatus() const;
    bool autoLiveStatus() const;
    bool autoSwitchStream() const;
    bool substream() const;
    bool SyncAllChnName() const;
    bool autostart() const;
    bool showsavePath() const;
    bool isAutoLogindev() const;

    void setDefault();

    // Export and import of the client databases.
    QString getPasswordkey();
    bool ImportBinfile(const QString &path);
    static QString getRandomString(int length);
    static QByteArray randomArrangement(const QByteArray &bytes);

    // The cloud share of the base database: the object is named by the
    // cloud folder field followed by "/base.db".
    QString cloudObjectName() const;
    kvAuth *cloudShare() const { return m_pAuth; }

    // Hardware decoding: the shell installs its probe; none means no.
    static void setGpuDecodeProbe(std::function<bool()> probe);
    static bool gpuDecodeSupported();

    // Controls, named as the form names them.
    KvXPComboBox *languagecomboBox = nullptr;
    KvXPComboBox *logKTimecomboBox = nullptr;
    KvXPComboBox *m_ComboBoxDateFormat = nullptr;
    QWidget *m_pSideBar = nullptr;
    KvXPComboBox *m_pComBoxSideBar = nullptr;
    QPushButton *m_pBtnExportDB = nullptr;
    QPushButton *m_pBtnImportDB = nullptr;
    QLabel *m_pLabLiveStream = nullptr;
    QRadioButton *m_pRadioMain = nullptr;
    QRadioButton *m_pRadioSub = nullptr;
    QWidget *m_pGpuRow = nullptr;
    QSpinBox *spinBox_GPUNumber = nullptr;
    QCheckBox *thresholdBox = nullptr;
    KvXPComboBox *m_pComCPU = nullptr;
    QLabel *m_pLabLogKTime = nullptr;
    QCheckBox *rememberPwdBox = nullptr;
    QCheckBox *autoOpenSoundBox = nullptr;
    QCheckBox *ignoreHddAlarmBox = nullptr;
    QCheckBox *autoLoginBox = nullptr;
    QCheckBox *liveViewStatusBox = nullptr;
    QCheckBox *autoLiveBox = nullptr;
    QCheckBox *autoSwitchBox = nullptr;
    QCheckBox *subStreamBox = nullptr;
    QCheckBox *syncNameBox = nullptr;
    QCheckBox *autoStartBox = nullptr;
    QCheckBox *showSavePathBox = nullptr;
    QCheckBox *autoLoginDevBox = nullptr;
    // The cloud folder of the base database; hidden, as no control starts a
    // cloud transfer.
    QLineEdit *m_pLineCloudFolder = nullptr;

signals:
    void rebootVMS();

public slots:
    void Languageboxtip(const QString &text);
    void LogKTimeboxtip(const QString &text);
    void SideBarTimeboxtip(const QString &text);
    void ExportLocalDB();
    void ImportLocalDB();
    void UpLoadQuarnDB();
    void DownLoadQuarnDB();

private:
    class CloudShareUi;
    // Deletes the share's interface where its class is known, so that the
    // constructors of this page need not know it.
    struct CloudShareUiDeleter {
        void operator()(CloudShareUi *ui) const;
    };
    void buildForm();
    void initCloudShare();
    // Runs a cloud transfer request, then shows the waiting dialog until the
    // share reports the end (not at all when it ended at once).
    void runCloudTransfer(const std::function<void()> &request);
    QString settingsFolder() const;
    // The page's pop-up message of a text id (3000 ms, no title).
    static void showText(int textId, bool success);
    KvAppSettings *m_settings = nullptr;
    kvAuth *m_pAuth = nullptr;
    std::unique_ptr<CloudShareUi, CloudShareUiDeleter> m_cloudUi;
};
