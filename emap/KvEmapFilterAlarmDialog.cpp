#include "KvEmapFilterAlarmDialog.h"

#include "CXmlLanguage.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const int kRowSpacing = 40;
const int kRowMarginX = 10;
const int kRowMarginY = 6;
} // namespace

KvAlarmListItem::KvAlarmListItem(const QString &text, QListWidgetItem *item, ALARM_TYPE type, QWidget *parent)
    : QWidget(parent), m_item(item), m_type(type)
{
    m_check = new QCheckBox(this);
    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(kRowSpacing);
    row->setContentsMargins(kRowMarginX, kRowMarginY, kRowMarginX, kRowMarginY);
    row->addWidget(m_check);
    row->addWidget(m_label);
    row->addStretch();
    if (m_item)
        m_item->setSizeHint(QSize(sizeHint().width(), kRowHeight));
}

void KvAlarmListItem::setChecked(bool checked) { m_check->setChecked(checked); }

bool KvAlarmListItem::getChecked() const { return m_check->isChecked(); }

QString KvAlarmListItem::getItemName() const { return m_label->text(); }

void KvAlarmListItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_check->geometry().contains(event->pos()))
        m_check->toggle();
    QWidget::mousePressEvent(event);
}

const QList<QPair<ALARM_TYPE, int>> &Dialog_emap_FilterAlarm::kinds()
{
    static const QList<QPair<ALARM_TYPE, int>> list = {
        {ALARM_TYPE(0), 2059},  {ALARM_TYPE(1), 2060},  {ALARM_TYPE(5), 2644},  {ALARM_TYPE(6), 2645},
        {ALARM_TYPE(7), 2652},  {ALARM_TYPE(8), 186},   {ALARM_TYPE(9), 2654},  {ALARM_TYPE(10), 2314},
        {ALARM_TYPE(11), 2642}, {ALARM_TYPE(12), 2646}, {ALARM_TYPE(14), 2653}, {ALARM_TYPE(16), 1381},
        {ALARM_TYPE(17), 2319}, {ALARM_TYPE(18), 2643}, {ALARM_TYPE(19), 2648}, {ALARM_TYPE(20), 2649},
        {ALARM_TYPE(21), 2650}, {ALARM_TYPE(22), 2651}, {ALARM_TYPE(23), 2655}, {ALARM_TYPE(43), 2630},
        {ALARM_TYPE(44), 2631}, {ALARM_TYPE(45), 2632}, {ALARM_TYPE(46), 2675}, {ALARM_TYPE(47), 2678},
    };
    return list;
}

Dialog_emap_FilterAlarm::Dialog_emap_FilterAlarm(const QMap<ALARM_TYPE, bool> &states, QWidget *parent)
    : Widget_DialogBase(parent)
{
    setMinimumSize(kMinWidth, kMinHeight);
    m_listWidget = new QListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("m_listWidget"));
    m_listWidget->setFocusPolicy(Qt::NoFocus);
    m_listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listWidget->setAlternatingRowColors(true);

    auto button = [this](int text) {
        auto *b = new QPushButton(LoadStringFromID(text), this);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumHeight(kButtonHeight);
        return b;
    };
    QPushButton *select = button(kSelectText);
    QPushButton *reverse = button(kReverseText);
    QPushButton *clear = button(kClearText);
    QPushButton *cancel = button(kCancelText);
    QPushButton *ok = button(kOkText);
    m_FilterEdit = new kvBaseLineEdit(this);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_FilterEdit->setPlaceholderText(LoadStringFromID(kSearchText));
    m_FilterEdit->setMinimumWidth(kSearchWidth);
    auto *search = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))), QString(), this);
    m_FilterEdit->addAction(search, QLineEdit::TrailingPosition);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(select);
    buttons->addWidget(reverse);
    buttons->addWidget(clear);
    buttons->addWidget(m_FilterEdit);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_listWidget);
    column->addLayout(buttons);

    const QString prefix = LoadStringFromID(kRowPrefixText);
    for (const auto &kind : kinds()) {
        auto *item = new QListWidgetItem(m_listWidget);
        auto *row = new KvAlarmListItem(prefix + QStringLiteral(" -- ") + LoadStringFromID(kind.second), item,
                                        kind.first, m_listWidget);
        row->setChecked(states.isEmpty() ? true : states.value(kind.first, false));
        m_listWidget->setItemWidget(item, row);
        m_rows << row;
    }

    connect(select, &QPushButton::clicked, this, &Dialog_emap_FilterAlarm::onBtnSelectRsp);
    connect(reverse, &QPushButton::clicked, this, &Dialog_emap_FilterAlarm::onBtnReverseRsp);
    connect(clear, &QPushButton::clicked, this, &Dialog_emap_FilterAlarm::onBtnClearRsp);
    connect(cancel, &QPushButton::clicked, this, &Dialog_emap_FilterAlarm::onBtnCancelRsp);
    connect(ok, &QPushButton::clicked, this, &Dialog_emap_FilterAlarm::onBtnOKRsp);
    connect(search, &QAction::triggered, this, &Dialog_emap_FilterAlarm::SearchFilter);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &Dialog_emap_FilterAlarm::SearchFilter);
}

QList<ALARM_TYPE> Dialog_emap_FilterAlarm::getAlarmList() const
{
    QList<ALARM_TYPE> out;
    for (const KvAlarmListItem *row : m_rows)
        if (row->getChecked())
            out << row->getAlarmType();
    return out;
}

QMap<ALARM_TYPE, bool> Dialog_emap_FilterAlarm::getAlarmsAndState() const
{
    QMap<ALARM_TYPE, bool> out;
    for (const KvAlarmListItem *row : m_rows)
        out.insert(row->getAlarmType(), row->getChecked());
    return out;
}

void Dialog_emap_FilterAlarm::onBtnSelectRsp()
{
    for (KvAlarmListItem *row : qAsConst(m_rows))
        row->setChecked(true);
}

void Dialog_emap_FilterAlarm::onBtnReverseRsp()
{
    for (KvAlarmListItem *row : qAsConst(m_rows))
        row->setChecked(!row->getChecked());
}

void Dialog_emap_FilterAlarm::onBtnClearRsp()
{
    for (KvAlarmListItem *row : qAsConst(m_rows))
        row->setChecked(false);
}

void Dialog_emap_FilterAlarm::onBtnCancelRsp() { emit doneRequest(ResultCancelled, nullptr); }

void Dialog_emap_FilterAlarm::onBtnOKRsp() { emit doneRequest(ResultAccepted, nullptr); }

void Dialog_emap_FilterAlarm::SearchFilter()
{
    const QString text = m_FilterEdit->text();
    for (KvAlarmListItem *row : qAsConst(m_rows))
        row->item()->setHidden(!text.isEmpty() && !row->getItemName().contains(text, Qt::CaseInsensitive));
}
