/*
 * Builds a KvEquipmentModel over devices the test owns and takes both down again after each test.
 * SetUp points the settings at a file in a temporary directory and resets the fake before it
 * creates the model. makeDevice only fills a device, while addDevice also hands it to the model.
 * TearDown logs the devices out and releases their leftovers while the model still exists, then
 * destroys the model before the devices it refers to, and last puts the old settings path back.
 */
#pragma once
// Aids of the device model tests: a settings file of their own, devices
// logged in through the recording fake of the device SDK wrapper, and the
// clean-up that ends every session before the next test.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "DeviceLeftovers.h"
#include "FakeSdk.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvEquipmentModel.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class EquipmentModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        // A non-empty string 1 shows that a language is already loaded, so the file is read only
        // when it is needed and present.
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        m_oldSettingsPath = *GlobalArg::settingConfigPath();
        *GlobalArg::settingConfigPath() = m_dir.filePath(QStringLiteral("settings.ini"));
        KvAppSettingItemBase::closeSettings();
        FakeSdk::instance().reset();
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        settings()->company.clear();
        settings()->Login_FirstAutoLoginDev.setDefaultValue(true);
        model = std::make_unique<KvEquipmentModel>();
    }
    void TearDown() override
    {
        for (auto &device : devices)
            device->logout(false, false, false, true);
        for (auto &device : devices)
            kvtest::releaseDeviceLeftovers(*device);
        model.reset();
        devices.clear();
        settings()->company.clear();
        settings()->Login_FirstAutoLoginDev.setDefaultValue(true);
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = m_oldSettingsPath;
    }
    static KvAppSettings *settings() { return KvAppSettings::instance(); }

    // A device reached by address, owned by the test (the model never
    // destroys devices).
    DeviceIteminfo *makeDevice(qlonglong id, const QString &name = QString())
    {
        devices.push_back(std::make_unique<DeviceIteminfo>(true, nullptr));
        DeviceIteminfo *device = devices.back().get();
        device->m_id = id;
        device->m_name = name.isEmpty() ? QStringLiteral("dev%1").arg(id) : name;
        // The third part is id / 200 and the last runs from 1 to 200: id 199 gives 0 and 200, id
        // 200 gives 1 and 1, so small ids never share an address.
        device->m_address = QStringLiteral("10.0.%1.%2").arg(id / 200).arg(id % 200 + 1);
        device->m_port = 9000;
        device->m_user = QStringLiteral("admin");
        return device;
    }
    DeviceIteminfo *addDevice(qlonglong id, const QString &name = QString())
    {
        DeviceIteminfo *device = makeDevice(id, name);
        model->addDeviceInfo(device, false);
        return device;
    }
    void addDevices(int count)
    {
        // Ids start at 1 on every call, so a second call in one test would add the same ids again.
        for (int i = 1; i <= count; ++i)
            addDevice(i);
    }
    static int logins() { return FakeSdk::instance().count("kv_device_login_ex"); }
    QModelIndex cell(int row, int column) const { return model->index(row, column); }

    std::unique_ptr<KvEquipmentModel> model;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;

private:
    QTemporaryDir m_dir;
    QString m_oldSettingsPath;
};
