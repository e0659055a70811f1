/*
 * Builds a three-row form for the buzzer time, the alarm outputs and the latch time, and turns the
 * chosen texts back into plain values. The setters refill the combo boxes with a number followed
 * by the translated seconds text, and the getters strip that text again, so both sides must use
 * the same string. The outputs are edited in a separate pop-up whose toggles go straight into the
 * checked list. The caller therefore sets the values before showing the form and reads them back
 * at any time afterwards.
 */
#include "kvSceneAlarmWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvScenePopupWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace scenealarm {
constexpr int kTextOff = 70;
constexpr int kTextSeconds = 1452;
constexpr int kTextBuzzer = 957;
constexpr int kTextOutputs = 1540;
constexpr int kTextLatch = 1440;
constexpr int kTextOutputsTip = 2753;
// Choices of both combo boxes; the buzzer puts an off entry in front of them.
const char *const kTimes[] = {"10", "20", "40", "60"};

QString seconds() { return LoadStringFromID(kTextSeconds); }
} // namespace scenealarm

kvSceneAlarmWidget::kvSceneAlarmWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSceneAlarmWidget"));
    resize(257, 174);
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(10);
    m_LabBuzzer = new QLabel(this);
    m_LabBuzzer->setObjectName(QStringLiteral("m_LabBuzzer"));
    m_LabAlarmOut = new QLabel(this);
    m_LabAlarmOut->setObjectName(QStringLiteral("m_LabAlarmOut"));
    m_LabLatchTime = new QLabel(this);
    m_LabLatchTime->setObjectName(QStringLiteral("m_LabLatchTime"));
    m_CombBuzzer = new KvXPComboBox(this);
    m_CombBuzzer->setObjectName(QStringLiteral("m_CombBuzzer"));
    m_CombBuzzer->setMinimumSize(120, 35);
    m_BtnAlarmOut = new QPushButton(this);
    m_BtnAlarmOut->setObjectName(QStringLiteral("m_BtnAlarmOut"));
    m_BtnAlarmOut->setMinimumSize(35, 35);
    m_BtnAlarmOut->setMaximumSize(65, 35);
    m_CombLatchTime = new KvXPComboBox(this);
    m_CombLatchTime->setObjectName(QStringLiteral("m_CombLatchTime"));
    m_CombLatchTime->setMinimumSize(120, 35);
    // The three arrays run in parallel: index row picks the layout name, the label and the control
    // of one grid row.
    const char *boxNames[] = {"horizontalLayout", "horizontalLayout_2", "horizontalLayout_3"};
    QLabel *labels[] = {m_LabBuzzer, m_LabAlarmOut, m_LabLatchTime};
    QWidget *controls[] = {m_CombBuzzer, m_BtnAlarmOut, m_CombLatchTime};
    for (int row = 0; row < 3; ++row) {
        grid->addItem(new QSpacerItem(37, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), row, 0);
        grid->addWidget(labels[row], row, 1);
        auto *box = new QHBoxLayout;
        box->setObjectName(QString::fromLatin1(boxNames[row]));
        box->addWidget(controls[row]);
        box->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addLayout(box, row, 2);
    }
    // Connects by object name: the button named m_BtnAlarmOut finds on_m_BtnAlarmOut_clicked. The
    // names must be set before this call, and renaming either side alone breaks the click.
    QMetaObject::connectSlotsByName(this);

    setStyleSheet(QStringLiteral("kvSceneAlarmWidget QLabel{color: #000000;}"));
    m_LabBuzzer->setText(LoadStringFromID(scenealarm::kTextBuzzer));
    m_LabAlarmOut->setText(LoadStringFromID(scenealarm::kTextOutputs));
    m_LabLatchTime->setText(LoadStringFromID(scenealarm::kTextLatch));
    m_BtnAlarmOut->setToolTip(LoadStringFromID(scenealarm::kTextOutputsTip));
}

