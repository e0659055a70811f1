#include "PopupListWidget.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "Model_ServiceLocator.h"

#include <QCloseEvent>
#include <QJsonArray>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int kAllTextId = 14;

const char *const kPngIndicators =
    "QListWidget:indicator{image: url(:/png/res/darkgreen/png/playback/Checkbox_unselected.png);}"
    "QListWidget:indicator:checked{image: url(:/png/res/darkgreen/png/playback/Checkbox_selected.png);}"
    "QListWidget:indicator:indeterminate{image: url(:/png/res/darkgreen/png/playback/Checkbox_partialselected.png);}";
const char *const kSvgIndicators =
    "QListWidget:indicator{image: url(:/png/res/darkgreen/png/playback/Checkbox_unselected.svg);}"
    "QListWidget:indicator:checked{image: url(:/png/res/darkgreen/png/playback/Checkbox_selected.svg);}"
    "QListWidget:indicator:indeterminate{image: url(:/png/res/darkgreen/png/playback/Checkbox_partialselected.svg);}";

} // namespace

PopupListWidget::PopupListWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PopupListWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    setWindowFlags(windowFlags() | Qt::Popup);
    m_list->setObjectName(QStringLiteral("m_pListAlarmGrp"));
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const bool png = settings && settings->isQuillon;
    setStyleSheet(QString::fromLatin1(png ? kPngIndicators : kSvgIndicators));
    connect(m_list, &QListWidget::itemClicked, this, &PopupListWidget::OnGrpItemClicked);
}

PopupListWidget::~PopupListWidget() = default;

QListWidgetItem *PopupListWidget::makeItem(const QString &text, Qt::CheckState state)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, kRowHeight));
    item->setCheckState(state);
    m_list->addItem(item);
    return item;
}

void PopupListWidget::AddItemsByJson(const QJsonArray &groups)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &v : groups)
        objects << v.toObject();
    AddItemByList(objects, {});
}

void PopupListWidget::AddItemByList(const QList<QJsonObject> &groups, const QList<qint64> &checkedIds)
{
    ClearListItem();
    QListWidgetItem *all = makeItem(LoadStringFromID(kAllTextId), Qt::Unchecked);
    int checked = 0;
    for (const QJsonObject &group : groups) {
        const int id = group.value(QLatin1String("Id")).toInt();
        const bool on = checkedIds.contains(qint64(id));
        checked += on ? 1 : 0;
        QListWidgetItem *item = makeItem(group.value(QLatin1String("Name")).toString(), on ? Qt::Checked : Qt::Unchecked);
        m_itemIds.insert(item, id);
    }
    all->setCheckState(checked == groups.size() ? Qt::Checked : Qt::Unchecked);
    update();
}

void PopupListWidget::AddListWidgetItems(const QStringList &names)
{
    ClearListItem();
    makeItem(LoadStringFromID(kAllTextId), Qt::Unchecked);
    for (const QString &name : names)
        makeItem(name, Qt::Unchecked);
    update();
}

void PopupListWidget::ClearListItem()
{
    m_list->clear();
    m_itemIds.clear();
}

QList<qint64> PopupListWidget::getSelectGrpId() const
{
    QList<qint64> out;
    for (auto it = m_itemIds.cbegin(); it != m_itemIds.cend(); ++it)
        if (it.key()->checkState() == Qt::Checked)
            out << qint64(it.value());
    return out;
}

QStringList PopupListWidget::getSelectGroup() const
{
    QStringList out;
    for (int row = 1; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            out << m_list->item(row)->text();
    return out;
}

void PopupListWidget::OnGrpItemClicked(QListWidgetItem *item)
{
    if (!item || m_list->count() == 0)
        return;
    QListWidgetItem *all = m_list->item(0);
    if (item == all) {
        const Qt::CheckState state = all->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        for (int row = 1; row < m_list->count(); ++row)
            m_list->item(row)->setCheckState(state);
        return;
    }
    int checked = 0;
    for (int row = 1; row < m_list->count(); ++row)
        checked += m_list->item(row)->checkState() == Qt::Checked ? 1 : 0;
    if (checked == m_list->count() - 1)
        all->setCheckState(Qt::Checked);
    else
        all->setCheckState(checked > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void PopupListWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
