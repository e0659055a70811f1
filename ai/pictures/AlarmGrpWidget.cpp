#include "AlarmGrpWidget.h"

#include "CXmlLanguage.h"
#include "KvLookEditions.h"
#include "ResFun.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextAllGroups = 227;
constexpr int kGroupRowHeight = 30;
constexpr int kUpdateButtonSize = 25;
constexpr int kGroupListSpacing = 6;
constexpr int kGroupListWidth = 218;
constexpr int kGroupListHeight = 451;
constexpr qint64 kStrangerGroupId = 4;
const QString kStrangerName = QStringLiteral("Stranger");
} // namespace

AlarmGrpWidget::AlarmGrpWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("AlarmGrpWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kGroupListWidth, kGroupListHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(kGroupListSpacing);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_pLabStatus = new QLabel(this);
    m_pLabStatus->setObjectName(QStringLiteral("m_pLabStatus"));
    m_pBtnUpdata = new QPushButton(this);
    m_pBtnUpdata->setFixedSize(kUpdateButtonSize, kUpdateButtonSize);
    m_pBtnUpdata->setObjectName(QStringLiteral("updataBtn"));
    m_pBtnUpdata->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/updateGroup"))));
    top->addWidget(m_pLabStatus);
    top->addWidget(m_pBtnUpdata);
    outer->addLayout(top);
    m_pListAlarmGrp = new QListWidget(this);
    m_pListAlarmGrp->setObjectName(QStringLiteral("m_pListAlarmGrp"));
    outer->addWidget(m_pListAlarmGrp);
    setWindowFlags(windowFlags() | Qt::Popup);

    addRow(LoadStringFromID(kTextAllGroups), kAllRowId, true);
    m_pListAlarmGrp->setStyleSheet(indicatorStyle(kvIsLook(KvLook::Jade)));
    m_pLabStatus->hide();
    m_pBtnUpdata->hide();
    connect(m_pListAlarmGrp, &QListWidget::itemClicked, this, &AlarmGrpWidget::OnListItemClicked);
    connect(m_pBtnUpdata, &QPushButton::clicked, this, &AlarmGrpWidget::OnUpdataBtnClick);
}

AlarmGrpWidget::~AlarmGrpWidget() = default;

QString AlarmGrpWidget::indicatorStyle(bool pngForm)
{
    // The Jade edition's theme carries the check box pictures as PNG only.
    const QString kind = pngForm ? QStringLiteral("png") : QStringLiteral("svg");
    const auto picture = [&kind](const char *name) {
        return ResFun::GetPngResUrlByName(QLatin1String(name), false) + QLatin1Char('.') + kind;
    };
    return QStringLiteral("QListWidget::indicator:unchecked{image:url(%1);}"
                          "QListWidget::indicator:checked{image:url(%2);}"
                          "QListWidget::indicator:indeterminate{image:url(%3);}")
        .arg(picture("playback/Checkbox_unselected"), picture("playback/Checkbox_selected"),
             picture("playback/Checkbox_partialselected"));
}

QListWidgetItem *AlarmGrpWidget::addRow(const QString &text, qint64 id, bool checked)
{
    auto *item = new QListWidgetItem(text, m_pListAlarmGrp);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, kGroupRowHeight));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_rowIds.insert(item, id);
    return item;
}

void AlarmGrpWidget::updateAlarmGrpItem(const QMap<qint64, QJsonObject> &groups, bool skipStranger, bool,
                                        bool keepStranger, const QList<qint64> &checked)
{
    m_pListAlarmGrp->clear();
    m_rowIds.clear();
    QListWidgetItem *all = addRow(LoadStringFromID(kTextAllGroups), kAllRowId, false);
    const bool leaveOut = skipStranger && !keepStranger;
    bool anyUnchecked = false;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString name = it.value().value(QStringLiteral("Name")).toString();
        if (leaveOut && (name == kStrangerName || it.key() == kStrangerGroupId))
            continue;
        const bool on = checked.contains(it.key());
        anyUnchecked = anyUnchecked || !on;
        addRow(name, it.key(), on);
    }
    all->setCheckState(anyUnchecked ? Qt::Unchecked : Qt::Checked);
}

void AlarmGrpWidget::setCheckedItems(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    if (ids.size() == m_rowIds.size() - 1)
        m_pListAlarmGrp->item(0)->setCheckState(Qt::Checked);
    for (qint64 id : ids) {
        for (int row = 1; row < m_pListAlarmGrp->count(); ++row) {
            QListWidgetItem *item = m_pListAlarmGrp->item(row);
            if (m_rowIds.contains(item) && m_rowIds.value(item) == id) {
                item->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

void AlarmGrpWidget::getCheckedItems(QList<qint64> &out) const
{
    for (int row = 1; row < m_pListAlarmGrp->count(); ++row) {
        QListWidgetItem *item = m_pListAlarmGrp->item(row);
        if (item->checkState() == Qt::Checked)
            out << m_rowIds.value(item, 0);
    }
}

QList<QListWidgetItem *> AlarmGrpWidget::getItems() const
{
    QList<QListWidgetItem *> out;
    for (int row = 0; row < m_pListAlarmGrp->count(); ++row)
        out << m_pListAlarmGrp->item(row);
    return out;
}

void AlarmGrpWidget::haveItemList(const QList<QListWidgetItem *> &items)
{
    for (QListWidgetItem *item : items) {
        if (item && !item->listWidget())
            m_pListAlarmGrp->addItem(item);
    }
}

void AlarmGrpWidget::setItemStatus(bool shown)
{
    m_pLabStatus->setVisible(shown);
    m_pBtnUpdata->setVisible(shown);
}

void AlarmGrpWidget::setLabText(const QString &text) { m_pLabStatus->setText(text); }

bool AlarmGrpWidget::LabHaveText() const { return !m_pLabStatus->text().isEmpty(); }

void AlarmGrpWidget::OnListItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const int count = m_pListAlarmGrp->count();
    if (m_pListAlarmGrp->row(item) == 0) {
        for (int row = 1; row < count; ++row)
            m_pListAlarmGrp->item(row)->setCheckState(item->checkState());
        return;
    }
    bool all = true;
    for (int row = 1; row < count; ++row)
        all = all && m_pListAlarmGrp->item(row)->checkState() == Qt::Checked;
    m_pListAlarmGrp->item(0)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
}

void AlarmGrpWidget::OnUpdataBtnClick() { emit updateGroup(); }

void AlarmGrpWidget::hideEvent(QHideEvent *event)
{
    QList<QListWidgetItem *> checked;
    for (QListWidgetItem *item : getItems()) {
        if (item->checkState() == Qt::Checked)
            checked << item;
    }
    emit clickedGroup(checked);
    QFrame::hideEvent(event);
}

void AlarmGrpWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