kvSceneAlarmWidget::~kvSceneAlarmWidget()
{
    // The pop-up is a top-level window: it must not outlive the widget whose
    // list it edits.
    delete m_popup.data();
}

void kvSceneAlarmWidget::setBuzzer(const QString &value)
{
    if (value.isEmpty())
        return;
    m_CombBuzzer->clear();
    m_CombBuzzer->addItem(LoadStringFromID(scenealarm::kTextOff));
    for (const char *t : scenealarm::kTimes)
        m_CombBuzzer->addItem(QString::fromLatin1(t) + scenealarm::seconds());
    // Zero is stored as a number but listed as the off text, so it needs its own case; "20"
    // becomes "20" plus the seconds text.
    const QString wanted = value == QLatin1String("0") ? LoadStringFromID(scenealarm::kTextOff) : value + scenealarm::seconds();
    // A time outside the list, such as "30", finds no entry and leaves the first one, off,
    // current.
    const int index = m_CombBuzzer->findText(wanted);
    if (index >= 0)
        m_CombBuzzer->setCurrentIndex(index);
}

QString kvSceneAlarmWidget::getBuzzer() const
{
    // The reverse of setBuzzer: the off text gives "0", other entries lose their seconds text. An
    // unfilled box gives an empty string.
    const QString text = m_CombBuzzer->currentText();
    if (!text.isEmpty() && text == LoadStringFromID(scenealarm::kTextOff))
        return QStringLiteral("0");
    return QString(text).remove(scenealarm::seconds());
}

void kvSceneAlarmWidget::setLatchTime(const QString &value)
{
    if (value.isEmpty())
        return;
    m_CombLatchTime->clear();
    for (const char *t : scenealarm::kTimes)
        m_CombLatchTime->addItem(QString::fromLatin1(t) + scenealarm::seconds());
    // There is no off entry here, so "0" matches nothing and the first time, 10 seconds, stays
    // current.
    const int index = m_CombLatchTime->findText(value + scenealarm::seconds());
    if (index >= 0)
        m_CombLatchTime->setCurrentIndex(index);
}

QString kvSceneAlarmWidget::getLatchTime() const { return QString(m_CombLatchTime->currentText()).remove(scenealarm::seconds()); }

void kvSceneAlarmWidget::setAlarmOut(const QString &name, const QStringList &all, const QStringList &checked)
{
    // Only stored here; the lists reach the pop-up at the next click, and one already open is not
    // refilled.
    m_strAlarmOutName = name;
    m_alarmOutList = all;
    m_alarmOutChecked = checked;
}

void kvSceneAlarmWidget::on_m_BtnAlarmOut_clicked()
{
    // A second click replaces the pop-up still open. The pointer is a QPointer, so it is null, and
    // the delete harmless, if the pop-up has already gone.
    delete m_popup.data();
    auto *popup = new kvScenePopupWidget(nullptr);
    m_popup = popup;
    popup->SelectAllHide();
    popup->setItems(m_strAlarmOutName, m_alarmOutList, m_alarmOutChecked);
    // Connected after the items are set, so signals sent while the list is being filled do not
    // count as the operator's toggles.
    connect(popup, &kvScenePopupWidget::sendCboxReq, this,
            [this](const QString &, const QString &name, int state) { outputToggled(name, state); });
    // The button is a direct child of this widget, so its position maps to the screen from here;
    // adding its height opens the pop-up just below it.
    popup->move(mapToGlobal(m_BtnAlarmOut->pos()) + QPoint(0, m_BtnAlarmOut->height()));
    popup->show();
}

void kvSceneAlarmWidget::outputToggled(const QString &name, int state)
{
    // Keeps each name at most once, in the order ticked; a partially checked state changes
    // nothing. The next pop-up starts from this list.
    if (state == Qt::Checked) {
        if (!m_alarmOutChecked.contains(name))
            m_alarmOutChecked << name;
    } else if (state == Qt::Unchecked) {
        m_alarmOutChecked.removeAll(name);
    }
}
