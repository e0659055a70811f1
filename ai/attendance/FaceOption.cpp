#include "FaceOption.h"

#include "CXmlLanguage.h"
#include "KvDateTimeEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSpacerItem>

namespace {

constexpr int kOptionWidth = 258;
constexpr int kOptionHeight = 150;
constexpr int kOptionMaxHeight = 200;
constexpr int kBoxSpacing = 10;
constexpr int kBoxLeftMargin = 9;

QCheckBox *weekdayBox(int textId, const char *objectName, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(LoadStringFromID(textId), parent);
    box->setObjectName(QLatin1String(objectName));
    box->setChecked(checked);
    return box;
}

QHBoxLayout *boxRow(const QList<QCheckBox *> &boxes)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(kBoxSpacing);
    row->setContentsMargins(kBoxLeftMargin, 0, 0, 0);
    for (QCheckBox *b : boxes)
        row->addWidget(b);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

} // namespace

FaceOption::FaceOption(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FaceOption"));
    setWindowFlags(Qt::Popup);
    resize(kOptionWidth, kOptionHeight);
    setMaximumSize(kOptionWidth, kOptionMaxHeight);

    m_pLabStartTime = new QLabel(LoadStringFromID(753), this);
    m_pLabStartTime->setObjectName(QStringLiteral("m_pLabStartTime"));
    m_pDateStart = new KvDateTimeEdit(this);
    m_pDateStart->setObjectName(QStringLiteral("m_pDateStart"));
    m_pDateStart->setLocale(QLocale(QLocale::English));
    m_pDateStart->setonlydate(true);
    m_pLabEndTime = new QLabel(LoadStringFromID(755), this);
    m_pLabEndTime->setObjectName(QStringLiteral("m_pLabEndTime"));
    m_pDateEnd = new KvDateTimeEdit(this);
    m_pDateEnd->setObjectName(QStringLiteral("m_pDateEnd"));
    m_pDateEnd->setTime(QTime(23, 59, 59));
    m_pDateEnd->setonlydate(true); // setTime showed the time; back to the date alone
    m_pLabWorkingDay = new QLabel(LoadStringFromID(1213), this);
    m_pLabWorkingDay->setObjectName(QStringLiteral("m_pLabWorkingDay"));

    m_pCheckSun = weekdayBox(1214, "m_pCheckSun", false, this);
    m_pCheckMon = weekdayBox(1215, "m_pCheckMon", true, this);
    m_pCheckTue = weekdayBox(1216, "m_pCheckTue", true, this);
    m_pCheckWed = weekdayBox(1217, "m_pCheckWed", true, this);
    m_pCheckThu = weekdayBox(1218, "m_pCheckThu", true, this);
    m_pCheckFri = weekdayBox(1219, "m_pCheckFri", true, this);
    m_pCheckSat = weekdayBox(1220, "m_pCheckSat", false, this);

    auto *inner = new QGridLayout;
    inner->addWidget(m_pLabStartTime, 0, 0);
    inner->addWidget(m_pDateStart, 0, 1);
    inner->addWidget(m_pLabEndTime, 1, 0);
    inner->addWidget(m_pDateEnd, 1, 1);
    inner->addWidget(m_pLabWorkingDay, 2, 0);
    inner->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1);
    inner->addLayout(boxRow({m_pCheckSun, m_pCheckMon, m_pCheckTue, m_pCheckWed}), 3, 0, 1, 2);
    inner->addLayout(boxRow({m_pCheckThu, m_pCheckFri, m_pCheckSat}), 4, 0, 1, 2);
    inner->setColumnStretch(0, 1);
    inner->setColumnStretch(1, 1);
    auto *outer = new QGridLayout(this);
    outer->addLayout(inner, 0, 0);
}

bool FaceOption::judgeDate(const QDate &start, const QDate &end)
{
    // Fault change: an end 31 days after the start was taken and its last
    // day then dropped from the list unseen; such a range holds 32 dates and
    // is refused like any other too long for the table's 31 date columns.
    return start.isValid() && end.isValid() && start.year() == end.year() && end >= start &&
           start.daysTo(end) < MaxDays;
}

QList<QDate> FaceOption::sortDate(const QDate &start, const QDate &end)
{
    QList<QDate> dates;
    for (QDate d = start; d <= end && dates.size() < MaxDays; d = d.addDays(1))
        dates.append(d);
    return dates;
}

QList<QDate> FaceOption::getAllDate()
{
    const QDate start = getStartTime();
    const QDate end = getEndTime();
    if (!judgeDate(start, end))
        return {};
    return sortDate(start, end);
}

QList<int> FaceOption::getRestDays() const
{
    QList<int> rest;
    const QCheckBox *boxes[] = {m_pCheckMon, m_pCheckTue, m_pCheckWed, m_pCheckThu, m_pCheckFri, m_pCheckSat, m_pCheckSun};
    for (int i = 0; i < 7; ++i)
        if (!boxes[i]->isChecked())
            rest.append(i + 1);
    return rest;
}

QDate FaceOption::getStartTime() const { return m_pDateStart->getDateTime().date(); }

QDate FaceOption::getEndTime() const { return m_pDateEnd->getDateTime().date(); }

bool FaceOption::event(QEvent *e) { return QFrame::event(e); }

void FaceOption::closeEvent(QCloseEvent *e)
{
    e->ignore();
    hide();
}
