/*
 * Runs file searches, copies and removals on a worker thread and video conversions through a
 * device's player, while a busy display covers the wait. A request starts the thread, emits a
 * signal that is queued to the worker, and for a search or copy starts the wait; the worker's
 * finished signal comes back queued, ends the wait and the thread, and then the outcome is
 * reported. A conversion does not use the thread: the player calls back with progress, which is
 * posted as an event and handled in customEvent. The message text is kept between request and
 * outcome.
 */
#include "FileManagementWork.h"

#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvCustomEvent.h"
#include "KvLocalFilesHooks.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvWaitingDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QThread>
#include <QTimer>
#include <QWidget>

// customEvent tells progress events by this number, so it must stay equal to the one in the shared
// event list.
static_assert(FileManagementWork::kProgressEvent == kvevent::FileTaskProgress, "conversion progress event");

namespace {

// Called on a player thread: only posts the text to the work object.
void convertProgress(const char *json, void *user)
{
    // The user pointer is the work object given to startConvertFile; posting leaves the handling
    // to that object's own thread, where dialogs and members may be touched.
    if (!user)
        return;
    QCoreApplication::postEvent(static_cast<QObject *>(user),
                                new QDevDataEvent(FileManagementWork::kProgressEvent, json, user));
}

// The result keeps the dot, "/v/1.avi" gives ".avi"; a path without a dot comes back whole.
QString suffixFromDot(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot);
}

} // namespace

// ---- FileCopyWorker ------------------------------------------------------

FileCopyWorker::FileCopyWorker(QObject *parent) : QObject(parent) {}

void FileCopyWorker::doRemove(QStringList remove, bool ft_record)
{
    // A file that is already gone is passed over, but its thumbnail is still looked for. The
    // finished signal carries no list of failures.
    for (const QString &path : remove) {
        if (QFileInfo::exists(path))
            QFile::remove(path);
        if (ft_record) {
            const QString thumb = FileSearch::getRecordSnapName(path, false);
            if (QFileInfo::exists(thumb))
                QFile::remove(thumb);
        }
    }
    emit removeWorkFinished();
}

void FileCopyWorker::doCopy(QString from, QString to)
{
    QStringList failed;
    if (!QFile::copy(from, to))
        failed.append(from);
    emit workFinished(failed);
}

void FileCopyWorker::doCopFileToDir(QStringList files, QString destination)
{
    QStringList failed;
    // The destination is a name pattern, not a folder: "/out/clip.mp4" splits into "/out", "clip"
    // and "mp4". The base ends at the first dot and the suffix starts after the last, so "a.b.mp4"
    // gives "a" and "mp4".
    const int slash = destination.lastIndexOf(QLatin1Char('/'));
    const QString folder = destination.left(slash);
    const QString name = destination.mid(slash + 1);
    const QString base = name.left(name.indexOf(QLatin1Char('.')));
    const QString suffix = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    // The last entry of files is the destination itself, so the loop stops before it. With three
    // entries it writes clip_1.mp4 and clip_2.mp4. An existing target is not overwritten but
    // counts as failed, and the remaining files are still tried.
    for (int i = 0; i + 1 < files.size(); ++i) {
        const QString to = QStringLiteral("%1/%2_%3.%4").arg(folder, base).arg(i + 1).arg(suffix);
        if (!QFile::copy(files.at(i), to))
            failed.append(files.at(i));
    }
    emit workFinished(failed);
}

void FileCopyWorker::doSearchFile(KvFileSearch search_)
{
    emit searchFinished(FileSearch::fileManagementSearchRespone(search_));
}

// ---- FileManagementWork --------------------------------------------------

