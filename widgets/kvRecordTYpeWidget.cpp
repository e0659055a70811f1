#include "kvRecordTYpeWidget.h"

#include "CXmlLanguage.h"
#include "KvControlEditions.h"
#include "Widget_Playback_CheckBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace kvctl_rectype {

enum Group { GNormal, GAlarm, GSmart };

struct LeafDef {
    Group group;
    int label;
    QRgb colour;
    unsigned getNvr;
    unsigned getIpc;
    unsigned ex;
    unsigned setNvr;
    unsigned setIpc;
    bool setQuarnOnly;
    const char *key;
    qint64 local1;
    qint64 local2;
    quint64 localBit;
    int row;
    int column;
};

constexpr qint64 kNoCode = -1;
constexpr unsigned kSmartBlue = 0x00B4FF;

// One row per leaf, in kvRecordTYpeWidget::Leaf order; row and column are the
// designed grid places.
const LeafDef kLeaves[kvRecordTYpeWidget::LeafCount] = {
    {GNormal, 132, 0x7AC943, 0x40000, 0x2000, 0, 0x40000, 0x2000, false, "manual", 200, kNoCode, 0x10000000000ull, 0, 0},
    {GNormal, 156, 0x008000, 0x1, 0x1, 0, 0x1, 0x1, false, "nor", 100, kNoCode, 0x20000000000ull, 0, 1},
    {GAlarm, 113, 0xFF3737, 0x8, 0x4, 0, 0x8, 0x4, false, "io", 1, kNoCode, 0x2, 0, 1},
    {GAlarm, 2059, 0xFFFF00, 0x4, 0x2, 0, 0x4, 0x2, false, "md", 0, kNoCode, 0x1, 0, 0},
    {GAlarm, 186, 0x9E33FF, 0x10000, 0x400, 0, 0x10000, 0x400, false, "pir", 8, kNoCode, 0x100, 0, 2},
    {GAlarm, 2480, 0xFF7F50, 0x8000000, 0x80000, 0, 0x8000000, 0x80000, false, "anr", kNoCode, kNoCode, 0, 1, 0},
    {GAlarm, 230, 0xFFFF00, 0x100, 0x100, 0, 0, 0, false, nullptr, 42, kNoCode, 0x40000000000ull, 1, 1},
    {GAlarm, 2876, 0xFF7F50, 0x800, 0x800, 0, 0x800, 0x800, false, "netbreak", kNoCode, kNoCode, 0, 1, 2},
    {GSmart, 2644, kSmartBlue, 0x200, 0x40, 0, 0x200, 0x40, false, "pid", 5, kNoCode, 0x20, 0, 0},
    {GSmart, 2481, kSmartBlue, 0x10000000, 0x10000000, 0, 0x10000000, 0x10000000, true, "tf", 36, kNoCode, 0x1000000000ull, 5, 2},
    {GSmart, 2632, kSmartBlue, 0, 0, 0x10, 0, 0, false, "exit", 45, kNoCode, 0x200000000000ull, 9, 2},
    {GSmart, 2651, kSmartBlue, 0x4000000, 0x40000, 0, 0x4000000, 0x40000, false, "rsd", 22, kNoCode, 0x400000, 2, 2},
    {GSmart, 2649, kSmartBlue, 0x1000000, 0x10000, 0, 0x1000000, 0x10000, false, "qd", 20, kNoCode, 0x100000, 4, 0},
    {GSmart, 2646, kSmartBlue, 0x4000, 0x200, 0, 0x4000, 0x200, false, "cc", 12, kNoCode, 0x1000, 0, 2},
    {GSmart, 2650, kSmartBlue, 0x2000000, 0x20000, 0, 0x2000000, 0x20000, false, "lpd", 21, kNoCode, 0x200000, 1, 2},
    {GSmart, 2655, kSmartBlue, 0x400000, 0x4000, 0, 0x400000, 0x4000, false, "attr", 23, kNoCode, 0x800000, 5, 0},
    {GSmart, 2652, kSmartBlue, 0x40, 0x20, 0, 0x20, 0x10, false, "sod", 7, kNoCode, 0x80, 1, 1},
    {GSmart, 2648, kSmartBlue, 0x800000, 0x8000, 0, 0x800000, 0x8000, false, "cd", 19, kNoCode, 0x80000, 2, 1},
    {GSmart, 2630, kSmartBlue, 0, 0, 0x4, 0, 0, false, "intrusion", 43, kNoCode, 0x80000000000ull, 9, 0},
    {GSmart, 2654, kSmartBlue, 0x100000, 0x800000, 0, 0x100000, 0x100000, false, "od", 9, kNoCode, 0x200, 4, 1},
    {GSmart, 2484, kSmartBlue, 0x80000000, 0x80000000, 0, 0x80000000, 0x80000000, true, "tm", 39, kNoCode, 0x8000000000ull, 7, 2},
    {GSmart, 2645, kSmartBlue, 0x10, 0x8, 0, 0x10, 0x8, false, "lcd", 6, kNoCode, 0x40, 0, 1},
    {GSmart, 2653, kSmartBlue, 0x20000, 0x1000, 0, 0x20000, 0x1000, false, "sd", 14, kNoCode, 0x4000, 4, 2},
    {GSmart, 2482, kSmartBlue, 0x20000000, 0x20000000, 0, 0x20000000, 0x20000000, true, "tp", 37, kNoCode, 0x2000000000ull, 7, 0},
    {GSmart, 2643, kSmartBlue, 0x201000, 0x80, 0, 0x1000, 0x80, false, "pdvd", 10, 18, 0x40400, 1, 0},
    {GSmart, 1381, kSmartBlue, 0x200000, 0x200000, 0, 0, 0, false, nullptr, 16, kNoCode, 0x10000, 5, 1},
    {GSmart, 2631, kSmartBlue, 0, 0, 0x8, 0, 0, false, "enter", 44, kNoCode, 0x100000000000ull, 9, 1},
    {GSmart, 2483, kSmartBlue, 0x40000000, 0x40000000, 0, 0x40000000, 0x40000000, true, "tl", 38, kNoCode, 0x4000000000ull, 7, 1},
    {GSmart, 2642, kSmartBlue, 0x2000, 0x100, 0, 0x2000, 0x100, false, "fd", 11, kNoCode, 0x800, 2, 0},
    {GSmart, 917, kSmartBlue, 0, 0, 0x100, 0, 0, false, "vehicle", kNoCode, kNoCode, 0, 10, 0},
    {GSmart, 2673, kSmartBlue, 0, 0, 0x1, 0, 0, false, "fire", 46, kNoCode, 0x400000000000ull, 10, 1},
    {GSmart, 2674, kSmartBlue, 0, 0, 0x2, 0, 0, false, "temp_measure", 47, kNoCode, 0x800000000000ull, 10, 2},
};

