#include "KvEmapHotRegionDialog.h"

#include "CXmlLanguage.h"
#include "KvEmap.h"
#include "KvEmapDialogs.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
const int kYesText = 312;
const int kCancelText = 28;
const int kColumnTitles[] = {1103, 1104, 1105};
const int kColumnWidths[] = {150, 150, 159};
const int kDialogWidth = 480;
const int kDialogHeight = 300;
const QSize kLeadSpace(268, 20);
const QSize kTrailSpace(18, 20);
const Qt::Alignment kCellAlignment = Qt::AlignLeft | Qt::AlignVCenter;

int colourPosition(const QString &text)
{
    int position = 0;
    for (const Widget_emap_addHotRegion::Colour &c : Widget_emap_addHotRegion::colours()) {
        if (LoadStringFromID(c.textId) == text)
            return position;
        ++position;
    }
    return -1;
}
} // namespace

const QList<Widget_emap_addHotRegion::Colour> &Widget_emap_addHotRegion::colours()
{
    static const QList<Colour> list{
        {"green", 1096, 1}, {"white", 1097, 6}, {"red", 1098, 0},   {"yellow", 1099, 4},
        {"gray", 1100, 2},  {"blue", 1101, 5},  {"black", 1102, 3},
    };
    return list;
}

Widget_emap_addHotRegion::Widget_emap_addHotRegion(KvEmap *edited, const QList<KvEmap *> &candidates,
                                                   QWidget *parent)
    : Widget_DialogBase(parent), m_edited(edited), m_candidates(candidates)
{
    setFixedWidth(kDialogWidth);
    resize(kDialogWidth, kDialogHeight);
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("m_pMapsList"));
    m_pYes = new QPushButton(this);
    m_pYes->setObjectName(QStringLiteral("m_pYes"));
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addSpacerItem(new QSpacerItem(kLeadSpace.width(), kLeadSpace.height(), QSizePolicy::Expanding));
    buttons->addWidget(m_pYes);
    buttons->addWidget(m_pCancel);
    buttons->addSpacerItem(new QSpacerItem(kTrailSpace.width(), kTrailSpace.height(), QSizePolicy::Fixed));
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_table);
    column->addLayout(buttons);
    init();
    CreateConnection();
    InitText();
}

void Widget_emap_addHotRegion::init()
{
    m_table->setItemDelegate(new QItemDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    // Cells change only through the editors put over them on a click.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 3; ++c) {
        auto *header = new QTableWidgetItem(LoadStringFromID(kColumnTitles[c]));
        header->setTextAlignment(kCellAlignment);
        header->setBackground(QColor(QStringLiteral("#DEDEDE")));
        m_table->setHorizontalHeaderItem(c, header);
        m_table->setColumnWidth(c, kColumnWidths[c]);
    }
    m_table->setRowCount(int(m_candidates.size()));
    const Colour &proposed = colours().first();
    for (int row = 0; row < m_candidates.size(); ++row) {
        const QString name = m_candidates.at(row)->getItemName();
        auto *check = new QTableWidgetItem(name);
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Unchecked);
        auto *title = new QTableWidgetItem(name);
        auto *colour = new QTableWidgetItem(Model_ServiceLocator::getColorIcon(proposed.swatch),
                                            LoadStringFromID(proposed.textId));
        // The stored colour is the fixed name; the shown text is the
        // operator's language, which a later start may not share.
        colour->setData(kColourRole, QLatin1String(proposed.name));
        for (QTableWidgetItem *item : {check, title, colour})
            item->setTextAlignment(kCellAlignment);
        m_table->setItem(row, 0, check);
        m_table->setItem(row, kNameColumn, title);
        m_table->setItem(row, kColourColumn, colour);
    }
}

void Widget_emap_addHotRegion::CreateConnection()
{
    connect(m_pYes, &QPushButton::clicked, this, &Widget_emap_addHotRegion::yes);
    connect(m_pCancel, &QPushButton::clicked, this, &Widget_emap_addHotRegion::cancel);
    connect(m_table, &QTableWidget::itemClicked, this, &Widget_emap_addHotRegion::clickItemResponse);
    connect(m_table, &QTableWidget::currentItemChanged, this, &Widget_emap_addHotRegion::currentItemChangedResponse);
}

