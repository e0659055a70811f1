/*
 * Implements a grid of cells that hold channels, and the cells themselves. A cell keeps a channel
 * pointer and a label; the screen keeps the cell list, the selected cell and the layout that
 * decides how many cells are shown. A drag from a bound cell carries its index in that list; the
 * receiving cell turns the index back into a cell and signals the screen, which swaps the two
 * channels. Drags from the tree are handled by the screen, which checks the live-view right before
 * it binds. Opening a group does not change the grid: the needed count is emitted, and setLayout
 * has to follow to show it.
 */
#include "KvViewScreen.h"

#include "CXmlLanguage.h"
#include "KvEquipmentModelEnv.h"
#include "KvPreviewDrag.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreenLayout.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

namespace {
constexpr int kTextEmptyCell = 1027;
constexpr int kTextCellPattern = 547;
constexpr int kTextMain = 548;
constexpr int kTextSub = 549;
constexpr int kTextMobile = 550;
constexpr int kTextNoLiveRight = 180;
constexpr int kTextOneRefused = 279;
constexpr int kTextSomeRefused = 251;
constexpr QPoint kHotSpot(20, 13);

void showMessage(const QString &text)
{
    // Without a message helper the text is dropped, so callers need no check of their own.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, false, 0, false, KvViewScreen::kMessageMs, true);
}

bool mayView(kvChannelData *channel) { return KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, channel); }

// One runner serves all cells. As a static inside the function it is built on first use, whatever
// the start-up order of other statics.
std::function<void(QDrag *)> &cellDragRunner()
{
    static std::function<void(QDrag *)> runner;
    return runner;
}
} // namespace

// An empty function brings the real drag back, because mouseMoveEvent tests the runner before it
// calls it.
void KvViewFrame::setDragRunner(std::function<void(QDrag *)> runner) { cellDragRunner() = std::move(runner); }

// ---- one cell ------------------------------------------------------------------------------------

KvViewFrame::KvViewFrame(QWidget *parent) : QFrame(parent)
{
    // A cell takes cell drags only. It ignores the tree format in dragEnterEvent, so Qt offers
    // that drag to the parent screen.
    setAcceptDrops(true);
    m_pLabInfo = new QLabel(LoadStringFromID(kTextEmptyCell), this);
    m_pLabInfo->setAlignment(Qt::AlignCenter);
    m_pLabInfo->setWordWrap(true);
    // Light text on the editor's dark frame colour.
    QPalette pal = m_pLabInfo->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_pLabInfo->setPalette(pal);
}

// Stores the pointer without taking ownership; null unbinds the cell and brings the empty text
// back. It does not look for the same channel in other cells, so keeping a channel in one cell is
// up to the caller. A second call with the same channel refreshes the label.
void KvViewFrame::setChannel(kvChannelData *channel)
{
    m_pChannel = channel;
    if (channel) {
        m_pLabInfo->clear();
        updateLabInfo(channel);
    } else {
        m_pLabInfo->setText(LoadStringFromID(kTextEmptyCell));
    }
}

void KvViewFrame::updateLabInfo(kvChannelData *channel)
{
    if (!channel)
        return;
    // A stream type outside 0 to 2 leaves this empty, and the label then shows the channel name
    // without a stream.
    QString stream;
    switch (channel->getStreamType()) {
    case 0:
        stream = LoadStringFromID(kTextMain);
        break;
    case 1:
        stream = LoadStringFromID(kTextSub);
        break;
    case 2:
        stream = LoadStringFromID(kTextMobile);
        break;
    default:
        break;
    }
    // Both values go in with one arg call, so a "%1" or "%2" inside a channel name is not taken
    // for a placeholder.
    m_pLabInfo->setText(LoadStringFromID(kTextCellPattern).arg(channel->itemName(), stream));
}

// Works only while the cell is a direct child of the screen. With another parent the result is
// null, and the cell neither starts a drag nor acts on a drop.
KvViewScreen *KvViewFrame::screen() const { return qobject_cast<KvViewScreen *>(parentWidget()); }

void KvViewFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        event->accept();
    } else {
        // Other buttons pass on to the screen, whose mouseReleaseEvent opens the menu on the right
        // button.
        event->ignore();
    }
}

