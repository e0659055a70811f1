/*
 * Builds the form for copying from one source item to several targets and keeps the select-all
 * box, the target boxes and the source choice consistent. Changes flow through signals: a new
 * source runs curItemChange, which clears the ticks and disables the source's box; each tick runs
 * countStep, which may flip the select-all box and so enter selectAllStep. The link between them
 * is m_nSelected, compared with the number of boxes. saveStep turns the ticks into a copyRequest,
 * then ends the dialog with doneRequest.
 */
#include "kvAlarmCopyWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kCopyTextSave = 221;
constexpr int kCopyTextCancel = 28;
constexpr int kCopyTextSelectAll = 227;
constexpr int kCopyTextChannel = 751;
constexpr int kCopyWidth = 445;
constexpr int kCopyHeight = 170;
constexpr int kCopySpacing = 10;
constexpr int kCopyMargin = 10;
constexpr int kCopyRowSpacing = 20;
constexpr int kCopyComboWidth = 200;
constexpr int kCopyComboHeight = 35;
constexpr int kCopyComboMinWidth = 100;
constexpr int kCopySpacerWidth = 40;
constexpr int kCopySpacerHeight = 20;
constexpr int kCopyButtonWidth = 60;
constexpr int kCopyButtonHeight = 30;
} // namespace

// buildForm has to run first, because init and createConnect dereference the widgets it creates.
kvAlarmCopyWidget::kvAlarmCopyWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    buildForm();
    init();
    createConnect();
}

void kvAlarmCopyWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvAlarmCopyWidget"));
    resize(kCopyWidth, kCopyHeight);
    setWindowTitle(QStringLiteral("Form"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    outer->setSpacing(kCopySpacing);
    outer->setContentsMargins(kCopyMargin, kCopyMargin, kCopyMargin, kCopyMargin);

    auto *sourceRow = new QHBoxLayout;
    sourceRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    sourceRow->setSpacing(kCopyRowSpacing);
    m_plaChannel = new QLabel(this);
    m_plaChannel->setObjectName(QStringLiteral("m_plaChannel"));
    m_pComChannel = new KvXPComboBox(this);
    m_pComChannel->setObjectName(QStringLiteral("m_pComChannel"));
    m_pComChannel->setMinimumSize(kCopyComboWidth, kCopyComboHeight);
    sourceRow->addWidget(m_plaChannel);
    sourceRow->addWidget(m_pComChannel);
    sourceRow->addItem(new QSpacerItem(kCopySpacerWidth, kCopySpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(sourceRow);

    // This text is only a placeholder; init replaces it with the loaded string.
    m_pCBoxAll = new QCheckBox(QStringLiteral("Selete All"), this);
    m_pCBoxAll->setObjectName(QStringLiteral("m_pCBoxAll"));
    outer->addWidget(m_pCBoxAll);

    auto *lower = new QVBoxLayout;
    lower->setObjectName(QStringLiteral("verticalLayout_3"));
    // The target boxes get a host widget of their own, so setItems can add them later without
    // touching the rows around it.
    m_cBoxwidget = new QWidget(this);
    m_cBoxwidget->setObjectName(QStringLiteral("cBoxwidget"));
    m_pCBoxLayout = new QHBoxLayout(m_cBoxwidget);
    m_pCBoxLayout->setObjectName(QStringLiteral("m_pCBoxLayout"));
    m_pCBoxLayout->setSpacing(kCopySpacing);
    m_pCBoxLayout->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(m_cBoxwidget);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(kCopySpacerWidth, kCopySpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnSave = new QPushButton(this);
    m_pBtnSave->setObjectName(QStringLiteral("m_pBtnSave"));
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    for (QPushButton *b : {m_pBtnSave, m_pBtnCancel}) {
        b->setMinimumSize(kCopyButtonWidth, kCopyButtonHeight);
        buttons->addWidget(b);
    }
    lower->addLayout(buttons);
    outer->addLayout(lower);
}

void kvAlarmCopyWidget::init()
{
    m_pBtnSave->setText(LoadStringFromID(kCopyTextSave));
    m_pBtnCancel->setText(LoadStringFromID(kCopyTextCancel));
    m_pCBoxAll->setText(LoadStringFromID(kCopyTextSelectAll));
    m_pCBoxAll->setTristate(false);
    m_plaChannel->setText(LoadStringFromID(kCopyTextChannel));
}

void kvAlarmCopyWidget::createConnect()
{
    // A source change that alters both text and index runs curItemChange twice; the second run
    // ends in the same state as the first.
    connect(m_pComChannel, &QComboBox::currentTextChanged, this, &kvAlarmCopyWidget::curItemChange);
    // Between two items of the same text the text does not change, yet the
    // source's box does.
    connect(m_pComChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { curItemChange(m_pComChannel->currentText()); });
    connect(m_pCBoxAll, &QCheckBox::stateChanged, this, &kvAlarmCopyWidget::selectAllStep);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvAlarmCopyWidget::cancelStep);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvAlarmCopyWidget::saveStep);
}

void kvAlarmCopyWidget::setItems(const QStringList &items, const QString &current, const QString &label)
{
    if (items.isEmpty())
        return;
    QList<QCheckBox *> boxes;
    // Walking backwards while inserting at the front gives list order: for A, B, C the box C is
    // made first, then B goes before it, then A. Box i therefore belongs to item i, which
    // curItemChange relies on.
    for (int i = items.size() - 1; i >= 0; --i) {
        auto *box = new QCheckBox(items.at(i));
        box->setTristate(false);
        // The box was made without a parent; the layout hands it to m_cBoxwidget, which then owns
        // it.
        m_pCBoxLayout->insertWidget(0, box);
        boxes.prepend(box);
        connect(box, &QCheckBox::stateChanged, this, &kvAlarmCopyWidget::countStep, Qt::UniqueConnection);
    }
    // Must be stored before the combo box is filled: addItems selects the first item, and the
    // resulting signal runs curItemChange, which disables the source's box in m_boxes. If
    // `current` is not found, that first item stays the source.
    m_boxes = boxes;
    m_pComChannel->clear();
    m_pComChannel->addItems(items);
    m_pComChannel->setMinimumWidth(kCopyComboMinWidth);
    if (!current.isEmpty() && items.contains(current))
        m_pComChannel->setCurrentIndex(items.indexOf(current)); // the index tells duplicates apart
    if (!label.isEmpty())
        m_plaChannel->setText(label);
}

void kvAlarmCopyWidget::curItemChange(const QString &curItem)
{
    // Releases the previous source and drops the chosen targets as well. Each box that was ticked
    // passes through countStep, so the counter falls back to 1 by itself.
    for (QCheckBox *box : qAsConst(m_boxes)) {
        box->setChecked(false);
        box->setEnabled(true);
    }
    // Only the source's own box is disabled, also when another item has the
    // same text: the counter reserves exactly one place for the source.
    const int index = m_pComChannel->currentIndex();
    if (index >= 0 && index < m_boxes.size() && m_boxes.at(index)->text() == curItem) {
        m_boxes.at(index)->setEnabled(false);
        return;
    }
    // Reached when the text does not belong to the current index, for example when the slot is
    // called with another item's text; the first box with that text is then taken.
    for (QCheckBox *box : qAsConst(m_boxes)) {
        if (box->text() == curItem) {
            box->setEnabled(false);
            return;
        }
    }
}

void kvAlarmCopyWidget::countStep(int state)
{
    if (state == Qt::Unchecked)
        --m_nSelected;
    else if (state == Qt::Checked)
        ++m_nSelected;
    // With three items, ticking both targets moves the counter from 1 to 3 and ticks the
    // select-all box. Unticking one gives 2 and clears it, which calls selectAllStep at once with
    // the counter already lowered.
    m_pCBoxAll->setChecked(m_nSelected == m_boxes.size());
}

void kvAlarmCopyWidget::selectAllStep(int state)
{
    // Taken before the loop, because unticking the first box already lowers the counter and the
    // rest must still follow. While ticking, countStep may briefly clear the select-all box; that
    // nested call finds the counter short and changes nothing, and the outer loop goes on.
    const bool allWereSelected = m_nSelected == m_boxes.size();
    for (QCheckBox *box : qAsConst(m_boxes)) {
        if (!box->isEnabled())
            continue;
        if (state == Qt::Checked)
            box->setChecked(true);
        else if (state == Qt::Unchecked && allWereSelected)
            box->setChecked(false);
    }
}

void kvAlarmCopyWidget::saveStep()
{
    // Targets in the order the boxes were made: from the last item to the first.
    QStringList toItems;
    for (int i = m_boxes.size() - 1; i >= 0; --i) {
        if (m_boxes.at(i)->isChecked())
            toItems << m_boxes.at(i)->text();
    }
    // Sent before doneRequest, so a directly connected receiver has handled the copy before the
    // dialog is told to finish. The list may be empty.
    emit copyRequest(m_pComChannel->currentText(), toItems);
    emit doneRequest(ResultConfirmed, nullptr);
}

void kvAlarmCopyWidget::cancelStep() { emit doneRequest(ResultCancelled, nullptr); }
