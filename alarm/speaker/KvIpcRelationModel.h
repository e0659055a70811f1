#pragma once
// The camera channels related to the speaker being edited, as a table with a
// tick per row and a header check box (none, some or all rows ticked). One
// instance for the whole run; rows in ascending channel id.
#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QStyledItemDelegate>

class kvChannelData;

class KvIpcRelationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnCheck = 0, ColumnNumber = 1, ColumnDevice = 2, ColumnChannel = 3 };

    explicit KvIpcRelationModel(QObject *parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // All rows replaced, none ticked.
    void setRelationChannel(QList<kvChannelData *> channels);
    // All rows replaced; rows that stay keep their tick.
    void updateRelationChannel(QList<kvChannelData *> channels);
    // Rows of these channel objects removed (a device going away).
    void deleteRelationChannel(QList<kvChannelData *> channels);
    // Ticked rows removed.
    void deteteSelectedChannel();
    QList<kvChannelData *> getRelationChannel() const;
    void updateHeaderView();

signals:
    void checkStateToHeaderView(int state);

public slots:
    void setCheckStatus(int state);

private:
    using Row = QPair<bool, kvChannelData *>;

    QStringList m_header;
    // Channel id (64-bit, the tree's item id) -> (ticked, channel).
    QMap<qint64, Row> m_rows;
};

// Toggles a row's tick when its check indicator is clicked.
class KvIpcRelationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KvIpcRelationDelegate(QWidget *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
