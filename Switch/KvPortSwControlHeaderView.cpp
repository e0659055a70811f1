#include "KvPortSwControlHeaderView.h"

#include "CXmlLanguage.h"
#include "kvSwitchPortTables.h"

#include <QAction>
#include <QDebug>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <initializer_list>

namespace {
constexpr int kIdTitlePort = 1924;
constexpr int kIdTitleRate = 1930;
constexpr int kIdTitleDuplex = 1931;
constexpr int kIdTitleFlowControl = 1932;
constexpr int kIdTitlePortSwitch = 1968;
constexpr int kIdTitleLongDistance = 1913;
constexpr int kIdTitlePoe = 1941;
constexpr int kIdTitleMirroring = 2438;
constexpr int kIdTitleIsolation = 2439;
constexpr int kArrowGap = 5;
constexpr int kTitleBaselineLift = 2;
constexpr int kMenuDrop = 5;
} // namespace

KvPortSwControlHeaderView::KvPortSwControlHeaderView(int headerType, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), m_type(headerType)
{
    setStretchLastSection(true);
    setSectionResizeMode(QHeaderView::Stretch);
    m_rateChoices = kvswitchports::headerRateChoices();
    m_duplexChoices = QStringList{kvswitchports::autoText()};
    m_onOffChoices = kvswitchports::onOffChoices();

    QList<QStringList> choices;
    switch (m_type) {
    case kAttributes:
        m_titles = kvswitchports::texts({kIdTitlePort, kIdTitleRate, kIdTitleDuplex, kIdTitleFlowControl, kIdTitlePortSwitch});
        choices = {m_rateChoices, m_duplexChoices, m_onOffChoices, m_onOffChoices};
        break;
    case kLongDistance:
        m_titles = kvswitchports::texts({kIdTitlePort, kIdTitleLongDistance});
        choices = {m_onOffChoices};
        break;
    case kPoe:
        m_titles = kvswitchports::texts({kIdTitlePort, kIdTitlePoe});
        choices = {m_onOffChoices};
        break;
    case kMirroring:
        m_titles = kvswitchports::texts({kIdTitlePort, kIdTitleMirroring});
        choices = {m_onOffChoices};
        break;
    case kIsolation:
        m_titles = kvswitchports::texts({kIdTitlePort, kIdTitleIsolation});
        choices = {m_onOffChoices};
        break;
    default:
        break;
    }
    for (int m = 0; m < choices.size(); ++m) {
        auto *menu = new QMenu(this);
        for (const QString &text : choices.at(m)) {
            auto *action = new QAction(text, this);
            menu->addAction(action);
            connect(action, &QAction::triggered, this, [this, m, action]() { SelAction(m, action); },
                    Qt::UniqueConnection);
        }
        m_menus << menu;
    }
}

KvPortSwControlHeaderView::~KvPortSwControlHeaderView() = default;

void KvPortSwControlHeaderView::setPortCount(bool fewPorts)
{
    if (fewPorts)
        m_fewPorts = true;
}

QVariant KvPortSwControlHeaderView::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

void KvPortSwControlHeaderView::SelAction(int menu, QAction *action)
{
    const int column = menu + 1;
    qDebug() << "SelAction" << "CurColumn:" << column << "actionStr:" << action->text();
    emit ChangeSwStateSig(column, action->text());
}

void KvPortSwControlHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QString title = headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QRect bounds = painter->fontMetrics().boundingRect(title);
    const int tw = bounds.width();
    const int th = bounds.height();
    const int width = rect.right() - rect.left() + 1;
    painter->drawText(QPoint(rect.left() + (width - tw - kArrowSpace) / 2, rect.bottom() - th / 2 - kTitleBaselineLift),
                      title);
    painter->restore();
    if (logicalIndex == 0)
        return;
    QStyleOption option(1, QStyleOption::SO_Default);
    option.initFrom(this);
    option.rect = QRect(QPoint(rect.left() + (width + tw - kArrowSpace) / 2 + kArrowGap, rect.top()),
                        QPoint(rect.right() + 1 - (width - tw - kArrowSpace) / 2, rect.bottom() + 1));
    style()->drawPrimitive(QStyle::PE_IndicatorSpinDown, &option, painter, this);
    m_arrowRects.insert(logicalIndex, option.rect);
}

void KvPortSwControlHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->localPos().toPoint();
    const int section = logicalIndexAt(orientation() == Qt::Horizontal ? at.x() : at.y());
    if (section <= 0 || !m_arrowRects.contains(section))
        return;
    const QRect arrow = m_arrowRects.value(section);
    if (!arrow.contains(at) || m_menus.size() < section)
        return;
    QMenu *menu = m_menus.at(section - 1);
    if (m_type == kAttributes && section == 1 && !menu->actions().isEmpty())
        menu->actions().last()->setVisible(!m_fewPorts);
    const QPoint centre(arrow.left() + (arrow.right() - arrow.left() + 1) / 2,
                        arrow.top() + (arrow.bottom() - arrow.top() + 1) / 2 + kMenuDrop);
    menu->exec(mapToGlobal(centre));
}
