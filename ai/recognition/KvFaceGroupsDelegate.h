#pragma once
// Cells of a group table: the policy mark, the delete and member-editor
// buttons and the on/off switch (a persistent editor the page opens).
#include <QStyledItemDelegate>

class KvAlarmConfigBtn;

class KvFaceGroupsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 25;

    explicit KvFaceGroupsDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // A 25 x 25 button, and an on/off switch, centred in a cell.
    static QRect buttonRect(const QRect &cell);
    static QRect switchRect(const QRect &cell);

signals:
    void DeleteGroupFace(int id);
    void EditFGroupFace(int id, QString name);
    void setModelDatesig(KvAlarmConfigBtn *button);
};
