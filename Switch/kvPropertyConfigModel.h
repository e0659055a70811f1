#pragma once
// The table of the port attribute page: one row per switch port with its
// rate, duplex mode, flow control and on/off state, each a position in the
// row's own choice list.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

// One port as the attribute page holds it.
struct _DevPortInfo {
    int index = 0;          // "index", sent back unchanged
    QString portName;       // "port_name"
    int rate = 0;           // position of the rate in the row's rate choices
    int duplex = 0;         // "port_duplex"
    bool flowControl = false; // "flow_ctrl"
    bool portSwitch = false;  // "port_switch": the port is on
    int bandwidth = 0;        // "bandwidth"; 1000 lets an uplink port offer "1000M"
    QString portCategory;     // "port_category"; "uplink" marks an uplink port

    bool isUplink() const;
};

class kvPropertyConfigModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColName = 0, kColRate = 1, kColDuplex = 2, kColFlowControl = 3, kColPortSwitch = 4 };
    // Bandwidth of an uplink port that can run at 1000M.
    static constexpr int kGigabitBandwidth = 1000;

    explicit kvPropertyConfigModel(QObject *parent = nullptr);
    ~kvPropertyConfigModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The row's choice texts for a column.
    QStringList getTextScope(int row, int column) const;
    void addPortInfo(QList<_DevPortInfo> rows);
    const QList<_DevPortInfo> &rows() const { return m_rows; }

public slots:
    // Applies a header choice to every row whose list holds it.
    void setBatchdropdown(int column, QString text);

private:
    QStringList m_titles;
    QList<_DevPortInfo> m_rows;
};

class kvPropertyConfigDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kEditorHeight = 35;

    explicit kvPropertyConfigDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    void changeSetdata(const QModelIndex &index, int choice) const;
};
