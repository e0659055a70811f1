#pragma once
#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

// Table model base that keeps the row under the pointer, so derived models
// can paint it differently.
class KvTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KvTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    int m_hoverRow = -1;
};

// Table view with a whole-row hover highlight kept in its KvTableModel.
class KvTableView : public QTableView {
    Q_OBJECT
public:
    explicit KvTableView(QWidget *parent = nullptr);
    void updateRow(int row);
    int hoverRow() const { return m_hoverRow; }

    // The delegate of the online-device list restores the cursor it changed
    // when the pointer leaves; it reports whether it did.
    using CursorRestorer = std::function<bool(QAbstractItemDelegate *)>;
    static void setCursorRestorer(CursorRestorer restorer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void clearHover();
    void repaintRow(int row);

    int m_hoverRow = -1;
};
