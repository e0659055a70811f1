#pragma once
// The channel list of direct device login, and the checkable channel picker
// other pages fill with addItemByDev. Its rows drag onto a live grid as
// "grouptree-drag" with the row number as the mime text.
#include <QListWidget>

class DeviceIteminfo;
class KvWidgetAction;
class QMenu;
class kvChannelData;

class PreviewDevList : public QListWidget {
    Q_OBJECT
public:
    explicit PreviewDevList(QWidget *parent);
    void addItemByDev(DeviceIteminfo *device, bool numberNames);
    void getChNo(QList<int> &rows) const;
    void getChNos(QList<int> &rows) const;
    void setChNo(QList<int> rows);
    void updataChannelName(QList<kvChannelData *> channels);
    QAction *mainStreamAction() const;
    QAction *subStreamAction() const;
    QAction *mobileStreamAction() const;
    QMenu *menu() const { return m_pMenu; }
    // Prepares the context menu for a row (what contextMenuEvent shows).
    bool prepareMenu(int row);
    // The drag of the pressed row, as mouseMoveEvent starts it.
    QMimeData *dragData(int row) const;

public slots:
    void updateItemIcon(int channel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    DeviceIteminfo *m_device = nullptr;
    QPoint m_pressPos;
    QListWidgetItem *m_pressedItem = nullptr;
    QMenu *m_pMenu = nullptr;
    KvWidgetAction *m_actions[3] = {nullptr, nullptr, nullptr};
};
