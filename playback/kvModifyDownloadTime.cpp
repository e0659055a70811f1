#include "kvModifyDownloadTime.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "Model_MsgHelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kvpb_dltime {

constexpr int kTextMessageMs = 3000;
const char *const kTimeFormat = "hh:mm:ss";

QString boundText(const QTime &t)
{
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

// An invalid time compares below every valid one.
int msOf(const QTime &t) { return t.isValid() ? t.msecsSinceStartOfDay() : -1; }

QPushButton *tableButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumSize(75, 25);
    return b;
}

} // namespace kvpb_dltime
using namespace kvpb_dltime;

kvModifyDownloadTime::kvModifyDownloadTime(const QString &startText, const QString &endText, const QTime &lowerBound,
                                           const QTime &upperBound, bool editStart, QWidget *parent)
    : Widget_DialogBase(parent), m_editStart(editStart), m_startText(startText), m_endText(endText),
      m_lower(lowerBound), m_upper(upperBound)
{
    setObjectName(QStringLiteral("kvModifyDownloadTime"));
    resize(305, 227);
    const QString lowerText = boundText(m_lower);
    const QString upperText = boundText(m_upper);
    if (m_endText.isEmpty())
        m_endText = upperText;
    m_start = QTime::fromString(m_startText, QLatin1String(kTimeFormat));
    m_end = QTime::fromString(m_endText, QLatin1String(kTimeFormat));

    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 1, 1);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);

    auto *heads = new QHBoxLayout;
    auto *startColumn = new QVBoxLayout;
    auto *startHead = new QLabel(LoadStringFromID(264), this);
    startHead->setObjectName(QStringLiteral("label_3"));
    auto *startLabel = new QLabel(m_startText, this);
    startLabel->setObjectName(QStringLiteral("label_StartTime"));
    startColumn->addWidget(startHead);
    startColumn->addWidget(startLabel);
    auto *tilde = new QLabel(QStringLiteral("~"), this);
    tilde->setObjectName(QStringLiteral("label_2"));
    auto *endColumn = new QVBoxLayout;
    auto *endHead = new QLabel(LoadStringFromID(77), this);
    endHead->setObjectName(QStringLiteral("label_4"));
    m_endLabel = new QLabel(m_endText, this);
    m_endLabel->setObjectName(QStringLiteral("label_EndTime"));
    endColumn->addWidget(endHead);
    endColumn->addWidget(m_endLabel);
    heads->addLayout(startColumn);
    heads->addStretch();
    heads->addWidget(tilde);
    heads->addStretch();
    heads->addLayout(endColumn);
    grid->addLayout(heads, 0, 0);

    auto *editRow = new QHBoxLayout;
    auto *which = new QLabel(LoadStringFromID(editStart ? 264 : 77), this);
    which->setObjectName(QStringLiteral("Timelabel"));
    which->setMinimumSize(75, 25);
    m_ptimeEdit = new QTimeEdit(this);
    m_ptimeEdit->setObjectName(QStringLiteral("m_ptimeEdit"));
    m_ptimeEdit->setMinimumSize(75, 25);
    m_ptimeEdit->setDisplayFormat(QLatin1String(kTimeFormat));
    m_range = new QLabel(this);
    m_range->setObjectName(QStringLiteral("label"));
    if (editStart) {
        m_range->setText(QStringLiteral("%1~%2").arg(lowerText, m_endText));
        SetTime(m_start);
    } else {
        m_range->setText(QStringLiteral("%1~%2").arg(m_startText, upperText));
        SetTime(m_end);
    }
    editRow->addWidget(which);
    editRow->addWidget(m_ptimeEdit);
    editRow->addWidget(m_range);
    grid->addLayout(editRow, 1, 0);

    auto *buttons = new QHBoxLayout;
    m_pOk = tableButton(QStringLiteral("Ok"), this);
    m_pCancel = tableButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_pOk);
    buttons->addStretch();
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 2, 0);
    which->setMinimumWidth(qMax(which->minimumWidth(), which->sizeHint().width()));
    m_ptimeEdit->setMinimumWidth(qMax(m_ptimeEdit->minimumWidth(), m_ptimeEdit->sizeHint().width()));
    resize(size().expandedTo(sizeHint()));

    connect(m_pOk, &QPushButton::clicked, this, &kvModifyDownloadTime::onOk);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void kvModifyDownloadTime::SetTime(const QTime &time) { m_ptimeEdit->setTime(time); }

QString kvModifyDownloadTime::getTime() const { return KvTime::toString(m_ptimeEdit->time(), QLatin1String(kTimeFormat)); }

int kvModifyDownloadTime::refusalFor(const QTime &time) const
{
    const int t = msOf(time);
    if (m_editStart) {
        if (t < msOf(m_lower))
            return kStartTooEarly;
        return t < msOf(m_end) ? 0 : kStartNotBeforeEnd;
    }
    if (t <= msOf(m_start))
        return kEndNotAfterStart;
    return t <= msOf(m_upper) ? 0 : kEndTooLate;
}

void kvModifyDownloadTime::onOk()
{
    const int refusal = refusalFor(m_ptimeEdit->time());
    if (refusal == 0) {
        emit doneRequest(ResultAccepted, nullptr);
        return;
    }
    Msg()->setMsg(LoadStringFromID(refusal), false, 0, false, kTextMessageMs, true);
}

KvPlayBackScreenShotPic::KvPlayBackScreenShotPic(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvPlayBackScreenShotPic"));
    resize(318, 420);
    setMaximumWidth(318);
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    m_pshotimage = new QLabel(this);
    m_pshotimage->setObjectName(QStringLiteral("m_pshotimage"));
    m_pshotimage->setMinimumSize(300, 300);
    column->addWidget(m_pshotimage, 1);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_btnSave = tableButton(LoadStringFromID(221), this);
    m_btnExit = tableButton(LoadStringFromID(938), this);
    row->addWidget(m_btnSave);
    row->addStretch();
    row->addWidget(m_btnExit);
    column->addLayout(row);
    connect(m_btnSave, &QPushButton::clicked, this, [this] { emit doneRequest(ResultConfirmed, nullptr); });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void KvPlayBackScreenShotPic::showshotPic(const QPixmap &picture)
{
    const QSize target = m_pshotimage->geometry().size();
    m_pshotimage->setPixmap(picture.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