using L = kvRecordTYpeWidget::Leaf;

// Order of the type keys; "nor", "md" and "manual" need only be checked.
const L kKeyOrder[] = {L::Normal, L::Motion, L::AVD, L::CD, L::FDAttr, L::FD, L::HD, L::IO, L::LPD,
                       L::Manual, L::PCC, L::PEAArea, L::PEALine, L::PIR, L::QD, L::RSD, L::SoundAlarm,
                       L::VideoTampering, L::ANR, L::Netbreak, L::TF, L::TP, L::TL, L::TM, L::Vehicle,
                       L::FireDetection, L::Measurement, L::Intrusion, L::Entrance, L::Exiting};

// Local codes after 100 (normal): before manual's 200 ...
const L kLocalBeforeManual[] = {L::Motion, L::AVD, L::CD, L::FDAttr, L::FD, L::HD, L::IO, L::LPD};
// ... and after it.
const L kLocalAfterManual[] = {L::PCC, L::PEAArea, L::PEALine, L::PIR, L::QD, L::RSD, L::SoundAlarm,
                               L::Intrusion, L::Entrance, L::Exiting, L::VideoTampering, L::Sensor,
                               L::Person, L::TF, L::TP, L::TL, L::TM, L::FireDetection, L::Measurement};

const L kSetAlarmOrder[] = {L::Motion, L::IO, L::PIR, L::ANR, L::Netbreak};
const L kSetSmartOrder[] = {L::RSD, L::SoundAlarm, L::AVD, L::CD, L::FDAttr, L::FD, L::HD, L::LPD,
                            L::PCC, L::PEAArea, L::PEALine, L::QD, L::VideoTampering,
                            L::TF, L::TP, L::TL, L::TM};

const L kTolvaSmart[] = {L::FD, L::HD, L::Person, L::AVD, L::PCC, L::PEALine, L::PEAArea, L::Vehicle};

