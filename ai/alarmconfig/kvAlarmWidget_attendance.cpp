// The face attendance page of the AI alarm page: the rows the device's
// Range lists, drawn from its Get values; working days, channels and groups
// as check-box families with their select-all boxes; the period mode; save.
#include "kvAlarmWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimeEdit>

#include <algorithm>

using namespace kvalarmcfg;

namespace {

constexpr int kFaTextAll = 14;
constexpr int kFaTextNoRange = 1039;
constexpr int kFaTextShown = 1236;
// The mode box is read by its text: currentModeChange, currentSubModeChange and saveFAConfig
// compare that text with these three strings, so the box's items must be loaded from the same IDs,
// in the order day, week, month that updateFAInterface uses as index 0, 1, 2.
constexpr int kFaTextDay = 909;
constexpr int kFaTextWeek = 911;
constexpr int kFaTextMonth = 912;
constexpr int kFaBoxesPerRow = 8;
const char *const kFaFamily = "kvFamily";
const char *const kFaTimeFormat = "HH:mm:ss";
// The group value the device keeps to itself: shown disabled, never toggled.
const char *const kFaReservedGroup = "3";

// Starts at 1 because a box without the family property reads as 0 in familyOf. That is how the
// code tells the per-option boxes from the select-all boxes.
enum Family { Days = 1, Channels, Groups };

int familyOf(const QObject *box) { return box->property(kFaFamily).toInt(); }

} // namespace

// Looks at direct children only, so a box must keep scrollArea_FA as its parent to be counted,
// hidden or saved. Check boxes without a family are returned too, and callers filter them with
// familyOf.
QList<QCheckBox *> kvAlarmWidget::attendanceBoxes() const
{
    return scrollArea_FA->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
}

// One source for three uses: the options drawn as boxes, the total a select-all box is measured
// against, and the values a save lets through. Changing it for one use changes the others.
QStringList kvAlarmWidget::faOptions(const char *key) const
{
    if (qstrcmp(key, "mode_month_day") == 0)
        return rangeItems(m_faRange.value(QLatin1String(key)), false);
    return rangeItems(m_faRange.value(QLatin1String(key)), true);
}

QCheckBox *kvAlarmWidget::makeFABox(const QString &text)
{
    auto *box = new QCheckBox(text, scrollArea_FA);
    box->setTristate(false);
    // Connected before the caller ticks the box, so the tick made while drawing also runs
    // attendanceBoxChanged and raises the family's counter. The caller must therefore set the
    // family property before setChecked, or the tick is not counted.
    connect(box, &QCheckBox::stateChanged, this, &kvAlarmWidget::attendanceBoxChanged);
    return box;
}

void kvAlarmWidget::OnFaceAttendanceChick()
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev)
        return;
    // Set before anything is drawn or requested, because updateFAInterface and saveFAConfig return
    // at once unless this function is the current one.
    m_funcIndex = FaceAttendance;
    changeBtnState();
    if (dev->m_supportFaceAttendance) {
        m_bRefresh = true;
        sendHttpReq(kTypeAttendanceRange);
        return;
    }
    // Without support nothing is requested. Emptying both stores drops what an earlier device left
    // and makes updateFAInterface show the hint instead of the rows.
    m_faRange.clear();
    m_faValues.clear();
    updateFAInterface();
    StackedWidget->setCurrentIndex(2);
    message(kFaTextShown, true);
}

void kvAlarmWidget::showFARowsHidden()
{
    const QList<QWidget *> rows{m_pLaEnable,   m_pBtnEnable,      m_pLaEmailTime,    m_pTeditSendEmail,
                                m_pLaOnWork,   m_pTeditOnWork,    m_pLaOffWork,      m_pTeditOffWork,
                                m_pLaMode,     m_pComBoxMode,     m_pComBoxSubMode,  m_pLaWorkingDays,
                                m_pCboxAllDays, m_pLaFAChannel,   m_pCboxAllChannel, m_pLaGroup,
                                m_pCboxAllGroup, m_pBtnFASave,    m_pLaFAResHint};
    for (QWidget *w : rows)
        w->hide();
    // The option boxes are only hidden here. With an empty Range they live on hidden until a later
    // drawing deletes them.
    for (QCheckBox *box : attendanceBoxes()) {
        if (familyOf(box) != 0)
            box->hide();
    }
}

