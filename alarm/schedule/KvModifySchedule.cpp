#include "KvModifySchedule.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAlarmScheduleBoard.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvScheduleModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace {
constexpr int kInputText = 2458;
constexpr int kSelectAllText = 227;
constexpr int kReverseText = 1025;
constexpr int kClearAllText = 1265;
constexpr int kModifyOkText = 715;
constexpr int kModifyCancelText = 28;
constexpr int kNameText = 2453;
constexpr int kArmTip = 919;
constexpr int kClearTip = 969;
constexpr int kStartText = 264;
constexpr int kEndText = 77;
constexpr int kSundayText = 526;
constexpr int kModifyMessageMs = 3000;

QPushButton *tableButton(int textId, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    return b;
}

QFrame *line(QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// Runs the time dialog; true with the two times when it was confirmed.
bool askTimes(QWidget *parent, QTime &start, QTime &end)
{
    auto *content = new Widget_SchduleTime;
    std::unique_ptr<Dialog_Base> dialog(
        new Dialog_Base(content, LoadStringFromID(KvModifySchedule::kTitleText), parent, true, 0));
    if (kvwidgets::runDialog(dialog.get()) != ResultConfirmed)
        return false;
    content->getTime(start, end);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------

KvAlarmScheduleFrame::KvAlarmScheduleFrame(QWidget *parent)
    : QFrame(parent)
{
    Init();
    CreateConncetion();
}

void KvAlarmScheduleFrame::Init()
{
    m_dayLabel = new QLabel(this);
    m_dayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_board = new KvAlarmScheduleBoard(this);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(9, 0, 9, 0);
    top->addWidget(m_dayLabel);
    top->addWidget(m_board, 1);

    m_periods = new QLabel(this);
    m_btnInput = tableButton(kInputText, this);
    m_btnSelectAll = tableButton(kSelectAllText, this);
    m_btnReverse = tableButton(kReverseText, this);
    m_btnClearAll = tableButton(kClearAllText, this);
    auto *second = new QHBoxLayout;
    second->setContentsMargins(9, 0, 9, 0);
    second->addSpacing(40);
    second->addWidget(m_periods);
    second->addStretch();
    for (QPushButton *b : {m_btnInput, m_btnSelectAll, m_btnReverse, m_btnClearAll})
        second->addWidget(b);
    m_btnInput->hide();

    auto *all = new QVBoxLayout(this);
    all->setSpacing(3);
    all->setContentsMargins(0, 0, 0, 0);
    all->addLayout(top);
    all->addLayout(second);
}

void KvAlarmScheduleFrame::CreateConncetion()
{
    connect(m_btnSelectAll, &QPushButton::clicked, this, &KvAlarmScheduleFrame::SelectAll);
    connect(m_btnReverse, &QPushButton::clicked, this, &KvAlarmScheduleFrame::Reverse);
    connect(m_btnClearAll, &QPushButton::clicked, this, &KvAlarmScheduleFrame::ClearAll);
    connect(m_btnInput, &QPushButton::clicked, this, &KvAlarmScheduleFrame::onInputClicked);
    connect(m_board, &KvAlarmScheduleBoard::changeTime, this,
            [this](const QMap<QString, QString> &periods) { m_periods->setText(periodsText(periods)); },
            Qt::DirectConnection);
}

QString KvAlarmScheduleFrame::periodsText(const QMap<QString, QString> &periods)
{
    QString text;
    for (auto it = periods.cbegin(); it != periods.cend(); ++it)
        text += it.key() + QLatin1Char('-') + it.value() + QStringLiteral(", ");
    text.chop(2);
    if (text.size() > kPeriodsTextMax)
        text = text.left(kPeriodsTextMax) + QStringLiteral("...");
    return text;
}

void KvAlarmScheduleFrame::onInputClicked()
{
    QTime start;
    QTime end;
    if (askTimes(this, start, end))
        Input(start, end);
}

void KvAlarmScheduleFrame::setDate(const QString &day) { m_dayLabel->setText(day); }
void KvAlarmScheduleFrame::setSelState(bool arm) { m_board->setSelection(arm ? 1 : 0); }
void KvAlarmScheduleFrame::setData(const quint8 *day)
{
    if (day)
        std::memcpy(m_board->getData(), day, KvAlarmScheduleBoard::kSlots);
}
quint8 *KvAlarmScheduleFrame::getData() { return m_board->getData(); }
void KvAlarmScheduleFrame::SelectAll() { m_board->SelectAll(); }
void KvAlarmScheduleFrame::Reverse() { m_board->Reverse(); }
void KvAlarmScheduleFrame::ClearAll() { m_board->ClearAll(); }
void KvAlarmScheduleFrame::Input(const QTime &startTime, const QTime &endTime) { m_board->Input(startTime, endTime); }

// ---------------------------------------------------------------------------

Widget_SchduleTime::Widget_SchduleTime(QWidget *parent)
    : Widget_DialogBase(parent)
{
    Init();
}

void Widget_SchduleTime::Init()
{
    auto makeEdit = [this](const QTime &t) {
        auto *e = new QTimeEdit(t, this);
        e->setDisplayFormat(QStringLiteral("hh:mm"));
        e->setMinimumSize(200, 35);
        return e;
    };
    m_labStart = new QLabel(LoadStringFromID(kStartText), this);
    m_labEnd = new QLabel(LoadStringFromID(kEndText), this);
    m_startEdit = makeEdit(QTime(0, 0));
    m_endEdit = makeEdit(QTime(23, 59));
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_labStart);
    startRow->addWidget(m_startEdit);
    auto *endRow = new QHBoxLayout;
    endRow->addWidget(m_labEnd);
    endRow->addWidget(m_endEdit);
    m_btnOK = tableButton(kModifyOkText, this);
    m_btnCancel = tableButton(kModifyCancelText, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    for (QPushButton *b : {m_btnOK, m_btnCancel})
        b->setMinimumSize(70, 30);
    auto *all = new QVBoxLayout(this);
    all->setSpacing(9);
    all->addLayout(startRow);
    all->addLayout(endRow);
    all->addLayout(buttons);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { emit doneRequest(ResultConfirmed, this); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, this); });
}

