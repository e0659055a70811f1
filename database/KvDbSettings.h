#pragma once
#include <QString>

// Client settings of the database layer, read from the client's settings file
// (GlobalArg::settingConfigPath). A missing or empty value means the default.
namespace KvDbSettings {
// "database/basePassword": the password of the encrypted base.db.
constexpr const char kBasePasswordKey[] = "database/basePassword";
QString value(const char *key);
} // namespace KvDbSettings