void KvViewFrame::mouseMoveEvent(QMouseEvent *event)
{
    KvViewScreen *s = screen();
    // An unbound cell starts no drag, so an empty cell can be a target but not a source.
    if (!m_pChannel || !s || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    // A small shake during a click is no drag: with a start distance of 10, a move from (5,5) to
    // (9,10) gives 4 + 5 = 9 and is passed over.
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // No address travels: the payload names the cell by its index, under
    // this process's token.
    auto *data = new QMimeData;
    kvdrag::writePayload(data, QString::fromLatin1(kViewChFormat), 0, quint64(s->indexOf(this)));
    // The QDrag takes over the mime data and is itself a child of this cell.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setHotSpot(kHotSpot);
    if (cellDragRunner())
        cellDragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
}

void KvViewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Both corners belong to a QRect built from two points. In a cell 100 wide the label covers x
    // from 1 to 97, which leaves one free pixel on the left and two on the right for the border.
    m_pLabInfo->setGeometry(QRect(QPoint(1, 1), QPoint(width() - 3, height() - 3)));
}

void KvViewFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kViewChFormat))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KvViewFrame::dropEvent(QDropEvent *event)
{
    const QString format = QString::fromLatin1(kViewChFormat);
    if (!event->mimeData()->hasFormat(format)) {
        event->ignore();
        return;
    }
    // The drop counts as taken even if the payload then turns out to name no cell.
    event->accept();
    // Another program's bytes, an earlier run's or a cell index this screen
    // does not have name nothing.
    const kvdrag::Payload p = kvdrag::readPayload(event->mimeData(), format);
    KvViewScreen *s = screen();
    // The comparison is unsigned. An indexOf result of -1 travels as a huge number and fails here,
    // so the cast to int below stays within the list.
    if (!p.valid || !s || p.id >= quint64(s->cells().size()))
        return;
    KvViewFrame *from = s->cells().at(int(p.id));
    // A cell dropped on itself changes nothing.
    if (from != this)
        emit switchViewFrame(from, this);
}

// ---- the screen ----------------------------------------------------------------------------------

KvViewScreen::Editions KvViewScreen::editions()
{
    Editions e;
    e.darkFrame = kvedition::is("DARKFRAME");
    e.greyFrame = kvedition::is("GREYFRAME");
    e.blackMenuText = kvedition::is("BLACKMENUTEXT");
    return e;
}

// The dark frame wins if both flags are set. plainBorder tests the flags in the same order and
// uses the same three colours, so an unselected cell's border merges with the background; change
// the two together.
QColor KvViewScreen::frameColour()
{
    if (editions().darkFrame)
        return QColor(0, 0, 0);
    if (editions().greyFrame)
        return QColor(77, 77, 77);
    return QColor(18, 27, 35);
}

// The class selector keeps the border on the cell. A bare border rule would also reach the label
// inside it.
QString KvViewScreen::plainBorder()
{
    if (editions().darkFrame)
        return QStringLiteral(".KvViewFrame { border: 1px solid rgb(0, 0, 0); }");
    if (editions().greyFrame)
        return QStringLiteral(".KvViewFrame { border: 1px solid rgb(77, 77, 77); }");
    return QStringLiteral(".KvViewFrame { border: 1px solid rgb(18, 27, 35); }");
}

QString KvViewScreen::selectedBorder() { return QStringLiteral(".KvViewFrame { border:1px solid rgb(255,210,55); }"); }