void kvAlarmWidget::updateFAInterface()
{
    if (m_funcIndex != FaceAttendance)
        return;
    showFARowsHidden();
    if (m_faRange.isEmpty()) {
        m_pLaFAResHint->setText(LoadStringFromID(kFaTextNoRange));
        m_pLaFAResHint->show();
        m_faHintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        return;
    }
    m_pBtnFASave->show();
    // Boxes of the previous drawing must go before new ones are made, or saving would collect from
    // both sets. The select-all boxes have family 0 and stay. The loop runs over a list taken
    // beforehand, so deleting children does not disturb it.
    for (QCheckBox *box : attendanceBoxes()) {
        if (familyOf(box) != 0)
            delete box;
    }
    // A listed key that the device gave no value for is added as an empty array. saveFAConfig
    // walks only the keys in m_faValues, so without this entry the operator's ticks for that key
    // would never be stored.
    auto selectedOf = [this](const char *key) {
        const QString k = QLatin1String(key);
        if (!m_faValues.contains(k))
            m_faValues.insert(k, QVariant(QJsonArray()));
        return texts(m_faValues.value(k).toJsonArray());
    };
    for (auto it = m_faRange.constBegin(); it != m_faRange.constEnd(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("mode")) {
            const QString mode = m_faValues.value(key).toString();
            // An unknown or missing mode gives -1 and leaves the box on the item it already shows.
            const int index = mode == QLatin1String("Day") ? 0 : mode == QLatin1String("Week") ? 1
                              : mode == QLatin1String("Month") ? 2 : -1;
            if (index >= 0)
                m_pComBoxMode->setCurrentIndex(index);
            m_pLaMode->show();
            m_pComBoxMode->show();
            // Called directly because setCurrentIndex signals nothing when the index stays the
            // same, for example when two devices both use the week mode. The sub-mode box would
            // then keep the earlier device's choice.
            currentModeChange(m_pComBoxMode->currentText());
        } else if (key == QLatin1String("send_email") || key == QLatin1String("on_duty_time") ||
                   key == QLatin1String("off_duty_time")) {
            QLabel *label = key == QLatin1String("send_email") ? m_pLaEmailTime
                            : key == QLatin1String("on_duty_time") ? m_pLaOnWork : m_pLaOffWork;
            QTimeEdit *edit = key == QLatin1String("send_email") ? m_pTeditSendEmail
                              : key == QLatin1String("on_duty_time") ? m_pTeditOnWork : m_pTeditOffWork;
            label->show();
            // A missing or malformed value parses to an invalid time, and the edit then keeps the
            // time it had.
            const QTime t = QTime::fromString(m_faValues.value(key).toString(), QLatin1String(kFaTimeFormat));
            if (t.isValid())
                edit->setTime(t);
            edit->show();
        } else if (key == QLatin1String("channel")) {
            m_checkedChannels = 0;
            const QStringList selected = selectedOf("channel");
            const QStringList options = faOptions("channel");
            for (int i = options.size() - 1; i >= 0; --i) {
                QCheckBox *box = makeFABox(displayChannel(options.at(i)));
                box->setProperty(kFaFamily, Channels);
                // The cell comes from the option index, eight to a row: index 10 lands in row 1,
                // column 2. The backward loop therefore affects only the creation order, not the
                // place on the page.
                m_ChannelLayout->addWidget(box, i / kFaBoxesPerRow, i % kFaBoxesPerRow);
                if (selected.contains(options.at(i)))
                    box->setChecked(true);
            }
            m_pCboxAllChannel->setChecked(m_checkedChannels == options.size());
            m_pLaFAChannel->show();
            m_pCboxAllChannel->show();
        } else if (key == QLatin1String("group")) {
            m_checkedGroups = 0;
            const QStringList selected = selectedOf("group");
            const QStringList options = faOptions("group");
            for (int i = options.size() - 1; i >= 0; --i) {
                QCheckBox *box = makeFABox(options.at(i));
                box->setProperty(kFaFamily, Groups);
                // Each box goes in at the front, so running from the last option to the first
                // leaves them in option order, left to right.
                m_GroupLayout->insertWidget(0, box);
                if (selected.contains(options.at(i))) {
                    box->setChecked(true);
                } else if (options.at(i) == QLatin1String(kFaReservedGroup)) {
                    // The operator cannot tick this box, so it is counted as if ticked. With
                    // options 1, 2, 3 and only 1 and 2 selected the counter still reaches 3, and
                    // the select-all box can show complete.
                    ++m_checkedGroups;
                    box->setEnabled(false);
                }
            }
            // Needed even though attendanceBoxChanged updates this box on each tick: when no
            // option is selected that slot never runs, and the state of the previous drawing would
            // remain.
            m_pCboxAllGroup->setChecked(m_checkedGroups == options.size());
            m_pLaGroup->show();
            m_pCboxAllGroup->show();
        } else if (key == QLatin1String("working_days")) {
            m_checkedDays = 0;
            const QStringList selected = selectedOf("working_days");
            for (int i = 6; i >= 0; --i) {
                QCheckBox *box = makeFABox(LoadStringFromID(kWeekdayTexts[i]));
                box->setProperty(kFaFamily, Days);
                m_DaysLayout->insertWidget(0, box);
                // One index pairs a weekday's shown text with its device code, so the two tables
                // must keep the same order.
                if (selected.contains(QLatin1String(kWeekdayCodes[i])))
                    box->setChecked(true);
            }
            m_pCboxAllDays->setChecked(m_checkedDays == faOptions("working_days").size());
            m_pLaWorkingDays->show();
            m_pCboxAllDays->show();
        }
    }
    m_pLaEnable->show();
    m_pBtnEnable->show();
    // Done last, when the boxes of this drawing exist, since setFAWidgetStatus reaches only boxes
    // already made. A missing value reads as off.
    m_pBtnEnable->setBtnStatus(m_faValues.value(QStringLiteral("enable")).toBool());
}

