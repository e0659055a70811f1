#pragma once
#include <QObject>
#include <QString>

// One named database connection ("base", "Alarm", "Local") served by its own
// worker thread. Wrappers are registered by name and created on first use.
class DataBaseWrap : public QObject {
    Q_OBJECT
public:
    static DataBaseWrap *getSqlDB(const QString &connectionName);
    // Closes the connection and forgets the wrapper; nothing when none exists.
    static void releaseDB(const QString &connectionName);
    static bool exists(const QString &connectionName);

    // Marks the database file as just created from its template.
    void setPwdExist(bool fileIsNew);
    bool pwdExist() const { return m_fileIsNew; }
    // Gives the connection its file; the worker opens it.
    void setDBpath(const QString &path);
    QString dbPath() const { return m_path; }
    QString connectionName() const { return m_name; }

private:
    explicit DataBaseWrap(const QString &name);
    QString m_name;
    QString m_path;
    bool m_fileIsNew = false;
};
