#pragma once
// The two-column on/off table of the PoE, long-distance, mirroring and
// isolation pages: the port name and one on/off value per port.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

// One port of an on/off table.
struct _DevLongDistanceInfo {
    int index = 0;   // "index", sent back unchanged
    QString portName; // "port_name"
    bool on = false;  // the page's on/off value
};

class kvPOEorLongDistanceConfigModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the second column switches; the title follows the kind.
    enum Kind { kPoe = 1, kLongDistance = 2, kMirroring = 3, kIsolation = 4 };
    static constexpr int kOnColumn = 1;

    kvPOEorLongDistanceConfigModel(QObject *parent, int kind);
    ~kvPOEorLongDistanceConfigModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setdataInfo(QList<_DevLongDistanceInfo> rows);
    const QList<_DevLongDistanceInfo> &rows() const { return m_rows; }

public slots:
    void setBatchdropdown(int column, QString text);

private:
    QStringList m_titles;
    QList<_DevLongDistanceInfo> m_rows;
};

class kvPOEorLongConfigDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kEditorWidth = 200;
    static constexpr int kEditorHeight = 20;

    explicit kvPOEorLongConfigDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
