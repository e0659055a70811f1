/*
 * Builds a grid of check boxes with a select-all box above and two buttons below, and turns the
 * ticks into texts, bytes or words. Both constructors reduce their input to parallel lists of
 * texts and ticks and pass them to build, which creates the widgets and connects them last. From
 * then on the boxes hold the choice, while m_nCheckedCount only serves to keep the select-all box
 * in step. The two buttons merely report a result through doneRequest; the caller reads the ticks
 * afterwards through the getters.
 */
#include "kvAlarmOutWidget.h"

#include "CXmlLanguage.h"
#include "KvDialogsSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kOutTextSelectAll = 227;
constexpr int kOutTextOk = 715;
constexpr int kOutTextCancel = 28;
constexpr int kOutTextLocal = 1520;
constexpr int kOutOuterSpacing = 10;
constexpr int kOutOuterMargin = 10;
constexpr int kOutGridSpacing = 7;
constexpr int kOutGridMarginVertical = 5;
constexpr int kOutWideColumns = 8;
constexpr int kOutNarrowColumns = 4;
constexpr int kOutButtonWidth = 60;
constexpr int kOutButtonHeight = 30;
constexpr int kOutBitsPerByte = 8;
constexpr unsigned kOutBitsPerWord = 32;
constexpr unsigned kOutWords = 4;
const char kOutWhiteText[] = "color:#ffffff";

// Gives one style for both buttons; an edition without a case of its own gets the default colour.
QString buttonStyle()
{
    switch (kvdialogs::edition()) {
    case KvDialogEdition::Lissen:
        return QStringLiteral("background-color:#fa4616");
    case KvDialogEdition::Pallum:
        return QStringLiteral("background-color:#00b450; color:#ffffff");
    case KvDialogEdition::Briggan:
        return QStringLiteral("background-color:#932900;");
    case KvDialogEdition::Darvo:
        return QStringLiteral("background-color:#D2AF1F;");
    case KvDialogEdition::Ruskel:
        return QString(); // the application style
    case KvDialogEdition::Oskary:
        return QStringLiteral("background-color:#9604fb");
    case KvDialogEdition::Cendrix:
        return QStringLiteral("background-color:#f36c21");
    case KvDialogEdition::Jorvane:
        return QStringLiteral("background-color:#23a3a4");
    default:
        return QStringLiteral("background-color:#336ED3");
    }
}
} // namespace

// Ticks go by text, so a name that occurs twice in the list starts ticked or unticked in both
// places.
kvAlarmOutWidget::kvAlarmOutWidget(const QStringList &names, const QStringList &selected, bool whiteText,
                                   QWidget *parent)
    : Widget_DialogBase(parent)
{
    QList<bool> ticked;
    for (const QString &name : names)
        ticked << selected.contains(name);
    build(names, ticked, nullptr, whiteText);
}

kvAlarmOutWidget::kvAlarmOutWidget(const QMap<int, QString> &items, const QStringList &selected, bool whiteText,
                                   QWidget *parent)
    : Widget_DialogBase(parent)
{
    QStringList texts;
    QList<bool> ticked;
    // QMap lists its keys in the same ascending order as the iteration below, so key i belongs to
    // text i. build reads the list only during the call, so a local one is enough.
    const QList<int> keys = items.keys();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        texts << (it.value().contains(QLatin1String("Local")) ? LoadStringFromID(kOutTextLocal) : it.value());
        ticked << selected.contains(it.value());
    }
    build(texts, ticked, &keys, whiteText);
}

// Undoes the registration made in build, which both constructors go through.
kvAlarmOutWidget::~kvAlarmOutWidget() { kvdialogs::registerTopWidget(this, false); }

