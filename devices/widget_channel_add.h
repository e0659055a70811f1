#pragma once
// The import channels dialog: the devices and their channels with check boxes
// on the left, the custom groups on the right, and an import button between
// them that copies the ticked channels into the selected custom group.
#include "Widget_DialogBase.h"

#include <QList>
#include <QPoint>

class KvTreeView;
class QPushButton;
class QStyledItemDelegate;
class kvTreeModelProxy;
class kvaddChannelTreeView;

class widget_channel_add : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWaitSeconds = 35;
    static constexpr int kMinHeight = 622;

    explicit widget_channel_add(QWidget *parent = nullptr);
    ~widget_channel_add() override;

    QPoint getCenterPos() const;
    kvTreeModelProxy *sourceProxy() const { return m_sourceProxy; }
    kvTreeModelProxy *destProxy() const { return m_destProxy; }
    QStyledItemDelegate *sourceDelegate() const { return m_sourceDelegate; }

    // ---- form ----
    KvTreeView *SourceTree = nullptr;
    QPushButton *ImportChannels = nullptr;
    kvaddChannelTreeView *DestTree = nullptr;

protected:
    void customEvent(QEvent *event) override;

private:
    void InitSourceWidnows();
    void InitdestWindows();

    kvTreeModelProxy *m_sourceProxy = nullptr;
    kvTreeModelProxy *m_destProxy = nullptr;
    QStyledItemDelegate *m_sourceDelegate = nullptr;
    // Devices whose source nodes this dialog put into the shared tree.
    QList<quint64> m_addedSourceDevices;
};
