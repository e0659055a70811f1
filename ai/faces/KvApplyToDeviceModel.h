#pragma once
// The shared apply-to-devices table of the face forms: one row per logged-in
// device that supports face operations, with a check box, the name, an
// online icon and the result text of the last operation on that device.
// Check marks belong to device ids, so they survive a rebuild.
#include <QAbstractTableModel>
#include <QIcon>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>

class DeviceIteminfo;
class QPushButton;

struct ApplyToDevice {
    QString devName;
    QString statusText;
    bool isOnline = false;
    DeviceIteminfo *devInfo = nullptr; // not owned
};

class KvApplyToDeviceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCheckRole = 1280;
    static constexpr int kOnlineRole = 1281;
    static constexpr int kCentred = 132;

    explicit KvApplyToDeviceModel(QObject *parent = nullptr);
    ~KvApplyToDeviceModel() override;

    void init();
    QList<ApplyToDevice *> getChkLs() const;
    void clearChk();
    void updateHeaderView();
    // Repaints the status column after the forms wrote result texts.
    void refreshStatus();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QList<ApplyToDevice *> m_devList;
    QString m_curDevName;

public slots:
    void headerViewStateToTable(int state);

signals:
    void checkStateToHeaderView(int state);

private:
    void setHorizontalHeaderList();
    int checkState() const;
    bool rowChecked(int row) const;

    QStringList m_headerList;
    QList<quint64> m_chkIdList;
};

class KvApplyToDeviceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kIconSize = 25;

    explicit KvApplyToDeviceDelegate(QObject *parent = nullptr);
    ~KvApplyToDeviceDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect getCheckBoxRect(const QStyleOptionViewItem &option);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QIcon m_offlineIcon;
    QIcon m_onlineIcon;
    QPushButton *m_iconSource = nullptr;
};
