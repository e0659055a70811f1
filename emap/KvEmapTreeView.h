#pragma once
// The tree view of the map tree and of the e-map device tree: the only drag
// source of the map editors. A drag carries the ID of the dragged map
// ("DragWeb_emap") or channel ("DragChannel_emap"); the editors accept it only
// from a view of this kind in this process and look the ID up in the models.
#include <QPoint>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

class QSortFilterProxyModel;
class QMimeData;

class KvEmapTreeView : public QTreeView
{
    Q_OBJECT
public:
    enum TREE_TYPE : int {
        MapTree = 0,
        DeviceTree = 1,
    };
    static constexpr int kDragPictureSize = 44;
    static const char *mapMime() { return "DragWeb_emap"; }
    static const char *channelMime() { return "DragChannel_emap"; }
    // The payload: one signed 64-bit ID written by a default QDataStream.
    static QByteArray encodeId(quint64 id);
    // False when the data holds no whole ID.
    static bool decodeId(const QByteArray &data, quint64 *id);

    explicit KvEmapTreeView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setProxyModel(QSortFilterProxyModel *proxy, TREE_TYPE type);
    void setEditMode(bool edit);
    bool editMode() const { return m_editMode; }
    // Asked after a map drag when the pointer enters again: the index to select.
    void setReselectSource(std::function<QModelIndex()> source) { m_reselect = std::move(source); }
    // The drag that the next move would start (for the view's own use and tests).
    QMimeData *dragDataAt(const QPoint &pos, QPixmap *picture) const;

signals:
    void clickEmapChannel(quint64 chID);
    void clickEmap(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    QPoint m_pressPos;
    QPointer<QSortFilterProxyModel> m_proxy;
    bool m_editMode = true;
    bool m_reselectAfterDrag = false;
    std::function<QModelIndex()> m_reselect;
};

// Draws without a focus frame and takes the icon from the e-map role.
class KvEmapModelDelege : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