KvViewScreen::KvViewScreen(QWidget *parent) : QFrame(parent)
{
    // Without auto fill the Window brush set below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, frameColour());
    setPalette(pal);
    setAcceptDrops(true);
    m_pMenu = new kvPopMenuWidget(this);
    if (editions().blackMenuText)
        m_pMenu->setStyleSheet(QStringLiteral("color:#000000;"));
    auto entry = [this](int textId) {
        auto *a = new KvWidgetAction(m_pMenu);
        a->setText(LoadStringFromID(textId));
        return a;
    };
    m_pUnbind = entry(542);
    m_pUnbindAll = entry(543);
    m_pMainStream = entry(544);
    m_pSubStream = entry(545);
    m_pMobileStream = entry(546);
    m_pMenu->addAction(m_pUnbind);
    m_pMenu->addAction(m_pUnbindAll);
    m_pMenu->addSeparator();
    m_pMenu->addAction(m_pMainStream);
    m_pMenu->addAction(m_pSubStream);
    for (KvWidgetAction *a : {m_pUnbind, m_pUnbindAll, m_pMainStream, m_pSubStream})
        a->setActionSize(QSize(kMenuWidth, kMenuHeight));
    connect(m_pUnbind, &QAction::triggered, this, &KvViewScreen::OnUnbindClick);
    connect(m_pUnbindAll, &QAction::triggered, this, &KvViewScreen::OnUnbindAllClick);
    connect(m_pMainStream, &QAction::triggered, this, &KvViewScreen::OnMainStreamClick);
    connect(m_pSubStream, &QAction::triggered, this, &KvViewScreen::OnSubStreamClick);
    connect(m_pMobileStream, &QAction::triggered, this, &KvViewScreen::OnMobileStreamClick);
}

// A new cell goes to the end of the list and no method here removes one, so an index stays tied to
// its cell. Drags, setChInofs and getChInfos rely on that index as the window number. The cell
// stays hidden until setLayout places it.
KvViewFrame *KvViewScreen::makeCell()
{
    auto *cell = new KvViewFrame(this);
    cell->hide();
    connect(cell, &KvViewFrame::switchViewFrame, this, &KvViewScreen::doSwitchViewFrame, Qt::UniqueConnection);
    cell->installEventFilter(this);
    m_cells.append(cell);
    return cell;
}

// Reuses the cells in reading order and creates more where the layout needs them. Going from nine
// cells to four shows cells 0 to 3; cells 4 to 8 are hidden but keep their channels. The layout is
// held by pointer and read again in getChInfos, so it must outlive its use here.
void KvViewScreen::setLayout(KvVideoScreenLayout &layout)
{
    m_pLayout = &layout;
    for (KvViewFrame *c : qAsConst(m_cells))
        c->hide();
    // A widget takes a new layout only once the old one is gone. Deleting a layout leaves the
    // widgets in it alive. The call is qualified because the parameter hides the method's name.
    delete QFrame::layout();
    auto *grid = new QGridLayout;
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    quint8 rows = 0;
    quint8 columns = 0;
    layout.dimension(rows, columns);
    int n = 0;
    if (rows > 0) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                int rowSpan = 0;
                int columnSpan = 0;
                if (layout.isCustom()) {
                    // Zero means that no cell starts at this position. In a 3 x 3 grid with a cell
                    // of size 2 at (0,0) and zeros at the three positions it covers, cell 1 lands
                    // at (0,2) and n ends at 6.
                    if (layout.getScreenValue(r, c) == 0)
                        continue;
                    rowSpan = layout.getScreenRowSize(r, c);
                    columnSpan = layout.getScreencolumnSize(r, c);
                } else {
                    const int size = layout.cellSize(quint8(r), quint8(c));
                    if (size == 0)
                        continue;
                    rowSpan = size;
                    columnSpan = size;
                }
                while (m_cells.size() < n + 1)
                    makeCell();
                grid->addWidget(m_cells[n], r, c, rowSpan, columnSpan);
                ++n;
            }
        }
    }
    QFrame::setLayout(grid);
    m_shown = n;
    for (int i = 0; i < n; ++i)
        m_cells[i]->show();
}

// Null clears the selection. The old cell gets its plain border back before the pointer moves on,
// so one cell at most is highlighted.
void KvViewScreen::setSelectedFrame(KvViewFrame *cell)
{
    if (cell && cell == m_pSelected)
        return;
    if (m_pSelected)
        m_pSelected->setStyleSheet(plainBorder());
    m_pSelected = cell;
    if (cell)
        cell->setStyleSheet(selectedBorder());
}

