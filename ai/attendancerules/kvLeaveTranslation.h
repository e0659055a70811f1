#pragma once
// Built-in leave types are stored under fixed English keys and shown in the
// user's language. The table is built once from the language table; user
// types pass through unchanged both ways.
#include <QMap>
#include <QString>
#include <QStringList>

class KvLeaveTranslation {
public:
    struct BuiltIn {
        const char *key;
        int textId;
    };
    static constexpr int kBuiltInCount = 16;
    static const BuiltIn kBuiltIns[kBuiltInCount];

    // Reads the sixteen texts from the language table now.
    KvLeaveTranslation();

    // Keys to shown texts, item by item.
    QStringList toShown(const QStringList &items) const;
    // Shown texts to keys: every key whose text equals the item (in key
    // order), or the item itself when none does.
    QStringList toKeys(const QStringList &items) const;
    QMap<QString, QStringList> toShown(const QMap<QString, QStringList> &types) const;
    QMap<QString, QStringList> toKeys(const QMap<QString, QStringList> &types) const;

    const QMap<QString, QString> &map() const { return m_map; }

private:
    QMap<QString, QString> m_map; // key -> shown text
};