FileManagementWork::FileManagementWork(QObject *parent) : QObject(parent)
{
    // The search request crosses threads in a queued signal, and Qt can only store its argument
    // when the type is registered.
    qRegisterMetaType<KvFileSearch>("KvFileSearch");
    thread = new QThread(this);
    // Created without a parent, since Qt does not move an object that has one to another thread;
    // the destructor therefore deletes it by hand.
    worker = new FileCopyWorker();
    worker->moveToThread(thread);
    timer = new QTimer(this);
    timer->setInterval(kWaitTimerMs);
    timer->setSingleShot(true);
    // A timeout only ends the wait; a conversion in progress is not stopped by it and can still
    // report its end later.
    connect(timer, &QTimer::timeout, this, &FileManagementWork::stopWaitting);

    connect(worker, &FileCopyWorker::workFinished, this, &FileManagementWork::doCopyFinished);
    connect(worker, &FileCopyWorker::removeWorkFinished, this, &FileManagementWork::doRemoveFinished);
    connect(worker, &FileCopyWorker::searchFinished, this, &FileManagementWork::doSearchFinished);
    connect(this, &FileManagementWork::removeFile, worker, &FileCopyWorker::doRemove);
    connect(this, &FileManagementWork::addCopyFile, worker, &FileCopyWorker::doCopy);
    connect(this, &FileManagementWork::searchRequest, worker, &FileCopyWorker::doSearchFile);
    connect(this, &FileManagementWork::addCopyFileToDir, worker, &FileCopyWorker::doCopFileToDir);

    // Finds the device connection of a channel, or null as soon as a link is missing: no group, an
    // unknown channel, no device. A null result makes the conversion fail with a message.
    m_resolver = [this](quint64 channelId) -> devBase * {
        if (!group)
            return nullptr;
        auto *channel = qobject_cast<kvChannelData *>(group->getChilByID(channelId));
        DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
        return device ? device->m_conn : nullptr;
    };
    m_busy.start = [](QObject *parent, QPoint pos, int seconds) {
        if (kvWaitingDialog *dlg = Model_ServiceLocator::getWaitingDialog())
            dlg->startWaitForDialg(pos, qobject_cast<QWidget *>(parent), seconds);
    };
    m_busy.stop = [] {
        if (kvWaitingDialog *dlg = Model_ServiceLocator::getWaitingDialog())
            dlg->stopWaitForDialg();
    };
}

FileManagementWork::~FileManagementWork()
{
    // The thread must have ended before the worker is deleted, or a running job would lose its
    // object.
    if (thread->isRunning()) {
        thread->quit();
        thread->wait();
    }
    delete worker;
    // The player holds this object as its user pointer, so the conversion is stopped before the
    // object goes.
    if (isConverting()) {
        convertDev->stopConvertFile(convertHandle);
        convertDev = nullptr;
        convertHandle = nullptr;
    }
}

bool FileManagementWork::isThreadRunning() const { return thread->isRunning(); }

void FileManagementWork::startThread()
{
    if (!thread->isRunning())
        thread->start(QThread::InheritPriority);
}

void FileManagementWork::startWaitting()
{
    if (m_busy.start)
        m_busy.start(parent(), dlgPos, kWaitSeconds);
    if (!timer->isActive())
        timer->start();
}

void FileManagementWork::stopWaitting()
{
    if (timer->isActive())
        timer->stop();
    if (thread->isRunning()) {
        // The stop joins the worker's queue, so work already handed to it
        // (a search posted while an earlier job still ran) is done first and
        // its result still arrives.
        QThread *t = thread;
        QMetaObject::invokeMethod(worker, [t] { t->quit(); }, Qt::QueuedConnection);
        // Blocks the caller until the earlier jobs and then the quit have run, so a long copy
        // holds it up for as long as it lasts.
        thread->wait();
    }
    if (m_busy.stop)
        m_busy.stop();
}

void FileManagementWork::searchFileWorker(KvFileSearch search)
{
    // Refused before the thread or the wait starts, so nothing needs to be undone.
    if (search.channelCount > KvFileSearch::kMaxChannels) {
        KvLocalFilesHooks::message(KvLocalFilesHooks::text(kMsgTooManyChannels), false, 0);
        return;
    }
    startThread();
    emit searchRequest(search);
    startWaitting();
}

void FileManagementWork::doSearchFinished(QStringList paths)
{
    // The wait and the thread are ended before the paths go out, so a receiver may start a new
    // search at once; startThread starts the thread again.
    stopWaitting();
    emit searchFinishedRequest(paths);
}

void FileManagementWork::removeFileWorker(QStringList files, bool withThumbnails)
{
    // No wait is started for a removal, and doRemoveFinished does not end the thread: it idles
    // until a later stopWaitting or the destructor.
    startThread();
    KvLocalFilesHooks::log(QStringLiteral("remove %1 file(s)%2")
                               .arg(files.size())
                               .arg(withThumbnails ? QStringLiteral(" with thumbnails") : QString()));
    emit removeFile(files, withThumbnails);
}

void FileManagementWork::doRemoveFinished() { emit removeFileFinished(); }

bool FileManagementWork::needConver(const QString &source, const QString &target) const
{
    // The comparison is case-sensitive, so ".MP4" to ".mp4" counts as a conversion.
    return suffixFromDot(source) != suffixFromDot(target);
}

