#pragma once
// The file worker of the local file pages: search, removal (with the
// thumbnails of recordings) and copy run on a thread of their own; the
// conversion of one recording runs in the device session layer.
#include "KvFileSearch.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <functional>

class QThread;
class QTimer;
class devBase;
class kvGroupData;

class FileCopyWorker : public QObject
{
    Q_OBJECT
public:
    explicit FileCopyWorker(QObject *parent = nullptr);

signals:
    // failed: the sources that could not be copied (empty on success).
    void workFinished(QStringList failed);
    void removeWorkFinished();
    void searchFinished(QStringList paths);
    void searchMonthFinished(QMap<quint64, quint32> days);

public slots:
    void doRemove(QStringList remove, bool ft_record);
    void doCopy(QString from, QString to);
    void doCopFileToDir(QStringList files, QString destination);
    void doSearchFile(KvFileSearch search_);
};

class FileManagementWork : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWaitSeconds = 30;
    static constexpr int kWaitTimerMs = 30000;
    static constexpr int kMsgConvertFailed = 613;
    static constexpr int kMsgConvertRefused = 614;
    static constexpr int kMsgCopyFailed = 3653;
    static constexpr int kMsgTooManyChannels = 3654;
    static constexpr int kProgressEvent = 1035;
    static constexpr int kProgressDone = 100;

    // Finds the device session that converts a file of this channel; the
    // default looks the channel up in the group set by setGroupData.
    using SessionResolver = std::function<devBase *(quint64 channelId)>;
    // Shows the busy dialog (modal, returns when it closes) and closes it;
    // the default is the shared waiting dialog.
    struct BusyDialog
    {
        std::function<void(QObject *parent, QPoint pos, int seconds)> start;
        std::function<void()> stop;
    };

    explicit FileManagementWork(QObject *parent = nullptr);
    ~FileManagementWork() override;

    void setWaittingDlgPos(QPoint pos) { dlgPos = pos; }
    void setSearchInType(bool on) { searchInType = on; }
    void setGroupData(kvGroupData *g) { group = g; }
    void setSessionResolver(SessionResolver resolver) { m_resolver = std::move(resolver); }
    void setBusyDialog(BusyDialog dialog) { m_busy = std::move(dialog); }

    void searchFileWorker(KvFileSearch search);
    void removeFileWorker(QStringList files, bool withThumbnails);
    void copyFileWorker(QStringList files, bool convert);
    void startWaitting();
    void stopWaitting();
    bool needConver(const QString &source, const QString &target) const;
    void startConverVideo(const QString &source, const QString &target);
    void stopConverVideo(bool success);
    static quint64 getChannelIDByName(const QString &path);

    bool isConverting() const { return convertDev && convertHandle; }
    bool isThreadRunning() const;
    QTimer *waitTimer() const { return timer; }
    FileCopyWorker *copyWorker() const { return worker; }

signals:
    void removeFileFinished();
    void removeFile(const QStringList &files, bool withThumbnails);
    void searchRequest(const KvFileSearch &search);
    void searchFinishedRequest(QStringList paths);
    void addCopyFile(const QString &from, const QString &to);
    void addCopyFileToDir(const QStringList &files, const QString &destination);

public slots:
    void doCopyFinished(QStringList failed);
    void doRemoveFinished();
    void doSearchFinished(QStringList paths);

protected:
    void customEvent(QEvent *event) override;

private:
    void startThread();
    void convert(const QString &source, const QString &target);

    QThread *thread = nullptr;
    FileCopyWorker *worker = nullptr;
    bool copyConvert = false;
    bool searchInType = false;
    QPoint dlgPos;
    QString msgText;
    devBase *convertDev = nullptr;
    void *convertHandle = nullptr;
    kvGroupData *group = nullptr;
    QTimer *timer = nullptr;
    SessionResolver m_resolver;
    BusyDialog m_busy;
};
