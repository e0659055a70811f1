#pragma once
// Paints the cells of the device table that are more than text (status icon
// or upgrade progress, P2P button, the row of operation buttons) and turns
// mouse events on them into requests that name the device's source row. The
// delegate never changes a device itself, except toggling the two check-box
// columns through the model.
#include <QIcon>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>

class QPushButton;
class QSortFilterProxyModel;
class SSPushButton;

class KvEquipmentDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSpacing = 5;
    static constexpr int kButtonSize = 25;
    static constexpr int kTooltipMs = 5000;
    static constexpr int kBarMargin = 8;

    // Operation kinds of column 12, in the order of the row.
    enum Operation {
        OpEdit = 0,
        OpSettings = 1,
        OpLogin = 2,
        OpDelete = 3,
        OpExport = 4,
        OpUpgrade = 5,
        OpRecover = 6,
    };

    explicit KvEquipmentDelegate(QWidget *parent = nullptr);
    ~KvEquipmentDelegate() override;

    void setProxyModel(QSortFilterProxyModel *proxy) { m_proxyModel = proxy; }
    // Restores an override cursor other than the arrow; true when one was restored.
    bool restoreCursor();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The operation column needs its row of buttons.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    bool CheckEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                    QAbstractItemModel *model);
    bool LogStatusEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                        QAbstractItemModel *model);
    bool P2PIDEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    bool OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    // Geometry: the centred button square of a cell, the operation kinds of
    // a row and the rectangle of button i of n in a cell.
    static QRect centredSquare(const QRect &cell);
    static QList<int> operationsOf(const QModelIndex &index);
    static QRect operationRect(const QRect &cell, int i, int n);
    // The status tool tip text of a row (column 7).
    static QString statusToolTip(const QModelIndex &index);

signals:
    void ModifyInfo(int row);
    void deleteInfo(int row);
    void RemoteInfo(int row);
    void getP2PID(int row);
    void upgradeDev(int row);
    void GetPasswordRuleSig(int row);
    void reconnectSig(int row);
    // The status of a row whose device shows a replaced certificate was clicked.
    void trustCertificateSig(int row);
    void recoverPwd(int row);
    void setRecoverWay(int row);
    void LoginOrOutDev(int row, bool loggedIn);
    void exportParameters(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int sourceRow(const QModelIndex &index) const;
    void paintStatus(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintOperations(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawButton(QPainter *painter, const QRect &rect, QStyle::State state, QWidget *widget,
                    const QIcon &icon = QIcon()) const;
    QWidget *operationButton(int kind) const;
    static void setPointingCursor();

    QPushButton *m_p2pButton = nullptr;
    QPoint m_mousePos;
    SSPushButton *m_editButton = nullptr;
    SSPushButton *m_settingButton = nullptr;
    SSPushButton *m_loginButton = nullptr;
    SSPushButton *m_deleteButton = nullptr;
    SSPushButton *m_upgradeButton = nullptr;
    SSPushButton *m_recoverButton = nullptr;
    SSPushButton *m_exportButton = nullptr;
    QPushButton *m_statusButton = nullptr;
    QIcon m_p2pIcon;
    QIcon m_p2pHoverIcon;
    QIcon m_offlineIcon;
    QIcon m_onlineIcon;
    QIcon m_firstLoginIcon;
    QIcon m_blockIcon;
    QIcon m_updateSuccessIcon;
    QIcon m_updateFailIcon;
    QStringList m_operateTips;
    int m_spacing = kButtonSpacing;
    int m_buttonWidth = kButtonSize;
    int m_buttonHeight = kButtonSize;
    int m_hoverState = -1;
    bool m_pressResult = true;
    bool m_pressed = false;
    QSortFilterProxyModel *m_proxyModel = nullptr;
};
