#pragma once
// Item delegates of the face search page's device tree: the check box of a
// row is the tree's per-feature check state under a role of its own (face
// search or human/vehicle search), not Qt's check-state role. Rows for which
// the model answers "UnShowCheckBox" show no check box.
#include <QStyledItemDelegate>

class KvFeatureCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    int checkRole() const { return m_role; }

protected:
    // takesOtherEvents: whether events other than mouse presses, releases
    // and double clicks (keys, moves) are reported as handled.
    KvFeatureCheckDelegate(int role, QObject *parent, bool takesOtherEvents = true);
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const int m_role;
    const bool m_takesOtherEvents;
};

class KvFaceIDModelDelege : public KvFeatureCheckDelegate {
    Q_OBJECT
public:
    static constexpr int kRole = Qt::UserRole + 105;
    explicit KvFaceIDModelDelege(QObject *parent = nullptr) : KvFeatureCheckDelegate(kRole, parent) {}
};

class KvHVObjectModelDelege : public KvFeatureCheckDelegate {
    Q_OBJECT
public:
    static constexpr int kRole = Qt::UserRole + 114;
    explicit KvHVObjectModelDelege(QObject *parent = nullptr) : KvFeatureCheckDelegate(kRole, parent) {}
};
