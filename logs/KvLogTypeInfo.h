#pragma once
// The log type table: the sub-types of the alarm, operation and system logs
// in the order the log page offers them, with their texts. A position in a
// list is the index of the page's sub-type selector.
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class KvLogTypeInfo : public QObject
{
    Q_OBJECT
public:
    // The edition flags that change the alarm list.
    struct Editions {
        bool quarn = false;
        bool tolva = false;
        bool denvar = false;
        bool vexlor = false;
        bool gristan = false;
        // From the client settings (read once).
        static Editions fromSettings();
    };
    using Entry = QPair<int, QString>; // code, display text

    explicit KvLogTypeInfo(QObject *parent = nullptr);
    KvLogTypeInfo(const Editions &editions, QObject *parent);

    // The table, built on first use (GUI thread) with the loaded language.
    static KvLogTypeInfo *getInstance();

    // Main type 0 alarm, 1 operation, 2 system; null for any other value.
    const QVector<Entry> *list(int mainType) const;

    QVector<Entry> m_alarmTypes;
    QVector<Entry> m_operationTypes;
    QVector<Entry> m_systemTypes;

private:
    void build(const Editions &editions);
    static KvLogTypeInfo *s_logInfo;
};
