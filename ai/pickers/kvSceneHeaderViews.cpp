#include "kvSceneHeaderViews.h"

#include "CXmlLanguage.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <functional>

namespace {
constexpr int kHdrTextEnable = 75;
constexpr int kHdrTextDisable = 70;
constexpr int kHdrTextMotion = 2059;
constexpr int kHdrTextPerson = 1381;
constexpr int kHdrTextVehicle = 917;
// Room kept free right of a title for its arrow.
constexpr int kHdrArrowRoom = 25;
constexpr int kHdrArrowGap = 5;
constexpr int kHdrBaselineLift = 2;
constexpr int kHdrMenuDrop = 5;
constexpr int kHdrMinHeight = 30;

QStringList titles(std::initializer_list<int> ids)
{
    QStringList out;
    for (int id : ids)
        out << LoadStringFromID(id);
    return out;
}

void setUpHeader(QHeaderView *header)
{
    // The titles are painted here, not taken from the model: keep room for them.
    header->setMinimumHeight(kHdrMinHeight);
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Stretch);
}

kvPopMenuWidget *makeEnableMenu(QWidget *header, const std::function<void(bool)> &emitState)
{
    auto *menu = new kvPopMenuWidget(header);
    QAction *on = menu->addAction(LoadStringFromID(kHdrTextEnable));
    QAction *off = menu->addAction(LoadStringFromID(kHdrTextDisable));
    QObject::connect(on, &QAction::triggered, header, [emitState] { emitState(true); });
    QObject::connect(off, &QAction::triggered, header, [emitState] { emitState(false); });
    return menu;
}

// Paints a title, and for an arrow section the arrow right of it; returns
// the arrow's rectangle (null for other sections).
QRect paintTitle(const QHeaderView *header, QPainter *painter, const QRect &r, const QString &title, bool arrow)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRect bound = painter->fontMetrics().boundingRect(title);
    const int w = bound.width();
    const int h = bound.height();
    const int width = r.width();
    QRect arrowRect;
    if (arrow) {
        painter->drawText(QPoint(r.left() + (width - w - kHdrArrowRoom) / 2, r.bottom() - h / 2 - kHdrBaselineLift), title);
        QStyleOption opt(1, QStyleOption::SO_Default);
        opt.initFrom(header);
        arrowRect.setCoords(r.left() + (width + w - kHdrArrowRoom) / 2 + kHdrArrowGap, r.top(),
                            r.right() + 1 - (width - w - kHdrArrowRoom) / 2, r.bottom() + 1);
        opt.rect = arrowRect;
        header->style()->drawPrimitive(QStyle::PE_IndicatorSpinDown, &opt, painter, header);
    } else {
        painter->drawText(QPoint(r.left() + (width - w) / 2, r.bottom() - h / 2 - kHdrBaselineLift), title);
    }
    painter->restore();
    return arrowRect;
}

void openMenuAtArrow(QHeaderView *header, QMenu *menu, const QRect &arrow)
{
    const QPoint centre(arrow.left() + (arrow.right() - arrow.left() + 1) / 2,
                        arrow.top() + (arrow.bottom() - arrow.top() + 1) / 2 + kHdrMenuDrop);
    menu->exec(header->mapToGlobal(centre));
}

QVariant titleData(const QStringList &titles, int section, Qt::Orientation orientation, int role)
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles.at(section);
    return QVariant();
}

int pressedSection(const QHeaderView *header, const QMouseEvent *event)
{
    return header->logicalIndexAt(header->orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y());
}
} // namespace

// ---- channel table ----------------------------------------------------------

sceneChannelHeaderView::sceneChannelHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setUpHeader(this);
    m_titles = titles({751, kHdrTextEnable, 1527, 1509, 1});
    m_pEnableMenu = makeEnableMenu(this, [this](bool on) { emit changeEnableStateSig(on); });
}

QVariant sceneChannelHeaderView::headerData(int section, Qt::Orientation orientation, int role) const
{
    return titleData(m_titles, section, orientation, role);
}

void sceneChannelHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= m_titles.size())
        return;
    const bool arrow = logicalIndex == kEnableColumn;
    const QRect r = paintTitle(this, painter, rect, m_titles.at(logicalIndex), arrow);
    if (arrow)
        m_arrowRect = r;
}

void sceneChannelHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (pressedSection(this, event) == kEnableColumn && m_arrowRect.contains(event->pos()))
        openMenuAtArrow(this, m_pEnableMenu, m_arrowRect);
}

void sceneChannelHeaderView::hideEvent(QHideEvent *event)
{
    Q_UNUSED(event)
    m_pEnableMenu->hide();
}

// ---- group table ------------------------------------------------------------

sceneGroupHeaderView::sceneGroupHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setUpHeader(this);
    m_titles = titles({940, 1528, kHdrTextEnable, 1527, 264, 77, 481, 1});
    m_pEnableMenu = makeEnableMenu(this, [this](bool on) { emit changeEnableStateSig(on); });
    m_pTypeMenu = new kvPopMenuWidget(this);
    // The fixed keys go out, never the translated texts.
    const std::pair<int, const char *> types[] = {
        {kHdrTextMotion, "Motion"}, {kHdrTextPerson, "Person"}, {kHdrTextVehicle, "Vehicle"}};
    for (const auto &t : types) {
        QAction *a = m_pTypeMenu->addAction(LoadStringFromID(t.first));
        const QString key = QLatin1String(t.second);
        connect(a, &QAction::triggered, this, [this, key] { emit changeTypeSig(key); });
    }
}

QVariant sceneGroupHeaderView::headerData(int section, Qt::Orientation orientation, int role) const
{
    return titleData(m_titles, section, orientation, role);
}

void sceneGroupHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= m_titles.size())
        return;
    const bool arrow = logicalIndex == kEnableColumn || logicalIndex == kTypeColumn;
    const QRect r = paintTitle(this, painter, rect, m_titles.at(logicalIndex), arrow);
    if (logicalIndex == kEnableColumn)
        m_enableArrowRect = r;
    else if (logicalIndex == kTypeColumn)
        m_typeArrowRect = r;
}

void sceneGroupHeaderView::mousePressEvent(QMouseEvent *event)
{
    const int section = pressedSection(this, event);
    if (section == kEnableColumn && m_enableArrowRect.contains(event->pos()))
        openMenuAtArrow(this, m_pEnableMenu, m_enableArrowRect);
    else if (section == kTypeColumn && m_typeArrowRect.contains(event->pos()))
        openMenuAtArrow(this, m_pTypeMenu, m_typeArrowRect);
}

void sceneGroupHeaderView::hideEvent(QHideEvent *event)
{
    Q_UNUSED(event)
    m_pEnableMenu->hide();
    m_pTypeMenu->hide();
}
