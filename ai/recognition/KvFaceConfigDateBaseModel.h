#pragma once
// The device table of the database transfer page: one row and one transfer
// worker per device that keeps a database of the table's kind, the row
// check boxes and the direction shared by all rows.
#include <QAbstractTableModel>
#include <QIcon>
#include <QMap>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>

class DataBase;
class DeviceIteminfo;

class KvFaceConfigDateBaseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kOnlineRole = Qt::UserRole + 1;
    static constexpr int kOperateRole = Qt::UserRole + 2;
    static constexpr int kPercentRole = Qt::UserRole + 3;

    explicit KvFaceConfigDateBaseModel(int kind, QObject *parent = nullptr);
    ~KvFaceConfigDateBaseModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void initData();
    // Drops the rows (their workers stay until the next initData), so views
    // still attached show none.
    void clearRows();
    void analyseDataChange();
    DeviceIteminfo *getCurDev(int row) const;
    QList<DataBase *> getSelDev() const;
    DataBase *worker(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr; }

    // 1 upload, 0 backup; workers take it over when they start.
    int m_operateModel = 1;

signals:
    void checkStateToHeaderView(int state);

public slots:
    void OperateBase(int row, const QString &password);
    void OnbatchSelBaseData(const QString &path, const QString &password);
    void onCheckStateChange(int state);

private:
    bool listed(DeviceIteminfo *device) const;

    QList<DataBase *> m_rows;
    QStringList m_headerList;
    int m_kind = 0;
    QMap<quint64, DataBase *> m_workers;
};

class QPushButton;
class SSPushButton;

// Draws the online icon, the progress bar and the per-row operation button
// (upload or download after the table's direction), toggles the check boxes
// and reports a click on the operation button.
class KvFaceConfigDataBaseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 25;

    explicit KvFaceConfigDataBaseDelegate(QObject *parent = nullptr);
    ~KvFaceConfigDataBaseDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect buttonRect(const QRect &cell);
    // The bar of a running row's progress inside its cell.
    static QRect progressRect(const QRect &cell);
    int buttonState() const { return m_buttonState; }

signals:
    void SendloadDate(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool checkEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                    const QModelIndex &index);
    bool operateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    QIcon m_offlineIcon;
    QIcon m_onlineIcon;
    // Style sources of the drawing only, never shown.
    QPushButton *m_iconButton = nullptr;
    SSPushButton *m_uploadButton = nullptr;
    SSPushButton *m_downloadButton = nullptr;
    QPoint m_mousePos;
    int m_buttonState = -1;
    bool m_consumed = false;
};