void Widget_emap_addHotRegion::InitText()
{
    m_pYes->setText(LoadStringFromID(kYesText));
    m_pCancel->setText(LoadStringFromID(kCancelText));
}

void Widget_emap_addHotRegion::clickItemResponse(QTableWidgetItem *pItem)
{
    if (!pItem)
        return;
    const int row = pItem->row();
    if (pItem->column() == kNameColumn) {
        auto *editor = new QLineEdit(pItem->text());
        m_table->setCellWidget(row, kNameColumn, editor);
        connect(editor, &QLineEdit::textEdited, this, &Widget_emap_addHotRegion::getHotRegionName,
                Qt::UniqueConnection);
        pItem->setText(editor->text());
        editor->setFocus();
    } else if (pItem->column() == kColourColumn) {
        // The client's list: a wheel over it scrolls the table, never the colour.
        auto *list = new KvXPComboBox(nullptr);
        for (const Colour &c : colours())
            list->addItem(Model_ServiceLocator::getColorIcon(c.swatch), LoadStringFromID(c.textId));
        list->setCurrentIndex(0);
        m_table->setCellWidget(row, kColourColumn, list);
        connect(list, &QComboBox::currentTextChanged, this, &Widget_emap_addHotRegion::getHotRegionColor,
                Qt::UniqueConnection);
        getHotRegionColor(list->currentText());
    }
}

void Widget_emap_addHotRegion::getHotRegionName(const QString &hotRegionName)
{
    if (QTableWidgetItem *item = m_table->currentItem())
        item->setText(hotRegionName);
}

void Widget_emap_addHotRegion::getHotRegionColor(const QString &colorName)
{
    QTableWidgetItem *item = m_table->currentItem();
    if (!item)
        return;
    item->setText(colorName);
    const int position = colourPosition(colorName);
    if (position >= 0)
        item->setData(kColourRole, QLatin1String(colours().at(position).name));
}

void Widget_emap_addHotRegion::currentItemChangedResponse(QTableWidgetItem *current, QTableWidgetItem *previous)
{
    if (!previous || previous == current)
        return;
    const int row = previous->row();
    QWidget *editor = m_table->cellWidget(row, previous->column());
    if (!editor || !editor->isVisibleTo(m_table))
        return;
    if (previous->column() == kColourColumn) {
        auto *list = qobject_cast<KvXPComboBox *>(editor);
        const int position = list ? list->currentIndex() : -1;
        if (position < 0 || position >= colours().size())
            return;
        const Colour &c = colours().at(position);
        previous->setIcon(Model_ServiceLocator::getColorIcon(c.swatch));
        previous->setText(list->currentText());
        previous->setData(kColourRole, QLatin1String(c.name));
        m_table->removeCellWidget(row, kColourColumn);
    } else if (previous->column() == kNameColumn) {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        previous->setText(line->text());
        m_table->removeCellWidget(row, kNameColumn);
    }
}

bool Widget_emap_addHotRegion::isChecked(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

QString Widget_emap_addHotRegion::nameAt(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, kNameColumn);
    return item ? item->text() : QString();
}

QString Widget_emap_addHotRegion::colourNameAt(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, kColourColumn);
    return item ? item->data(kColourRole).toString() : QString();
}

void Widget_emap_addHotRegion::yes()
{
    // A name being typed counts as typed.
    if (QTableWidgetItem *current = m_table->currentItem())
        currentItemChangedResponse(nullptr, current);
    // A checked row named with blanks would make a hot region without a label.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (!isChecked(row) || !nameAt(row).trimmed().isEmpty())
            continue;
        QTableWidgetItem *name = m_table->item(row, kNameColumn);
        m_table->setCurrentItem(name);
        m_table->scrollToItem(name);
        QToolTip::showText(m_table->viewport()->mapToGlobal(m_table->visualItemRect(name).bottomLeft()),
                           LoadStringFromID(kNameMissingText), m_table);
        return;
    }
    emit doneRequest(ResultAccepted, nullptr);
}

void Widget_emap_addHotRegion::cancel() { emit doneRequest(ResultCancelled, nullptr); }
