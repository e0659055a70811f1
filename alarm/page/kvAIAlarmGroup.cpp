#include "kvAIAlarmGroup.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmPageEnv.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kAllGroupsText = 14;
constexpr int kFaceGroupsText = 2358;
constexpr int kPlateGroupsText = 2359;
constexpr int kGroupSaveText = 221;
constexpr int kGroupCancelText = 28;
const QSize kEntrySize(60, 23);

QListWidgetItem *allGroupsEntry()
{
    auto *item = new QListWidgetItem(LoadStringFromID(kAllGroupsText), nullptr, kvAIAlarmGroup::kAllGroupsType);
    item->setCheckState(Qt::Checked);
    item->setSizeHint(kEntrySize);
    return item;
}

// Empty when the theme lacks the pictures: the style's own indicators stay.
QString indicatorStyle(bool png)
{
    const QString ext = png ? QStringLiteral("png") : QStringLiteral("svg");
    if (!QFile::exists(QStringLiteral(":/png/res/darkgreen/png/playback/Checkbox_unselected.") + ext))
        return QString();
    return QStringLiteral("QListWidget:indicator{image: url(:/png/res/darkgreen/png/playback/Checkbox_unselected.%1);}"
                          "QListWidget:indicator:checked{image: url(:/png/res/darkgreen/png/playback/Checkbox_selected.%1);}"
                          "QListWidget:indicator:indeterminate{image: url(:/png/res/darkgreen/png/playback/Checkbox_partialselected.%1);}")
        .arg(ext);
}
} // namespace

kvAIAlarmGroup::kvAIAlarmGroup(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvAIAlarmGroup"));
    resize(571, 383);
    auto *grid = new QGridLayout(this);
    auto *left = new QVBoxLayout;
    m_pLabFRGroup = new QLabel(this);
    m_plistWidgetFace = new QListWidget(this);
    left->addWidget(m_pLabFRGroup);
    left->addWidget(m_plistWidgetFace);
    auto *right = new QVBoxLayout;
    m_pLabLPGroup = new QLabel(this);
    m_plistWidgetLP = new QListWidget(this);
    right->addWidget(m_pLabLPGroup);
    right->addWidget(m_plistWidgetLP);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pBtnSave = new QPushButton(this);
    m_pBtnCancel = new QPushButton(this);
    for (QPushButton *b : {m_pBtnSave, m_pBtnCancel}) {
        b->setMinimumSize(80, 35);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 1, 0, 1, 2);
    Init();
    CreateConnect();
}

void kvAIAlarmGroup::Init()
{
    m_pLabFRGroup->setText(LoadStringFromID(kFaceGroupsText));
    m_pLabLPGroup->setText(LoadStringFromID(kPlateGroupsText));
    m_pBtnSave->setText(LoadStringFromID(kGroupSaveText));
    m_pBtnCancel->setText(LoadStringFromID(kGroupCancelText));
    m_pBtnSave->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    const QString style = indicatorStyle(kvalarmpage::editions().pngImages);
    for (QListWidget *list : {m_plistWidgetFace, m_plistWidgetLP}) {
        list->setStyleSheet(style);
        list->addItem(allGroupsEntry());
    }
}

void kvAIAlarmGroup::CreateConnect()
{
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvAIAlarmGroup::onSaveData);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvAIAlarmGroup::onCancelClicked);
    connect(m_plistWidgetFace, &QListWidget::itemClicked, this, &kvAIAlarmGroup::FacecheckboxStateChanged);
    connect(m_plistWidgetLP, &QListWidget::itemClicked, this, &kvAIAlarmGroup::LPcheckboxStateChanged);
}

void kvAIAlarmGroup::setGroup(const QMap<qint64, QJsonObject> &faceGroups, const QMap<qint64, QJsonObject> &plateGroups)
{
    fill(m_plistWidgetFace, faceGroups, m_device ? m_device->m_faceAlarm : QMap<qulonglong, bool>());
    fill(m_plistWidgetLP, plateGroups, m_device ? m_device->m_lpAlarm : QMap<qulonglong, bool>());
}

// The all-groups entry stays first even when the device has no alarm map, so
// that no group entry is ever taken for the summary (and saved as ticked);
// with neither groups nor an alarm map the list is empty.
void kvAIAlarmGroup::fill(QListWidget *list, const QMap<qint64, QJsonObject> &groups,
                          const QMap<qulonglong, bool> &alarms)
{
    list->clear();
    if (groups.isEmpty() && alarms.isEmpty())
        return;
    list->addItem(allGroupsEntry());
    bool someChecked = false;
    bool someUnchecked = false;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        auto *item = new QListWidgetItem(it.value().value(QStringLiteral("Name")).toString());
        item->setData(kGroupIdRole, QVariant::fromValue<qulonglong>(qulonglong(it.key())));
        item->setCheckState(Qt::Unchecked);
        const auto found = alarms.constFind(qulonglong(it.key()));
        if (found != alarms.cend()) {
            item->setCheckState(found.value() ? Qt::Checked : Qt::Unchecked);
            (found.value() ? someChecked : someUnchecked) = true;
        }
        item->setSizeHint(kEntrySize);
        list->addItem(item);
    }
    // Also without groups of this kind: an alarm map alone ticks no group,
    // so the all-groups entry is neither all ticked nor all unticked.
    summarise(list, someChecked, someUnchecked);
}

void kvAIAlarmGroup::summarise(QListWidget *list, bool someChecked, bool someUnchecked)
{
    QListWidgetItem *first = list->item(0);
    if (!first || first->type() != kAllGroupsType)
        return;
    const Qt::CheckState s = someChecked && !someUnchecked   ? Qt::Checked
                             : someUnchecked && !someChecked ? Qt::Unchecked
                                                             : Qt::PartiallyChecked;
    first->setCheckState(s);
}

void kvAIAlarmGroup::applyClick(QListWidget *list, QListWidgetItem *item)
{
    if (!item)
        return;
    if (item->type() == kAllGroupsType) {
        const Qt::CheckState s = item->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(s);
        return;
    }
    bool someChecked = false;
    bool someUnchecked = false;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *e = list->item(i);
        if (e->type() == kAllGroupsType)
            continue;
        if (e->checkState() == Qt::Unchecked)
            someUnchecked = true;
        else if (e->checkState() == Qt::Checked)
            someChecked = true;
    }
    summarise(list, someChecked, someUnchecked);
}

void kvAIAlarmGroup::FacecheckboxStateChanged(QListWidgetItem *item) { applyClick(m_plistWidgetFace, item); }
void kvAIAlarmGroup::LPcheckboxStateChanged(QListWidgetItem *item) { applyClick(m_plistWidgetLP, item); }

QMap<qulonglong, bool> kvAIAlarmGroup::ticks(const QListWidget *list)
{
    QMap<qulonglong, bool> map;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *e = list->item(i);
        if (e->type() == kAllGroupsType)
            continue;
        map.insert(e->data(kGroupIdRole).toULongLong(), e->checkState() != Qt::Unchecked);
    }
    return map;
}

void kvAIAlarmGroup::onSaveData()
{
    const QMap<qulonglong, bool> face = ticks(m_plistWidgetFace);
    const QMap<qulonglong, bool> plate = ticks(m_plistWidgetLP);
    if (m_device) {
        m_device->setFaceAlarm(face);
        m_device->setLPAlarm(plate);
    }
    emit doneRequest(ResultAccepted, this);
}

void kvAIAlarmGroup::onCancelClicked() { emit doneRequest(ResultCancelled, this); }
