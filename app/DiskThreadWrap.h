#pragma once
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <functional>

using diskCallback = std::function<void(QJsonObject, bool)>;
using facePicCallback = std::function<void(QList<QJsonObject>)>;
Q_DECLARE_METATYPE(diskCallback)
Q_DECLARE_METATYPE(facePicCallback)

// Worker of DiskThreadWrap: JSON objects kept one per file.
class DiskThreadWork : public QObject {
    Q_OBJECT
public slots:
    void SaveDataSlot(QJsonObject obj, QString path, diskCallback callback);
    void GetDataSlot(QStringList paths, facePicCallback callback);
    void delDiskSlot(QString folder);
signals:
    void WriteFinished(QString path, bool success);
    void diskWorkFinished();
};

// Keeps JSON objects in files away from the GUI thread; one per process.
class DiskThreadWrap : public QObject {
    Q_OBJECT
public:
    static DiskThreadWrap *getDkWrap();
    DiskThreadWrap();
    ~DiskThreadWrap() override;

    void saveData(QJsonObject obj, QString path, diskCallback callback);
    void getData(QStringList paths, facePicCallback callback);
    void delDisk(QString folder);
    bool isThreadWork() const;

signals:
    void saveDataSig(QJsonObject, QString, diskCallback);
    void getDataSig(QStringList, facePicCallback);
    void WriteFinishSig(QString path, bool success);
    void delDiskSig(QString);

public slots:
    void writeFinishedResp(QString path, bool success);
    void stopDiskWork();

private:
    QThread *m_thread = nullptr;
    DiskThreadWork *m_work = nullptr;
};
