/*
 * Creates the two delete buttons in a column beside a page's settings and shifts them by margins
 * to suit the picture's size, and also builds the foot of the settings column. build() must run
 * before place(), which uses the layouts it creates. The page needs a horizontal outer layout with
 * its settings already in it.
 */
#include "kvSetupDeleteButtons.h"

#include "CXmlLanguage.h"
#include "kvAiSetupGeometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kDeleteButtonWidth = 80;
constexpr int kDeleteButtonHeight = 30;
constexpr int kDeleteButtonGap = 20;
constexpr int kTextDelete = 54;
constexpr int kTextDeleteAll = 1478;
} // namespace

void sizeDeleteButton(QPushButton *button)
{
    // 80 x 30, wider only where the language's text needs it: a fixed 80
    // cuts "Delete All" in English. Called once the button has its text.
    button->setFixedSize(qMax(kDeleteButtonWidth, button->sizeHint().width()), kDeleteButtonHeight);
}

void kvSetupDeleteButtons::build(QWidget *page, const char *removeName, const char *removeAllName, const char *rowName)
{
    column = new QVBoxLayout();
    row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    row->setSpacing(kDeleteButtonGap);
    remove = new QPushButton(LoadStringFromID(kTextDelete), page);
    removeAll = new QPushButton(LoadStringFromID(kTextDeleteAll), page);
    remove->setObjectName(QLatin1String(removeName));
    removeAll->setObjectName(QLatin1String(removeAllName));
    for (QPushButton *b : {remove, removeAll}) {
        sizeDeleteButton(b);
        row->addWidget(b);
    }
    column->addLayout(row);
    column->addStretch();
    // The cast is unchecked, so the page's layout must be a QHBoxLayout. The insertion also hands
    // the column to that layout, which then owns it.
    static_cast<QHBoxLayout *>(page->layout())->insertLayout(1, column);
}

void kvSetupDeleteButtons::place(QSize picture)
{
    const kvaisetup::DeleteButtonMargins m = kvaisetup::deleteButtonMargins(picture.width(), picture.height());
    column->setContentsMargins(0, m.top, 0, 0);
    // Equal margins on both sides keep the buttons centred.
    row->setContentsMargins(m.side, 0, m.side, 0);
}

QSpacerItem *addSettingsFoot(QVBoxLayout *column, QLabel *hint, const QVector<QPushButton *> &buttons)
{
    auto *hintRow = new QHBoxLayout();
    hintRow->addWidget(hint);
    // The spacer belongs to the row; the caller gets the pointer just to resize it.
    auto *spacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    hintRow->addItem(spacer);
    column->addLayout(hintRow);
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    // Takes up the spare width, so the buttons stay together on the left.
    row->addStretch();
    column->addSpacing(20);
    column->addLayout(row);
    column->addStretch();
    return spacer;
}
