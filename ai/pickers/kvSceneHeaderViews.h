#pragma once
// Column headers of the cross-counting scene setup tables. They paint their
// own titles; the switch column (and the group table's alarm-type column)
// carries a small arrow whose menu acts on every row at once. A press
// anywhere else does nothing: these headers never sort, select or resize.
#include <QHeaderView>
#include <QRect>
#include <QStringList>

class kvPopMenuWidget;
class QAction;

class sceneChannelHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kEnableColumn = 1;

    explicit sceneChannelHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const;
    QRect enableArrowRect() const { return m_arrowRect; }
    kvPopMenuWidget *enableMenu() const { return m_pEnableMenu; }

signals:
    void changeEnableStateSig(bool on);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QStringList m_titles;
    mutable QRect m_arrowRect;
    kvPopMenuWidget *m_pEnableMenu = nullptr;
};

class sceneGroupHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kEnableColumn = 2;
    static constexpr int kTypeColumn = 6;

    explicit sceneGroupHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const;
    QRect enableArrowRect() const { return m_enableArrowRect; }
    QRect typeArrowRect() const { return m_typeArrowRect; }
    kvPopMenuWidget *enableMenu() const { return m_pEnableMenu; }
    kvPopMenuWidget *typeMenu() const { return m_pTypeMenu; }

signals:
    void changeEnableStateSig(bool on);
    void changeTypeSig(const QString &type);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QStringList m_titles;
    mutable QRect m_enableArrowRect;
    mutable QRect m_typeArrowRect;
    kvPopMenuWidget *m_pEnableMenu = nullptr;
    kvPopMenuWidget *m_pTypeMenu = nullptr;
};
