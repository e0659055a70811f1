#include "KvEmapHotRegionDialog.h"

#include "CXmlLanguage.h"
#include "KvEmap.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const int kYesText = 312;
const int kCancelText = 28;
const int kColumnTitles[] = {1103, 1104, 1105};
const int kColumnWidths[] = {150, 150, 159};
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
    setFixedWidth(480);
    resize(480, 300);
    m_table = new QTableWidget(int(candidates.size()), 3, this);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    for (int c = 0; c < 3; ++c) {
        auto *header = new QTableWidgetItem(LoadStringFromID(kColumnTitles[c]));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setBackground(QColor(QStringLiteral("#DEDEDE")));
        m_table->setHorizontalHeaderItem(c, header);
        m_table->setColumnWidth(c, kColumnWidths[c]);
    }
    for (int row = 0; row < candidates.size(); ++row) {
        const QString name = candidates.at(row)->getItemName();
        auto *check = new QTableWidgetItem(name);
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Unchecked);
        m_table->setItem(row, 0, check);
        auto *title = new QTableWidgetItem(name);
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_table->setItem(row, 1, title);
        m_table->setItem(row, 2, new QTableWidgetItem);
        // The client's list: a wheel over the table scrolls it, never a row's colour.
        auto *box = new KvXPComboBox;
        for (const Colour &c : colours())
            box->addItem(Model_ServiceLocator::getColorIcon(c.swatch), LoadStringFromID(c.textId),
                         QLatin1String(c.name));
        m_table->setCellWidget(row, 2, box);
        connect(box, QOverload<int>::of(&KvXPComboBox::currentIndexChanged), this,
                [this, row](int position) { setColourAt(row, position); });
        setColourAt(row, 0);
    }
    auto *yesButton = new QPushButton(LoadStringFromID(kYesText), this);
    auto *cancelButton = new QPushButton(LoadStringFromID(kCancelText), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yesButton);
    buttons->addWidget(cancelButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_table);
    column->addLayout(buttons);
    connect(yesButton, &QPushButton::clicked, this, &Widget_emap_addHotRegion::yes);
    connect(cancelButton, &QPushButton::clicked, this, &Widget_emap_addHotRegion::cancel);
}

void Widget_emap_addHotRegion::setColourAt(int row, int position)
{
    QTableWidgetItem *cell = m_table->item(row, 2);
    if (!cell || position < 0 || position >= colours().size())
        return;
    const Colour &c = colours().at(position);
    cell->setText(LoadStringFromID(c.textId));
    cell->setIcon(Model_ServiceLocator::getColorIcon(c.swatch));
    // The stored colour is the fixed name; the shown text is the operator's language.
    cell->setData(kColourRole, QLatin1String(c.name));
    if (auto *box = qobject_cast<KvXPComboBox *>(m_table->cellWidget(row, 2)))
        if (box->currentIndex() != position)
            box->setCurrentIndex(position);
}

bool Widget_emap_addHotRegion::isChecked(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

QString Widget_emap_addHotRegion::nameAt(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, 1);
    return item ? item->text() : QString();
}

QString Widget_emap_addHotRegion::colourNameAt(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, 2);
    return item ? item->data(kColourRole).toString() : QString();
}

void Widget_emap_addHotRegion::yes() { emit doneRequest(ResultAccepted, nullptr); }

void Widget_emap_addHotRegion::cancel() { emit doneRequest(ResultCancelled, nullptr); }
