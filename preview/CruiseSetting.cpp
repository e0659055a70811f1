/*
 * Lets the user edit cruise plans in a list on the left and the tasks of the current plan as tiles
 * on the right. A change of the current row runs through CruiseSetting to KvCruisePlanWidget,
 * which drops its tiles and builds those of the new plan. Rows and tiles are widgets mapped to
 * their plan or view record, so a click finds its record through the widget. New names and tasks
 * are entered in dialogs and kept only if the store accepts them. While a plan runs, renaming or
 * deleting it and changing its tasks are refused with a message.
 */
#include "CruiseSetting.h"

#include "AddCruiseTaskDialog.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvCruisePlans.h"
#include "KvEquipmentModelEnv.h"
#include "KvDialogRunner.h"
#include "KvFlowlayout.h"
#include "KvPreview.h"
#include "KvViewTable.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kCruiseMsgMs = 3000;
constexpr int kTextRunning = 1195;
constexpr int kTileWidth = 165;
constexpr int kTileHeight = 127;
// The Shown and Cut numbers of a pair differ by 3, the length of the dots that cut() adds: 19 + 3
// = 22 for plans, 9 + 3 = 12 for tasks. Change them together.
constexpr int kPlanNameShown = 22;
constexpr int kPlanNameCut = 19;
constexpr int kTaskNameShown = 12;
constexpr int kTaskNameCut = 9;
constexpr int kLeftMinWidth = 280;
constexpr int kNewTaskDwellSec = 10;
// Titles of the name dialog of a new cruise plan (the other wording in the
// edition that says "new" where the others say "add"). The view texts
// ("Add view", "New view") name the saved views, not a plan.
constexpr int kTitleAddPlan = 3537;
constexpr int kTitleNewPlan = 3538;
// "The name can hold at most %1 letters."
constexpr int kTextNameLetters = 4550;

// Without a message helper the text is dropped silently, and callers go on to refuse the action
// all the same.
void cruiseMessage(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), false, 0, false, kCruiseMsgMs, true);
}

// Shown shortened, a name keeps whole letters.
QString cut(const QString &name, int whole, int kept)
{
    // With 22 and 19, a name of size 22 stays as it is, while one of 23 is fitted to 19 and gets
    // the dots. Both callers put the full name in a tool tip, so nothing is lost to the user.
    return name.size() > whole ? kvLineEdit::fitted(name, kept, 0) + QStringLiteral("...") : name;
}

// Makes the 20-pixel icon button used by plan rows and task tiles alike; the caller lays it out
// and connects it.
KvClientSvgPushBtn *editButton(QWidget *parent, const QString &image)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setMaximumWidth(20);
    b->setIconSize(QSize(20, 20));
    b->LoadImagePath(ResFun::GetPngResUrlByName(image), QString(), 4, 2);
    return b;
}

// Loads from the bytes, so Qt can tell the image format from the content and not from the file
// name. A path that cannot be opened is still tried with QPixmap::load. If no picture can be read,
// the result is a null pixmap.
QPixmap loadPicture(const QString &path)
{
    QFile f(path);
    QPixmap p;
    if (f.open(QIODevice::ReadOnly))
        p.loadFromData(f.readAll());
    else
        p.load(path);
    return p;
}
} // namespace

// ---- name dialog ------------------------------------------------------------------------------

KvModifyNameDialog::KvModifyNameDialog(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvModifyNameDialog"));
    setFixedSize(300, 150);
    auto *grid = new QGridLayout(this);
    auto *column = new QVBoxLayout;
    column->setSpacing(20);
    auto *first = new QHBoxLayout;
    m_pLabName = new QLabel(LoadStringFromID(717), this);
    m_pLabName->setMinimumSize(80, 23);
    m_pEditName = new kvBaseLineEdit(this);
    m_pEditName->setMinimumSize(160, 35);
    first->addWidget(m_pLabName);
    first->addWidget(m_pEditName);
    auto *second = new QHBoxLayout;
    second->setSpacing(10);
    second->addStretch(1);
    m_pBtnOK = new QToolButton(this);
    m_pBtnOK->setText(LoadStringFromID(715));
    m_pBtnCancel = new QToolButton(this);
    m_pBtnCancel->setText(LoadStringFromID(28));
    for (QToolButton *b : {m_pBtnOK, m_pBtnCancel}) {
        b->setMinimumSize(60, 35);
        second->addWidget(b);
    }
    column->addLayout(first);
    column->addLayout(second);
    grid->addLayout(column, 0, 0, Qt::AlignCenter);
    // Runs on each change of the text, including the one setNameList makes, so a preset name is
    // held to kMaxLength like a typed one.
    connect(m_pEditName, &QLineEdit::textChanged, this, [this] {
        kvLineEdit::holdToLength(m_pEditName, kMaxLength, LoadStringFromID(kTextNameLetters).arg(kMaxLength));
    });
    connect(m_pBtnOK, &QToolButton::clicked, this, &KvModifyNameDialog::onOk);
    connect(m_pBtnCancel, &QToolButton::clicked, this, &KvModifyNameDialog::onCancel);
}