constexpr unsigned kAlarmGroupNvr = 0x2;
constexpr unsigned kAlarmGroupIpc = 0xFFFFFFFE;
constexpr unsigned kSmartGroupNvr = 0x80;
constexpr unsigned kSmartGroupIpc = 0x783F8;
constexpr int kLocalAll = 400;
constexpr int kLeafHeight = 40;
constexpr int kAllHeight = 50;
constexpr int kRecordTypeOkText = 715;     // "Confirm"
constexpr int kRecordTypeCancelText = 148; // "Cancel"
constexpr int kPanelWidth = 240;
constexpr int kPanelHeight = 701;
constexpr int kOptionBase = 282;
constexpr int kOneLineTries = 8;
constexpr int kMostNameLines = 3;
// The height that rules out a width that cuts a word.
constexpr int kCutName = 1 << 20;

// One name of a grid column: the grid row it sits in and its label.
struct NameCell {
    int row;
    QLabel *label;
};

int labelFrame(const QLabel *label)
{
    const QMargins m = label->contentsMargins();
    return m.left() + m.right() + 2 * (label->margin() + label->frameWidth());
}

// The width below which the label cuts its longest word.
int longestWordWidth(const QLabel *label)
{
    int widest = 0;
    for (const QString &word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, label->fontMetrics().horizontalAdvance(word));
    return widest + labelFrame(label);
}

// The narrowest width at which the label shows its name on one line (a
// word-wrapped label's size hint may wrap a long name).
int oneLineWidth(const QLabel *label)
{
    int w = label->fontMetrics().horizontalAdvance(label->text()) + labelFrame(label);
    const int oneLine = label->heightForWidth(QWIDGETSIZE_MAX);
    for (int tries = 0; tries < kOneLineTries && label->heightForWidth(w) > oneLine; ++tries)
        ++w;
    return w;
}

// The narrowest widths at which the label shows its name on one, two and
// three lines.
QVector<int> lineWidths(const QLabel *label)
{
    const int oneLine = oneLineWidth(label);
    const int oneHigh = label->heightForWidth(oneLine);
    QVector<int> widths{oneLine};
    for (int extra = 1; extra < kMostNameLines; ++extra) {
        const int high = oneHigh + extra * label->fontMetrics().lineSpacing();
        int lo = longestWordWidth(label);
        int hi = widths.last();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (label->heightForWidth(mid) <= high)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (hi < widths.last())
            widths << hi;
    }
    return widths;
}

// The label width of each column, together at most budget, that makes the
// grid's rows least tall: each column tries the widths at which its names
// take one, two or three lines and an even share; what a choice leaves over
// is shared evenly.
QVector<int> nameWidths(const QVector<QVector<NameCell>> &columns, int rows, int budget)
{
    const int count = columns.size();
    int filled = 0;
    for (const QVector<NameCell> &cells : columns)
        filled += cells.isEmpty() ? 0 : 1;
    QVector<int> widths(count, 0);
    if (filled == 0 || budget <= 0)
        return widths;
    const int even = budget / filled;
    QVector<QVector<int>> candidates(count);
    // heights[c][k][i]: the height of name i of column c at candidate k.
    QVector<QVector<QVector<int>>> heights(count);
    for (int c = 0; c < count; ++c) {
        if (columns[c].isEmpty()) {
            candidates[c] = {0};
            heights[c] = {QVector<int>()};
            continue;
        }
        QVector<int> &mine = candidates[c];
        mine << even;
        for (const NameCell &cell : columns[c])
            for (int w : lineWidths(cell.label))
                if (w <= budget && !mine.contains(w))
                    mine << w;
        for (int w : mine) {
            QVector<int> h;
            for (const NameCell &cell : columns[c]) {
                const int forWidth = cell.label->heightForWidth(w);
                if (w < longestWordWidth(cell.label))
                    h << kCutName;
                else
                    h << (forWidth >= 0 ? forWidth : cell.label->sizeHint().height());
            }
            heights[c] << h;
        }
    }
    QVector<int> pick(count, 0);
    QVector<int> best;
    int bestTotal = std::numeric_limits<int>::max();
    int bestLeft = -1;
    QVector<int> rowHeight(rows);
    for (;;) {
        int sum = 0;
        for (int c = 0; c < count; ++c)
            sum += candidates[c][pick[c]];
        if (sum <= budget) {
            rowHeight.fill(0);
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < columns[c].size(); ++i) {
                    int &h = rowHeight[columns[c][i].row];
                    h = qMax(h, heights[c][pick[c]][i]);
                }
            int total = 0;
            for (int h : rowHeight)
                total += h;
            const int left = budget - sum;
            if (total < bestTotal || (total == bestTotal && left > bestLeft)) {
                bestTotal = total;
                bestLeft = left;
                best = pick;
            }
        }
        int c = 0;
        while (c < count && ++pick[c] == candidates[c].size())
            pick[c++] = 0;
        if (c == count)
            break;
    }
    if (best.isEmpty())
        return widths;
    int left = bestLeft;
    int share = filled;
    for (int c = 0; c < count; ++c) {
        if (columns[c].isEmpty())
            continue;
        const int extra = left / share--;
        widths[c] = candidates[c][best[c]] + extra;
        left -= extra;
    }
    return widths;
}
} // namespace kvctl_rectype

