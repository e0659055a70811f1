#pragma once
#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QSettings;

// One entry of the settings file: a key ("group/name") and a default. The
// value is read from the shared handle at every use; writers call setValue
// with the item's key on KvAppSettingItemBase::settings() themselves.
class KvAppSettingItemBase
{
public:
    // The one settings handle of the process, INI format, holding the keys of
    // GlobalArg::settingConfigPath as it was when the handle was created on
    // first use, and every change made since. The handle itself writes no
    // file (its QSettings::sync() writes nothing): its changes go to the file
    // through writeSettings(), which runs at the event-loop turn after a
    // change (as QSettings' own write would), at the application's end and
    // at exit. nullptr once it has been destroyed at exit.
    static QSettings *settings();
    // Writes the handle's keys to the settings file whole or not at all
    // (kv::writeIniFile): false when the file could not take them (a full
    // disk), when it keeps what it held before and the changes stay held, to
    // be written at the next write; or when there is no settings file. Keys
    // another writer put in the file since it was read are kept, under the
    // changes made here. True at once when nothing changed.
    static bool writeSettings();
    // The settings file the handle holds, absolute; empty when none.
    static QString settingsFile();
    // Writes pending changes and drops the handle, so that the next
    // settings() opens GlobalArg::settingConfigPath afresh. Only for moments
    // when no other thread holds the handle (tests, a changed settings path).
    static void closeSettings();
    // Told, with the settings file's folder, when a write that no caller
    // reports (the one at the event-loop turn after a change, the one at the
    // application's end) finds that the file cannot take the changes: once,
    // until a write holds again, which `written` hears. Any thread; nullptr
    // stops them.
    static void setUnreportedWriteFailure(std::function<void(const QString &folder)> tell,
                                          std::function<void()> written = nullptr);

    // At the end, when the file still cannot take the changes and the
    // operator is told they are lost: they are dropped, and the handle holds
    // what the file holds, so that no later write (room that came back
    // while the message was open, the write at exit) saves what was called
    // lost. The file is marked as told.
    static void dropHeldChanges();
    // The settings file's folder when the run before this one ended (killed)
    // with changes the file never took, after the operator had heard they
    // were held; empty otherwise. Read when the file is first opened.
    static QString lostByEarlierRun();
    // The same as said: asked once, the next answer is empty.
    static void forgetLostByEarlierRun();

    explicit KvAppSettingItemBase(const QString &key);
    virtual ~KvAppSettingItemBase();
    KvAppSettingItemBase(const KvAppSettingItemBase &) = delete;
    KvAppSettingItemBase &operator=(const KvAppSettingItemBase &) = delete;

    const QString key;

    // Type-erased access for code that handles items by key (edition setup).
    virtual QVariant valueVariant() const = 0;
    virtual QVariant defaultVariant() const = 0;
    // False when the value cannot be converted to the item's type.
    virtual bool setDefaultVariant(const QVariant &value) = 0;

protected:
    // The stored value, or fallback when the key is absent or no handle exists.
    QVariant readStored(const QVariant &fallback) const;
};

// Items of one settings object by key; the object's items enrol themselves.
class KvAppSettingItemRegistry
{
public:
    void add(KvAppSettingItemBase *item);
    KvAppSettingItemBase *find(const QString &key) const;
    QStringList keys() const;

private:
    QHash<QString, KvAppSettingItemBase *> m_items;
};

namespace kvsettings {
// Converts a stored value to T. False when the text (or value) does not
// represent a T: booleans accept "true"/"false" in any case and integers,
// numbers must be whole decimal numbers within T's range.
template <typename T>
bool convertSetting(const QVariant &in, T *out);

template <> bool convertSetting<bool>(const QVariant &in, bool *out);
template <> bool convertSetting<int>(const QVariant &in, int *out);
template <> bool convertSetting<uint>(const QVariant &in, uint *out);
template <> bool convertSetting<qint64>(const QVariant &in, qint64 *out);
template <> bool convertSetting<QString>(const QVariant &in, QString *out);
template <> bool convertSetting<QVariantList>(const QVariant &in, QVariantList *out);
template <> bool convertSetting<QSize>(const QVariant &in, QSize *out);
} // namespace kvsettings

template <typename T>
class KvAppSettingItem : public KvAppSettingItemBase
{
public:
    KvAppSettingItem(const QString &key, const T &defaultValue)
        : KvAppSettingItemBase(key), m_default(defaultValue)
    {
    }
    KvAppSettingItem(KvAppSettingItemRegistry &registry, const QString &key, const T &defaultValue)
        : KvAppSettingItemBase(key), m_default(defaultValue)
    {
        registry.add(this);
    }

    // Absent key: the default. Stored text that is no T: T's zero value
    // (false, 0, empty text, empty list, invalid size), not the default.
    T value() const
    {
        T out{};
        if (!kvsettings::convertSetting<T>(readStored(QVariant::fromValue(m_default)), &out))
            return T{};
        return out;
    }

    T defaultValue() const { return m_default; }
    void setDefaultValue(const T &value) { m_default = value; }

    QVariant valueVariant() const override { return QVariant::fromValue(value()); }
    QVariant defaultVariant() const override { return QVariant::fromValue(m_default); }
    bool setDefaultVariant(const QVariant &value) override
    {
        T converted{};
        if (!kvsettings::convertSetting<T>(value, &converted))
            return false;
        m_default = converted;
        return true;
    }

private:
    T m_default;
};
