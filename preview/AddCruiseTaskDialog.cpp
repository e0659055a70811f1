/*
 * Builds a dialog in which a screen view gets its name, grid layout and channels, plus a dwell
 * time in cruise mode. The constructor creates the widgets, wires them up and then fills them from
 * the given record; each stage uses what the one before it made. Later edits stay in the edit
 * fields, the view screen and m_nLayoutIndex. Only a cruise-mode save that has passed its checks
 * writes the record, so until then it is the reference for spotting changes. View mode leaves the
 * record alone and sends out a new item instead. Both modes finish through doneRequest.
 */
#include "AddCruiseTaskDialog.h"

#include "CXmlLanguage.h"
#include "CruiseTaskTree.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvFaceAlarmReport.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvVideoScreenLayout.h"
#include "KvViewScreen.h"
#include "KvViewTable.h"
#include "KvVolumeWidget.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewTree.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvTreeItem.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextNameMissing = 534;
constexpr int kTextNameUsed = 283;
constexpr int kTextTimeMissing = 535;
constexpr int kTextTimeRange = 2582;
constexpr int kTextViewNameUsed = 1257;
constexpr int kTextDiscard = 536;
constexpr int kTextWarningTitle = 309;
constexpr int kLayoutButtonSide = 48;
constexpr int kMenuWidth = 236;
constexpr int kMenuHeight = 164;
constexpr int kLayoutMenuWindows = 32;
// The layout taken when more windows are asked than any layout has.
constexpr int kLargestLayout = 16;
// Spells out kMinDwellSec and kMaxDwellSec by hand, so a change to either limit has to be made
// here too.
const QString kTimeTip = QStringLiteral("5~300");

// Does nothing when there is no message helper, so a caller can report a refusal and return
// without testing for one.
void showMessage(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), false, 0, false, AddCruiseTaskDialog::kMessageMs, true);
}

// Callers test the result for null before they dereference it for setLayout.
KvVideoScreenLayout *layoutAt(int index) { return KvVideoScreenLayoutManager::instance()->getLayout(index); }
} // namespace

// Without settings to ask, the usual wording applies.
bool AddCruiseTaskDialog::alternativeWording()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->isVexlor;
}

AddCruiseTaskDialog::AddCruiseTaskDialog(KvView *view, QWidget *parent) : Widget_DialogBase(parent), m_pView(view)
{
    buildForm();
    Init();
    InitParam();
}

// The proxy is created without a parent, so no other object deletes it. The tree view, a child
// widget, is destroyed after this body; Qt's item views let go of a model that is destroyed before
// them.
AddCruiseTaskDialog::~AddCruiseTaskDialog() { delete m_pProxy; }