void RecordTypeListWidget::hideEvent(QHideEvent *event)
{
    QListWidget::hideEvent(event);
    emit listWidgetHide();
}

kvRecordTYpeWidget::kvRecordTYpeWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    using namespace kvctl_rectype;
    const KvControlEditions ed = kvControlEditions();
    setObjectName(QStringLiteral("kvRecordTYpeWidget"));
    resize(kPanelWidth, kPanelHeight);
    setFixedWidth(kPanelWidth);

    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(2);
    m_layout->setContentsMargins(0, 0, 0, 0);

    auto makeAll = [this](int text, QColor colour) {
        auto *c = new Widget_Playback_CheckBox(this);
        c->OnInitDlg(LoadStringFromID(text), colour, true);
        return c;
    };
    m_pChkALLWidget = makeAll(14, QColor(16, 170, 16));
    m_pChkALLNormalWidget = makeAll(156, QColor(0, 128, 0));
    m_pChkALLAlarmWidget = makeAll(1, QColor(237, 102, 27));
    m_pChkALLSmartWidget = makeAll(109, QColor(0, 180, 255));
    // A row is at most 35 px high by itself: the group checks' 50 px would
    // be more than their layout gives them, and they would overlap their box.
    for (Widget_Playback_CheckBox *all : {m_pChkALLNormalWidget, m_pChkALLAlarmWidget, m_pChkALLSmartWidget}) {
        all->setMinimumHeight(kAllHeight);
        all->setMaximumHeight(qMax(all->maximumHeight(), kAllHeight));
    }

    const QString boxStyle = QStringLiteral("QGroupBox {border: 1px solid #9EB2C0;}");
    m_NormalBox = new QGroupBox(this);
    m_AlarmBox = new QGroupBox(this);
    m_SmartBox = new QGroupBox(this);
    auto *normalRow = new QHBoxLayout(m_NormalBox);
    // Like the grids: the box's height is its rows' (the option panel's
    // height counts 40 px for the row).
    normalRow->setContentsMargins(0, 0, 0, 0);
    m_AlarmLayout = new QGridLayout(m_AlarmBox);
    m_SmartLayout = new QGridLayout(m_SmartBox);
    for (QGridLayout *grid : {m_AlarmLayout, m_SmartLayout}) {
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(0);
    }
    for (QGroupBox *box : {m_NormalBox, m_AlarmBox, m_SmartBox})
        box->setStyleSheet(boxStyle);

    m_leaves.resize(LeafCount);
    for (int i = 0; i < LeafCount; ++i) {
        const LeafDef &d = kLeaves[i];
        QGroupBox *box = d.group == GNormal ? m_NormalBox : d.group == GAlarm ? m_AlarmBox : m_SmartBox;
        auto *c = new Widget_Playback_CheckBox(box);
        QString text = LoadStringFromID(d.label);
        if (i == Motion && ed.tolva)
            text = LoadStringFromID(2225);
        if (i == Normal && ed.brenwick && text == QLatin1String("Normal"))
            text = QStringLiteral("Continuous");
        c->OnInitDlg(text, QColor(d.colour), false);
        if (i != Netbreak)
            c->setFixedHeight(kLeafHeight);
        // The grids share their width by the columns' stretch factors
        // (fitColumnsToNames), not by the names' one-line widths.
        if (d.group != GNormal)
            c->setSizePolicy(QSizePolicy::Ignored, c->sizePolicy().verticalPolicy());
        m_leaves[i] = c;
        if (d.group == GAlarm)
            m_AlarmLayout->addWidget(c, d.row, d.column);
        else if (d.group == GSmart)
            m_SmartLayout->addWidget(c, d.row, d.column);
    }
    m_leaves[Manual]->setMaximumWidth(kPanelWidth);
    normalRow->addWidget(m_leaves[Manual]);
    normalRow->addWidget(m_leaves[Normal]);

    m_layout->addWidget(m_pChkALLWidget);
    m_layout->addWidget(m_pChkALLNormalWidget);
    m_layout->addWidget(m_NormalBox);
    m_layout->addWidget(m_pChkALLAlarmWidget);
    m_layout->addWidget(m_AlarmBox);
    m_layout->addWidget(m_pChkALLSmartWidget);
    m_layout->addWidget(m_SmartBox);

    // The form's OK/Cancel row is not part of the panel: both buttons are
    // hidden and outside the layout, so the panel shows no buttons (the
    // option panel and the pop-up close it themselves). A click still ends
    // the hosting dialog with result 0, the choice being whatever the boxes
    // show: Cancel does not restore an earlier one.
    m_ok = new QPushButton(LoadStringFromID(kRecordTypeOkText), this);
    m_ok->setObjectName(QStringLiteral("m_pBtnOK"));
    m_cancel = new QPushButton(LoadStringFromID(kRecordTypeCancelText), this);
    m_cancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->hide();
        connect(b, &QPushButton::clicked, this, [this] { emit doneRequest(ResultConfirmed, nullptr); });
    }

    QColor bg(214, 226, 236);
    if (ed.pirrel)
        bg = QColor(119, 119, 119);
    else if (ed.dostan)
        bg = QColor(83, 83, 83);
    else if (ed.wexham)
        bg = QColor(240, 240, 240);
    else if (ed.torlin)
        bg = QColor(234, 234, 234);
    else if (ed.ulvick)
        bg = QColor(211, 229, 218);
    else if (ed.fendry)
        bg = QColor(221, 208, 231);
    else if (ed.ravolt)
        bg = QColor(242, 225, 207);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, bg);
    setPalette(pal);

    connect(m_leaves[Normal], &Widget_Playback_CheckBox::checked, this, &kvRecordTYpeWidget::UpdateNormalCheckBox);
    connect(m_leaves[Manual], &Widget_Playback_CheckBox::checked, this, &kvRecordTYpeWidget::UpdateNormalCheckBox);
    for (int i = 0; i < LeafCount; ++i) {
        if (kLeaves[i].group == GAlarm)
            connect(m_leaves[i], &Widget_Playback_CheckBox::checked, this, &kvRecordTYpeWidget::UpdateAlarmCheckBox);
        else if (kLeaves[i].group == GSmart)
            connect(m_leaves[i], &Widget_Playback_CheckBox::checked, this, &kvRecordTYpeWidget::UpdateSmartCheckBox);
    }
    connect(m_pChkALLNormalWidget, &Widget_Playback_CheckBox::checkAll, this,
            [this](bool on) { onGroupAll(m_NormalBox, on); });
    connect(m_pChkALLAlarmWidget, &Widget_Playback_CheckBox::checkAll, this,
            [this](bool on) { onGroupAll(m_AlarmBox, on); });
    connect(m_pChkALLSmartWidget, &Widget_Playback_CheckBox::checkAll, this,
            [this](bool on) { onGroupAll(m_SmartBox, on); });
    connect(m_pChkALLWidget, &Widget_Playback_CheckBox::checkAll, this, &kvRecordTYpeWidget::onOverallAll);

    m_pChkALLWidget->setChecked(true);
    emit m_pChkALLWidget->checkAll(true);
}