// Expects one entry in `ticked` for each text, and the same in `keys` unless it is null; the lists
// are read by the same index without a check.
void kvAlarmOutWidget::build(const QStringList &texts, const QList<bool> &ticked, const QList<int> *keys,
                             bool whiteText)
{
    kvdialogs::registerTopWidget(this, true);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(kOutOuterSpacing);
    outer->setContentsMargins(kOutOuterMargin, kOutOuterMargin, kOutOuterMargin, kOutOuterMargin);
    auto *top = new QHBoxLayout;
    m_pSelectAllBox = new QCheckBox(LoadStringFromID(kOutTextSelectAll), this);
    m_pSelectAllBox->setTristate(false);
    if (whiteText)
        m_pSelectAllBox->setStyleSheet(QLatin1String(kOutWhiteText));
    top->addWidget(m_pSelectAllBox);
    top->addStretch();
    outer->addLayout(top);

    const int count = texts.size();
    // 16 items still use four columns, 17 use eight.
    const int columns = count > kFourColumnLimit ? kOutWideColumns : kOutNarrowColumns;
    // Up to 128 items the boxes are children of the dialog itself. Above that they need a separate
    // widget, which has no parent until the scroll area takes it over.
    QWidget *gridHost = this;
    if (count > kScrollLimit)
        gridHost = new QWidget;
    m_pGrid = new QGridLayout;
    for (int i = 0; i < count; ++i) {
        auto *box = new QCheckBox(texts.at(i), gridHost);
        box->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        box->setTristate(false);
        if (whiteText)
            box->setStyleSheet(QLatin1String(kOutWhiteText));
        m_itemBoxes << box;
        if (keys)
            m_keyBoxes.insert(keys->at(i), box);
        // Fills row by row: with four columns, item 10 lands in row 2, column 2, both counted from
        // 0.
        m_pGrid->addWidget(box, i / columns, i % columns);
        // Counted by hand, because the boxes are not connected yet and setChecked does not reach
        // itemStateChanged.
        if (ticked.at(i)) {
            box->setChecked(true);
            ++m_nCheckedCount;
        }
    }
    m_pGrid->setSpacing(kOutGridSpacing);
    m_pGrid->setContentsMargins(0, kOutGridMarginVertical, 0, kOutGridMarginVertical);
    if (count > kScrollLimit) {
        // The layout must be in place before sizeHint is asked below, since the host's width hint
        // comes from it.
        gridHost->setLayout(m_pGrid);
        m_pScrollArea = new QScrollArea(this);
        // Wide enough for the eight columns, so only the rows scroll.
        const int frame = 2 * m_pScrollArea->frameWidth();
        // The vertical bar takes its width from the viewport, so it is added to the grid's width.
        // A hint of 600 with a bar of 16 and frames of 2 in total gives 618; a hint of 400 would
        // give 418 and is raised to 560.
        const int bar = m_pScrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        m_pScrollArea->setMinimumWidth(qMax(kScrollMinWidth, gridHost->sizeHint().width() + bar + frame));
        // Scoped to the area itself: cascading to the boxes would drop their indicators.
        m_pScrollArea->setStyleSheet(QStringLiteral("QScrollArea{background-color:#00000000}"));
        m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pScrollArea->setWidgetResizable(true);
        m_pScrollArea->setWidget(gridHost);
        outer->addWidget(m_pScrollArea);
    } else {
        outer->addLayout(m_pGrid);
    }
    // With no items at all, 0 equals 0 and the box starts ticked.
    if (m_nCheckedCount == count)
        m_pSelectAllBox->setChecked(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pOkBtn = new QPushButton(LoadStringFromID(kOutTextOk), this);
    m_pCancelBtn = new QPushButton(LoadStringFromID(kOutTextCancel), this);
    const QString style = buttonStyle();
    for (QPushButton *b : {m_pOkBtn, m_pCancelBtn}) {
        b->setMinimumSize(kOutButtonWidth, kOutButtonHeight);
        b->setStyleSheet(style);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    createConnect();
}

void kvAlarmOutWidget::createConnect()
{
    for (QCheckBox *box : qAsConst(m_itemBoxes))
        connect(box, &QCheckBox::stateChanged, this, &kvAlarmOutWidget::itemStateChanged);
    connect(m_pSelectAllBox, &QCheckBox::stateChanged, this, &kvAlarmOutWidget::selectAllStateChanged);
    connect(m_pOkBtn, &QPushButton::clicked, this, [this] { emit doneRequest(ResultConfirmed, nullptr); });
    connect(m_pCancelBtn, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void kvAlarmOutWidget::itemStateChanged(int state)
{
    if (state == Qt::Unchecked)
        --m_nCheckedCount;
    else if (state == Qt::Checked)
        ++m_nCheckedCount;
    // setChecked emits only on a real change, which ends the mutual calls with
    // selectAllStateChanged. Unticking one of three boxes lowers the count to 2 first, so that
    // slot sees 2 against 3 and leaves the other ticks.
    m_pSelectAllBox->setChecked(m_nCheckedCount == m_itemBoxes.size());
}

void kvAlarmOutWidget::selectAllStateChanged(int state)
{
    // Cleared by the operator only when every item was ticked; cleared because
    // one item was unticked, the others keep their ticks.
    const bool allWereTicked = m_nCheckedCount == m_itemBoxes.size();
    // The first box ticked here usually makes itemStateChanged clear the select-all box again, as
    // the count is still short. That nested call does nothing, the loop continues, and the last
    // box ticks it once more.
    if (state == Qt::Checked) {
        for (QCheckBox *box : qAsConst(m_itemBoxes))
            box->setChecked(true);
    } else if (state == Qt::Unchecked && allWereTicked) {
        for (QCheckBox *box : qAsConst(m_itemBoxes))
            box->setChecked(false);
    }
}

// In the map form an entry shown with the local word comes back as that word, not as its map
// value.
QStringList kvAlarmOutWidget::getSelectedItems() const
{
    QStringList out;
    for (const QCheckBox *box : m_itemBoxes) {
        if (box->isChecked())
            out << box->text();
    }
    return out;
}

// Bits follow the position in the grid, not the map key. Ten items give (10 + 7) / 8 = 2 bytes;
// with items 0, 3 and 9 ticked the result is 9 and 2. Places past the last item stay 0.
QList<quint8> kvAlarmOutWidget::getValueSelectedItems() const
{
    QList<quint8> bytes;
    const int count = m_itemBoxes.size();
    const int byteCount = count == 0 ? 1 : (count + kOutBitsPerByte - 1) / kOutBitsPerByte;
    for (int k = 0; k < byteCount; ++k) {
        quint8 byte = 0;
        for (int j = 0; j < kOutBitsPerByte; ++j) {
            const int i = k * kOutBitsPerByte + j;
            if (i < count && m_itemBoxes.at(i)->isChecked())
                byte = static_cast<quint8>(byte | (1u << j));
        }
        bytes << byte;
    }
    return bytes;
}

void kvAlarmOutWidget::getSelChannelItemValue(int &w0, int &w1, int &w2, int &w3) const
{
    // The incoming values are the starting sums, so a caller who wants plain flags passes zeros.
    // The work is done unsigned because bit 31 does not fit a positive int.
    quint32 words[kOutWords] = {static_cast<quint32>(w0), static_cast<quint32>(w1), static_cast<quint32>(w2),
                             static_cast<quint32>(w3)};
    for (auto it = m_keyBoxes.cbegin(); it != m_keyBoxes.cend(); ++it) {
        const unsigned key = static_cast<unsigned>(it.key()); // negative keys read as very large
        if (!it.value()->isChecked() || key >= kOutWords * kOutBitsPerWord)
            continue;
        // Key 37 goes to word 37 / 32 = 1 and bit 37 % 32 = 5, which adds 32 to w1.
        words[key / kOutBitsPerWord] += 1u << (key % kOutBitsPerWord);
    }
    w0 = static_cast<int>(words[0]);
    w1 = static_cast<int>(words[1]);
    w2 = static_cast<int>(words[2]);
    w3 = static_cast<int>(words[3]);
}

void kvAlarmOutWidget::showEvent(QShowEvent *event)
{
    // The base class handles the event before changePos goes out, and the signal is sent on each
    // show event, not just the first.
    Widget_DialogBase::showEvent(event);
    emit changePos();
}
