#include "KvAppSettingItem.h"

#include "GlobalArg.h"

#include <QGlobalStatic>
#include <QMutex>
#include <QSettings>
#include <limits>
#include <memory>

namespace {

struct SettingsHolder
{
    QMutex mutex;
    std::unique_ptr<QSettings> handle;
};

} // namespace

// Deleted at exit; QSettings writes what is pending when it is deleted.
Q_GLOBAL_STATIC(SettingsHolder, s_settings)

QSettings *KvAppSettingItemBase::settings()
{
    SettingsHolder *holder = s_settings();
    if (!holder)
        return nullptr;
    QMutexLocker lock(&holder->mutex);
    if (!holder->handle) {
        const QString *path = GlobalArg::settingConfigPath();
        holder->handle = std::make_unique<QSettings>(path ? *path : QString(), QSettings::IniFormat);
    }
    return holder->handle.get();
}

void KvAppSettingItemBase::closeSettings()
{
    SettingsHolder *holder = s_settings();
    if (!holder)
        return;
    QMutexLocker lock(&holder->mutex);
    holder->handle.reset();
}

KvAppSettingItemBase::KvAppSettingItemBase(const QString &key) : key(key) {}

KvAppSettingItemBase::~KvAppSettingItemBase() = default;

QVariant KvAppSettingItemBase::readStored(const QVariant &fallback) const
{
    QSettings *handle = settings();
    if (!handle)
        return fallback;
    return handle->value(key, fallback);
}

void KvAppSettingItemRegistry::add(KvAppSettingItemBase *item)
{
    Q_ASSERT_X(!m_items.contains(item->key), "KvAppSettingItemRegistry", "duplicate key");
    m_items.insert(item->key, item);
}

KvAppSettingItemBase *KvAppSettingItemRegistry::find(const QString &key) const
{
    return m_items.value(key, nullptr);
}

QStringList KvAppSettingItemRegistry::keys() const
{
    QStringList all = m_items.keys();
    all.sort();
    return all;
}

namespace kvsettings {
namespace {

bool isText(const QVariant &v)
{
    const int type = v.userType();
    return type == QMetaType::QString || type == QMetaType::QByteArray;
}

bool isSignedInteger(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short
        || type == QMetaType::Long || type == QMetaType::SChar || type == QMetaType::Char;
}

bool isUnsignedInteger(int type)
{
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort
        || type == QMetaType::ULong || type == QMetaType::UChar;
}

// Whole decimal numbers only: "12.5", "0x10" and "" are not integers here.
bool toSigned(const QVariant &v, qint64 min, qint64 max, qint64 *out)
{
    bool ok = false;
    qint64 n = 0;
    const int type = v.userType();
    if (isText(v)) {
        n = v.toString().trimmed().toLongLong(&ok, 10);
    } else if (type == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
        ok = true;
    } else if (isSignedInteger(type)) {
        n = v.toLongLong(&ok);
    } else if (isUnsignedInteger(type)) {
        const qulonglong u = v.toULongLong(&ok);
        ok = ok && u <= static_cast<qulonglong>(std::numeric_limits<qint64>::max());
        n = static_cast<qint64>(u);
    }
    if (!ok || n < min || n > max)
        return false;
    *out = n;
    return true;
}

bool toUnsigned(const QVariant &v, quint64 max, quint64 *out)
{
    bool ok = false;
    quint64 n = 0;
    const int type = v.userType();
    if (isText(v)) {
        const QString text = v.toString().trimmed();
        // toULongLong would wrap a leading minus sign round to a huge value.
        if (!text.startsWith(QLatin1Char('-')))
            n = text.toULongLong(&ok, 10);
    } else if (type == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
        ok = true;
    } else if (isUnsignedInteger(type)) {
        n = v.toULongLong(&ok);
    } else if (isSignedInteger(type)) {
        const qlonglong s = v.toLongLong(&ok);
        ok = ok && s >= 0;
        n = static_cast<quint64>(s);
    }
    if (!ok || n > max)
        return false;
    *out = n;
    return true;
}

template <typename T>
bool viaQVariant(const QVariant &in, int typeId, T *out)
{
    QVariant copy(in);
    if (!copy.isValid() || !copy.convert(typeId))
        return false;
    *out = copy.value<T>();
    return true;
}

} // namespace

template <>
bool convertSetting<bool>(const QVariant &in, bool *out)
{
    if (in.userType() == QMetaType::Bool) {
        *out = in.toBool();
        return true;
    }
    if (isText(in)) {
        // QVariant would call any non-empty text other than "0"/"false" true.
        const QString text = in.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            *out = true;
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            *out = false;
            return true;
        }
    }
    qint64 n = 0;
    if (!toSigned(in, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &n))
        return false;
    *out = n != 0;
    return true;
}

template <>
bool convertSetting<int>(const QVariant &in, int *out)
{
    qint64 n = 0;
    if (!toSigned(in, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
    *out = static_cast<int>(n);
    return true;
}

template <>
bool convertSetting<uint>(const QVariant &in, uint *out)
{
    quint64 n = 0;
    if (!toUnsigned(in, std::numeric_limits<uint>::max(), &n))
        return false;
    *out = static_cast<uint>(n);
    return true;
}

template <>
bool convertSetting<qint64>(const QVariant &in, qint64 *out)
{
    return toSigned(in, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), out);
}

template <>
bool convertSetting<QString>(const QVariant &in, QString *out)
{
    return viaQVariant(in, QMetaType::QString, out);
}

template <>
bool convertSetting<QVariantList>(const QVariant &in, QVariantList *out)
{
    return viaQVariant(in, QMetaType::QVariantList, out);
}

template <>
bool convertSetting<QSize>(const QVariant &in, QSize *out)
{
    return viaQVariant(in, QMetaType::QSize, out);
}

} // namespace kvsettings