// Creates widgets and layouts only. The button and label texts, the tree's model and the
// connections are added by Init, which needs every pointer set here.
void AddCruiseTaskDialog::buildForm()
{
    setObjectName(QStringLiteral("AddCruiseTaskDialog"));
    resize(1024, 768);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(4);
    column->setContentsMargins(4, 0, 4, 0);
    auto *upper = new QHBoxLayout;
    m_pTreeView = new CruiseTaskTree(this);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    m_pTreeView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    upper->addWidget(m_pTreeView, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    m_pFramCtr = new QFrame(this);
    m_pFramCtr->setObjectName(QStringLiteral("m_pFramCtr"));
    m_pFramCtr->setFrameShape(QFrame::StyledPanel);
    m_pFramCtr->setFrameShadow(QFrame::Raised);
    m_pFramCtr->setMinimumHeight(64);
    auto *bar = new QHBoxLayout(m_pFramCtr);
    bar->setContentsMargins(24, 0, 20, 0);
    m_pLanName = new QLabel(m_pFramCtr);
    m_pEditName = new kvBaseLineEdit(m_pFramCtr);
    m_pEditName->setObjectName(QStringLiteral("m_pEditName"));
    m_pEditName->setMinimumHeight(35);
    m_pLabTime = new QLabel(m_pFramCtr);
    m_pEditTime = new kvBaseLineEdit(m_pFramCtr);
    m_pEditTime->setObjectName(QStringLiteral("m_pEditTime"));
    m_pEditTime->setMinimumHeight(35);
    m_pBtnLayout = new KvClientSvgPushBtn(m_pFramCtr);
    m_pBtnLayout->setObjectName(QStringLiteral("m_pBtnLayout"));
    m_pBtnLayout->setIconSize(QSize(kLayoutButtonSide, kLayoutButtonSide));
    bar->addWidget(m_pLanName);
    bar->addWidget(m_pEditName);
    bar->addItem(new QSpacerItem(142, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->addWidget(m_pLabTime);
    bar->addWidget(m_pEditTime);
    bar->addItem(new QSpacerItem(141, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->addWidget(m_pBtnLayout);
    right->addWidget(m_pFramCtr);
    m_pViewScreen = new KvViewScreen(this);
    m_pViewScreen->setObjectName(QStringLiteral("m_pViewScreen"));
    m_pViewScreen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pViewScreen->setMinimumSize(800, 610);
    right->addWidget(m_pViewScreen);
    upper->addLayout(right, 4);
    column->addLayout(upper);
    auto *lower = new QHBoxLayout;
    lower->setSpacing(12);
    // A left margin of -1 counts as not set, so Qt's default applies on that side.
    lower->setContentsMargins(-1, 16, 20, 16);
    lower->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnCancel = new QToolButton(this);
    m_pBtnSave = new QToolButton(this);
    for (QToolButton *b : {m_pBtnCancel, m_pBtnSave}) {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setMinimumSize(100, 25);
        lower->addWidget(b);
    }
    column->addLayout(lower);
}

// The constructor calls this once. A second call would connect the buttons again, and one click on
// Save would then run OnSaveBtnClick twice.
void AddCruiseTaskDialog::Init()
{
    m_pLanName->setText(LoadStringFromID(alternativeWording() ? 742 : 718));
    m_pLabTime->setText(LoadStringFromID(719));
    m_pBtnCancel->setText(LoadStringFromID(28));
    m_pBtnSave->setText(LoadStringFromID(221));

    // The tree shows this proxy, not the group model, so an index taken from the tree has to go
    // through mapToSource before the model can use it, as setStreamOfGroup does.
    m_pProxy = new kvTreeModelProxy(true, nullptr);
    m_pProxy->setRexType(kvTreeModelProxy::rexCommonChannels);
    m_pProxy->setSourceModel(Model_ServiceLocator::getGroupModel());
    m_pProxy->setDynamicSortFilter(true);
    m_pTreeView->setModel(m_pProxy);
    m_pTreeView->setProxyModel(m_pProxy);
    m_pTreeView->setItemDelegate(new KvPreviewModelDelege(false, m_pTreeView));
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->header()->setStretchLastSection(true);

    m_pBtnLayout->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("preview/Clip")), QString(), 4, 2);
    // The validator stops letters but not every number below the range: "3" can be typed because
    // it may still become "30". OnSaveBtnClick therefore checks the range again.
    m_pEditTime->setValidator(new QIntValidator(kMinDwellSec, kMaxDwellSec, this));
    m_pEditTime->setToolTip(kTimeTip);
    m_pBtnSave->setObjectName(QStringLiteral("CruisePlanBtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("CruisePlanBtn"));

    m_pLayoutMenu = new KvVideoScreenLayoutMenu(this);
    m_pLayoutMenu->setLayoutNums(kLayoutMenuWindows);

    connect(m_pTreeView->mainStreamAllAction(), &QAction::triggered, this, &AddCruiseTaskDialog::mainStreamAll);
    connect(m_pTreeView->subStreamAllAction(), &QAction::triggered, this, &AddCruiseTaskDialog::subStreamAll);
    connect(m_pBtnLayout, &QAbstractButton::clicked, this, &AddCruiseTaskDialog::showLayoutMenu);
    connect(m_pLayoutMenu, &KvVideoScreenLayoutMenu::currentIndexChanged, this,
            &AddCruiseTaskDialog::switchScreenLayout);
    connect(m_pBtnSave, &QAbstractButton::clicked, this, &AddCruiseTaskDialog::OnSaveBtnClick);
    connect(m_pBtnCancel, &QAbstractButton::clicked, this, &AddCruiseTaskDialog::OnCancelBtnClick);
    connect(m_pViewScreen, &KvViewScreen::ChangeScreenLayoutRequest, this, &AddCruiseTaskDialog::chooseLayoutFor);

    // Window count by layout index. chooseLayoutFor takes the first entry that is large enough, so
    // the counts must not fall from one entry to the next; equal neighbours such as the two 10s
    // are allowed.
    m_windowCounts = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16, 17, 19, 22, 25, 32};
}

// Copies the record into the widgets and does not write to it. Without a record the widgets keep
// what buildForm and Init gave them.
void AddCruiseTaskDialog::InitParam()
{
    if (!m_pView)
        return;
    if (KvVideoScreenLayout *l = layoutAt(m_pView->screenIndex))
        m_pViewScreen->setLayout(*l);
    m_pEditTime->setText(QString::number(m_pView->time));
    m_pEditName->setText(m_pView->name);
    m_nLayoutIndex = m_pView->screenIndex;
    // Keyed by channel, so a channel listed for two windows keeps only the later one. A window
    // whose channel is no longer in the model is skipped and gets no binding.
    QMap<kvChannelData *, qint64> bindings;
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    for (auto it = m_pView->windows.cbegin(); it != m_pView->windows.cend() && model; ++it) {
        kvChannelData *c = model->getChForID(it.value().chId, kvTreeModel::EveryChannel);
        if (!c)
            continue;
        // The stream is set on the model's own channel object, not on a copy, before the bindings
        // go to the view screen.
        c->setStreamType(qint64(it.value().stream));
        bindings[c] = it.key();
    }
    m_pViewScreen->setChInofs(bindings);
}

// Switches to view mode, in which OnSaveBtnClick no longer reads the dwell time. The time field is
// only hidden and keeps its text, so isChanged still finds it equal to the record.
void AddCruiseTaskDialog::setisCruiset()
{
    m_bCruise = false;
    m_pEditTime->hide();
    m_pLabTime->hide();
}

// Notes the index as well as changing the screen, because saving and isChanged read m_nLayoutIndex
// and not the screen's layout.
void AddCruiseTaskDialog::applyLayout(int index)
{
    m_nLayoutIndex = index;
    if (KvVideoScreenLayout *l = layoutAt(index))
        m_pViewScreen->setLayout(*l);
}

// Lines up the right edges of menu and button and puts the menu 48 pixels below the button's top.
// A 48-pixel-wide button at x = 1000 gives 1000 + 48 - 236 = 812, so both end at 1048.
void AddCruiseTaskDialog::showLayoutMenu()
{
    const QPoint at = m_pBtnLayout->mapToGlobal(QPoint(0, 0));
    m_pLayoutMenu->setGeometry(at.x() + m_pBtnLayout->width() - kMenuWidth, at.y() + kLayoutButtonSide, kMenuWidth,
                               kMenuHeight);
    m_pLayoutMenu->show();
}

// Picking the current layout again changes nothing, which spares the screen a needless setLayout.
void AddCruiseTaskDialog::switchScreenLayout(int index)
{
    if (index != m_nLayoutIndex)
        applyLayout(index);
}

// Takes the first layout with at least the wanted number of windows: 5 gives index 2 (6 windows),
// 10 gives index 5, the first of the two with 10. For 33 no entry fits and the preset
// kLargestLayout stays.
void AddCruiseTaskDialog::chooseLayoutFor(int windows)
{
    int index = kLargestLayout;
    for (int i = 0; i < m_windowCounts.size(); ++i)
        if (m_windowCounts[i] >= windows) {
            index = i;
            break;
        }
    if (index != m_nLayoutIndex)
        applyLayout(index);
}

// Works on the group that is current in the tree. An index from a model other than the proxy is
// turned away before mapToSource, and a node that is not a group is ignored.
void AddCruiseTaskDialog::setStreamOfGroup(qint64 stream)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    const QModelIndex current = m_pTreeView->currentIndex();
    if (!model || !current.isValid() || current.model() != m_pProxy)
        return;
    kvItemData *node = model->objectPointFromIndex(m_pProxy->mapToSource(current));
    if (!node || node->getTreeItemType() != kvTree::Group)
        return;
    for (kvChannelData *c : model->getAllChannel(node, kvTreeModel::DeviceGroupChs)) {
        c->setStreamType(stream);
        // Cells that already show the channel are given it again, now that its stream has changed.
        for (KvViewFrame *cell : m_pViewScreen->cells())
            if (cell->channel() == c)
                cell->setChannel(c);
    }
}

void AddCruiseTaskDialog::mainStreamAll() { setStreamOfGroup(0); }

void AddCruiseTaskDialog::subStreamAll() { setStreamOfGroup(1); }

// Checks run one by one, and the first that fails shows its message and returns with the dialog
// still open. The record or new item is filled only after the last check, so a refused save leaves
// no half-written data.
void AddCruiseTaskDialog::OnSaveBtnClick()
{
    const QString name = m_pEditName->text();
    if (name.isEmpty()) {
        showMessage(kTextNameMissing);
        return;
    }
    if (m_bCruise) {
        if (m_taskNames.contains(name)) {
            showMessage(kTextNameUsed);
            return;
        }
        const QString timeText = m_pEditTime->text();
        if (timeText.isEmpty()) {
            showMessage(kTextTimeMissing);
            return;
        }
        bool ok = false;
        const int seconds = timeText.toInt(&ok, 10);
        if (!ok || seconds < kMinDwellSec || seconds > kMaxDwellSec) {
            showMessage(kTextTimeRange);
            return;
        }
        if (!m_pView)
            return;
        m_pView->name = name;
        m_pView->time = seconds;
        m_pView->screenIndex = m_nLayoutIndex;
        // Emptied first so that windows which no longer hold a channel do not survive from the
        // earlier state.
        m_pView->windows.clear();
        m_pViewScreen->getChInfos(m_pView->windows);
        emit doneRequest(ResultType(kResultSaved), m_pView);
        return;
    }
    // A missing record or one without a name counts as a new view (kind 1), a named one as a
    // changed view (kind 3).
    m_nSaveKind = !m_pView || m_pView->name.isEmpty() ? kSaveNewView : kSaveChangedView;
    const QString current = m_pView ? m_pView->name : QString();
    // A view may keep its own name even though that name is in the list; only a different name
    // that is already taken is refused.
    if (name != current && m_viewNames.contains(name)) {
        showMessage(kTextViewNameUsed);
        return;
    }
    // The destructor does not delete this item; it leaves the dialog with sigInform, which is sent
    // before doneRequest ends the dialog.
    m_pItem = new kvTreeItem;
    m_pItem->name = name;
    m_pItem->screenIndex = m_nLayoutIndex;
    m_pViewScreen->getChInfos(m_pItem->channels);
    emit sigInform(m_pItem, m_nSaveKind);
    emit doneRequest(ResultConfirmed, nullptr);
}

// Asks before edits are dropped. Any answer but a confirmation sends nothing, so the dialog stays
// open with the edits in place.
void AddCruiseTaskDialog::OnCancelBtnClick()
{
    if (!isChanged()) {
        emit doneRequest(ResultCancelled, nullptr);
        return;
    }
    auto *box = new Widget_ConfirmBox(LoadStringFromID(kTextDiscard), nullptr, false, QString(),
                                      Widget_ConfirmBox::kNoCountDown);
    Dialog_Base frame(box, LoadStringFromID(kTextWarningTitle), this, true, 0);
    if (kvwidgets::runDialog(&frame) == ResultConfirmed)
        emit doneRequest(ResultCancelled, nullptr);
}

// Compares the widgets with the record. Without a record there is nothing to compare, and Cancel
// closes without asking. An emptied time field reads as 0 and so differs from a record with a real
// dwell time.
bool AddCruiseTaskDialog::isChanged() const
{
    if (!m_pView)
        return false;
    if (m_pEditName->text() != m_pView->name || m_pEditTime->text().toInt() != m_pView->time ||
        m_nLayoutIndex != m_pView->screenIndex)
        return true;
    QMap<qint64, ViewChInfo> now;
    m_pViewScreen->getChInfos(now);
    // The loop below moves through both maps but tests only the first for its end, so their sizes
    // must be equal.
    if (now.size() != m_pView->windows.size())
        return true;
    for (auto a = now.cbegin(), b = m_pView->windows.cbegin(); a != now.cend(); ++a, ++b)
        if (a.value().chId != b.value().chId || a.value().stream != b.value().stream)
            return true;
    return false;
}

// The layout menu goes away together with the dialog. The pointer is tested because it stays null
// until Init has created the menu.
void AddCruiseTaskDialog::hideEvent(QHideEvent *event)
{
    if (m_pLayoutMenu)
        m_pLayoutMenu->hide();
    Widget_DialogBase::hideEvent(event);
}
