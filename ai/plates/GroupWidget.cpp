#include "GroupWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Model_ServiceLocator.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAllGroupsTextId = 14;
constexpr int kOkTextId = 715;
constexpr int kCancelTextId = 28;
constexpr int kDeviceIconPage = 364;
constexpr int kButtonGap = 100;
constexpr qint64 kHiddenGroupId = 4;
const QSize kButtonMin(75, 23);

QPushButton *dialogButton(int textId, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumSize(kButtonMin);
    return b;
}

} // namespace

GroupWidget::GroupWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setFixedSize(kWidth, kHeight);
}

GroupWidget::~GroupWidget() = default;

void GroupWidget::newAllBox()
{
    m_allBox = new QCheckBox(LoadStringFromID(kAllGroupsTextId), this);
    connect(m_allBox, &QCheckBox::clicked, this, &GroupWidget::ClickAllGrps);
    m_grid->addWidget(m_allBox, 0, 0);
}

QCheckBox *GroupWidget::addGroupBox(qint64 id, const QString &name, bool checked)
{
    auto *box = new QCheckBox(name, this);
    box->setChecked(checked);
    connect(box, &QCheckBox::clicked, this, &GroupWidget::ClicksingerGrp);
    const int n = m_boxes.size();
    m_boxById.insert(id, box);
    m_boxes.append(box);
    m_grid->addWidget(box, n / kColumns + 1, n % kColumns);
    return box;
}

void GroupWidget::updateAllBox()
{
    int ticked = 0;
    for (QCheckBox *b : qAsConst(m_boxes))
        ticked += b->isChecked() ? 1 : 0;
    const QSignalBlocker block(m_allBox);
    if (ticked == 0)
        m_allBox->setCheckState(Qt::Unchecked);
    else if (ticked == m_boxes.size())
        m_allBox->setCheckState(Qt::Checked);
    else
        m_allBox->setCheckState(Qt::PartiallyChecked);
}

void GroupWidget::InitsingerWidget(SelectionMap selections, DeviceIteminfo *device, Selection deviceSelection)
{
    m_selections = selections;
    if (!device && !m_selections.isEmpty()) {
        device = m_selections.firstKey();
        deviceSelection = m_selections.first();
    }
    m_device = device;

    m_grid = new QGridLayout;
    newAllBox();
    m_boxById.clear();
    m_boxes.clear();
    if (m_device) {
        for (auto it = m_device->m_faceGroups.cbegin(); it != m_device->m_faceGroups.cend(); ++it) {
            const QString name = it.value().value(QLatin1String("Name")).toString();
            if (name == QLatin1String("Stranger") || it.key() == kHiddenGroupId)
                continue;
            addGroupBox(it.key(), name, deviceSelection.value(it.key(), false));
        }
    }
    updateAllBox();

    m_deviceList = new QListWidget(this);
    m_deviceList->setFixedWidth(kListWidth);
    m_deviceList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    for (auto it = m_selections.cbegin(); it != m_selections.cend(); ++it) {
        DeviceIteminfo *dev = it.key();
        auto *entry = new QListWidgetItem(dev ? dev->m_name : QString());
        entry->setToolTip(entry->text());
        if (kvGroupData *group = (tree && dev) ? tree->getGroupByGrpID(dev->m_groupId) : nullptr)
            entry->setIcon(group->icon(kDeviceIconPage));
        entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        entry->setSizeHint(QSize(0, kRowHeight));
        m_deviceList->addItem(entry);
        m_entryDevices.insert(entry, dev);
        if (dev == m_device) {
            entry->setSelected(true);
            m_currentEntry = entry;
        }
    }
    connect(m_deviceList, &QListWidget::itemClicked, this, &GroupWidget::ChangeListItem);

    QPushButton *ok = dialogButton(kOkTextId, this);
    QPushButton *cancel = dialogButton(kCancelTextId, this);
    connect(ok, &QPushButton::clicked, this, &GroupWidget::addGroupFaceInfo);
    connect(cancel, &QPushButton::clicked, this, &GroupWidget::Canceladd);

    auto *top = new QHBoxLayout;
    top->addWidget(m_deviceList);
    auto *boxes = new QVBoxLayout;
    boxes->addLayout(m_grid);
    boxes->addStretch();
    top->addLayout(boxes);
    top->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addSpacing(kButtonGap);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void GroupWidget::ClicksingerGrp()
{
    updateAllBox();
    ClearOtherGrpList();
}

void GroupWidget::ClickAllGrps()
{
    Qt::CheckState state = m_allBox->checkState();
    if (state == Qt::PartiallyChecked) {
        const QSignalBlocker block(m_allBox);
        m_allBox->setCheckState(Qt::Checked);
        state = Qt::Checked;
    }
    for (QCheckBox *b : qAsConst(m_boxes)) {
        const QSignalBlocker block(b);
        b->setChecked(state == Qt::Checked);
    }
    ClearOtherGrpList();
}

void GroupWidget::ClearOtherGrpList()
{
    for (auto it = m_selections.begin(); it != m_selections.end(); ++it) {
        if (it.key() == m_device)
            continue;
        for (auto s = it.value().begin(); s != it.value().end(); ++s)
            s.value() = false;
    }
}

void GroupWidget::ChangeListItem(QListWidgetItem *item)
{
    if (item == m_currentEntry)
        return;
    if (m_currentEntry && m_selections.contains(m_entryDevices.value(m_currentEntry))) {
        Selection &left = m_selections[m_entryDevices.value(m_currentEntry)];
        for (auto s = left.begin(); s != left.end(); ++s)
            s.value() = false;
    }
    m_currentEntry = item;
    if (!m_entryDevices.contains(item))
        return;
    while (QLayoutItem *child = m_grid->takeAt(0)) {
        if (QWidget *w = child->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete child;
    }
    m_boxes.clear();
    m_boxById.clear();
    m_device = m_entryDevices.value(item);
    newAllBox();
    if (m_selections.contains(m_device)) {
        const Selection selection = m_selections.value(m_device);
        for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
            if (!m_device || !m_device->m_faceGroups.contains(it.key()))
                continue;
            addGroupBox(it.key(), m_device->m_faceGroups.value(it.key()).value(QLatin1String("Name")).toString(),
                        it.value());
        }
        updateAllBox();
    }
}

void GroupWidget::getSelGrpIds(SelectionMap &selections, QList<qint64> &ids, DeviceIteminfo *&device)
{
    device = m_device;
    if (m_selections.contains(m_device)) {
        Selection fresh;
        for (auto it = m_boxById.cbegin(); it != m_boxById.cend(); ++it) {
            fresh.insert(it.key(), it.value()->isChecked());
            if (it.value()->isChecked())
                ids << it.key();
        }
        m_selections[m_device] = fresh;
    }
    selections = m_selections;
}

void GroupWidget::addGroupFaceInfo()
{
    emit doneRequest(ResultAccepted, nullptr);
}

void GroupWidget::Canceladd()
{
    emit doneRequest(ResultCancelled, nullptr);
}
