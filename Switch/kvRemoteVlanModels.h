#pragma once
// The two tables of the advanced settings page: the VLANs with their member
// ports and an edit and a delete button per row after the first, and the
// ports with their PVIDs chosen from the switch's VLAN ids.
#include "kvVlanRecords.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

class SSPushButton;

class kvRemoteVlanModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColVlanId = 0, kColName = 1, kColUntagged = 2, kColTagged = 3, kColOperation = 4 };

    explicit kvRemoteVlanModel(QObject *parent = nullptr);
    ~kvRemoteVlanModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setVlanList(QList<VlanStruct> rows);
    const QList<VlanStruct> &vlans() const { return m_rows; }
    // Member ports as " 1-3 5 7-8": runs as first-last, single ports alone.
    QString getPortString(const QJsonArray &ports) const;

private:
    QStringList m_titles;
    QList<VlanStruct> m_rows;
};

class kvRemoteVlanPortModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColPort = 0, kColPvid = 1 };
    // Ports at this index and above are the gigabit ports "G1", "G2".
    static constexpr int kLastEthernetIndex = 15;

    explicit kvRemoteVlanPortModel(QObject *parent = nullptr);
    ~kvRemoteVlanPortModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setVlanPort(QList<PVIDstruct> rows);
    const QList<PVIDstruct> &ports() const { return m_rows; }
    static QString portName(int portIndex);

signals:
    void changepvid(PVIDstruct pvid);

private:
    QStringList m_titles;
    QList<PVIDstruct> m_rows;
};

class kvRemoteVlanDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonGap = 5;
    static constexpr int kButtonWidth = 25;
    static constexpr int kButtonHeight = 25;
    static constexpr int kStateHover = 0;
    static constexpr int kStatePressed = 1;

    explicit kvRemoteVlanDelegate(QObject *parent = nullptr);
    ~kvRemoteVlanDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the edit and the delete button of a cell are drawn.
    static QRect editRect(const QRect &cell);
    static QRect deleteRect(const QRect &cell);
    int mouseState() const { return m_mouseState; }

signals:
    void ModifyInfo(int row);
    void deleteInfo(int row);

private:
    void OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    SSPushButton *m_editButton = nullptr;
    SSPushButton *m_deleteButton = nullptr;
    QPoint m_mousePos;
    int m_mouseState = kStateHover;
};

class kvRemoteVlanPortDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kEditorWidth = 160;
    static constexpr int kEditorHeight = 30;

    explicit kvRemoteVlanPortDelegate(QObject *parent = nullptr);
    ~kvRemoteVlanPortDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    void setAllPvid(QList<int> pvids);
    const QList<int> &allPvid() const { return m_pvids; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QList<int> m_pvids;
};