// The list holds the names that onOk must refuse. A caller that renames something leaves its
// current name out, or pressing OK without a change would be refused as a duplicate.
void KvModifyNameDialog::setNameList(const QStringList &names, const QString &name)
{
    m_names = names;
    m_pEditName->setText(name);
}

QString KvModifyNameDialog::getName() const { return m_pEditName->text(); }

// An empty or taken name only brings up a message and leaves the dialog open for another try. The
// caller reads the accepted name with getName.
void KvModifyNameDialog::onOk()
{
    const QString name = getName();
    if (name.isEmpty()) {
        cruiseMessage(284);
        return;
    }
    if (m_names.contains(name)) {
        cruiseMessage(283);
        return;
    }
    emit doneRequest(ResultAccepted, nullptr);
}

// ---- plan list ----------------------------------------------------------------------------------

KvCruisePlanListItem::KvCruisePlanListItem(QString name, QListWidgetItem *item, QWidget *parent, bool bDefault)
    : QWidget(parent), m_item(item), m_bDefault(bDefault)
{
    resize(190, 30);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->setContentsMargins(12, 0, 8, 0);
    m_pChkSel = new QCheckBox(this);
    m_pChkSel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setMaximumSize(13, 13);
    m_pLabName = new QLabel(this);
    m_pBtnModify = editButton(this, QStringLiteral("Equipmentmanagement/Edit"));
    row->addWidget(m_pChkSel);
    row->addWidget(label);
    row->addWidget(m_pLabName, 1);
    row->addWidget(m_pBtnModify);
    setPlanName(name);
    // Shown only while the mouse is over the row; the list's event filter switches it on Enter and
    // Leave.
    m_pBtnModify->hide();
    // A row shows either the check box or the small label in its place. The default plan gets the
    // label, so the user cannot check it, and since deletion goes by the check boxes it cannot be
    // deleted from this list.
    if (bDefault)
        m_pChkSel->hide();
    else
        label->hide();
    // Sends null in place of the row; ModifyItemRsp then finds the row through sender().
    connect(m_pBtnModify, &QPushButton::clicked, this, [this] { emit modifyItemReq(nullptr); });
    connect(m_pChkSel, &QCheckBox::stateChanged, this, &KvCruisePlanListItem::stateChangeReq);
}

void KvCruisePlanListItem::setPlanName(const QString &name)
{
    m_pLabName->setToolTip(name);
    m_pLabName->setText(cut(name, kPlanNameShown, kPlanNameCut));
}

QString KvCruisePlanListItem::shownName() const { return m_pLabName->text(); }

// The default plan's box stays unchecked even when all plans are selected. This keeps it out of
// delSelItem and out of the count in CruiseSetting.
void KvCruisePlanListItem::setCheckBoxState(bool checked)
{
    if (!m_bDefault)
        m_pChkSel->setChecked(checked);
}

bool KvCruisePlanListItem::getCheckBoxState() const { return m_pChkSel->isChecked(); }

void KvCruisePlanListItem::ShowOrHideOpBtn(bool show) { m_pBtnModify->setVisible(show); }

// Reads the plans once, at construction; later additions and deletions keep the rows and m_rows in
// step. Without a plan store the list starts empty.
KvCruisePlanList::KvCruisePlanList(QWidget *parent) : QListWidget(parent)
{
    m_rows.clear();
    if (KvCruisePlans *plans = Model_ServiceLocator::getCruisePlans())
        for (KvCruisePlan *p : plans->m_plans)
            m_rows.insert(addCruisePlanItemSub(p->name, p->bDefault), p);
}

