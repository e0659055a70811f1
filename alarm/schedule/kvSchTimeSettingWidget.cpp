/*
 * Edits the periods of one weekday and works out which days they apply to. The dialog makes one
 * row widget per period; on save it collects the ticked rows, merges and sorts them and notes
 * which weekday buttons are checked. The result stays in the dialog's own fields, and doneRequest
 * only tells how the dialog ended, so the caller reads the fields afterwards.
 */
#include "kvSchTimeSettingWidget.h"

#include "CXmlLanguage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Weekday texts have consecutive ids: day 3 loads text 1217.
constexpr int kTimeDlgWeekdayTexts = 1214;
constexpr int kTimeDlgCopyToText = 2942;
constexpr int kTimeDlgSaveText = 221;
constexpr int kTimeDlgCancelText = 28;
constexpr int kTimeDlgDays = 7;
const char kTimeDlgFormat[] = "hh:mm";
} // namespace

kvSchTimeItem::kvSchTimeItem(int index, const _KvPERIODTIME &period, bool checked, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
    , m_period(period)
    , m_checked(checked)
{
    Init();
}

void kvSchTimeItem::Init()
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(10);
    m_checkBox = new QCheckBox(this);
    m_checkBox->setChecked(m_checked);
    row->addWidget(m_checkBox);
    row->addWidget(new QLabel(LoadStringFromID(kRowText).arg(m_index + 1), this));
    m_startEdit = new QTimeEdit(m_period.startTime, this);
    m_startEdit->setMinimumWidth(75);
    m_startEdit->setDisplayFormat(QLatin1String(kTimeDlgFormat));
    row->addWidget(m_startEdit);
    row->addWidget(new QLabel(QStringLiteral("----"), this));
    m_endEdit = new QTimeEdit(m_period.endTime, this);
    m_endEdit->setMinimumWidth(75);
    m_endEdit->setDisplayFormat(QLatin1String(kTimeDlgFormat));
    row->addWidget(m_endEdit);
}

bool kvSchTimeItem::isCheck() const { return m_checkBox->isChecked(); }

_KvPERIODTIME kvSchTimeItem::getPeriod() const { return _KvPERIODTIME{m_startEdit->time(), m_endEdit->time()}; }

kvSchTimeSettingWidget::kvSchTimeSettingWidget(int day, const QList<_KvPERIODTIME> &periods, QWidget *parent)
    : Widget_DialogBase(parent)
    , m_day(day)
    , m_periods(periods)
{
    // Init creates both buttons, so it has to run before the connects below.
    Init();
    connect(m_saveBtn, &QPushButton::clicked, this, &kvSchTimeSettingWidget::SaveConfigSlot);
    connect(m_cancelBtn, &QPushButton::clicked, this, &kvSchTimeSettingWidget::CancelConfigSlot);
}

void kvSchTimeSettingWidget::Init()
{
    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (int i = 0; i < kRows; ++i) {
        // Rows past the given periods start unticked with the whole day filled in: with three
        // periods, rows 0 to 2 are ticked and rows 3 to 7 show 00:00 to 23:59.
        const bool given = i < m_periods.size();
        const _KvPERIODTIME p = given ? m_periods.at(i) : _KvPERIODTIME{QTime(0, 0), QTime(23, 59)};
        auto *item = new kvSchTimeItem(i, p, given, this);
        m_items << item;
        rows->addWidget(item);
    }
    auto *rowsBox = new QHBoxLayout;
    rowsBox->addStretch();
    rowsBox->addLayout(rows);
    rowsBox->addStretch();

    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(LoadStringFromID(kTimeDlgCopyToText), this));
    for (int d = 0; d < kTimeDlgDays; ++d) {
        auto *btn = new QPushButton(LoadStringFromID(kTimeDlgWeekdayTexts + d), this);
        btn->setCheckable(true);
        btn->setObjectName(QStringLiteral("RecordButton"));
        // The day being edited is checked and locked, so the user cannot leave it out of the save.
        if (d == m_day) {
            btn->setChecked(true);
            btn->setEnabled(false);
        }
        m_dayButtons << btn;
        daysRow->addWidget(btn);
    }

    auto *buttons = new QHBoxLayout;
    m_saveBtn = new QPushButton(LoadStringFromID(kTimeDlgSaveText), this);
    m_cancelBtn = new QPushButton(LoadStringFromID(kTimeDlgCancelText), this);
    for (QPushButton *b : {m_saveBtn, m_cancelBtn}) {
        b->setMinimumHeight(35);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    buttons->addStretch();
    buttons->addWidget(m_saveBtn);
    buttons->addStretch();
    buttons->addWidget(m_cancelBtn);
    buttons->addStretch();

    auto *all = new QVBoxLayout(this);
    all->addLayout(rowsBox);
    all->addLayout(daysRow);
    all->addLayout(buttons);
}

void kvSchTimeSettingWidget::SaveConfigSlot()
{
    m_weekdays.clear();
    for (int d = 0; d < m_dayButtons.size(); ++d) {
        if (m_dayButtons.at(d)->isChecked())
            m_weekdays << d;
    }
    // Can happen when m_day is outside 0 to 6 and no day was picked: the dialog stays open and
    // m_periods is untouched.
    if (m_weekdays.isEmpty())
        return;
    QList<_KvPERIODTIME> kept;
    for (const kvSchTimeItem *item : qAsConst(m_items)) {
        if (!item->isCheck())
            continue;
        const _KvPERIODTIME p = item->getPeriod();
        // A ticked row whose start is not before its end is dropped without a message: 08:00 to
        // 08:00 goes, and so does 22:00 to 06:00, as a period cannot cross midnight.
        if (p.startTime < p.endTime)
            kept << p;
    }
    QList<_KvPERIODTIME> joined = kvperiod::MergePeriodTime(kept);
    std::sort(joined.begin(), joined.end(), kvperiod::CompareSchSort);
    // May be empty when no ticked row was usable; the save is still accepted. Stored before the
    // signal because a receiver may read periods() at once.
    m_periods = joined;
    emit doneRequest(ResultAccepted, nullptr);
}

// Leaves m_periods and m_weekdays as they were; the result code tells the two outcomes apart.
void kvSchTimeSettingWidget::CancelConfigSlot() { emit doneRequest(ResultCancelled, nullptr); }
