#pragma once
// Dialog content for choosing face groups of one device among several: the
// devices on the left, a grid of group boxes under an "all" box on the right.
// Only one device carries ticks: a tick clears every other device's choice,
// and leaving a device clears its own.
#include "Widget_DialogBase.h"

#include <QList>
#include <QMap>

class DeviceIteminfo;
class QCheckBox;
class QGridLayout;
class QListWidget;
class QListWidgetItem;

class GroupWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    using Selection = QMap<qint64, bool>;
    using SelectionMap = QMap<DeviceIteminfo *, Selection>;

    static constexpr int kWidth = 650;
    static constexpr int kHeight = 350;
    static constexpr int kColumns = 4;
    static constexpr int kListWidth = 150;
    static constexpr int kRowHeight = 30;

    explicit GroupWidget(QWidget *parent = nullptr);
    ~GroupWidget() override;

    void InitsingerWidget(SelectionMap selections, DeviceIteminfo *device, Selection deviceSelection);
    void getSelGrpIds(SelectionMap &selections, QList<qint64> &ids, DeviceIteminfo *&device);

    // For the tests and the opener: what is on screen.
    QCheckBox *allBox() const { return m_allBox; }
    const QList<QCheckBox *> &groupBoxes() const { return m_boxes; }
    QCheckBox *boxOf(qint64 id) const { return m_boxById.value(id); }
    QGridLayout *grid() const { return m_grid; }
    QListWidget *deviceList() const { return m_deviceList; }
    DeviceIteminfo *shownDevice() const { return m_device; }
    const SelectionMap &selections() const { return m_selections; }

public slots:
    void ClicksingerGrp();
    void ClickAllGrps();
    void ClearOtherGrpList();
    void ChangeListItem(QListWidgetItem *item);
    void addGroupFaceInfo();
    void Canceladd();

private:
    QCheckBox *addGroupBox(qint64 id, const QString &name, bool checked);
    void newAllBox();
    void updateAllBox();

    QMap<QListWidgetItem *, DeviceIteminfo *> m_entryDevices;
    SelectionMap m_selections;
    QList<QCheckBox *> m_boxes;
    QMap<qint64, QCheckBox *> m_boxById;
    QListWidgetItem *m_currentEntry = nullptr;
    DeviceIteminfo *m_device = nullptr;
    QCheckBox *m_allBox = nullptr;
    QGridLayout *m_grid = nullptr;
    QListWidget *m_deviceList = nullptr;
};
