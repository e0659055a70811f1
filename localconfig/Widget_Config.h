#pragma once
// The local configuration window (page 11): the general, storage, hot-key
// and e-mail tabs with Default and Save. Save writes every page's values
// into the settings file in a fixed order, hands the folders to local
// recording and applies the start-at-login choice.
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;
class Widget_Config_Email;
class Widget_Config_File;
class Widget_Config_General;
class widget_config_hotkey;

class Widget_Config : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSavedMessageMs = 7000;

    explicit Widget_Config(QWidget *parent = nullptr);

    // Replaces the client's own folders in local recording's folder list.
    static void SetVideoPath(const class KvAppSettings *settings);
    // Adds or removes the XDG autostart entry "<application name>.desktop";
    // false when it could not be (the entry there before stays as it was).
    bool SetAutostart();
    static bool SetAutostart(bool on);
    static QString autostartEntryPath();
    // The Exec value of the entry for a program path.
    static QString autostartExecValue(const QString &program);

    QTabWidget *tabWidget() const { return m_tabs; }
    Widget_Config_General *generalPage() const { return m_general; }
    Widget_Config_File *filePage() const { return m_file; }
    widget_config_hotkey *hotkeyPage() const { return m_hotkey; }
    Widget_Config_Email *emailPage() const { return m_email; }
    QPushButton *defaultButton() const { return m_default; }
    QPushButton *saveButton() const { return m_save; }

signals:
    void rebootVMSSig();
    void recordFilePathSwitchReq();
    void triggerTimer();

public slots:
    void SaveSet();
    void DefaultSet();
    void SwitchFileWidget();

private:
    void buildForm();
    bool deviceLogin() const { return m_deviceLogin; }

    bool m_deviceLogin = false;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_default = nullptr;
    QPushButton *m_save = nullptr;
    Widget_Config_General *m_general = nullptr;
    Widget_Config_File *m_file = nullptr;
    widget_config_hotkey *m_hotkey = nullptr;
    Widget_Config_Email *m_email = nullptr;
};
