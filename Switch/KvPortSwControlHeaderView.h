#pragma once
// The horizontal header of the switch port tables: it paints the column
// titles itself with a small down arrow in every column but the first; a
// click on an arrow opens a menu of that column's choices, and picking one
// asks the page to apply it to every row.
#include <QHeaderView>
#include <QList>
#include <QMap>
#include <QRect>
#include <QStringList>

class QAction;
class QMenu;

class KvPortSwControlHeaderView : public QHeaderView {
    Q_OBJECT
public:
    enum HeaderType {
        kAttributes = 0,
        kLongDistance = 1,
        kPoe = 2,
        kMirroring = 3,
        kIsolation = 4,
    };
    // Width kept for the arrow beside a title.
    static constexpr int kArrowSpace = 25;

    KvPortSwControlHeaderView(int headerType, Qt::Orientation orientation, QWidget *parent = nullptr);
    ~KvPortSwControlHeaderView() override;

    // true: the switch has few ports, so its rate menu never offers "1000M"
    // again; false changes nothing.
    void setPortCount(bool fewPorts);
    bool fewPorts() const { return m_fewPorts; }
    int headerType() const { return m_type; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const;
    const QStringList &titles() const { return m_titles; }
    // Menu m belongs to column m + 1.
    const QList<QMenu *> &menus() const { return m_menus; }
    // Null until the section has been painted once.
    QRect arrowRect(int section) const { return m_arrowRects.value(section); }

signals:
    void ChangeSwStateSig(int column, QString text);

public slots:
    void SelAction(int menu, QAction *action);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_type;
    bool m_fewPorts = false;
    QStringList m_titles;
    QList<QMenu *> m_menus;
    QStringList m_rateChoices;
    QStringList m_duplexChoices;
    QStringList m_onOffChoices;
    mutable QMap<int, QRect> m_arrowRects;
};