void kvRecordTYpeWidget::onGroupAll(QGroupBox *box, bool on)
{
    for (Widget_Playback_CheckBox *c : box->findChildren<Widget_Playback_CheckBox *>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isEnabled())
            c->setChecked(on);
    changeALLstate();
}

void kvRecordTYpeWidget::onOverallAll(bool on)
{
    for (Widget_Playback_CheckBox *all : {m_pChkALLNormalWidget, m_pChkALLAlarmWidget, m_pChkALLSmartWidget})
        all->setChecked(on);
    changeCheckstatus(on);
}

void kvRecordTYpeWidget::changeCheckstatus(bool on)
{
    for (Widget_Playback_CheckBox *c : m_leaves)
        c->setChecked(on);
}

void kvRecordTYpeWidget::updateGroup(QGroupBox *box, Widget_Playback_CheckBox *all)
{
    const auto leaves = box->findChildren<Widget_Playback_CheckBox *>(QString(), Qt::FindDirectChildrenOnly);
    int k = 0;
    for (Widget_Playback_CheckBox *c : leaves)
        if (c->isChecked())
            ++k;
    const int n = leaves.size();
    const QSignalBlocker block(all);
    if (k == n)
        all->setCheckedStatus(Qt::Checked);
    else if (k > 0)
        all->setCheckedStatus(Qt::PartiallyChecked);
    else
        all->setCheckedStatus(Qt::Unchecked);
    changeALLstate();
}

void kvRecordTYpeWidget::UpdateNormalCheckBox(bool) { updateGroup(m_NormalBox, m_pChkALLNormalWidget); }
void kvRecordTYpeWidget::UpdateAlarmCheckBox(bool) { updateGroup(m_AlarmBox, m_pChkALLAlarmWidget); }
void kvRecordTYpeWidget::UpdateSmartCheckBox(bool) { updateGroup(m_SmartBox, m_pChkALLSmartWidget); }

