#pragma once
// The arming tab's table: one row per device with a switch that arms or
// disarms the whole device on the device itself (its disarming flag: 1
// disarmed, 0 armed), and the delegate that puts the switch into column 3.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

class DeviceIteminfo;
class KvAlarmConfigBtn;

class kvArmingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kSwitchColumn = 3;
    static constexpr int kStateRole = Qt::UserRole + 1;

    explicit kvArmingModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void InitDevice(const QList<DeviceIteminfo *> &devices);
    const QList<DeviceIteminfo *> &devices() const { return m_devices; }
    void setdataChange(KvAlarmConfigBtn *btn);
    void setAllchange(bool disarm);

private:
    QStringList m_headers;
    QList<DeviceIteminfo *> m_devices;
};

class kvArmingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSwitchWidth = 47;
    static constexpr int kSwitchHeight = 16;

    explicit kvArmingDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static QRect switchRect(const QRect &cell);

signals:
    void setModelDatesig(KvAlarmConfigBtn *btn);

public slots:
    void setModelDateslot(bool on);
};
