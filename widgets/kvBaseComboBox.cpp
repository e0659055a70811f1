#include "kvBaseComboBox.h"

#include "CXmlLanguage.h"
#include "KvControlEditions.h"
#include "Widget_Playback_CheckBox.h"
#include "kvRecordTYpeWidget.h"

#include <QLineEdit>
#include <QListWidgetItem>
#include <QStyledItemDelegate>

namespace kvctl_checkcombo {
constexpr int kTextAll = 14;
constexpr int kTextAlarm = 1;
constexpr int kTextNormal = 156;
constexpr int kTextSmart = 2028;
constexpr int kRowWidth = 180;

// Bits of each row in the two layouts, and the bits that count towards a
// fully checked row.
constexpr unsigned kNormalBits0 = 0x40001;
constexpr unsigned kNormalBits1 = 0x2001;
constexpr unsigned kAlarmBits0 = 0x41000C;
constexpr unsigned kAlarmBits1 = 0x4406;
constexpr unsigned kSmartBits0 = 0x7927270;
constexpr unsigned kSmartBits1 = 0x783F8;
constexpr unsigned kSmartCounted0 = 0x7927230; // 4,5,9,12,13,14,17,20,23,24,25,26
constexpr unsigned kSmartCounted1 = 0x1793D8;  // 3,4,6,7,8,9,12,15,16,17,18,20
constexpr unsigned kNormalClear = 0x42001;
constexpr unsigned kAlarmClear = 0x41440E;
constexpr unsigned kSmartClear = 0x797F3F8;

int bitCount(unsigned v)
{
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}
} // namespace kvctl_checkcombo

kvBaseComboBox::kvBaseComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    QLineEdit *edit = lineEdit();
    edit->setReadOnly(true);
    edit->setTextMargins(5, 3, 0, 3);
    connect(edit, &QLineEdit::textChanged, this, &kvBaseComboBox::setCursorToFirst);
}

void kvBaseComboBox::setCursorToFirst()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    if (!edit)
        edit = lineEdit();
    if (edit)
        edit->setCursorPosition(0);
}

void kvBaseComboBox::setReadAndWrite()
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    edit->setReadOnly(false);
    disconnect(edit, &QLineEdit::textChanged, this, &kvBaseComboBox::setCursorToFirst);
}

CheckComboBox::CheckComboBox(QWidget *parent) : kvBaseComboBox(parent)
{
    using namespace kvctl_checkcombo;
    if (kvControlEditions().denvar)
        m_smartCount = 1;
    m_list = new RecordTypeListWidget(this);
    struct RowDef {
        Widget_Playback_CheckBox **row;
        int text;
        QColor colour;
        int height;
        bool all;
    };
    const RowDef defs[] = {
        {&m_all, kTextAll, QColor(16, 170, 16), 35, true},
        {&m_normal, kTextNormal, QColor(0, 128, 0), 35, false},
        {&m_alarm, kTextAlarm, QColor(255, 120, 0), 35, false},
        {&m_smart, kTextSmart, QColor(0, 180, 255), 25, false},
    };
    for (const RowDef &d : defs) {
        auto *item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(kRowWidth, d.height));
        auto *row = new Widget_Playback_CheckBox(m_list);
        row->OnInitDlg(LoadStringFromID(d.text), d.colour, d.all);
        row->setChecked(true);
        m_list->setItemWidget(item, row);
        *d.row = row;
    }
    m_subRows = {m_alarm, m_smart, m_normal};
    m_list->setCurrentRow(0);
    connect(m_list, &RecordTypeListWidget::listWidgetHide, this, &CheckComboBox::hidePopup);
    setItemDelegate(new QStyledItemDelegate(this));
    setModel(m_list->model());
    setView(m_list);
    connect(m_all, &Widget_Playback_CheckBox::checkAll, this, &CheckComboBox::recvChkAll);
    for (Widget_Playback_CheckBox *row : m_subRows)
        connect(row, &Widget_Playback_CheckBox::checked, this, &CheckComboBox::recvChkOne);
}

void CheckComboBox::showEvent(QShowEvent *event)
{
    kvBaseComboBox::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    if (lineEdit())
        lineEdit()->setText(LoadStringFromID(kvctl_checkcombo::kTextAll));
}

void CheckComboBox::showPopup()
{
    if (lineEdit())
        lineEdit()->clear();
    kvBaseComboBox::showPopup();
}

void CheckComboBox::hidePopup()
{
    if (lineEdit()) {
        lineEdit()->setText(summaryText());
        lineEdit()->setReadOnly(true);
    }
    emit chkChange(m_mask);
    kvBaseComboBox::hidePopup();
}