// Only builds and connects the row. The caller has to enter it in m_rows, because until then
// eventFilter ignores the row and ModifyItemRsp finds no plan for it.
KvCruisePlanListItem *KvCruisePlanList::addCruisePlanItemSub(const QString &name, bool bDefault)
{
    auto *item = new QListWidgetItem(this);
    item->setData(Qt::SizeHintRole, QSize(0, 30));
    auto *w = new KvCruisePlanListItem(name, item, this, bDefault);
    connect(w, &KvCruisePlanListItem::modifyItemReq, this, &KvCruisePlanList::ModifyItemRsp, Qt::UniqueConnection);
    connect(w, &KvCruisePlanListItem::stateChangeReq, this, &KvCruisePlanList::StateChangeReq, Qt::UniqueConnection);
    w->installEventFilter(this);
    setItemWidget(item, w);
    return w;
}

KvCruisePlanListItem *KvCruisePlanList::rowWidget(int row) const
{
    return qobject_cast<KvCruisePlanListItem *>(itemWidget(item(row)));
}

// A plan runs when the preview holds a value other than 0 under its ID. A null plan and an ID the
// preview does not know both count as not running.
bool KvCruisePlanList::isRunning(const KvCruisePlan *plan)
{
    return plan && KvPreview::m_allCruiseStrategy.value(plan->ID, 0) != 0;
}

// The row widgets lie over the list's items, so the list learns of clicks and hovering through
// this filter. It returns false in every case, so the row still gets the event itself.
bool KvCruisePlanList::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<KvCruisePlanListItem *>(watched);
    // The test against m_rows also leaves out a row that is not registered yet or was just taken
    // out by delSelItem.
    if (!w || !isEnabled() || !m_rows.contains(w))
        return false;
    // The cast only once the type says it is a mouse event.
    const QEvent::Type type = event->type();
    const bool leftButton = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
                            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    // A press makes the row current, which sends currentRowChanged and so exchanges the tiles when
    // the row was not current before. A double click follows its first press, so the row is
    // already current when the name dialog opens.
    if (type == QEvent::MouseButtonPress && leftButton) {
        setCurrentItem(w->item());
        emit switchCruisePlan(m_rows.value(w));
    } else if (type == QEvent::MouseButtonDblClick && leftButton) {
        ModifyItemRsp(w);
    } else if (event->type() == QEvent::Enter) {
        w->ShowOrHideOpBtn(true);
    } else if (event->type() == QEvent::Leave) {
        w->ShowOrHideOpBtn(false);
    }
    return false;
}

// The plan is created before the dialog and belongs to this method until addPlan accepts it. A
// cancelled dialog, a missing store and a refused plan therefore each delete it.
void KvCruisePlanList::addCruisePlanItem()
{
    auto *plan = new KvCruisePlan;
    QStringList names;
    for (KvCruisePlan *p : m_rows)
        names << p->name;
    auto *content = new KvModifyNameDialog;
    content->setNameList(names, QString());
    KvAppSettings *s = KvAppSettings::instance();
    Dialog_Base frame(content, LoadStringFromID(s && s->isVexlor ? kTitleNewPlan : kTitleAddPlan), this, true, 0);
    KvCruisePlans *plans = Model_ServiceLocator::getCruisePlans();
    if (kvwidgets::runDialog(&frame) != ResultAccepted || !plans) {
        delete plan;
        return;
    }
    plan->name = content->getName();
    if (!plans->addPlan(plan)) {
        delete plan;
        return;
    }
    // The row appears only after addPlan has succeeded, so the list does not show a plan that was
    // not stored. A plan made by the user is never the default one.
    m_rows.insert(addCruisePlanItemSub(plan->name, false), plan);
}

