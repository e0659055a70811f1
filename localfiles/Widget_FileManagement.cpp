#include "Widget_FileManagement.h"

#include "CXmlLanguage.h"
#include "FileManagementWork.h"
#include "KvClientSvgPushBtn.h"
#include "KvFilePageLook.h"
#include "KvFlowlayout.h"
#include "KvLocalFilesHooks.h"
#include "KvTreeView.h"
#include "ResFun.h"
#include "Widget_FileSearch.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvTreeTextColour.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegExp>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QSize kPageSize(630, 496);
const QSize kPanelMin(270, 0);
constexpr int kPanelMaxWidth = 205;
constexpr int kFilterMinHeight = 35;
constexpr int kShowButtonMaxWidth = 10;
const QSize kShowIcon(8, 8);
const QSize kToolButton(32, 32);
const QSize kTreeIcon(25, 25);
constexpr int kTreeSpacing = 3;

QIcon themeIcon(const char *name)
{
    return QIcon(ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg")));
}

KvClientSvgPushBtn *toolButton(QWidget *parent, const char *name, int tip, const char *image)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(kToolButton);
    b->setIconSize(kToolButton);
    b->setToolTip(LoadStringFromID(tip));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QString::fromLatin1(image), true, QStringLiteral("svg")), QString(),
                     4, 2);
    return b;
}

// The tree model's node colours suit a light tree: the names are written in
// the text colour of the view's theme, so they stay readable on a dark one.
class FileTreeDelegate : public KvItemDelegate
{
public:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        KvItemDelegate::initStyleOption(option, index);
        kvTree::useThemeTextColour(option);
    }
};
} // namespace

Widget_FileManagement::Widget_FileManagement(QWidget *parent) : QFrame(parent), m_parent(parent)
{
    setObjectName(QStringLiteral("Widget_FileManagement"));
    resize(kPageSize);
    auto *grid3 = new QGridLayout(this);
    grid3->setVerticalSpacing(0);
    grid3->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);

    m_pGroupTreeWidget = new QFrame(this);
    m_pGroupTreeWidget->setObjectName(QStringLiteral("m_pGroupTreeWidget"));
    m_pGroupTreeWidget->setFrameShape(QFrame::StyledPanel);
    m_pGroupTreeWidget->setFrameShadow(QFrame::Raised);
    // The panel's width: at least 270, which wins over the smaller maximum.
    m_pGroupTreeWidget->setMinimumSize(kPanelMin);
    m_pGroupTreeWidget->setMaximumSize(qMax(kPanelMaxWidth, kPanelMin.width()), QWIDGETSIZE_MAX);
    auto *panel = new QGridLayout(m_pGroupTreeWidget);
    panel->setSpacing(0);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *filterRow = new QHBoxLayout();
    m_FilterEdit = new kvBaseLineEdit(m_pGroupTreeWidget);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_FilterEdit->setMinimumHeight(kFilterMinHeight);
    filterRow->addWidget(m_FilterEdit);
    panel->addLayout(filterRow, 0, 0);
    auto *groupLayout = new QVBoxLayout();
    groupLayout->setSpacing(0);
    panel->addLayout(groupLayout, 1, 0);

    m_pBtnShow = new QPushButton(this);
    m_pBtnShow->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    m_pBtnShow->setMaximumWidth(kShowButtonMaxWidth);
    m_pBtnShow->setIconSize(kShowIcon);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    row->addWidget(m_pGroupTreeWidget);
    row->addWidget(m_pBtnShow);
    row->addWidget(m_tabs, 1);
    grid3->addLayout(row, 0, 0);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("frame"));
    bottom->setFrameShape(QFrame::StyledPanel);
    bottom->setFrameShadow(QFrame::Raised);
    auto *grid2 = new QGridLayout(bottom);
    grid2->setHorizontalSpacing(20);
    grid2->setVerticalSpacing(5);
    grid2->setContentsMargins(0, 0, 0, 0);
    m_pDeleteBtn = toolButton(bottom, "m_pDeleteBtn", kMsgDelete, "preview/Delete");
    m_pSaveAsBtn = toolButton(bottom, "m_pSaveAsBtn", kMsgSaveAs, "preview/SaveView");
    grid2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    grid2->addWidget(m_pDeleteBtn, 0, 1);
    grid2->addWidget(m_pSaveAsBtn, 0, 2);
    grid2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    bottom->setMinimumHeight(kToolButton.height() + 8);
    grid3->addWidget(bottom, 1, 0);

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kvfilelook::pageBackground());
    setPalette(pal);

    m_FilterEdit->setPlaceholderText(LoadStringFromID(kMsgFilter));
    m_FilterEdit->setClearButtonEnabled(true);
    m_searchAction = new QAction(m_FilterEdit);
    m_searchAction->setIcon(themeIcon("preview/Zoom"));
    m_FilterEdit->addAction(m_searchAction, QLineEdit::TrailingPosition);
    m_pBtnShow->setIcon(themeIcon("preview/hide"));
    m_pBtnShow->setObjectName(QStringLiteral("showorhide"));
    m_pBtnShow->setStyleSheet(kvfilelook::showButtonStyle());

    m_tree = new KvTreeView(this);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(kTreeIcon);
    m_tree->setItemDelegate(new FileTreeDelegate());
    m_tree->itemDelegate()->setParent(m_tree);
    m_proxy = new kvTreeModelProxy(true, this);
    m_proxy->setRexType(kvTreeModelProxy::rexCommonChannels);
    m_proxy->setSourceModel(kvTreeModel::getGroupModel());
    m_proxy->setDynamicSortFilter(true);
    m_tree->setModel(m_proxy);
    m_tree->setProxyModel(m_proxy);
    groupLayout->addWidget(m_tree, 1);
    groupLayout->setSpacing(kTreeSpacing);

    m_work = new FileManagementWork(this);
    m_video = new Widget_FileSearch_Video(this);
    m_picture = new Widget_FileSearch_Picture(this);
    m_tabs->addTab(m_picture, LoadStringFromID(kMsgPictureTab));
    m_tabs->addTab(m_video, LoadStringFromID(kMsgVideoTab));
    m_tabs->setCurrentIndex(0);

    connect(m_pBtnShow, &QPushButton::clicked, this, &Widget_FileManagement::showOrHideWidget);
    connect(m_pDeleteBtn, &QPushButton::clicked, this, &Widget_FileManagement::deleteFiles);
    connect(m_pSaveAsBtn, &QPushButton::clicked, this, &Widget_FileManagement::savaAs);
    connect(m_tree, &QTreeView::clicked, this, &Widget_FileManagement::onTreeClicked);
    for (Widget_FileSearch *tab : {static_cast<Widget_FileSearch *>(m_picture), static_cast<Widget_FileSearch *>(m_video)}) {
        connect(tab, &Widget_FileSearch::searchFileRequest, this, &Widget_FileManagement::doSearchFiles);
        connect(tab, &Widget_FileSearch::searchDelItemRequest, this, &Widget_FileManagement::searchDelItemRespone);
        connect(tab, &Widget_FileSearch::copySelectFiles, this, &Widget_FileManagement::savaAs);
        connect(tab, &Widget_FileSearch::deleteSelectFiles, this, &Widget_FileManagement::deleteFiles);
    }
    connect(m_work, &FileManagementWork::searchFinishedRequest, this, &Widget_FileManagement::searchFinishedRespone);
    connect(m_work, &FileManagementWork::removeFileFinished, this, &Widget_FileManagement::removeFileFinishedRespone);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        bool enabled = true;
        if (index == 1)
            enabled = !m_video->searchDelItem;
        else if (index == 0)
            enabled = !m_picture->searchDelItem;
        m_tree->setEnabled(enabled);
    });
    connect(m_searchAction, &QAction::triggered, this, &Widget_FileManagement::SearchFilter);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &Widget_FileManagement::SearchFilter);
}