void kvRecordTYpeWidget::changeALLstate()
{
    const Qt::CheckState alarm = m_pChkALLAlarmWidget->checkState();
    const Qt::CheckState normal = m_pChkALLNormalWidget->checkState();
    const Qt::CheckState smart = m_pChkALLSmartWidget->checkState();
    const bool alarmHidden = m_pChkALLAlarmWidget->isHidden();
    const bool smartHidden = m_pChkALLSmartWidget->isHidden();
    Qt::CheckState result;
    if ((alarmHidden || alarm == Qt::Checked) && normal == Qt::Checked && (smartHidden || smart == Qt::Checked))
        result = Qt::Checked;
    else if (!alarmHidden && alarm != Qt::Unchecked)
        result = Qt::PartiallyChecked;
    else if (normal != Qt::Unchecked)
        result = Qt::PartiallyChecked;
    else if (smartHidden)
        result = Qt::Unchecked;
    else
        result = smart != Qt::Unchecked ? Qt::PartiallyChecked : Qt::Unchecked;
    const QSignalBlocker block(m_pChkALLWidget);
    m_pChkALLWidget->setCheckedStatus(result);
}

void kvRecordTYpeWidget::setRecordType(int mode)
{
    using namespace kvctl_rectype;
    const KvControlEditions ed = kvControlEditions();
    const int columns = m_AlarmLayout->columnCount();

    auto takeAll = [this](QGroupBox *box, QGridLayout *grid) {
        QList<L> list;
        const auto children = box->findChildren<Widget_Playback_CheckBox *>(QString(), Qt::FindDirectChildrenOnly);
        for (Widget_Playback_CheckBox *c : children) {
            grid->removeWidget(c);
            c->hide();
            c->setParent(this);
            list << L(m_leaves.indexOf(c));
        }
        return list;
    };
    QList<L> smart = takeAll(m_SmartBox, m_SmartLayout);
    QList<L> alarm = takeAll(m_AlarmBox, m_AlarmLayout);
    auto without = [](QList<L> &list, std::initializer_list<L> gone) {
        for (L g : gone)
            list.removeAll(g);
    };
    if (ed.denvar) {
        without(alarm, {L::PIR, L::Sensor});
        smart = {L::HD};
    } else if (ed.quarn) {
        without(alarm, {L::Sensor});
        without(smart, {L::Person, L::Vehicle});
    } else if (ed.tolva) {
        without(alarm, {L::IO, L::ANR, L::Netbreak});
        smart.clear();
        for (L l : kTolvaSmart)
            smart << l;
    } else {
        without(alarm, {L::Sensor});
        without(smart, {L::TF, L::TP, L::TL, L::TM, L::Person, L::Vehicle});
    }
    if (mode == 1 || mode == 2 || mode == 3)
        without(alarm, {L::ANR, L::Netbreak});
    if (mode == 2)
        smart.clear();

    auto place = [this, columns](const QList<L> &list, Widget_Playback_CheckBox *all, QGroupBox *box,
                                 QGridLayout *grid) {
        if (list.isEmpty()) {
            m_layout->removeWidget(all);
            m_layout->removeWidget(box);
            all->hide();
            box->hide();
            return;
        }
        for (int i = 0; i < list.size(); ++i) {
            Widget_Playback_CheckBox *c = m_leaves[list[i]];
            grid->addWidget(c, i / columns, i % columns);
            c->show();
        }
    };
    place(smart, m_pChkALLSmartWidget, m_SmartBox, m_SmartLayout);
    place(alarm, m_pChkALLAlarmWidget, m_AlarmBox, m_AlarmLayout);
    fitColumnsToNames();
}

bool kvRecordTYpeWidget::checked(Leaf which) const { return m_leaves[which]->isChecked(); }

bool kvRecordTYpeWidget::shownChecked(Leaf which) const
{
    return m_leaves[which]->isVisible() && m_leaves[which]->isChecked();
}

