#pragma once
#include <QObject>

class DeviceIteminfo;
class KvAppSettings;
class KvEquipmentModel;
class KvUser;
class QSplashScreen;
class QWidget;
class kvAccountTableModel;

// The registry of the client's application-wide services. main() creates it,
// fills it in stages and destroys it at exit.
class Model_ServiceLocator : public QObject {
    Q_OBJECT
public:
    Model_ServiceLocator();
    ~Model_ServiceLocator() override;

    static Model_ServiceLocator *m_pthis;
    // 0 after a login with a local account, 1 after a direct device login.
    static int kv_nLoginType;

    static KvAppSettings *getSettings();

    bool repairDB();
    void createUserServices();
    void initUserServices();
    void repairLocalDB();
    void createServices();
    void initServices();
    bool servicesReady() const { return m_servicesReady; }

    kvAccountTableModel *getUsers() const { return m_users; }
    KvUser *getCurUser() const { return m_curUser; }
    void setCurUser(KvUser *user) { m_curUser = user; }
    KvEquipmentModel *getDevicesModel() const { return m_devices; }
    DeviceIteminfo *getDevForDevLogin() const { return m_devForDevLogin; }
    QSplashScreen *getStartSplashScreen();
    void setMainWnd(QWidget *mainWindow) { m_mainWindow = mainWindow; }
    QWidget *mainWnd() const { return m_mainWindow; }

private:
    kvAccountTableModel *m_users = nullptr;
    KvUser *m_curUser = nullptr;
    KvEquipmentModel *m_devices = nullptr;
    DeviceIteminfo *m_devForDevLogin = nullptr;
    QSplashScreen *m_splash = nullptr;
    QWidget *m_mainWindow = nullptr;
    bool m_servicesReady = false;
};