// The last entry is the destination and those before it are the sources, hence at least two. Only
// a single source can be converted; with more, or with equal suffixes, the files are copied even
// if convert is set.
void FileManagementWork::copyFileWorker(QStringList files, bool convert)
{
    if (files.size() < 2)
        return;
    copyConvert = convert;
    if (convert && files.size() <= 2 && needConver(files.first(), files.last())) {
        this->convert(files.first(), files.last());
        return;
    }
    startThread();
    if (files.size() == 2) {
        msgText = files.last();
        emit addCopyFile(files.first(), files.last());
    } else {
        const QString destination = files.last();
        const int slash = destination.lastIndexOf(QLatin1Char('/'));
        const QString name = destination.mid(slash + 1);
        // Names the first numbered copy for the success message, so it must be built by the same
        // rule as in doCopFileToDir: "/out/clip.mp4" gives "/out/clip_1.mp4".
        msgText = QStringLiteral("%1/%2_1.%3")
                      .arg(destination.left(slash), name.left(name.indexOf(QLatin1Char('.'))),
                           name.mid(name.lastIndexOf(QLatin1Char('.')) + 1));
        emit addCopyFileToDir(files, destination);
    }
    KvLocalFilesHooks::log(QStringLiteral("copy %1 file(s) to %2").arg(files.size() - 1).arg(files.last()));
    startWaitting();
}

void FileManagementWork::doCopyFinished(QStringList failed)
{
    stopWaitting();
    if (failed.isEmpty()) {
        KvLocalFilesHooks::message(msgText, true, copyConvert ? 2 : 1);
        return;
    }
    // A refused copy (destination exists, source gone, no space) is named,
    // never reported as done.
    KvLocalFilesHooks::message(KvLocalFilesHooks::text(kMsgCopyFailed) + QLatin1Char('\n')
                                   + failed.join(QLatin1Char('\n')),
                               false, 0);
    KvLocalFilesHooks::log(QStringLiteral("copy failed for %1 file(s)").arg(failed.size()));
}

void FileManagementWork::convert(const QString &source, const QString &target)
{
    if (searchInType) {
        KvLocalFilesHooks::message(KvLocalFilesHooks::text(kMsgConvertRefused), false, 0);
        return;
    }
    msgText = target;
    startConverVideo(source, target);
    // The handle is the only sign of success, as startConverVideo returns nothing; it is null when
    // no device was found or the device refused.
    if (!convertHandle) {
        KvLocalFilesHooks::message(KvLocalFilesHooks::text(kMsgConvertFailed), false, 0);
        return;
    }
    startWaitting();
}

quint64 FileManagementWork::getChannelIDByName(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    // The channel number is what stands before the first underscore: "12_0830.mp4" gives
    // "12_0830", then 12. A missing file or a part that is not a number gives 0.
    const QString base = info.fileName().left(info.fileName().indexOf(QLatin1Char('.')));
    bool ok = false;
    const quint64 id = base.section(QLatin1Char('_'), 0, 0).toULongLong(&ok);
    return ok ? id : 0;
}

void FileManagementWork::startConverVideo(const QString &source, const QString &target)
{
    // Cleared first, so that an early return cannot leave the handle of a former conversion to be
    // taken for a new one.
    convertDev = nullptr;
    convertHandle = nullptr;
    devBase *dev = m_resolver ? m_resolver(getChannelIDByName(source)) : nullptr;
    if (!dev)
        return;
    QJsonObject request;
    request.insert(QStringLiteral("source file"), source);
    request.insert(QStringLiteral("target file"), target);
    const QByteArray json = QJsonDocument(request).toJson();
    convertDev = dev;
    // Progress that arrives before this call returns does no harm: it is posted, and handled only
    // when the event loop runs again, with the handle already stored.
    convertHandle = dev->startConvertFile(json.constData(), &convertProgress, this);
    if (!convertHandle)
        convertDev = nullptr;
    else
        KvLocalFilesHooks::log(QStringLiteral("convert %1 to %2").arg(source, target));
}

void FileManagementWork::stopConverVideo(bool success)
{
    // The wait is ended even when no conversion is left; the check after it keeps a late event
    // from stopping twice or showing a second message.
    stopWaitting();
    if (!isConverting())
        return;
    convertDev->stopConvertFile(convertHandle);
    convertDev = nullptr;
    convertHandle = nullptr;
    if (success)
        KvLocalFilesHooks::message(msgText, true, 2);
    else
        KvLocalFilesHooks::message(KvLocalFilesHooks::text(kMsgConvertFailed), false, 0);
}

void FileManagementWork::customEvent(QEvent *event)
{
    if (int(event->type()) != kProgressEvent)
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    // A null or unreadable text gives an empty object, which is taken as a failed conversion.
    const QJsonObject obj =
        QJsonDocument::fromJson(e->data ? QByteArray(e->data, e->length) : QByteArray()).object();
    if (obj.isEmpty()) {
        stopConverVideo(false);
        return;
    }
    const QJsonValue progress = obj.value(QStringLiteral("progress"));
    // A missing progress value reads as -1 here but is not a number, so the branch below ignores
    // it too; a real -1 ends the conversion as failed. Other values, such as 40 on the way, match
    // neither branch unless they equal kProgressDone.
    if (progress.toInt(-1) == kProgressDone)
        stopConverVideo(true);
    else if (progress.isDouble() && progress.toInt() < 0)
        stopConverVideo(false); // the target took no more frames: the conversion ended there
}