unsigned int kvRecordTYpeWidget::getRecordType(bool camera)
{
    using namespace kvctl_rectype;
    if (!kvControlEditions().denvar && m_pChkALLWidget->checkState() == Qt::Checked)
        return m_pChkALLSmartWidget->isVisible() ? kAllTypes : kAllWithoutSmart;
    auto bit = [camera](Leaf l) { return camera ? kLeaves[l].getIpc : kLeaves[l].getNvr; };
    unsigned mask = 0;
    if (checked(Normal))
        mask |= bit(Normal);
    if (checked(Motion))
        mask |= bit(Motion);
    if (m_pChkALLAlarmWidget->isVisible() && m_pChkALLAlarmWidget->isChecked())
        mask |= camera ? kAlarmGroupIpc : kAlarmGroupNvr;
    if (m_pChkALLSmartWidget->isVisible() && m_pChkALLSmartWidget->isChecked())
        mask |= camera ? kSmartGroupIpc : kSmartGroupNvr;
    if (checked(Manual))
        mask |= bit(Manual);
    for (int i = 0; i < LeafCount; ++i) {
        const L l = L(i);
        if (l == Normal || l == Motion || l == Manual)
            continue;
        if (shownChecked(l))
            mask |= bit(l);
    }
    return mask;
}

QJsonArray kvRecordTYpeWidget::getRecordExType()
{
    using namespace kvctl_rectype;
    if (!kvControlEditions().denvar && m_pChkALLWidget->checkState() == Qt::Checked)
        return QJsonArray{double(m_pChkALLSmartWidget->isVisible() ? kAllTypes : kAllWithoutSmart)};
    unsigned ex = 0;
    for (L l : {Vehicle, FireDetection, Measurement, Intrusion, Entrance, Exiting})
        if (shownChecked(l))
            ex |= kLeaves[l].ex;
    return QJsonArray{double(ex)};
}

QJsonArray kvRecordTYpeWidget::getRecordArrType()
{
    using namespace kvctl_rectype;
    if (!kvControlEditions().denvar && m_pChkALLWidget->checkState() == Qt::Checked)
        return QJsonArray{QStringLiteral("all")};
    QJsonArray keys;
    for (L l : kKeyOrder) {
        const bool plain = l == Normal || l == Motion || l == Manual;
        if (plain ? checked(l) : shownChecked(l))
            keys.append(QString::fromLatin1(kLeaves[l].key));
    }
    return keys;
}

QList<qint64> kvRecordTYpeWidget::getLocalRecordType()
{
    using namespace kvctl_rectype;
    QList<qint64> codes;
    if (!kvControlEditions().denvar && m_pChkALLWidget->checkState() == Qt::Checked)
        codes << kLocalAll;
    if (checked(Normal))
        codes << kLeaves[Normal].local1;
    auto add = [&](L l) {
        if (!shownChecked(l))
            return;
        codes << kLeaves[l].local1;
        if (kLeaves[l].local2 != kNoCode)
            codes << kLeaves[l].local2;
    };
    for (L l : kLocalBeforeManual)
        add(l);
    if (checked(Manual))
        codes << kLeaves[Manual].local1;
    for (L l : kLocalAfterManual)
        add(l);
    return codes;
}

quint64 kvRecordTYpeWidget::getLocalType()
{
    using namespace kvctl_rectype;
    quint64 mask = 0;
    for (int i = 0; i < LeafCount; ++i) {
        const L l = L(i);
        if (kLeaves[l].localBit == 0)
            continue;
        const bool plain = l == Normal || l == Manual;
        if (plain ? checked(l) : shownChecked(l))
            mask |= kLeaves[l].localBit;
    }
    return mask;
}

QList<int> kvRecordTYpeWidget::getCheckState()
{
    auto groupState = [](Widget_Playback_CheckBox *all) { return all->checkState() == Qt::Unchecked ? 0 : 2; };
    return {int(m_pChkALLWidget->checkState()), groupState(m_pChkALLNormalWidget),
            groupState(m_pChkALLAlarmWidget), groupState(m_pChkALLSmartWidget)};
}

bool kvRecordTYpeWidget::getAllIntelligentCheck() { return m_pChkALLSmartWidget->checkState() != Qt::Unchecked; }