void KvViewScreen::openChannel(kvChannelData *channel)
{
    // There are no cells before the first setLayout, and the call then does nothing.
    if (m_cells.isEmpty() || !channel)
        return;
    if (!mayView(channel)) {
        showMessage(LoadStringFromID(kTextNoLiveRight));
        return;
    }
    // With a selection the channel moves: the cell that held it is emptied first, then the
    // selected cell takes it in place of what it had. If both are the same cell, it is emptied and
    // bound again.
    if (m_pSelected) {
        for (KvViewFrame *c : qAsConst(m_cells))
            if (c->channel() == channel) {
                c->setChannel(nullptr);
                break;
            }
        m_pSelected->setChannel(channel);
        return;
    }
    // Without a selection the first empty cell is used, and the last cell is overwritten if none
    // is empty.
    KvViewFrame *target = m_cells.last();
    for (KvViewFrame *c : qAsConst(m_cells))
        if (!c->channel()) {
            target = c;
            break;
        }
    target->setChannel(channel);
    setSelectedFrame(target);
}

// Splits the group's channels by the live-view right, reports the refused ones in one message and
// opens the others. A single refused channel is named; several share a general text.
void KvViewScreen::openGroupRequest(kvItemData *group)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!group || !model)
        return;
    QList<kvChannelData *> allowed;
    QList<kvChannelData *> refused;
    for (kvChannelData *c : model->getAllChannel(group, kvTreeModel::DeviceGroupChs))
        (mayView(c) ? allowed : refused).append(c);
    if (!refused.isEmpty()) {
        const QString head = refused.size() == 1 ? LoadStringFromID(kTextOneRefused) + refused.first()->itemName() +
                                                       QLatin1Char(' ')
                                                 : LoadStringFromID(kTextSomeRefused);
        showMessage(head + LoadStringFromID(kTextNoLiveRight));
    }
    openChannels(allowed, -1, true);
}

// Channels already bound keep their cells; the others fill the empty cells from the front. With
// cells A, empty, B, empty and the list B, C, D, E, C goes to cell 1, D to cell 3 and E to a new
// cell 4, so the count is 5. The index p need not go back, since the cells before it are full.
void KvViewScreen::openChannels(const QList<kvChannelData *> &channels, int layoutIndex, bool request)
{
    if (!channels.isEmpty() && !m_cells.isEmpty()) {
        int p = 0;
        for (kvChannelData *ch : channels) {
            bool bound = false;
            for (KvViewFrame *c : qAsConst(m_cells))
                if (c->channel() == ch) {
                    bound = true;
                    break;
                }
            if (bound)
                continue;
            while (p < m_cells.size() && m_cells[p]->channel())
                ++p;
            if (p >= m_cells.size()) {
                if (p >= kMaxCells)
                    break;
                // The new cell stays hidden until the next setLayout, which is what the request
                // below asks for.
                makeCell();
            }
            m_cells[p]->setChannel(ch);
        }
    }
    int count = 0;
    for (KvViewFrame *c : qAsConst(m_cells))
        count += c->channel() ? 1 : 0;
    // A known layout index replaces the count of bound cells by the layout's own; an unknown one
    // leaves the count as it is.
    if (layoutIndex >= 0)
        if (KvVideoScreenLayout *l = KvVideoScreenLayoutManager::instance()->getLayout(layoutIndex))
            count = l->count();
    if (request)
        emit ChangeScreenLayoutRequest(count);
}

// Needs the cells to exist, so setLayout comes first; a window outside the list is skipped. Cells
// not named in the map keep their channels.
void KvViewScreen::setChInofs(const QMap<kvChannelData *, qint64> &channelToWindow)
{
    for (auto it = channelToWindow.cbegin(); it != channelToWindow.cend(); ++it)
        if (it.value() >= 0 && it.value() < m_cells.size())
            m_cells[int(it.value())]->setChannel(it.key());
}

// Reports the windows of the current layout only. With a layout of four and channels in cells 0, 2
// and 6, the keys are 0 and 2. Entries already in the map are not cleared.
void KvViewScreen::getChInfos(QMap<qint64, ViewChInfo> &out) const
{
    const int windows = m_pLayout ? m_pLayout->count() : 0;
    for (int i = 0; i < windows && i < m_cells.size(); ++i)
        if (kvChannelData *c = m_cells[i]->channel()) {
            ViewChInfo info;
            info.chId = c->getID();
            info.stream = quint64(c->getStreamType());
            out[i] = info;
        }
}