void Widget_SchduleTime::getTime(QTime &start, QTime &end) const
{
    start = m_startEdit->time();
    end = m_endEdit->time();
}

// ---------------------------------------------------------------------------

KvModifySchedule::KvModifySchedule(QWidget *parent, bool, const QString &name)
    : Widget_DialogBase(parent)
    , m_openingName(name)
    , m_plan(new quint8[kBytes])
{
    std::memset(m_plan, 0, kBytes);
    if (KvScheduleModel *model = Model_ServiceLocator::getAlarmScheduleModel()) {
        for (const ScheduleInfo *info : model->schedules())
            m_names << info->name;
    }
    Init();
    m_pEditName->setText(name);
    CreateConnection();
}

KvModifySchedule::~KvModifySchedule() { delete[] m_plan; }

void KvModifySchedule::Init()
{
    auto *all = new QVBoxLayout(this);
    all->setSpacing(3);

    auto *top = new QHBoxLayout;
    top->setSizeConstraint(QLayout::SetMinimumSize);
    top->setContentsMargins(9, 0, 9, 0);
    top->addWidget(new QLabel(LoadStringFromID(kNameText), this));
    m_pEditName = new kvBaseLineEdit(this);
    m_pEditName->setFixedWidth(200);
    m_pEditName->setMaxLength(kNameMaxLength);
    top->addWidget(m_pEditName);
    top->addStretch();
    m_btnAdd = new KvClientSvgPushBtn(this);
    m_btnClear = new KvClientSvgPushBtn(this);
    m_btnAdd->setObjectName(QStringLiteral("m_btnAdd"));
    m_btnClear->setObjectName(QStringLiteral("m_btnClear"));
    m_btnAdd->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("preview/CtrBar_color")), QString(), 4, 2);
    m_btnClear->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("preview/schClear")), QString(), 4, 2);
    m_btnAdd->setToolTip(LoadStringFromID(kArmTip));
    m_btnClear->setToolTip(LoadStringFromID(kClearTip));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (KvClientSvgPushBtn *b : {m_btnAdd, m_btnClear}) {
        b->setCheckable(true);
        m_group->addButton(b);
        top->addWidget(b);
    }
    m_btnAdd->setChecked(true);
    m_btnInput = tableButton(kInputText, this);
    m_btnSelectAll = tableButton(kSelectAllText, this);
    m_btnReverse = tableButton(kReverseText, this);
    m_btnClearAll = tableButton(kClearAllText, this);
    for (QPushButton *b : {m_btnInput, m_btnSelectAll, m_btnReverse, m_btnClearAll})
        top->addWidget(b);
    m_btnInput->hide();
    all->addLayout(top);
    all->addWidget(line(this));

    for (int d = 0; d < kDays; ++d) {
        auto *row = new KvAlarmScheduleFrame(this);
        row->setFrameShape(QFrame::StyledPanel);
        row->setFrameShadow(QFrame::Raised);
        row->setDate(LoadStringFromID(kSundayText + d));
        m_rows << row;
        all->addWidget(row);
        all->addWidget(line(this));
    }

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(9, 0, 9, 0);
    m_btnOK = tableButton(kModifyOkText, this);
    m_btnCancel = tableButton(kModifyCancelText, this);
    bottom->addStretch();
    bottom->addWidget(m_btnOK);
    bottom->addStretch();
    bottom->addWidget(m_btnCancel);
    bottom->addStretch();
    for (QPushButton *b : {m_btnOK, m_btnCancel}) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumSize(70, 35);
    }
    all->addLayout(bottom);
    resize(846, 711);
}

