/*
 * Builds the attendance panels and person cards and gives them all to one flow layout. Supplying
 * groups or people first destroys the widgets of that kind and then creates new ones, so pointers
 * taken earlier from groupPanels() or personCards() do not outlive such a call. The duty times are
 * remembered between calls, so cards built later are given the same times as those already on
 * show.
 */
#include "kvAISceneWidgetShow.h"

#include "CXmlLanguage.h"
#include "ResFun.h"
#include "kvAISceneAttendanceWid.h"
#include "kvAISceneEnv.h"
#include "KvAttendancelayout.h"
#include "kvAttendancePicInfo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>

namespace {
constexpr int kTextTotal = 1535;
constexpr int kTextPresent = 1612;
constexpr int kTextAbsent = 1228;
constexpr int kPanelWidth = 280;
constexpr int kCountWidth = 33;

// The flags are tested in this order and the first one set decides; with none of the three set the
// text is white.
QString countColour()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.coral)
        return QStringLiteral("color:#000000;");
    if (e.jade)
        return QStringLiteral("color:#00b450;");
    if (e.graphite)
        return QStringLiteral("color:#dddddd;");
    return QStringLiteral("color:#ffffff;");
}

QLabel *iconLabel(QWidget *parent, const char *picture, int tipId)
{
    auto *l = new QLabel(parent);
    l->setMaximumWidth(40);
    l->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QLatin1String(picture), true)));
    l->setToolTip(LoadStringFromID(tipId));
    return l;
}

QLabel *countLabel(QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral(" 0 "), parent);
    l->setFixedWidth(kCountWidth);
    l->setStyleSheet(countColour());
    return l;
}
} // namespace

// The list holds 16 colours, so valid indexes run from 0 to 15. It is built on the first call and
// handed out by reference afterwards.
const QStringList &kvAIsceneAttendancedata::chipColours()
{
    static const QStringList colours{
        "rgb(0, 51, 102)",   "rgb(228, 51, 51)",  "rgb(133, 123, 255)", "rgb(204, 153, 0)",
        "rgb(153, 51, 153)", "rgb(102, 104, 0)",  "rgb(51, 102, 204)",  "rgb(102, 153, 0)",
        "rgb(255, 153, 102)", "rgb(0, 204, 102)", "rgb(51, 0, 51)",     "rgb(0, 153, 153)",
        "rgb(153, 255, 21)", "rgb(201, 103, 41)", "rgb(102, 102, 153)", "rgb(153, 102, 153)"};
    return colours;
}

kvAIsceneAttendancedata::kvAIsceneAttendancedata(QWidget *parent, QString title) : QWidget(parent), m_title(title)
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(6);
    m_chip = new QLabel(this);
    m_chip->setMaximumWidth(61);
    m_chip->setStyleSheet(countColour());
    // The panel watches the chip's events so that eventFilter can show the group title when the
    // pointer enters it.
    m_chip->installEventFilter(this);
    m_total = countLabel(this);
    m_present = countLabel(this);
    m_absent = countLabel(this);
    row->addWidget(m_chip);
    row->addWidget(iconLabel(this, "faceID/attendance_sum", kTextTotal));
    row->addWidget(m_total);
    row->addWidget(iconLabel(this, "faceID/attendance_attend", kTextPresent));
    row->addWidget(m_present);
    row->addWidget(iconLabel(this, "faceID/attendance_sbsence", kTextAbsent));
    row->addWidget(m_absent);
    setFixedWidth(kPanelWidth);
}

void kvAIsceneAttendancedata::setCurData(int total, int present, int absent, int colourIndex)
{
    m_total->setText(QString::number(total));
    m_present->setText(QString::number(present));
    m_absent->setText(QString::number(absent));
    // -1 keeps the chip as it is; so does any other negative index, which
    // names no palette entry.
    if (colourIndex < 0)
        return;
    const QStringList &colours = chipColours();
    // An index past the palette takes the last colour: 15 and 20 both give rgb(153, 102, 153). The
    // new style sheet replaces the text colour set in the constructor.
    m_chip->setStyleSheet(QStringLiteral("background-color: %1").arg(colours.value(colourIndex, colours.last())));
}

bool kvAIsceneAttendancedata::eventFilter(QObject *watched, QEvent *event)
{
    // The title appears as soon as the pointer enters, without the usual tooltip delay. Returning
    // true keeps this event from the label; other events go to the base class.
    if (watched == m_chip && event->type() == QEvent::Enter) {
        QToolTip::showText(QCursor::pos(), m_title, this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

kvAISceneWidgetShow::kvAISceneWidgetShow(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout = new KvAttendancelayout(this, -1, -1, -1);
}

void kvAISceneWidgetShow::dropAll(QList<QWidget *> &widgets)
{
    // The widget leaves the layout before it is deleted, and the caller's list is emptied
    // afterwards so that it keeps no dangling pointers.
    for (QWidget *w : widgets) {
        m_layout->removeWidget(w);
        delete w;
    }
    widgets.clear();
}

// Null entries are skipped, so a panel's position in m_groups can be lower than its group's
// position in the argument.
void kvAISceneWidgetShow::AddGroupData(QList<AttendanceStruct *> groups)
{
    dropAll(m_groups);
    for (AttendanceStruct *g : groups) {
        if (!g)
            continue;
        auto *panel = new kvAIsceneAttendancedata(this, g->name);
        panel->setCurData(g->total, g->present, g->absent, g->colourIndex);
        m_groups << panel;
        m_layout->addWidget(panel);
    }
}

void kvAISceneWidgetShow::AddImagePic(QList<AttendancePicInfo *> people)
{
    dropAll(m_cards);
    for (AttendancePicInfo *p : people) {
        if (!p)
            continue;
        auto *card = new kvAISceneAttendanceWid(this);
        card->setcurInfo(p, 0);
        // Uses the times from the last curdutyTimeChange; before the first such call both are null
        // QTimes.
        card->setcurStatus(m_onDuty, m_offDuty);
        m_cards << card;
        m_layout->addWidget(card);
    }
}

void kvAISceneWidgetShow::curdutyTimeChange(QTime onDuty, QTime offDuty)
{
    m_onDuty = onDuty;
    m_offDuty = offDuty;
    // The cast holds because AddImagePic alone fills m_cards, and it puts nothing but
    // kvAISceneAttendanceWid objects there.
    for (QWidget *w : m_cards)
        static_cast<kvAISceneAttendanceWid *>(w)->setcurStatus(onDuty, offDuty);
}

// The duty times survive the clearing, so cards added afterwards still receive them.
void kvAISceneWidgetShow::clearRayout()
{
    dropAll(m_groups);
    dropAll(m_cards);
}
