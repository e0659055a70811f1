#pragma once
// Delegates of the plate views. kvLPDelegate draws the plate table's row
// boxes, import status icons and edit buttons and reports edit clicks;
// KvLicensePlateDelegate draws and toggles the licence-plate marks of the
// capture search page's channel tree.
#include <QIcon>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;

class kvLPDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 25;
    static constexpr int kTipMs = 3000;
    // The table model's role with a row's import status (0..3).
    static constexpr int kStatusRole = 258;

    kvLPDelegate(int mode, QObject *parent = nullptr);
    ~kvLPDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The 25 x 25 square centred in a cell.
    static QRect buttonRect(const QRect &cell);
    int editColumn() const;
    int statusColumn() const;
    static QString statusText(int status);
    int buttonState() const { return m_buttonState; }

signals:
    void EditLPinfo(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    SSPushButton *m_editButton = nullptr;
    QPushButton *m_statusButton = nullptr;
    QPoint m_mousePos;
    int m_buttonState = -1;
    int m_mode = 0;
    QIcon m_statusIcons[4];
};

class KvLicensePlateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCheckRole = Qt::UserRole + 127;

    // The argument is not used as parent: the page keeps the delegate.
    explicit KvLicensePlateDelegate(QObject *unusedParent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

public:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
