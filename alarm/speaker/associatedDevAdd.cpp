/*
 * Shows one device tree model through two filtering proxies, the cameras to choose from on the
 * left and the chosen ones on the right. A box changed on the left is only noted in m_pending;
 * exportChannels writes the noted states into the model and filters the right side again. The
 * remove button on the right changes the model directly. Confirming just emits doneRequest, and
 * getSelectedChannel reads the result from the model, not from the views.
 */
#include "associatedDevAdd.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigDelege.h"
#include "KvSpeakerConfigEnv.h"
#include "KvTreeView.h"
#include "SpeakerTreeViewDelegate.h"
#include "kvChannelData.h"
#include "kvDevTreeView.h"
#include "kvItemData.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kSourceCaption = 2810;
constexpr int kChosenCaption = 2811;
constexpr int kExportTip = 1722;
constexpr int kConfirmText = 2112;
constexpr int kTreeIndent = 20;
constexpr int kExportMinWidth = 75;
constexpr int kExportMinHeight = 35;

// Centres the label between two equally expanding spacers. The row has no parent yet; the caller's
// addLayout hands it to the column.
QHBoxLayout *captionRow(QLabel *label)
{
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(label);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

void applyTreeSettings(QTreeView *tree)
{
    tree->header()->hide();
    tree->header()->setStretchLastSection(true);
    tree->setIndentation(kTreeIndent);
    tree->setAnimated(true);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setMouseTracking(true);
    tree->setTextElideMode(Qt::ElideMiddle);
    // Column 0 exists only once the view has its model, so this function has to run after
    // setModel.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}
} // namespace

associatedDevAdd::associatedDevAdd(QList<kvChannelData *> related, QWidget *parent)
    : Widget_DialogBase(parent), m_related(std::move(related))
{
    // The tree gets the related channels before buildForm puts the proxies on it, so that their
    // first filtering already works on this speaker's states.
    kvTreeModel *tree = kvspeakercfg::tree();
    if (tree)
        tree->ClearInitTreeForSpeakerState(m_related);
    buildForm();
    connect(m_pbtnExportChn, &QPushButton::clicked, this, &associatedDevAdd::exportChannels);
    connect(m_pBtnModify, &QPushButton::clicked, this, &associatedDevAdd::OnTriggeredModify);
    // A removal on the right changes the shared model, so the right side is filtered again and the
    // left repainted to show its box in the new state.
    connect(m_chosenDelegate, &SpeakerTreeViewDelegate::UpDateSpeakerView, this, [this] {
        refreshChosen();
        m_sourceTree->viewport()->update();
    });
    connect(m_sourceDelegate, &KvAlarmConfigDelege::UpdateSpeakerSelected, this,
            [this](QModelIndex index, Qt::CheckState state) {
                // Keyed by item, so the last change wins: a box ticked (2) and then cleared (0)
                // leaves one entry with 0.
                m_pending.insert(index, int(state));
                m_sourceTree->viewport()->update();
            });
    m_sourceTree->expandAll();
    m_chosenTree->expandAll();
}

associatedDevAdd::~associatedDevAdd()
{
    // The views go with the form; the delegates and proxies they use after them.
    delete m_sourceTree;
    delete m_chosenTree;
    // The delegates and proxies were given no parent, and a view owns neither its delegate nor its
    // model, so they have to be deleted here.
    delete m_sourceDelegate;
    delete m_chosenDelegate;
    delete m_sourceProxy;
    delete m_chosenProxy;
}

void associatedDevAdd::buildForm()
{
    setFixedSize(kWidth, kHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    auto *trees = new QHBoxLayout;
    trees->setObjectName(QStringLiteral("horizontalLayout_3"));

    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(LoadStringFromID(kSourceCaption), this);
    m_label->setObjectName(QStringLiteral("label"));
    QHBoxLayout *leftCaption = captionRow(m_label);
    leftCaption->setObjectName(QStringLiteral("horizontalLayout"));
    left->addLayout(leftCaption);
    m_sourceTree = new KvTreeView(this);
    m_sourceTree->setObjectName(QStringLiteral("SourceTree"));
    left->addWidget(m_sourceTree);
    trees->addLayout(left);

    // This button and the confirm button share the object name tablebtn, so a search by that name
    // cannot tell them apart; exportButton and confirmButton can.
    m_pbtnExportChn = new QPushButton(QStringLiteral(">>"), this);
    m_pbtnExportChn->setMinimumSize(kExportMinWidth, kExportMinHeight);
    m_pbtnExportChn->setToolTip(LoadStringFromID(kExportTip));
    m_pbtnExportChn->setObjectName(QStringLiteral("tablebtn"));
    trees->addWidget(m_pbtnExportChn);

    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    m_label2 = new QLabel(LoadStringFromID(kChosenCaption), this);
    m_label2->setObjectName(QStringLiteral("label_2"));
    QHBoxLayout *rightCaption = captionRow(m_label2);
    rightCaption->setObjectName(QStringLiteral("horizontalLayout_2"));
    right->addLayout(rightCaption);
    m_chosenTree = new kvDevTreeView(this);
    m_chosenTree->setObjectName(QStringLiteral("CustomTree"));
    right->addWidget(m_chosenTree);
    trees->addLayout(right);
    outer->addLayout(trees);

    auto *confirmRow = new QHBoxLayout;
    confirmRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    confirmRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnModify = new QPushButton(LoadStringFromID(kConfirmText), this);
    m_pBtnModify->setMinimumWidth(kExportMinWidth);
    m_pBtnModify->setObjectName(QStringLiteral("tablebtn"));
    confirmRow->addWidget(m_pBtnModify);
    outer->addLayout(confirmRow);

    kvTreeModel *tree = kvspeakercfg::tree();
    m_sourceProxy = new kvTreeModelProxy(true, nullptr);
    // The type picks the side's filter rule and is set before the source model, so that no
    // filtering runs with another rule.
    m_sourceProxy->setRexType(kvTreeModelProxy::rexSpeakerDeviceSide);
    m_sourceProxy->setSourceModel(tree);
    m_sourceProxy->setDynamicSortFilter(true);
    m_sourceProxy->update();
    m_sourceTree->setProxyModel(m_sourceProxy);
    m_sourceTree->setModel(m_sourceProxy);
    m_chosenProxy = new kvTreeModelProxy(true, nullptr);
    m_chosenProxy->setRexType(kvTreeModelProxy::rexSpeakerSpeakerSide);
    m_chosenProxy->setSourceModel(tree);
    m_chosenProxy->setDynamicSortFilter(true);
    m_chosenProxy->update();
    m_chosenTree->setProxyModel(m_chosenProxy);
    m_chosenTree->setModel(m_chosenProxy);

    m_sourceDelegate = new KvAlarmConfigDelege(KvAlarmConfigDelege::SpeakerRelation, nullptr);
    m_chosenDelegate = new SpeakerTreeViewDelegate(false);
    m_sourceTree->setItemDelegate(m_sourceDelegate);
    m_chosenTree->setItemDelegate(m_chosenDelegate);
    applyTreeSettings(m_sourceTree);
    applyTreeSettings(m_chosenTree);
    // Without drag and drop, the choice in this dialog changes through the export and remove
    // buttons.
    m_chosenTree->setDragEnabled(false);
    m_chosenTree->setAcceptDrops(false);
}

// Needed after each change of the speaker states: the proxy decides anew which rows belong to the
// chosen side.
void associatedDevAdd::refreshChosen()
{
    m_chosenTree->viewport()->update();
    m_chosenProxy->update();
    // Rows that the filter has just let in start collapsed, which would hide the channels below
    // them.
    m_chosenTree->expandAll();
}

void associatedDevAdd::exportChannels()
{
    kvTreeModel *tree = kvspeakercfg::tree();
    if (tree) {
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
            if (it.key().isValid())
                tree->setData(it.key(), it.value(), kvTree::AlarmSpeakerSelRole);
        }
    }
    refreshChosen();
    // Emptied even when there is no tree, so pendingChanges is 0 after each call.
    m_pending.clear();
}

// Applies nothing itself: boxes changed since the last export stay in m_pending and are not part
// of getSelectedChannel's result.
void associatedDevAdd::OnTriggeredModify() { emit doneRequest(ResultType(0), nullptr); }

QList<kvChannelData *> associatedDevAdd::getSelectedChannel() const
{
    QList<kvChannelData *> out;
    kvTreeModel *tree = kvspeakercfg::tree();
    if (!tree)
        return out;
    // Any state other than 0 counts as chosen, so a partly checked one (1) is returned just like a
    // checked one (2).
    for (kvChannelData *channel : tree->getAllChannel(kvTreeModel::DeviceGroupChs)) {
        if (channel && channel->getSpeakerSelState() != 0)
            out.append(channel);
    }
    return out;
}