void kvRecordTYpeWidget::setChkState(unsigned int mask, bool camera)
{
    using namespace kvctl_rectype;
    if (mask == 0 || mask == kAllTypes) {
        const bool on = mask == kAllTypes;
        m_pChkALLWidget->setChecked(on);
        emit m_pChkALLWidget->checkAll(on);
        return;
    }
    const bool quarn = kvControlEditions().quarn;
    auto setBit = [camera](L l) { return camera ? kLeaves[l].setIpc : kLeaves[l].setNvr; };
    int normalCount = 0;
    m_leaves[Normal]->setChecked(mask & 0x1);
    m_leaves[Manual]->setChecked(mask & setBit(Manual));
    normalCount = (m_leaves[Normal]->isChecked() ? 1 : 0) + (m_leaves[Manual]->isChecked() ? 1 : 0);

    auto apply = [&](L l) {
        if (kLeaves[l].setQuarnOnly && !quarn)
            return false;
        const bool on = m_leaves[l]->isVisible() && (mask & setBit(l));
        m_leaves[l]->setChecked(on);
        return on;
    };
    int alarmCount = 0;
    for (L l : kSetAlarmOrder)
        alarmCount += apply(l) ? 1 : 0;
    int smartCount = 0;
    for (L l : kSetSmartOrder)
        smartCount += apply(l) ? 1 : 0;

    auto state = [](int count, int items) {
        if (count == 0)
            return Qt::Unchecked;
        return count < items ? Qt::PartiallyChecked : Qt::Checked;
    };
    const Qt::CheckState n = normalCount == 0 ? Qt::Unchecked : normalCount == 1 ? Qt::PartiallyChecked : Qt::Checked;
    const Qt::CheckState a = state(alarmCount, m_AlarmLayout->count());
    const Qt::CheckState s = state(smartCount, m_SmartLayout->count());
    m_pChkALLNormalWidget->setCheckedStatus(n);
    m_pChkALLAlarmWidget->setCheckedStatus(a);
    m_pChkALLSmartWidget->setCheckedStatus(s);
    if (n == Qt::Checked && a == Qt::Checked && s == Qt::Checked)
        m_pChkALLWidget->setCheckedStatus(Qt::Checked);
    else if (n == Qt::Unchecked && a == Qt::Unchecked && s == Qt::Unchecked)
        m_pChkALLWidget->setCheckedStatus(Qt::Unchecked);
    else
        m_pChkALLWidget->setCheckedStatus(Qt::PartiallyChecked);
}

int kvRecordTYpeWidget::getOptionHeight()
{
    using namespace kvctl_rectype;
    const int a = m_AlarmLayout->count();
    const int s = m_SmartLayout->count();
    const int c = qMax(1, m_AlarmLayout->columnCount());
    int h = kOptionBase;
    if (a > 0)
        h += kAllHeight;
    if (s > 0)
        h += kAllHeight;
    h += kLeafHeight * ((a + c - 1) / c + (s + c - 1) / c);
    return h;
}

void kvRecordTYpeWidget::fitColumns(QGroupBox *box, QGridLayout *grid)
{
    using namespace kvctl_rectype;
    const int columns = grid->columnCount();
    QVector<QVector<NameCell>> cells(columns);
    int overhead = 0;
    for (int i = 0; i < grid->count(); ++i) {
        auto *check = qobject_cast<Widget_Playback_CheckBox *>(grid->itemAt(i)->widget());
        if (!check || check->isHidden())
            continue;
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells[column] << NameCell{row, check->label()};
        // Box, swatch, margins and spacing: what a row needs beside its name.
        overhead = qMax(overhead, check->sizeHint().width() - check->label()->sizeHint().width());
    }
    const QMargins outer = m_layout->contentsMargins();
    const QMargins inner = grid->contentsMargins();
    const int frame = box->width() - box->contentsRect().width();
    const int spacing = qMax(0, grid->horizontalSpacing());
    const int gridWidth = width() - outer.left() - outer.right() - frame - inner.left() - inner.right();
    const int budget = gridWidth - (columns - 1) * spacing - columns * overhead;
    const QVector<int> names = nameWidths(cells, grid->rowCount(), budget);
    int stretchSum = 0;
    for (int c = 0; c < columns; ++c)
        stretchSum += names[c];
    for (int c = 0; c < columns; ++c) {
        // Without room to choose, the columns share the width evenly.
        const int stretch = stretchSum == 0 ? 1 : cells[c].isEmpty() ? 0 : names[c] + overhead;
        grid->setColumnStretch(c, stretch);
    }
}

void kvRecordTYpeWidget::fitColumnsToNames()
{
    fitColumns(m_AlarmBox, m_AlarmLayout);
    fitColumns(m_SmartBox, m_SmartLayout);
}

void kvRecordTYpeWidget::resizeEvent(QResizeEvent *event)
{
    Widget_DialogBase::resizeEvent(event);
    fitColumnsToNames();
}

void kvRecordTYpeWidget::showEvent(QShowEvent *event)
{
    Widget_DialogBase::showEvent(event);
    fitColumnsToNames();
}

void kvRecordTYpeWidget::setPopup() { setWindowFlags(windowFlags() | Qt::Popup); }

void kvRecordTYpeWidget::closeEvent(QCloseEvent *event)
{
    emit pageClose();
    emit chkChange(getRecordType(false), false);
    event->accept();
}