Widget_FileManagement::~Widget_FileManagement() = default;

void Widget_FileManagement::onTreeClicked(const QModelIndex &index)
{
    const QModelIndex source = m_proxy->mapToSource(index);
    m_picture->doTreeItemClicked(source);
    m_video->doTreeItemClicked(source);
}

Widget_FileSearch *Widget_FileManagement::currentSearchTab() const
{
    QWidget *current = m_tabs->currentWidget();
    if (current == m_picture)
        return m_picture;
    if (current == m_video)
        return m_video;
    return nullptr;
}

QPoint Widget_FileManagement::waitingDialogPos() const
{
    const QRect r = m_tabs->geometry();
    const QPoint global = mapToGlobal(r.topLeft());
    return global + QPoint((r.right() - r.left() + 1) / 2, (r.bottom() - r.top() + 1) / 2);
}

void Widget_FileManagement::resizeEvent(QResizeEvent *event)
{
    m_work->setWaittingDlgPos(waitingDialogPos());
    QFrame::resizeEvent(event);
}

void Widget_FileManagement::showOrHideWidget()
{
    if (m_pGroupTreeWidget->isHidden()) {
        m_pGroupTreeWidget->show();
        m_pBtnShow->setIcon(themeIcon("preview/hide"));
    } else {
        m_pGroupTreeWidget->hide();
        m_pBtnShow->setIcon(themeIcon("preview/show"));
    }
}

void Widget_FileManagement::SearchFilter()
{
    m_proxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_proxy->update();
    m_tree->expandAll();
}

void Widget_FileManagement::doSearchFiles(KvFileSearch request)
{
    m_work->setWaittingDlgPos(waitingDialogPos());
    if (request.selectType == 1) {
        QList<quint64> ids;
        if (kvTreeModel *model = kvTreeModel::getGroupModel()) {
            for (kvGroupData *group : model->getAllGroup()) {
                for (kvChannelData *c : model->getAllChannel(group, kvTreeModel::DeviceGroupChs))
                    ids.append(c->getID());
            }
        }
        // More channels than one request holds: refuse instead of writing
        // past the record.
        if (!request.setChannels(ids)) {
            KvLocalFilesHooks::message(LoadStringFromID(FileManagementWork::kMsgTooManyChannels), false, 0);
            return;
        }
    }
    m_work->searchFileWorker(request);
}

void Widget_FileManagement::searchFinishedRespone(QStringList files)
{
    if (Widget_FileSearch *tab = currentSearchTab())
        tab->updatePicureView(files);
}

void Widget_FileManagement::deleteFiles()
{
    Widget_FileSearch *tab = currentSearchTab();
    if (!tab || !tab->hasSearchFiles())
        return;
    tab->removeSelectFile();
    const QStringList files = tab->getSelectFiles();
    if (!files.isEmpty())
        m_work->removeFileWorker(files, tab == m_video);
}

void Widget_FileManagement::removeFileFinishedRespone()
{
    if (Widget_FileSearch *tab = currentSearchTab())
        tab->removePictures();
}

void Widget_FileManagement::savaAs()
{
    Widget_FileSearch *tab = currentSearchTab();
    if (!tab || !tab->hasSearchFiles())
        return;
    tab->copySelectFile();
    const QStringList files = tab->getSelectFiles();
    if (files.isEmpty())
        return;
    if (tab == m_video)
        m_work->setGroupData(m_video->groupData);
    m_work->copyFileWorker(files, tab == m_video);
}

void Widget_FileManagement::searchDelItemRespone(bool deleted)
{
    m_tree->setEnabled(!deleted);
    m_work->setSearchInType(deleted);
}