// Called directly with the row on a double click, or with null from the edit button. An unknown
// row ends here without a message, a running plan with one.
void KvCruisePlanList::ModifyItemRsp(KvCruisePlanListItem *itemWidget)
{
    if (!itemWidget)
        itemWidget = qobject_cast<KvCruisePlanListItem *>(sender());
    KvCruisePlan *plan = m_rows.value(itemWidget, nullptr);
    if (!plan)
        return;
    if (isRunning(plan)) {
        cruiseMessage(kTextRunning);
        return;
    }
    // The plan's own name is left out, so that confirming it unchanged is not refused as a
    // duplicate.
    QStringList names;
    for (KvCruisePlan *p : m_rows)
        if (p != plan)
            names << p->name;
    auto *content = new KvModifyNameDialog;
    content->setNameList(names, plan->name);
    Dialog_Base frame(content, LoadStringFromID(142), this, true, 0);
    KvCruisePlans *plans = Model_ServiceLocator::getCruisePlans();
    // An unchanged name is treated like a cancelled dialog, and nothing is written to the store.
    if (kvwidgets::runDialog(&frame) != ResultAccepted || !plans || content->getName() == plan->name)
        return;
    // modPlan reads the new name from the plan itself, so the plan has to change first; the old
    // name is kept to undo that if the write is refused.
    const QString old = plan->name;
    plan->name = content->getName();
    // The row and the live views show the new name only once it is stored:
    // showing it after a refused write would pass the failure off as done.
    if (!plans->modPlan(plan)) {
        plan->name = old;
        return;
    }
    itemWidget->setPlanName(plan->name);
}

// Each box that really changes sends StateChangeReq, so CruiseSetting counts these changes just
// like clicks by the user.
void KvCruisePlanList::selAllPlan(bool checked)
{
    for (KvCruisePlanListItem *w : m_rows.keys())
        w->setCheckBoxState(checked);
}

// True means that deletion may go ahead: no checked plan is running. The first running one found
// shows the message and gives false, so one running plan blocks the deletion of all checked plans.
bool KvCruisePlanList::isCruisePreview()
{
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it)
        if (it.key()->getCheckBoxState() && isRunning(it.value())) {
            cruiseMessage(kTextRunning);
            return false;
        }
    return true;
}

// Does not ask whether a plan is running; the delete button calls isCruisePreview first. keys()
// returns a copy of the keys, so entries can be taken out of m_rows inside the loop.
void KvCruisePlanList::delSelItem()
{
    KvCruisePlans *plans = Model_ServiceLocator::getCruisePlans();
    for (KvCruisePlanListItem *w : m_rows.keys()) {
        if (!w->getCheckBoxState())
            continue;
        // Out of the map before the item goes: removing the current item can send
        // currentRowChanged, and its handler looks plans up in m_rows.
        KvCruisePlan *plan = m_rows.take(w);
        if (plans)
            plans->delPlan(plan->ID);
        delete takeItem(row(w->item()));
    }
}

// Null when no row is current, for example in an empty list; CruiseSetting then clears the
// right-hand side.
KvCruisePlan *KvCruisePlanList::getPlanForItem() const
{
    auto *w = currentItem() ? qobject_cast<KvCruisePlanListItem *>(itemWidget(currentItem())) : nullptr;
    return w ? m_rows.value(w, nullptr) : nullptr;
}

// ---- task tiles -----------------------------------------------------------------------------------

KvCruiseTaskWidget::KvCruiseTaskWidget(QString picPath, bool showBottom, QWidget *parent) : QFrame(parent)
{
    resize(kTileWidth, kTileHeight);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_pLabPic = new QLabel(this);
    m_pLabPic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLabPic->setMinimumSize(0, 0);
    m_pFrameBottom = new QFrame(this);
    m_pFrameBottom->setFrameShape(QFrame::StyledPanel);
    m_pFrameBottom->setFrameShadow(QFrame::Raised);
    m_pFrameBottom->setMinimumHeight(35);
    auto *bottom = new QHBoxLayout(m_pFrameBottom);
    bottom->setContentsMargins(8, 0, 6, 0);
    m_pLabName = new QLabel(m_pFrameBottom);
    m_pLabName->setMaximumWidth(100);
    m_pBtnModify = editButton(m_pFrameBottom, QStringLiteral("Equipmentmanagement/Edit"));
    m_pBtnDel = editButton(m_pFrameBottom, QStringLiteral("Equipmentmanagement/delete"));
    bottom->addWidget(m_pLabName, 1);
    bottom->addWidget(m_pBtnModify);
    bottom->addWidget(m_pBtnDel);
    column->addWidget(m_pLabPic, 1);
    column->addWidget(m_pFrameBottom);
    m_pLabPic->setPixmap(loadPicture(picPath));
    // The tile that adds a task has no name and nothing to edit or delete, so it does without the
    // bottom bar.
    if (!showBottom)
        m_pFrameBottom->hide();
    // Both buttons share one signal, and its flag tells them apart: true for modify, false for
    // delete.
    connect(m_pBtnModify, &QPushButton::clicked, this, [this] { emit ModifyOrDelReq(true); });
    connect(m_pBtnDel, &QPushButton::clicked, this, [this] { emit ModifyOrDelReq(false); });
}