void KvModifySchedule::CreateConnection()
{
    connect(m_btnAdd, &QAbstractButton::clicked, this, &KvModifySchedule::onBtnSelOrClearRsp);
    connect(m_btnClear, &QAbstractButton::clicked, this, &KvModifySchedule::onBtnSelOrClearRsp);
    connect(m_btnInput, &QPushButton::clicked, this, &KvModifySchedule::onBtnInputRsp);
    connect(m_btnSelectAll, &QPushButton::clicked, this, &KvModifySchedule::onBtnSelectAllRsp);
    connect(m_btnReverse, &QPushButton::clicked, this, &KvModifySchedule::onBtnReverseRsp);
    connect(m_btnClearAll, &QPushButton::clicked, this, &KvModifySchedule::onBtnClearAllRsp);
    connect(m_btnOK, &QPushButton::clicked, this, &KvModifySchedule::onBtnSaveRsp);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, this); });
}

QString KvModifySchedule::getName() const { return m_pEditName->text(); }

void KvModifySchedule::setData(const quint8 *plan)
{
    if (!plan)
        return;
    for (int d = 0; d < kDays; ++d)
        m_rows.at(d)->setData(plan + d * KvAlarmScheduleBoard::kSlots);
}

quint8 *KvModifySchedule::getData()
{
    for (int d = 0; d < kDays; ++d)
        std::memcpy(m_plan + d * KvAlarmScheduleBoard::kSlots, m_rows.at(d)->getData(), KvAlarmScheduleBoard::kSlots);
    return m_plan;
}

void KvModifySchedule::onBtnSelOrClearRsp()
{
    bool arm = true;
    if (sender() == m_btnClear) {
        m_btnClear->setChecked(true);
        m_btnAdd->setChecked(false);
        arm = false;
    } else if (sender() == m_btnAdd) {
        m_btnAdd->setChecked(true);
        m_btnClear->setChecked(false);
    }
    for (KvAlarmScheduleFrame *row : qAsConst(m_rows))
        row->setSelState(arm);
}

void KvModifySchedule::onBtnInputRsp()
{
    QTime start;
    QTime end;
    if (!askTimes(this, start, end))
        return;
    for (KvAlarmScheduleFrame *row : qAsConst(m_rows))
        row->Input(start, end);
}

void KvModifySchedule::onBtnSelectAllRsp()
{
    for (KvAlarmScheduleFrame *row : qAsConst(m_rows))
        row->SelectAll();
}

void KvModifySchedule::onBtnReverseRsp()
{
    for (KvAlarmScheduleFrame *row : qAsConst(m_rows))
        row->Reverse();
}

void KvModifySchedule::onBtnClearAllRsp()
{
    for (KvAlarmScheduleFrame *row : qAsConst(m_rows))
        row->ClearAll();
}

void KvModifySchedule::onBtnSaveRsp()
{
    const QString name = m_pEditName->text();
    if (name.isEmpty()) {
        m_pEditName->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_pEditName->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kNameEmptyText), m_pEditName);
        return;
    }
    for (const QString &other : qAsConst(m_names)) {
        if (other == m_openingName)
            continue;
        if (other == name) {
            Msg()->setMsg(LoadStringFromID(kNameTakenText), false, 0, false, kModifyMessageMs, true);
            return;
        }
    }
    emit doneRequest(ResultConfirmed, this);
}
