#pragma once
// The one shared table of persons (faces) of the attendance feature. When a
// device's faces arrive, the personnel table of the "base" database is
// brought into line with them: faces stored before are updated, new ones
// inserted, stored persons the device no longer has deleted; other devices'
// rows are not touched.
#include "KvPersonnelManagementTable.h"
#include "kvPersonelFillCheckTable.h"

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

class DeviceIteminfo;

class KvPersonManagementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KvPersonManagementModel(QObject *parent = nullptr);
    ~KvPersonManagementModel() override;

    // The name of a face group of a device (installed by the device area;
    // until then the group column is empty).
    static void setGroupNameSource(std::function<QString(DeviceIteminfo *, int groupId)> source);

    void setCurDevice(DeviceIteminfo *device) { m_device = device; }
    DeviceIteminfo *curDevice() const { return m_device; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void AddPersonInfo(const QList<QJsonObject> &faces, quint64 devId);
    void getAllPersonInfo();
    void ClearAllFaceInfo();
    QList<KvPersonData *> getCheckPersonInfo() const;
    KvPersonData *getRowPersonInfo(int row) const;
    KvPersonData *getPersonInfo(qint64 faceId) const;
    QJsonObject getFaceInfo(qint64 faceId) const;
    QMap<qint64, KvPersonData *> getPersonMap(const QString &filter) const;
    void setCurRowChange(KvPersonData *person);
    void getfillcheck();
    void analyseDataChange();

signals:
    void checkstatetoheadview(int state);
    void SaveFaceInfoFinished();

public slots:
    void oncheckstatechange(int state);

protected:
    void customEvent(QEvent *event) override;

private:
    void deletePersons();
    void compareWithStored();
    void *nextRequest();

    QStringList m_titles;
    QList<KvPersonData *> m_persons;
    // Persons of a table emptied by a failed write: owned, no longer shown,
    // freed when the table is next refilled or cleared.
    QList<KvPersonData *> m_unlisted;
    QMap<qint64, KvPersonData *> m_faceIndex;
    QMap<qint64, KvPersonData *> m_stored; // parentless, deleted by the model
    QMap<qint64, QJsonObject> m_faces;
    DeviceIteminfo *m_device = nullptr;

    // Answers are matched to the request that is still wanted; an answer to
    // a request given up (the table was cleared or refilled since) is dropped.
    quintptr m_requestCounter = 0;
    void *m_compareRequest = nullptr;
    void *m_allRequest = nullptr;
    std::shared_ptr<KvPersonMap> m_pendingStored;
    std::shared_ptr<KvPersonList> m_pendingAll;
};