// Scales to the label's present size and ignores the aspect ratio, so the picture fills the label
// however its sides compare.
void KvCruiseTaskWidget::setLabDrawPic(const QString &path)
{
    m_pLabPic->setPixmap(loadPicture(path).scaled(m_pLabPic->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void KvCruiseTaskWidget::setNameText(const QString &name)
{
    m_pLabName->setText(cut(name, kTaskNameShown, kTaskNameCut));
    setToolTip(name);
}

QString KvCruiseTaskWidget::shownName() const { return m_pLabName->text(); }

// With whole false only the picture label is fixed and the tile's own size is left to its layout.
// With whole true the tile is fixed and its picture is scaled to the space above the bottom bar.
void KvCruiseTaskWidget::setWidgetSize(QSize size, bool whole)
{
    if (!whole) {
        m_pLabPic->setFixedSize(size);
        return;
    }
    setFixedSize(size);
    // In Qt 5 pixmap() returns a pointer that is null when the label has no picture, so it is
    // tested before it is read.
    const QPixmap p = m_pLabPic->pixmap() ? *m_pLabPic->pixmap() : QPixmap();
    // For a tile of 165 x 127 with a bar 35 high, the picture becomes 165 x 92.
    if (!p.isNull())
        m_pLabPic->setPixmap(p.scaled(size.width(), size.height() - m_pFrameBottom->height(), Qt::IgnoreAspectRatio,
                                      Qt::FastTransformation));
}

// ---- task area -------------------------------------------------------------------------------------

KvCruisePlanWidget::KvCruisePlanWidget(QWidget *parent) : QFrame(parent)
{
    m_pLayout = new KvFlowlayout(this, 22, 18, 18);
    // This tile is made once and stays in the layout when plans change. It is not entered in
    // m_tiles, and that is how the other methods tell it from a task.
    m_pAddTile = new KvCruiseTaskWidget(ResFun::GetPngResUrlByName(QStringLiteral("cruise/AddPlan"), true, QStringLiteral("png")),
                                        false, nullptr);
    m_pAddTile->setWidgetSize(QSize(kTileWidth, kTileHeight), false);
    m_pAddTile->installEventFilter(this);
    m_pLayout->addWidget(m_pAddTile);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setLayout(m_pLayout);
    // Queued because a deletion starts in a click on a button inside the tile. Deleting the tile
    // at once would destroy the button and the tile while their signals are still being delivered;
    // this way it happens after control is back in the event loop.
    connect(this, &KvCruisePlanWidget::removeTaskWidget, this, [](QWidget *w) {
        w->setParent(nullptr);
        delete w;
    }, Qt::QueuedConnection);
}

// Goes through the layout and not through m_tiles, so the tiles come in the order in which they
// are laid out. The add tile is left out.
QList<KvCruiseTaskWidget *> KvCruisePlanWidget::tiles() const
{
    QList<KvCruiseTaskWidget *> l;
    for (int i = 0; i < m_pLayout->count(); ++i)
        if (auto *t = qobject_cast<KvCruiseTaskWidget *>(m_pLayout->itemAt(i)->widget()))
            if (t != m_pAddTile)
                l << t;
    return l;
}

void KvCruisePlanWidget::setAddBtnVisble(bool visible) { m_pAddTile->setVisible(visible); }

// Makes the tile for a view that the plan owns: the tile gets the picture of the view's layout,
// and m_tiles links it to the view. The filter is needed for the double click, which opens the
// task for editing.
KvCruiseTaskWidget *KvCruisePlanWidget::makeTile(KvView *view)
{
    auto *tile = new KvCruiseTaskWidget(Model_ServiceLocator::getViewPicPathEx(view->screenIndex), true, this);
    connect(tile, &KvCruiseTaskWidget::ModifyOrDelReq, this, &KvCruisePlanWidget::ModifyOrDelRsp, Qt::UniqueConnection);
    tile->setNameText(view->name);
    tile->installEventFilter(this);
    m_pLayout->addWidget(tile);
    m_tiles.insert(tile, view);
    return tile;
}

// Called for each change of the current plan, with null when there is none. Only the tiles are
// deleted; their views belong to the plan and are shown again when it is next selected.
void KvCruisePlanWidget::OnSelPlanChanged(KvCruisePlan *plan)
{
    // A deleted tile still waiting for its queued removal is no longer in m_tiles, so it is not
    // deleted twice.
    for (QWidget *tile : m_tiles.keys()) {
        m_pLayout->removeWidget(tile);
        tile->setParent(nullptr);
        delete tile;
    }
    m_tiles.clear();
    m_pPlan = plan;
    if (!plan) {
        // Without a plan there is nothing a new task could be added to, so the add tile is hidden
        // as well.
        m_pAddTile->hide();
        return;
    }
    m_pAddTile->show();
    for (KvView *v : plan->views)
        makeTile(v);
}

// Shared by adding, changing and deleting: true means refused, with the message already shown, so
// the caller just returns.
bool KvCruisePlanWidget::refuseRunning() const
{
    if (!KvCruisePlanList::isRunning(m_pPlan))
        return false;
    cruiseMessage(kTextRunning);
    return true;
}

int KvCruisePlanWidget::taskLimit() { return kvedition::is("TASKS64") ? kRaisedTaskLimit : kTaskLimit; }

void KvCruisePlanWidget::addTask()
{
    if (!m_pPlan)
        return;
    // The layout also counts the add tile, so the test is > and not >=. With a limit of 10, nine
    // tasks make a count of 10 and one more is allowed; ten make 11 and are refused.
    if (m_pLayout->count() > taskLimit()) {
        cruiseMessage(538);
        return;
    }
    if (refuseRunning())
        return;
    // A new record can be edited directly, as nothing else refers to it yet. Until it is stored it
    // belongs to this method, which deletes it if the dialog is left without saving or the store
    // refuses it.
    auto *view = new KvView;
    view->time = kNewTaskDwellSec;
    view->screenIndex = 1;
    QStringList names;
    // All names in the plan are taken as far as a new task is concerned, so none is left out here.
    for (KvView *v : qAsConst(m_tiles))
        names << v->name;
    auto *dialog = new AddCruiseTaskDialog(view);
    dialog->setTaskNames(names);
    Dialog_Base frame(dialog, LoadStringFromID(539), this, true, 0);
    if (kvwidgets::runDialog(&frame) != AddCruiseTaskDialog::kResultSaved) {
        delete view;
        return;
    }
    // Set before the write, because the stored view has to carry the ID of the plan it belongs to.
    view->cruisePlanID = m_pPlan->ID;
    if (!KvViewTable().addViewWithChs(*view)) {
        delete view;
        return;
    }
    // From here on the plan's list holds the view; m_tiles only points to it.
    makeTile(view);
    m_pPlan->views.append(view);
}

// A tile without a view, such as the add tile or a null pointer, ends here without a message,
// which eventFilter relies on.
void KvCruisePlanWidget::modifyTask(KvCruiseTaskWidget *tile)
{
    KvView *view = m_tiles.value(tile, nullptr);
    if (!view || refuseRunning())
        return;
    // The task's own name is left out so that it can be kept.
    QStringList names;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (it.key() != tile)
            names << it.value()->name;
    // The dialog edits a copy: the record, its rows and its tile change only
    // once the rows are stored.
    KvView edited(*view);
    auto *dialog = new AddCruiseTaskDialog(&edited);
    dialog->setTaskNames(names);
    Dialog_Base frame(dialog, LoadStringFromID(540), this, true, 0);
    if (kvwidgets::runDialog(&frame) != AddCruiseTaskDialog::kResultSaved)
        return;
    // The original view is still unchanged at this point, so it holds the values needed to put the
    // stored row back.
    KvViewTable table;
    if (!table.modView(edited) || !table.modViewChs(edited)) {
        // The channel rows change all or nothing; put the view row back so
        // that the stored task stays whole.
        table.modView(*view);
        return;
    }
    *view = edited;
    // The layout may have been changed in the dialog, and the picture depends on it, so it is
    // loaded again together with the name.
    tile->setLabDrawPic(Model_ServiceLocator::getViewPicPathEx(view->screenIndex));
    tile->setNameText(view->name);
    for (int i = 0; i < m_pPlan->views.size(); ++i)
        if (m_pPlan->views[i]->ID == view->ID)
            m_pPlan->views[i] = view;
}

// Asks for confirmation, then removes the view from the plan, the store and the tile map before
// the record itself is freed.
void KvCruisePlanWidget::deleteTask(KvCruiseTaskWidget *tile)
{
    KvView *view = m_tiles.value(tile, nullptr);
    if (!view || refuseRunning())
        return;
    auto *box = new Widget_ConfirmBox(LoadStringFromID(541));
    Dialog_Base frame(box, LoadStringFromID(309), this, true, 0);
    if (kvwidgets::runDialog(&frame) != ResultConfirmed)
        return;
    const qlonglong id = view->ID;
    // Runs from the end so that removeAt does not shift entries still to be looked at.
    for (int i = m_pPlan->views.size() - 1; i >= 0; --i)
        if (m_pPlan->views[i]->ID == id)
            m_pPlan->views.removeAt(i);
    KvViewTable().delView(id);
    // Taken out of m_tiles before the view is deleted, so no tile is left pointing to a freed
    // record, and a change of plan does not touch a tile already on its way out.
    m_tiles.remove(tile);
    m_pLayout->removeWidget(tile);
    // Hidden at once for the user; the deletion itself waits for the queued signal below.
    tile->hide();
    emit removeTaskWidget(tile);
    delete view;
}

// The signal carries only the flag, so the tile comes from sender(). This works only as a slot
// called by a tile's signal, not as a direct call.
void KvCruisePlanWidget::ModifyOrDelRsp(bool bMod)
{
    auto *tile = qobject_cast<KvCruiseTaskWidget *>(sender());
    if (bMod)
        modifyTask(tile);
    else
        deleteTask(tile);
}

// Watches the add tile and the task tiles. It returns false in every case, so the tiles still get
// their events, and a disabled task area reacts to no click.
bool KvCruisePlanWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnabled())
        return false;
    // Only a mouse event is one: the type is checked before the cast.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // One press on the add tile opens the dialog, while a task needs a double click. A double
    // click on the add tile also reaches modifyTask, where it has no view and so has no effect.
    if (watched == m_pAddTile && type == QEvent::MouseButtonPress)
        addTask();
    else if (type == QEvent::MouseButtonDblClick)
        modifyTask(qobject_cast<KvCruiseTaskWidget *>(watched));
    return false;
}

// ---- page --------------------------------------------------------------------------------------------

CruiseSetting::CruiseSetting(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CruiseSetting"));
    resize(1020, 722);
    auto *page = new QHBoxLayout(this);
    page->setSpacing(12);
    page->setContentsMargins(0, 0, 0, 0);
    auto *left = new QFrame(this);
    left->setObjectName(QStringLiteral("m_pCuriseLeftFrame"));
    left->setFrameShape(QFrame::StyledPanel);
    left->setFrameShadow(QFrame::Raised);
    // Room for a whole 22-character plan name beside its check box and button.
    left->setMinimumWidth(kLeftMinWidth);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setSpacing(5);
    leftColumn->setContentsMargins(0, 10, 0, 0);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(12, 0, 0, 0);
    m_pChkAll = new QCheckBox(LoadStringFromID(14), left);
    m_pChkAll->setObjectName(QStringLiteral("m_pChkAll"));
    m_pChkAll->setMinimumHeight(30);
    strip->addWidget(m_pChkAll);
    strip->addStretch(1);
    leftColumn->addLayout(strip);
    m_pCruiseSettingList = new KvCruisePlanList(left);
    m_pCruiseSettingList->setObjectName(QStringLiteral("m_pCruiseSettingList"));
    m_pCruiseSettingList->setViewMode(QListView::ListMode);
    leftColumn->addWidget(m_pCruiseSettingList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->setContentsMargins(8, 0, 8, 20);
    m_pBtnAdd = new QToolButton(left);
    m_pBtnAdd->setText(LoadStringFromID(720));
    m_pBtnDel = new QToolButton(left);
    m_pBtnDel->setText(LoadStringFromID(54));
    for (QToolButton *b : {m_pBtnAdd, m_pBtnDel}) {
        b->setMinimumSize(84, 24);
        b->setMaximumHeight(26);
        b->setIconSize(QSize(32, 32));
        b->setObjectName(QStringLiteral("CruisePlanBtn"));
        buttons->addWidget(b);
    }
    leftColumn->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 12, 12, 12);
    m_pLabCruiseName = new QLabel(this);
    m_pLabCruiseName->setObjectName(QStringLiteral("m_pLabCruiseName"));
    m_pLabCruiseName->setMinimumHeight(34);
    right->addWidget(m_pLabCruiseName);
    auto *scroll = new QScrollArea(this);
    // Lets the contents grow with the scroll area, so the task area can use the full width on the
    // right.
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    auto *grid = new QGridLayout(contents);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pWidgetTask = new KvCruisePlanWidget(contents);
    m_pWidgetTask->setFrameShape(QFrame::StyledPanel);
    m_pWidgetTask->setFrameShadow(QFrame::Raised);
    grid->addWidget(m_pWidgetTask, 0, 0);
    scroll->setWidget(contents);
    right->addWidget(scroll, 1);
    page->addWidget(left, 1);
    page->addLayout(right, 4);

    connect(m_pCruiseSettingList, &KvCruisePlanList::StateChangeReq, this, &CruiseSetting::StateChangeRsp);
    // Uses clicked, which only a user's action sends. StateChangeRsp sets this box from code, and
    // with stateChanged that would run back into selAllPlan.
    connect(m_pChkAll, &QCheckBox::clicked, this, [this](bool checked) {
        // Once the box has been set to partially checked, Qt makes it a three-state box, and a
        // click on the empty box leads to the partial state, which also reports checked as true.
        // The box is therefore put to fully checked here.
        if (checked)
            m_pChkAll->setCheckState(Qt::Checked);
        m_pCruiseSettingList->selAllPlan(checked);
    });
    connect(m_pBtnDel, &QToolButton::clicked, this, [this] {
        // One running plan among the checked ones stops the whole deletion, and its message has
        // already been shown.
        if (!m_pCruiseSettingList->isCruisePreview())
            return;
        m_pCruiseSettingList->delSelItem();
        m_pChkAll->setCheckState(Qt::Unchecked);
        // Rows that are removed do not report their boxes as unchecked, so the count is reset by
        // hand. Zero is right because every checked row has just been deleted.
        m_nChecked = 0;
    });
    connect(m_pBtnAdd, &QToolButton::clicked, m_pCruiseSettingList, &KvCruisePlanList::addCruisePlanItem);
    // The one place where the right-hand side follows the list. Without a current plan the tiles
    // go and the name is cleared.
    connect(m_pCruiseSettingList, &QListWidget::currentRowChanged, this, [this](int) {
        KvCruisePlan *plan = m_pCruiseSettingList->getPlanForItem();
        m_pWidgetTask->OnSelPlanChanged(plan);
        m_pLabCruiseName->setText(plan ? plan->name : QString());
    });
    // Comes after the connections, so that selecting the first row runs the handler above and
    // fills the right-hand side. An empty list sends no change, so name and add tile are set here
    // directly.
    if (m_pCruiseSettingList->count() > 0) {
        m_pCruiseSettingList->setCurrentRow(0);
    } else {
        m_pLabCruiseName->setText(QString());
        m_pWidgetTask->setAddBtnVisble(false);
    }
}

// Each row reports only a real change of its box, so adding or taking away 1 keeps m_nChecked
// equal to the number of checked plans.
void CruiseSetting::StateChangeRsp(int state)
{
    m_nChecked += state == Qt::Checked ? 1 : -1;
    // The 1 stands for the default plan's row, which is in the list but cannot be checked; the
    // test counts on there being one such row. With four rows, 3 checked gives 3 + 1 = 4 and the
    // box is checked, 1 or 2 make it partial, and 0 clears it.
    if (m_nChecked + 1 == m_pCruiseSettingList->count())
        m_pChkAll->setCheckState(Qt::Checked);
    else if (m_nChecked != 0)
        m_pChkAll->setCheckState(Qt::PartiallyChecked);
    else
        m_pChkAll->setCheckState(Qt::Unchecked);
}