bool KvViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        if (auto *cell = qobject_cast<KvViewFrame *>(watched))
            setSelectedFrame(cell);
    // The press goes on to the cell, which needs it as the start of a drag. Since any button
    // selects, a right click has chosen its cell before the menu opens.
    return false;
}

void KvViewScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        kvChannelData *c = m_pSelected ? m_pSelected->channel() : nullptr;
        if (c) {
            for (KvWidgetAction *a : {m_pMainStream, m_pSubStream, m_pMobileStream})
                a->setEnabled(true);
            // Any value but -1 means that the stream is forced, so main and sub cannot be chosen.
            if (KvPreviewEnv::forcedStream(c) != -1) {
                m_pMainStream->setEnabled(false);
                m_pSubStream->setEnabled(false);
            }
            // The stream in use is disabled as well; a type other than 0 or 1 counts as mobile.
            const qint64 st = c->getStreamType();
            (st == 0 ? m_pMainStream : st == 1 ? m_pSubStream : m_pMobileStream)->setEnabled(false);
        } else {
            for (KvWidgetAction *a : {m_pMainStream, m_pSubStream, m_pMobileStream})
                a->setEnabled(false);
        }
        m_pMenu->popup(mapToGlobal(event->pos()));
    }
    event->ignore();
}

void KvViewScreen::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kvdrag::kGroupTreeFormat))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KvViewScreen::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kvdrag::kGroupTreeFormat))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KvViewScreen::dropEvent(QDropEvent *event)
{
    const QString format = QString::fromLatin1(kvdrag::kGroupTreeFormat);
    if (!event->mimeData()->hasFormat(format)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const kvdrag::Payload p = kvdrag::readPayload(event->mimeData(), format);
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!p.valid || !model)
        return;
    if (p.kind == kvTree::Channel) {
        kvChannelData *channel = KvPreviewEnv::channelById(p.id);
        if (!channel || !channel->getDevice())
            return;
        // The event belongs to the whole screen, so the target cell is found from the cursor. If
        // no cell lies under it, the earlier selection stays and openChannel works with that.
        for (KvViewFrame *c : qAsConst(m_cells))
            if (c->isVisible() && c->rect().contains(c->mapFromGlobal(QCursor::pos()))) {
                setSelectedFrame(c);
                break;
            }
        openChannel(channel);
    } else if (p.kind == kvTree::Group) {
        if (kvGroupData *g = model->getGroupByGrpID(p.id)) {
            openGroupRequest(g);
            // Clearing the selection makes the next openChannel look for an empty cell instead of
            // replacing a channel of the group.
            setSelectedFrame(nullptr);
        }
    }
}

void KvViewScreen::hideEvent(QHideEvent *event)
{
    if (m_pMenu->isVisible())
        m_pMenu->hide();
    QFrame::hideEvent(event);
}

void KvViewScreen::OnUnbindClick()
{
    if (m_pSelected && m_pSelected->channel())
        m_pSelected->setChannel(nullptr);
}

void KvViewScreen::OnUnbindAllClick()
{
    // Goes through hidden cells too, not just the shown ones.
    for (KvViewFrame *c : qAsConst(m_cells))
        c->setChannel(nullptr);
}

// The stream is kept in the channel object, where getChInfos reads it later. Binding the same
// channel again just renews the label.
void KvViewScreen::setStream(qint64 stream)
{
    kvChannelData *c = m_pSelected ? m_pSelected->channel() : nullptr;
    if (!c)
        return;
    c->setStreamType(stream);
    m_pSelected->setChannel(c);
}

void KvViewScreen::OnMainStreamClick() { setStream(0); }

void KvViewScreen::OnSubStreamClick() { setStream(1); }

void KvViewScreen::OnMobileStreamClick() { setStream(2); }

void KvViewScreen::doSwitchViewFrame(KvViewFrame *from, KvViewFrame *to)
{
    // Equal channels include two empty cells, where there is nothing to swap.
    if (!from || !to || from->channel() == to->channel())
        return;
    // Both pointers are read before either cell changes. If the target was empty, the swap is a
    // plain move: the source ends up empty. The selection stays with its cell and does not follow
    // the channel.
    kvChannelData *moved = from->channel();
    kvChannelData *former = to->channel();
    to->setChannel(moved);
    from->setChannel(former);
}
