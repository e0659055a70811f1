#pragma once
// Aids of the recognition page tests: the face library fixture (recorders
// logged in over loopback HTTP at the device role, message recorders) with
// a recognition database on the device side, and the referees run by the
// system's Python (hashlib for digests, sqlite3 for database files).
#include "DataBase.h"
#include "KvFileDialog.h"
#include "KvTestSupport.h"
#include "FacesTestAids.h"
#include "Model_ServiceLocator.h"
#include "kvTreeModel.h"

#include <QCryptographicHash>

namespace recogtest {

using facestest::T;

// Runs a Python snippet with arguments; its standard output, trimmed.
inline QString python(const QString &code, const QStringList &args = {})
{
    QProcess p;
    p.start(kvtest::systemPython(), QStringList{QStringLiteral("-c"), code} + args);
    p.waitForFinished(kvtest::deadlineMs(30000));
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The referee's digest of a file, lower-case hex.
inline QString refereeMd5(const QString &path)
{
    return python(QStringLiteral("import hashlib,sys;print(hashlib.md5(open(sys.argv[1],'rb').read()).hexdigest())"),
                  {path});
}

// A real SQLite database file with a table of faces.
inline bool makeSqliteDatabase(const QString &path, int rows)
{
    const QString out = python(QStringLiteral("import sqlite3,sys\n"
                                              "c=sqlite3.connect(sys.argv[1])\n"
                                              "c.execute('create table faces(id integer primary key,name text,pic blob)')\n"
                                              "c.executemany('insert into faces values(?,?,?)',"
                                              "[(i,'face%d'%i,bytes((i*7+k)%256 for k in range(900))) "
                                              "for i in range(int(sys.argv[2]))])\n"
                                              "c.commit();c.close();print('ok')"),
                               {path, QString::number(rows)});
    return out == QLatin1String("ok");
}

// The client's file dialog as an upload asks for its database file: one or
// more existing "*.db" files, opened in the given folder.
inline void expectDatabaseChooser(const KvMacFileDialog *d, const QString &folder)
{
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("*.db")});
    EXPECT_EQ(d->directory().absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
}

// Bytes of a given length that differ from position to position.
inline QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 17 + i / 251) & 0xff);
    return bytes;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RecognitionTest : public facestest::FacesTest {
protected:
    // A recorder whose database file is dbFile, with the maintenance knobs.
    DeviceIteminfo *addDatabaseRecorder(quint64 id, const QString &name, const QString &dbFile,
                                        const QJsonObject &knobs = {})
    {
        DeviceIteminfo *dev = addRecorder(id, name, QJsonObject{});
        if (dev)
            setRecognition(int(recorders.size()) - 1, dbFile, knobs);
        return dev;
    }
    void setRecognition(int recorder, const QString &dbFile, const QJsonObject &knobs)
    {
        setRecognition(recorder, QJsonObject{{QStringLiteral("db_file"), dbFile}, {QStringLiteral("knobs"), knobs}});
    }
    // The whole "recognition" member of a recorder's catalogue.
    void setRecognition(int recorder, const QJsonObject &rec)
    {
        QFile f(recorders.at(size_t(recorder))->catalogue);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("recognition"), rec}}).toJson(QJsonDocument::Compact));
    }
    // The "OpType" of every maintenance request a recorder logged.
    QList<int> opTypes(int recorder) const
    {
        QList<int> out;
        for (const auto &r : requests(recorder))
            if (r.first == QLatin1String("/API/AI/MaintainDB/Config"))
                out << r.second.value(QStringLiteral("OpType")).toInt();
        return out;
    }
    // Runs a worker to its end (any status but running).
    bool runToEnd(DataBase &worker, const QString &password, const QString &path)
    {
        worker.OnBtnSelPathClick(password, path);
        const bool ended = waitFor([&] { return worker.operateStatus() != DataBase::Running; });
        if (!ended)
            ADD_FAILURE() << "the transfer did not end: " << messages.join(',').toStdString();
        return ended;
    }
};

// The service registry with an empty device tree, for pages that follow the
// tree's changes; undone when it goes.
class TreeServices {
public:
    TreeServices()
    {
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        m_services = std::make_unique<Model_ServiceLocator>();
        m_services->createServices();
    }
    ~TreeServices()
    {
        m_services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
    }
    kvTreeModel *tree() const { return Model_ServiceLocator::getGroupModel(); }

private:
    std::unique_ptr<Model_ServiceLocator> m_services;
};

} // namespace recogtest
