/*
 * Lays out the first two rows of a caller's four-column grid and hands the new labels and boxes
 * back in a struct, so that the caller reads the chosen seconds from the boxes itself.
 */
#include "KvRecordExportForm.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace kvrecordform {

namespace {

constexpr int kTextFormat = 2686;
constexpr int kTextKeptBefore = 2584;
constexpr int kTextKeptAfter = 2585;
constexpr int kDefaultSeconds = 10;

KvXPComboBox *marginBox(QWidget *owner)
{
    auto *box = new KvXPComboBox(owner);
    const QList<QPair<QString, int>> margins{{"5s", 5}, {"10s", 10}, {"30s", 30}, {"1Min", 60}, {"2Min", 120}};
    for (const auto &m : margins)
        box->addItem(m.first, m.second);
    // The lookup goes by the stored seconds, so the default has to be one of the listed values: 10
    // gives index 1, while an unlisted value gives -1 and leaves the box without a choice.
    box->setCurrentIndex(box->findData(kDefaultSeconds));
    box->setMinimumSize(100, 35);
    return box;
}

} // namespace

Rows addFormatAndMargins(QWidget *owner, QGridLayout *grid, const QList<QRadioButton *> &formats)
{
    Rows rows;
    rows.formatLabel = new QLabel(LoadStringFromID(kTextFormat), owner);
    auto *options = new QHBoxLayout;
    for (QRadioButton *r : formats)
        options->addWidget(r);
    options->addStretch(1);
    grid->addWidget(rows.formatLabel, 0, 0);
    // The options span columns 1 to 3, which keeps them above the box, label and box of row 1.
    grid->addLayout(options, 0, 1, 1, 3);
    rows.beforeLabel = new QLabel(LoadStringFromID(kTextKeptBefore), owner);
    rows.before = marginBox(owner);
    rows.afterLabel = new QLabel(LoadStringFromID(kTextKeptAfter), owner);
    rows.after = marginBox(owner);
    grid->addWidget(rows.beforeLabel, 1, 0);
    grid->addWidget(rows.before, 1, 1);
    grid->addWidget(rows.afterLabel, 1, 2);
    grid->addWidget(rows.after, 1, 3);
    return rows;
}

} // namespace kvrecordform
