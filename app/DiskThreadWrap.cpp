/*
 * Runs JSON file saves, reads and folder deletion on a background thread. DiskThreadWrap is the
 * shared front object: its request methods just emit signals, which Qt queues to DiskThreadWork on
 * m_thread, so they return before the disk work is done. Save results come back through
 * WriteFinishSig, while the callback of getData runs on the worker thread, not the caller's. A
 * folder deletion ends the thread through stopDiskWork.
 */
#include "DiskThreadWrap.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QSaveFile>
#include <memory>

void DiskThreadWork::SaveDataSlot(QJsonObject obj, QString path, diskCallback)
{
    const QByteArray bytes = QJsonDocument(obj).toJson(QJsonDocument::Indented);
    // Whole or not at all, and told written only then: the object goes to a
    // file of its own that takes the name once all of it is on the disk (the
    // flush checked first, as the commit names the file even when its last
    // bytes never reached the disk), so a disk that fills keeps the file there
    // before as it was.
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!written) {
        file.cancelWriting();
        qDebug() << "write json file failed";
    }
    emit WriteFinished(path, written);
}

void DiskThreadWork::GetDataSlot(QStringList paths, facePicCallback callback)
{
    QList<QJsonObject> results;
    for (const QString &path : paths) {
        // Opening with ReadWrite would create a missing file, so absent paths are skipped first.
        if (!QFile::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            qDebug() << "read json file failed:" << file.errorString();
            continue;
        }
        const QByteArray bytes = file.readAll();
        // An empty file adds nothing, and bytes that are not a JSON object add an empty one, so
        // results cannot be matched to paths by position. The file is removed in either case.
        if (!bytes.isEmpty())
            results << QJsonDocument::fromJson(bytes).object();
        file.close();
        file.remove();
    }
    if (callback && !results.isEmpty())
        callback(results);
}

void DiskThreadWork::delDiskSlot(QString folder)
{
    QDir dir(folder);
    // QDir takes an empty name as the current directory, whose files would be deleted without the
    // isEmpty test.
    if (!folder.isEmpty() && dir.exists()) {
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo &e : entries)
            if (e.isFile())
                QFile::remove(e.absoluteFilePath());
        // Removes the folder only if it is empty by now, then goes on up through parents that are
        // empty too. A remaining subfolder therefore keeps it in place.
        QDir().rmpath(dir.absolutePath());
    }
    emit diskWorkFinished();
}

namespace {
QMutex s_wrapMutex;
bool s_wrapDestroyed = false;
std::unique_ptr<DiskThreadWrap> s_wrap;
// Declared after the mutex and the pointer, so it is destroyed first, while both still exist.
// Later getDkWrap calls return null instead of creating a new object.
struct WrapGuard {
    ~WrapGuard()
    {
        QMutexLocker lock(&s_wrapMutex);
        s_wrapDestroyed = true;
        s_wrap.reset();
    }
} s_wrapGuard;
} // namespace

DiskThreadWrap *DiskThreadWrap::getDkWrap()
{
    QMutexLocker lock(&s_wrapMutex);
    if (s_wrapDestroyed)
        return nullptr;
    if (!s_wrap)
        s_wrap.reset(new DiskThreadWrap);
    return s_wrap.get();
}

DiskThreadWrap::DiskThreadWrap()
{
    // Queued signals look up their argument types by name, so both callback types must be
    // registered before the first emit.
    qRegisterMetaType<diskCallback>("diskCallback");
    qRegisterMetaType<facePicCallback>("facePicCallback");
    m_thread = new QThread(this);
    // Created without a parent, because Qt refuses to move an object with a parent to another
    // thread.
    m_work = new DiskThreadWork;
    connect(this, SIGNAL(saveDataSig(QJsonObject, QString, diskCallback)), m_work,
            SLOT(SaveDataSlot(QJsonObject, QString, diskCallback)));
    connect(this, SIGNAL(getDataSig(QStringList, facePicCallback)), m_work,
            SLOT(GetDataSlot(QStringList, facePicCallback)));
    connect(m_work, SIGNAL(WriteFinished(QString, bool)), this, SLOT(writeFinishedResp(QString, bool)));
    connect(m_work, SIGNAL(diskWorkFinished()), this, SLOT(stopDiskWork()));
    connect(this, SIGNAL(delDiskSig(QString)), m_work, SLOT(delDiskSlot(QString)));
    m_work->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

DiskThreadWrap::~DiskThreadWrap()
{
    m_thread->quit();
    // The worker is deleted only once the thread has ended, so none of its slots can still be
    // running.
    m_thread->wait();
    delete m_work;
}

void DiskThreadWrap::saveData(QJsonObject obj, QString path, diskCallback callback)
{
    emit saveDataSig(obj, path, callback);
}

void DiskThreadWrap::getData(QStringList paths, facePicCallback callback) { emit getDataSig(paths, callback); }

void DiskThreadWrap::delDisk(QString folder) { emit delDiskSig(folder); }

bool DiskThreadWrap::isThreadWork() const { return m_thread && m_thread->isRunning(); }

void DiskThreadWrap::writeFinishedResp(QString path, bool success) { emit WriteFinishSig(path, success); }

void DiskThreadWrap::stopDiskWork()
{
    // Runs on the wrap's own thread and blocks it until the worker's event loop has ended;
    // isThreadWork is false from then on.
    QElapsedTimer timer;
    timer.start();
    m_thread->quit();
    m_thread->wait();
    qDebug() << "wait time:" << timer.elapsed();
}