void CheckComboBox::recvChkAll(bool checked)
{
    m_mask = checked ? kAllTypes : 0u;
    m_all->setChecked(checked);
    for (Widget_Playback_CheckBox *row : m_subRows) {
        row->setChecked(checked);
        row->update();
    }
}

void CheckComboBox::recvChkOne(bool checked)
{
    using namespace kvctl_checkcombo;
    auto *row = qobject_cast<Widget_Playback_CheckBox *>(sender());
    unsigned bits = 0;
    if (row == m_normal)
        bits = kNormalBits0;
    else if (row == m_alarm)
        bits = kAlarmBits0;
    else if (row == m_smart)
        bits = kSmartBits0;
    if (checked)
        m_mask |= bits;
    else
        m_mask &= ~bits;
    updateAllRow();
}

void CheckComboBox::updateAllRow()
{
    int full = 0;
    for (Widget_Playback_CheckBox *row : m_subRows)
        if (row->checkState() == Qt::Checked)
            ++full;
    if (full == m_subRows.size())
        m_all->setCheckedStatus(Qt::Checked);
    else if (full == 0)
        m_all->setCheckedStatus(Qt::Unchecked);
    else
        m_all->setCheckedStatus(Qt::PartiallyChecked);
}

void CheckComboBox::setRecordChk(unsigned mask, bool layout)
{
    using namespace kvctl_checkcombo;
    m_mask = mask;
    if (mask == 0 || mask == kAllTypes) {
        const bool on = mask == kAllTypes;
        m_all->setChecked(on);
        for (Widget_Playback_CheckBox *row : m_subRows)
            row->setChecked(on);
        setText(on ? LoadStringFromID(kTextAll) : QStringLiteral(" "));
        return;
    }
    const unsigned normalBits = layout ? kNormalBits1 : kNormalBits0;
    const unsigned alarmBits = layout ? kAlarmBits1 : kAlarmBits0;
    const unsigned smartBits = layout ? kSmartCounted1 : kSmartCounted0;
    auto stateFor = [](int count, int full) {
        if (count == full)
            return Qt::Checked;
        if (count > 0 && count < full)
            return Qt::PartiallyChecked;
        return Qt::Unchecked;
    };
    m_normal->setCheckedStatus(stateFor(bitCount(mask & normalBits), 2));
    m_alarm->setCheckedStatus(stateFor(bitCount(mask & alarmBits), m_alarmCount));
    m_smart->setCheckedStatus(stateFor(bitCount(mask & smartBits), m_smartCount));
    int full = 0;
    for (Widget_Playback_CheckBox *row : m_subRows)
        if (row->checkState() == Qt::Checked)
            ++full;
    if (full == 0)
        m_all->setCheckedStatus(Qt::Unchecked);
    else if (full == 3)
        m_all->setCheckedStatus(Qt::Checked);
    else
        m_all->setCheckedStatus(Qt::PartiallyChecked);
    setText(summaryText());
}

unsigned CheckComboBox::getMainRecordType(bool layout)
{
    using namespace kvctl_checkcombo;
    if (m_all->checkState() == Qt::Checked)
        return kAllTypes;
    unsigned mask = m_mask;
    if (m_normal->checkState() == Qt::Checked)
        mask = (mask & ~kNormalClear) | (layout ? kNormalBits1 : kNormalBits0);
    if (m_alarm->checkState() == Qt::Checked)
        mask = (mask & ~kAlarmClear) | (layout ? kAlarmBits1 : kAlarmBits0);
    if (m_smart->checkState() == Qt::Checked)
        mask = (mask & ~kSmartClear) | (layout ? kSmartBits1 : kSmartBits0);
    m_mask = mask;
    return mask;
}

QString CheckComboBox::summaryText() const
{
    using namespace kvctl_checkcombo;
    if (m_all->checkState() == Qt::Checked)
        return LoadStringFromID(kTextAll);
    QString text;
    if (m_alarm->isChecked())
        text += LoadStringFromID(kTextAlarm) + QStringLiteral("; ");
    if (m_normal->isChecked())
        text += LoadStringFromID(kTextNormal) + QStringLiteral("; ");
    if (m_smart->isChecked())
        text += LoadStringFromID(kTextSmart);
    return text;
}

void CheckComboBox::setText(QString text)
{
    if (!lineEdit())
        return;
    lineEdit()->setText(text);
    lineEdit()->setReadOnly(true);
}
