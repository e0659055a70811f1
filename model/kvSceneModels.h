#pragma once
// The two tables of the cross-counting scene setup: the device's channels
// (whether each counts, its group, capacity and alarm linkage) and the
// scene's groups (switch, capacity, period, alarm type and linkage). The page
// fills the public maps from the device's scene range and values, calls
// resetModel, and reads the maps back when it saves.
#include <QAbstractTableModel>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class DeviceIteminfo;

// Row key -> parameter name -> value (range maps hold the device's range
// object of each parameter as a QJsonObject).
using kvSceneMap = QMap<QString, QMap<QString, QVariant>>;

namespace kvscene {
// Item roles the scene delegates read and write.
enum Role {
    EnabledRole = Qt::UserRole + 1, // 257
    ValueRole,                      // 258
    SecondValueRole,                // 259
    SelectedOutputsRole,            // 260
    OutputChoicesRole,              // 261
};
// Stored output and alarm-type names <-> the texts the operator sees.
QString outputToShown(const QString &name);
QString outputToStored(const QString &text);
QString alarmTypeToShown(const QString &type);
QString alarmTypeToStored(const QString &text);
} // namespace kvscene

// What the two scene tables share: the two maps the page fills, one row
// per entry of the range map, and the reset the page asks for.
class kvSceneTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit kvSceneTableModel(int columns) : m_columns(columns) {}

    kvSceneMap rangeMap;
    kvSceneMap valueMap;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

public slots:
    void resetModel();

private:
    int m_columns;
};

class kvSceneChannelModel : public kvSceneTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;
    kvSceneChannelModel() : kvSceneTableModel(kColumns) {}

    void setCurDevice(DeviceIteminfo *device) { m_device = device; }
    DeviceIteminfo *curDevice() const { return m_device; }
    // "CH<row + 1>", or "IP_CH<row + 1>" when the range map's row-th key is
    // an IP channel; empty while the range map is empty.
    QString getChannelstr(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void changeEnableStateSlot(bool state);
    void setGroupChannel(const QString &group, const QString &channel, int state);
    void changeqspin(int row, int value);

private:
    DeviceIteminfo *m_device = nullptr;
};

class kvSceneGroupModel : public kvSceneTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    kvSceneGroupModel() : kvSceneTableModel(kColumns) {}

    static QString groupKey(int row);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void changeEnableStateSlot(bool state);
    void changeqspin(int row, int value);
    void changeTypeSlot(const QString &type);
    void changeTimeedit(const QString &time, int row, int column);
    void changeCombobox(const QString &type, int row);
};
