#pragma once
// The linkage table's delegate and header: ON/OFF, schedule and level combo
// boxes in the cells, a row switch menu behind the arrow of each device cell,
// the AI group button, the check column, and per-column menus with a
// tri-state select-all box in the header.
#include <QHeaderView>
#include <QPen>
#include <QStyledItemDelegate>

#include <memory>

class QCheckBox;
class QPushButton;
class QTableView;
class kvPopMenuWidget;

class KvAlarmLinkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kBtnSize = 20;
    static constexpr int kCheckLeft = 9;
    static constexpr int kAIGroupIcon = 25;

    explicit KvAlarmLinkDelegate(QWidget *view);
    ~KvAlarmLinkDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QRect getBtnRect(const QStyleOptionViewItem &option) const;
    QRect getCheckRect(const QStyleOptionViewItem &option) const;
    void hideMenu();
    kvPopMenuWidget *menu() const { return m_menu; }
    int curRow() const { return m_curRow; }
    // Opens the row menu (production: modal at the point); tests replace it.
    void setMenuRunner(std::function<void(kvPopMenuWidget *, const QPoint &)> runner) { m_menuRunner = std::move(runner); }

signals:
    void AlarmChange(int row, int on);
    void setAIGroupReq(quint64 id);

private:
    void onMenuTriggered(QAction *action);

    QPen m_gridPen;
    std::unique_ptr<QPushButton> m_drawBtn;
    std::unique_ptr<QCheckBox> m_drawCheckBox;
    int m_btnSize = kBtnSize;
    kvPopMenuWidget *m_menu = nullptr;
    int m_curRow = 0;
    QTableView *m_view = nullptr;
    std::function<void(kvPopMenuWidget *, const QPoint &)> m_menuRunner;
};

class KvAlarmHeadView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kBtnSize = 20;
    static constexpr int kCheckSection = 11;
    static constexpr int kMenuTop = 30;

    KvAlarmHeadView(QWidget *parent, Qt::Orientation orientation);
    ~KvAlarmHeadView() override;

    QRect getBtnRect(int section) const;
    QRect checkBoxRect(int section) const;
    void hideheadMenu();
    int checkState() const { return m_checkState; }
    kvPopMenuWidget *menu() const { return m_menu; }
    int curSection() const { return m_curSection; }

signals:
    void AlarmChange(int section, quint64 value);
    void checkStateChange(int state);

public slots:
    void onCheckStateChangeToTable(int state);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // A section with a drop arrow needs the arrow's width beside its title.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onMenuTriggered(QAction *action);

    QPen m_gridPen;
    std::unique_ptr<QPushButton> m_drawBtn;
    int m_btnSize = kBtnSize;
    kvPopMenuWidget *m_menu = nullptr;
    int m_curSection = -1;
    int m_checkState = 0;
    std::unique_ptr<QCheckBox> m_drawCheckBox;
};
