#pragma once
// The device health table (one row per recorder or camera: connection state,
// recording channels, disk space and recording time the device last
// reported) and the four-entry navigation list of the switch status page.
#include "KvCoalescedCall.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

class KvEquipmentModel;
class kvTreeModel;

struct DevHealthInfo {
    QString devName;
    bool isOnline = false;
    QString recChannels;
    QString diskSpace;
    QString diskTime;
};

class KvDeviceHealthModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFirstRebuildMs = 3000;
    // Connection status changes that come in a burst rebuild the table at
    // most once per this window (the first at once, the last one always).
    static constexpr int kStatusWindowMs = 1000;

    // Over the application's device model and device tree.
    explicit KvDeviceHealthModel(QObject *parent = nullptr);
    KvDeviceHealthModel(KvEquipmentModel *devices, kvTreeModel *tree, QObject *parent = nullptr);
    ~KvDeviceHealthModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Asks every online recorder or camera with an HTTP interface for its disk state.
    void refresh();
    // Drops every row; the page rebuilds with updateDevice right after.
    void clearAll();
    QString getRecChannel(quint64 deviceId) const;
    // Recording runs of channels numbered from 1 ("CH1~CH2; CH4; "), from the
    // last reported record status of each channel (non-zero: recording).
    static QString recordingRanges(const QList<int> &recordStatuses);

public slots:
    void updateDevice();

private:
    QList<class DeviceIteminfo *> devicesById() const;

    KvEquipmentModel *m_devices = nullptr;
    kvTreeModel *m_tree = nullptr;
    QStringList m_titles;
    QList<DevHealthInfo *> m_rows;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { updateDevice(); }};
};

class kvDeviceStatusModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kEntryRole = Qt::UserRole + 1;
    explicit kvDeviceStatusModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_entries;
};
