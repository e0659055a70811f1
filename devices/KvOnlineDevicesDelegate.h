#pragma once
// Paints the special cells of the online-device table (activation tool tip,
// P2P button, the row's operation buttons, check box) and turns mouse events
// on them into requests naming the model row. While a batch activation runs
// (the model's operation lock) the operation buttons are drawn disabled and
// ignore the mouse.
#include <QIcon>
#include <QPoint>
#include <QStringList>
#include <QStyle>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;

class KvOnlineDevicesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSpacing = 5;
    static constexpr int kButtonSize = 25;
    static constexpr int kTooltipMs = 3000;

    enum ButtonKind {
        KindAdd = 0,
        KindEdit = 1,
        KindRecover = 2,
    };

    explicit KvOnlineDevicesDelegate(QObject *parent = nullptr);
    ~KvOnlineDevicesDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The buttons of a row in column 12, by the row's roles and the edition.
    static QList<int> buttonsOf(const QModelIndex &index, bool tolva);
    static QRect centredSquare(const QRect &cell);
    static QRect buttonRect(const QRect &cell, int i, int n);
    // String id of the tool tip of a button kind.
    static int toolTipId(int kind, bool activated);
    // Takes back the pointing hand set over a clickable cell; true when
    // there was one (the table repaints when the pointer leaves it).
    static bool restoreCursor();

signals:
    void GetP2PIDInfoRequest(int row);
    void AddDeviceRequest(int row);
    void EidtedDevInfoRequest(int row);
    void RecoverPwd(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool locked(const QModelIndex &index) const;
    bool checkEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                    const QModelIndex &index);
    bool p2pEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    bool operationEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    void handleButton(QEvent *event, int kind, const QModelIndex &index);

    QPushButton *m_p2pButton = nullptr;
    QIcon m_p2pIcon;
    QIcon m_p2pHoverIcon;
    SSPushButton *m_addButton = nullptr;
    SSPushButton *m_editButton = nullptr;
    SSPushButton *m_recoverButton = nullptr;
    QPoint m_mousePos{-1, -1};
    int m_p2pState = 0;
    int m_states[3] = {0, 0, 0};
    bool m_pressed = false;
    bool m_tolva = false;
};
