#include "Model_ServiceLocator.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDbSchema.h"
#include "KvEquipmentModel.h"
#include "KvSplashScreen.h"
#include "kvAccountTableModel.h"

#include <QSplashScreen>

Model_ServiceLocator *Model_ServiceLocator::m_pthis = nullptr;
int Model_ServiceLocator::kv_nLoginType = 0;

Model_ServiceLocator::Model_ServiceLocator()
{
    // The settings choose the storage folders by login kind, which lives here.
    KvAppSettings::setLoginTypeSource([] { return Model_ServiceLocator::kv_nLoginType; });
}

Model_ServiceLocator::~Model_ServiceLocator()
{
    delete m_splash;
    delete m_devForDevLogin;
    delete m_devices;
    delete m_users;
    if (m_pthis == this)
        m_pthis = nullptr;
    KvAppSettings::setLoginTypeSource(nullptr);
}

KvAppSettings *Model_ServiceLocator::getSettings() { return KvAppSettings::instance(); }

// The database-backed services (device, tree and map models and their loads)
// are not built yet: the registry creates the least that start-up needs and
// reports ready.
bool Model_ServiceLocator::repairDB()
{
    // Schema repairs of the "base" tables, one blocking job.
    return kvRepairBaseDatabase();
}

void Model_ServiceLocator::createUserServices()
{
    if (!m_users)
        m_users = new kvAccountTableModel(this);
    if (!m_devForDevLogin)
        m_devForDevLogin = new DeviceIteminfo;
}

void Model_ServiceLocator::initUserServices() {}
void Model_ServiceLocator::repairLocalDB()
{
    // "Alarm" and "Local" must have opened; their tables come with the templates.
    kvRepairLocalDatabases();
}

void Model_ServiceLocator::createServices()
{
    if (!m_devices)
        m_devices = new KvEquipmentModel;
}

void Model_ServiceLocator::initServices() { m_servicesReady = true; }

QSplashScreen *Model_ServiceLocator::getStartSplashScreen()
{
    if (!m_splash)
        m_splash = new KvSplashScreen(nullptr);
    return m_splash;
}