// Keeps the family's counter in step with its boxes and lets the select-all box follow. It finds
// the box through sender(), so a direct call does nothing.
void kvAlarmWidget::attendanceBoxChanged(int state)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    const int step = state == Qt::Checked ? 1 : state == Qt::Unchecked ? -1 : 0;
    switch (familyOf(box)) {
    case Days:
        m_checkedDays += step;
        m_pCboxAllDays->setChecked(m_checkedDays == faOptions("working_days").size());
        break;
    case Channels:
        m_checkedChannels += step;
        m_pCboxAllChannel->setChecked(m_checkedChannels == faOptions("channel").size());
        break;
    case Groups:
        m_checkedGroups += step;
        m_pCboxAllGroup->setChecked(m_checkedGroups == faOptions("group").size());
        break;
    default:
        break;
    }
}

void kvAlarmWidget::selectFamily(int family, int state, int checkedOnEntry, int total)
{
    // Days: every weekday box. Channels and groups: the boxes of listed
    // options; disabled group boxes (the reserved group) are left alone.
    const QStringList options = family == Channels ? faOptions("channel")
                                : family == Groups ? faOptions("group")
                                                   : QStringList();
    for (QCheckBox *box : attendanceBoxes()) {
        if (familyOf(box) != family)
            continue;
        if (family == Channels && !options.contains(deviceChannel(box->text())))
            continue;
        if (family == Groups && (!box->isEnabled() || !options.contains(box->text())))
            continue;
        // Clearing needs a full count on entry, which separates two cases. If the operator clears
        // the select-all box, the count is still 7 of 7 and all go off. If one weekday was
        // cleared, attendanceBoxChanged has already lowered the count to 6, and the other boxes
        // keep their ticks. The count is passed by value, so it holds while the loop changes the
        // member.
        if (state == Qt::Checked)
            box->setChecked(true);
        else if (state == Qt::Unchecked && checkedOnEntry == total)
            box->setChecked(false);
    }
    update();
}

void kvAlarmWidget::OnCBoxAllDaysChick(int state) { selectFamily(Days, state, m_checkedDays, 7); }

void kvAlarmWidget::OnCBoxAllChannelChick(int state)
{
    selectFamily(Channels, state, m_checkedChannels, faOptions("channel").size());
}

void kvAlarmWidget::OnCBoxAllGroupChick(int state)
{
    selectFamily(Groups, state, m_checkedGroups, faOptions("group").size());
}

// The enable button is not in this list, so it stays usable for switching attendance back on.
void kvAlarmWidget::setFAWidgetStatus(bool status)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pTeditSendEmail), static_cast<QWidget *>(m_pTeditOnWork),
                       static_cast<QWidget *>(m_pTeditOffWork), static_cast<QWidget *>(m_pComBoxMode),
                       static_cast<QWidget *>(m_pComBoxSubMode)})
        w->setEnabled(status);
    for (QCheckBox *box : attendanceBoxes())
        box->setEnabled(box->text() == QLatin1String(kFaReservedGroup) ? false : status);
}

