#include "kvIntelligentWidget.h"

#include "CXmlLanguage.h"
#include "KvLookEditions.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QListWidget>

namespace {
constexpr int kTextAll = 227;
constexpr qint64 kAllNumber = -1;
constexpr int kRowHeight = 30;
} // namespace

kvIntelligentWidget::kvIntelligentWidget(QWidget *parent) : QWidget(parent, Qt::Popup)
{
    setFixedSize(218, 418);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("IntelligentListWidget"));
    grid->addWidget(m_list, 0, 0);
    m_numbers.clear();
    addRow(LoadStringFromID(kTextAll), kAllNumber);
    // The Jade (mint) edition's theme carries the check box pictures as PNG only.
    m_list->setStyleSheet(indicatorStyle(kvIsLook(KvLook::Jade)));
    connect(m_list, &QListWidget::itemClicked, this, &kvIntelligentWidget::OnListItemClicked);
}

QString kvIntelligentWidget::indicatorStyle(bool pngForm)
{
    const QString kind = pngForm ? QStringLiteral("png") : QStringLiteral("svg");
    return QStringLiteral("QListWidget:indicator{image: url(:/png/res/darkgreen/png/playback/Checkbox_unselected.%1);}"
                          "QListWidget:indicator:checked{image: "
                          "url(:/png/res/darkgreen/png/playback/Checkbox_selected.%1);}"
                          "QListWidget:indicator:indeterminate{image: "
                          "url(:/png/res/darkgreen/png/playback/Checkbox_partialselected.%1);}")
        .arg(kind);
}

QListWidgetItem *kvIntelligentWidget::addRow(const QString &text, qint64 number)
{
    auto *item = new QListWidgetItem(text, m_list);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, kRowHeight));
    item->setCheckState(Qt::Checked);
    m_numbers.insert(item, number);
    return item;
}

void kvIntelligentWidget::updateListItem(QList<QString> names)
{
    for (int i = 0; i < names.size(); ++i)
        addRow(names.at(i), qint64(i + 1));
}

void kvIntelligentWidget::OnListItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    QListWidgetItem *all = m_list->item(0);
    if (m_list->row(item) >= 1) {
        bool every = true;
        for (int i = 1; i < m_list->count(); ++i)
            every = every && m_list->item(i)->checkState() == Qt::Checked;
        all->setCheckState(every ? Qt::Checked : Qt::Unchecked);
    } else if (item == all) {
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(all->checkState());
    }
    QMap<QString, qint64> chosen;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *row = m_list->item(i);
        if (row->checkState() == Qt::Checked)
            chosen.insert(row->text(), m_numbers.value(row));
    }
    emit clickedGroup(chosen);
}

void kvIntelligentWidget::closeEvent(QCloseEvent *event)
{
    // Hidden, not closed: the same rows and ticks show next time.
    event->ignore();
    hide();
}