void kvAlarmWidget::currentModeChange(const QString &curMode)
{
    if (curMode == LoadStringFromID(kFaTextDay)) {
        m_pComBoxSubMode->hide();
    } else if (curMode == LoadStringFromID(kFaTextWeek)) {
        // Read before the box is refilled. The first item added to an empty box becomes current,
        // and currentSubModeChange would store that item over the device's weekday.
        const QString label = weekdayLabel(m_faValues.value(QStringLiteral("mode_week")).toString());
        m_pComBoxSubMode->clear();
        for (int id : kWeekdayTexts)
            m_pComBoxSubMode->addItem(LoadStringFromID(id));
        m_pComBoxSubMode->show();
        // The box is editable: pick the item, not only its text.
        m_pComBoxSubMode->setCurrentIndex(std::max(0, m_pComBoxSubMode->findText(label)));
    } else if (curMode == LoadStringFromID(kFaTextMonth)) {
        const QString day = m_faValues.value(QStringLiteral("mode_month_day")).toString();
        m_pComBoxSubMode->clear();
        m_pComBoxSubMode->addItems(faOptions("mode_month_day"));
        m_pComBoxSubMode->show();
        // A day the Range does not offer is not selected, and the box stays on the item it took
        // when filled.
        if (m_pComBoxSubMode->findText(day) >= 0)
            m_pComBoxSubMode->setCurrentIndex(m_pComBoxSubMode->findText(day));
    }
}

void kvAlarmWidget::currentSubModeChange(const QString &subMode)
{
    // Clearing the box for a refill gives an empty text, which must not overwrite the stored
    // weekday or day.
    if (subMode.isEmpty())
        return;
    const QString mode = m_pComBoxMode->currentText();
    if (mode == LoadStringFromID(kFaTextWeek))
        m_faValues.insert(QStringLiteral("mode_week"), weekdayCode(subMode));
    else if (mode == LoadStringFromID(kFaTextMonth))
        m_faValues.insert(QStringLiteral("mode_month_day"), subMode);
}

// Copies the controls into m_faValues and sends nothing itself. Only keys already present are
// written; none are added.
void kvAlarmWidget::saveFAConfig()
{
    if (m_funcIndex != FaceAttendance)
        return;
    auto collect = [this](int family, const QStringList &options) {
        // Ticked boxes count whatever their state: with attendance switched
        // off every box is disabled, and the lists must survive the save.
        // So does the reserved group "3", always disabled: when the recorder
        // had it selected it goes back selected, since the operator cannot
        // untick it and a save that dropped it would change the recorder's
        // groups behind the operator's back.
        QJsonArray out;
        for (QCheckBox *box : attendanceBoxes()) {
            if (familyOf(box) != family || !box->isChecked())
                continue;
            // A box holds only its shown text, so the device value is derived from it.
            // deviceChannel and weekdayCode must undo exactly what displayChannel and the weekday
            // texts did when the box was made.
            const QString value = family == Channels ? deviceChannel(box->text())
                                  : family == Days   ? weekdayCode(box->text())
                                                     : box->text();
            if (options.contains(value))
                out.append(value);
        }
        return out;
    };
    // A key whose row is hidden (the device's Range does not list it) keeps
    // the value the device gave. Its control shows nothing of that value: the
    // mode box holds its first mode or another device's, a time edit
    // 00:00:00 or another device's time, the boxes of a list are another
    // drawing's. Copying every control back would send those with the Set and
    // change a setting on the device that the operator never saw.
    for (auto it = m_faValues.begin(); it != m_faValues.end(); ++it) {
        // The keys mode_week and mode_month_day have no branch below because currentSubModeChange
        // stored them when the choice was made.
        const QString key = it.key();
        if (key == QLatin1String("enable")) {
            it.value() = m_pBtnEnable->getBtnStatus();
        } else if (key == QLatin1String("mode")) {
            // isHidden reports the row's own hide call. isVisible would also be false while the
            // page itself is not on screen, and the operator's entries would then be skipped.
            if (m_pComBoxMode->isHidden())
                continue;
            const QString text = m_pComBoxMode->currentText();
            it.value() = text == LoadStringFromID(kFaTextDay)    ? QStringLiteral("Day")
                         : text == LoadStringFromID(kFaTextWeek) ? QStringLiteral("Week")
                                                                  : QStringLiteral("Month");
        } else if (key == QLatin1String("send_email") || key == QLatin1String("on_duty_time") ||
                   key == QLatin1String("off_duty_time")) {
            QTimeEdit *edit = key == QLatin1String("send_email") ? m_pTeditSendEmail
                              : key == QLatin1String("on_duty_time") ? m_pTeditOnWork : m_pTeditOffWork;
            if (!edit->isHidden())
                it.value() = edit->text();
        } else if (key == QLatin1String("working_days") && !m_pCboxAllDays->isHidden()) {
            it.value() = QVariant(collect(Days, faOptions("working_days")));
        } else if (key == QLatin1String("channel") && !m_pCboxAllChannel->isHidden()) {
            it.value() = QVariant(collect(Channels, faOptions("channel")));
        } else if (key == QLatin1String("group") && !m_pCboxAllGroup->isHidden()) {
            it.value() = QVariant(collect(Groups, faOptions("group")));
        }
    }
}
