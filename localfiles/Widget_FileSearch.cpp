#include "Widget_FileSearch.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "FileManagementWork.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvFilePageLook.h"
#include "KvLocalFilesHooks.h"
#include "KvPictureView.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "Widget_FileSearch_Paging.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

const QSize kFormSize(773, 493);
const QSize kCaptionMin(75, 23);
const QSize kComboMin(150, 35);
const QSize kTimeMin(180, 35);
const QSize kSearchButtonMin(125, 35);
const QSize kHeadingMin(125, 23);
const QSize kViewMin(500, 300);
constexpr int kLineWidth = 4;


QLabel *makeCaption(QWidget *parent, const char *name, QSize min)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumSize(min);
    return l;
}

std::function<void(const QString &)> &videoOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

} // namespace

Widget_FileSearch::Widget_FileSearch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_FileSearch"));
    resize(kFormSize);
    auto *grid2 = new QGridLayout(this);
    auto *vertical = new QVBoxLayout();
    auto *grid = new QGridLayout();

    // One caption and its field side by side in a grid cell.
    const auto pair = [this, grid](const char *label, QWidget *field, const char *name, QSize min, int row,
                                   int column) {
        auto *cell = new QHBoxLayout();
        QLabel *caption = makeCaption(this, label, kCaptionMin);
        field->setObjectName(QString::fromLatin1(name));
        field->setMinimumSize(min);
        cell->addWidget(caption);
        cell->addWidget(field);
        grid->addLayout(cell, row, column);
        return caption;
    };
    m_pComSearch = new KvXPComboBox(this);
    m_pLabSearchIn = pair("m_pLabSearchIn", m_pComSearch, "m_pComSearch", kComboMin, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pDateTimeEditStart = new KvDateTimeEdit(this);
    m_pLabStartTime = pair("m_pLabStartTime", m_pDateTimeEditStart, "m_pDateTimeEditStart", kTimeMin, 0, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3, 2, 1);
    m_pBtnSearch = new QPushButton(this);
    m_pBtnSearch->setMinimumSize(kSearchButtonMin);
    grid->addWidget(m_pBtnSearch, 0, 4, 2, 1);
    m_pComSearchType = new KvXPComboBox(this);
    m_pLabSearchIn_2 = pair("m_pLabSearchIn_2", m_pComSearchType, "m_pComSearchType", kComboMin, 1, 0);
    m_pDateTimeEditEnd = new KvDateTimeEdit(this);
    m_pLabEndTime = pair("m_pLabEndTime", m_pDateTimeEditEnd, "m_pDateTimeEditEnd", kTimeMin, 1, 2);
    for (KvDateTimeEdit *edit : {m_pDateTimeEditStart, m_pDateTimeEditEnd})
        edit->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    vertical->addLayout(grid);

    auto *labels = new QHBoxLayout();
    m_pLabTab = makeCaption(this, "m_pLabTab", kHeadingMin);
    m_pLabDevice = makeCaption(this, "m_pLabDevice", kHeadingMin);
    m_pLabChannel = makeCaption(this, "m_pLabChannel", kHeadingMin);
    labels->addWidget(m_pLabTab);
    labels->addWidget(m_pLabDevice);
    labels->addWidget(m_pLabChannel);
    vertical->addLayout(labels);
    grid2->addLayout(vertical, 0, 0);
    grid2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(kLineWidth);
    line->setMidLineWidth(kLineWidth);
    line->setMinimumHeight(kLineWidth);
    grid2->addWidget(line, 1, 0, 1, 2);

    auto *results = new QVBoxLayout();
    m_pPictureView = new KvPictureView(this);
    m_pPictureView->setObjectName(QStringLiteral("m_pPictureView"));
    m_pPictureView->setMinimumSize(kViewMin);
    results->addWidget(m_pPictureView);
    auto *pagingRow = new QHBoxLayout();
    pagingRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pPaging = new Widget_FileSearch_Paging(this);
    m_pPaging->setObjectName(QStringLiteral("m_pPaging"));
    pagingRow->addWidget(m_pPaging);
    pagingRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    results->addLayout(pagingRow);
    grid2->addLayout(results, 2, 0, 1, 2);

    InitWindows();
    CreateConnection();
}

Widget_FileSearch::~Widget_FileSearch() = default;

void Widget_FileSearch::InitWindows()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kvfilelook::formBackground());
    setPalette(pal);
    m_pLabSearchIn->setText(LoadStringFromID(748));
    m_pLabStartTime->setText(LoadStringFromID(264));
    m_pLabSearchIn_2->setText(LoadStringFromID(741));
    m_pLabEndTime->setText(LoadStringFromID(77));
    m_pBtnSearch->setText(LoadStringFromID(475));
    m_pLabDevice->setText(LoadStringFromID(750));
    m_pLabChannel->setText(LoadStringFromID(751));
    m_pComSearch->insertItem(0, LoadStringFromID(618), 0);
    m_pComSearch->insertItem(1, LoadStringFromID(619), 1);
    m_pComSearch->setCurrentIndex(0);
    QDateTime day(QDate::currentDate(), QTime::fromString(QStringLiteral("00:00:00"), QStringLiteral("hh:mm:ss")));
    m_pDateTimeEditStart->setDateTime(day);
    day.setTime(QTime::fromString(QStringLiteral("23:59:59"), QStringLiteral("hh:mm:ss")));
    m_pDateTimeEditEnd->setDateTime(day);
    m_pBtnSearch->setObjectName(QStringLiteral("tablebtn"));
    fitTexts();
}

void Widget_FileSearch::fitTexts()
{
    // Longer translations and the platform font must not cut the choices,
    // the times or the captions: the minimum sizes above are lower bounds.
    constexpr int kArrowRoom = 50;
    int widest = kComboMin.width();
    for (KvXPComboBox *box : {m_pComSearch, m_pComSearchType}) {
        for (int i = 0; i < box->count(); ++i)
            widest = qMax(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)) + kArrowRoom);
    }
    for (KvXPComboBox *box : {m_pComSearch, m_pComSearchType})
        box->setMinimumWidth(widest);
    for (KvDateTimeEdit *edit : {m_pDateTimeEditStart, m_pDateTimeEditEnd}) {
        const int text = edit->fontMetrics().horizontalAdvance(edit->text() + QStringLiteral("  "));
        edit->setMinimumWidth(qMax(kTimeMin.width(), text + edit->height()));
    }
    for (const auto &pair : {std::make_pair(m_pLabSearchIn, m_pLabSearchIn_2),
                             std::make_pair(m_pLabStartTime, m_pLabEndTime)}) {
        const int width = qMax(pair.first->sizeHint().width(), pair.second->sizeHint().width());
        pair.first->setMinimumWidth(qMax(kCaptionMin.width(), width));
        pair.second->setMinimumWidth(qMax(kCaptionMin.width(), width));
    }
}

void Widget_FileSearch::CreateConnection()
{
    connect(m_pPaging, &Widget_FileSearch_Paging::openPage, m_pPictureView, &KvPictureView::setCurPage);
    // The bar is told the count, then the page the view kept (clamped after a
    // removal or a resize), so that both show the same page.
    connect(m_pPictureView, &KvPictureView::pageCountChanged, m_pPaging, [this](int pages) {
        m_pPaging->setPages(pages);
        m_pPaging->showPage(m_pPictureView->curPage());
    });
    connect(m_pComSearch, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_FileSearch::searchInCurIndexChanged);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &Widget_FileSearch::doBtnSearchClicked);
    connect(m_pPictureView, &KvPictureView::mouseDoubleClicked, this,
            [this](const QString &path) { openSelectedFile(path); });
    connect(m_pPictureView, &KvPictureView::ActionDelFileTrigger, this, &Widget_FileSearch::deleteSelectFiles);
    connect(m_pPictureView, &KvPictureView::ActionCopyFileTrigger, this, &Widget_FileSearch::copySelectFiles);
}

void Widget_FileSearch::InitFileCombox()
{
    m_pComSearchType->insertItem(m_pComSearchType->count(), LoadStringFromID(14), 0);
    m_pComSearchType->insertItem(m_pComSearchType->count(), LoadStringFromID(132), 1);
    if (fileKind != 0)
        m_pComSearchType->insertItem(m_pComSearchType->count(), LoadStringFromID(73), 2);
    m_pComSearchType->insertItem(m_pComSearchType->count(), LoadStringFromID(1), 3);
}

void Widget_FileSearch::InitTabText(const QString &text)
{
    m_pLabTab->setText(text);
    fitTexts();
}

void Widget_FileSearch::clearSelection()
{
    groupID = -1;
    channelID = -1;
    groupData = nullptr;
    channelData = nullptr;
}

void Widget_FileSearch::doTreeItemClicked(QModelIndex index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    kvTreeModel *model = kvTreeModel::getGroupModel();
    kvItemData *node = model ? model->objectPointFromIndex(index) : nullptr;
    if (!node)
        return;
    clearSelection();
    if (node->getTreeItemType() == kvTree::Group) {
        groupData = qobject_cast<kvGroupData *>(node);
        m_pLabChannel->setText(LoadStringFromID(155));
        m_pLabDevice->setText(node->itemName());
        groupID = qint64(node->getID());
    } else if (node->getTreeItemType() == kvTree::Channel) {
        auto *channel = qobject_cast<kvChannelData *>(node);
        channelData = channel;
        groupID = qint64(channel->getGroupID());
        channelID = qint64(channel->getID());
        groupData = model->getGroupByGrpID(quint64(groupID));
        m_pLabChannel->setText(channel->itemName());
        m_pLabDevice->setText(channel->getDeviceName());
    } else {
        m_pLabDevice->setText(LoadStringFromID(750));
        m_pLabChannel->setText(LoadStringFromID(622));
    }
}

bool Widget_FileSearch::DeviceAvailable() const
{
    if (!groupData && !channelData)
        return false;
    if (groupID == -1 && channelID == -1)
        return false;
    kvTreeModel *model = kvTreeModel::getGroupModel();
    if (!model)
        return false;
    if (groupID != -1 && !model->getGroupByGrpID(quint64(groupID)))
        return false;
    if (channelID != -1 && !model->getChForID(quint64(channelID), kvTreeModel::EveryChannel))
        return false;
    return true;
}

void Widget_FileSearch::doBtnSearchClicked()
{
    const QDateTime begin = m_pDateTimeEditStart->getDateTime();
    const QDateTime end = m_pDateTimeEditEnd->getDateTime();
    if (!(begin < end)) {
        KvLocalFilesHooks::message(LoadStringFromID(kMsgBadPeriod), false, 0);
        return;
    }
    KvFileSearch request;
    std::memset(static_cast<void *>(&request), 0, sizeof request);
    request.searchWidget = fileKind;
    request.selectType = m_pComSearch->currentData().toInt();
    request.fileType = m_pComSearchType->currentData().toInt();
    lastFileType = request.fileType;
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    request.endTime = Model_ServiceLocator::getDateTime(KvDateTime::toString(end, format));
    request.beginTime = Model_ServiceLocator::getDateTime(KvDateTime::toString(begin, format));
    if (request.selectType == 0) {
        if (!DeviceAvailable()) {
            KvLocalFilesHooks::message(LoadStringFromID(kMsgNoSelection), false, 0);
            return;
        }
        QList<quint64> ids;
        if (channelID != -1) {
            ids.append(quint64(channelID));
        } else {
            const QList<kvChannelData *> channels =
                kvTreeModel::getGroupModel()->getAllChannel(groupData, kvTreeModel::DeviceGroupChs);
            for (kvChannelData *c : channels)
                ids.append(c->getID());
        }
        if (!request.setChannels(ids)) {
            KvLocalFilesHooks::message(LoadStringFromID(FileManagementWork::kMsgTooManyChannels), false, 0);
            return;
        }
    }
    m_pPictureView->clear();
    m_pPaging->resetWidget();
    emit searchFileRequest(request);
}

void Widget_FileSearch::updatePicureView(QStringList files)
{
    if (files.isEmpty()) {
        KvLocalFilesHooks::message(LoadStringFromID(kMsgNothingFound), false, 0);
        return;
    }
    m_pPictureView->setViewType(fileKind != 0 ? 1 : 0, unsigned(lastFileType));
    m_pPictureView->addFiles(files);
}

void Widget_FileSearch::searchInCurIndexChanged(int index)
{
    searchDelItem = m_pComSearch->itemData(index).toUInt() != 0;
    emit searchDelItemRequest(searchDelItem);
}

bool Widget_FileSearch::hasSearchFiles() const { return !m_pPictureView->getSelectedFiles().isEmpty(); }

void Widget_FileSearch::removeSelectFile() { selectFiles = m_pPictureView->getSelectedFiles(); }

void Widget_FileSearch::copySelectFile()
{
    selectFiles.clear();
    const QStringList selected = m_pPictureView->getSelectedFiles();
    if (selected.isEmpty())
        return;
    KvFileDialog dialog;
    dialog.m_strDir = selected.first().left(selected.first().lastIndexOf(QLatin1Char('/')));
    dialog.m_acceptMode = QFileDialog::AcceptSave;
    if (fileKind != 0) {
        const bool mirad = KvAppSettings::instance() && KvAppSettings::instance()->isMirad;
        dialog.m_filterList = QStringList{mirad ? QStringLiteral("*.lf") : QStringLiteral("*.rf"),
                                          QStringLiteral("*.mp4"), QStringLiteral("*.avi")};
    } else {
        dialog.m_filterList = QStringList{QStringLiteral("*.png"), QStringLiteral("*.bmp"),
                                          QStringLiteral("*.jpg"), QStringLiteral("*.tiff")};
    }
    dialog.showDialog();
    const QString destination = dialog.m_fileList.value(0);
    if (destination.isEmpty())
        return;
    if (selected.size() == 1) {
        const bool ok = fileKind != 0 ? FileSearch::IsRecordFile(destination) : FileSearch::IsPictureFile(destination);
        if (!ok) {
            KvLocalFilesHooks::message(LoadStringFromID(kMsgWrongKind), false, 0);
            return;
        }
    }
    selectFiles = selected;
    selectFiles.append(destination);
}

void Widget_FileSearch::removePictures() { m_pPictureView->removePictures(selectFiles); }

// ---- panes -------------------------------------------------------------------

Widget_FileSearch_Picture::Widget_FileSearch_Picture(QWidget *parent) : Widget_FileSearch(parent)
{
    fileKind = 0;
    InitFileCombox();
    InitTabText(LoadStringFromID(kMsgHeading));
}

void Widget_FileSearch_Picture::openSelectedFile(const QString &path)
{
    auto *viewer = new Widget_Menu_OpenPicture(nullptr, nullptr);
    viewer->openNewPicture(path);
    Dialog_Base dialog(viewer, LoadStringFromID(Widget_Menu_OpenPicture::kMsgViewerTitle), this, true, 0);
    kvwidgets::runDialog(&dialog);
}

Widget_FileSearch_Video::Widget_FileSearch_Video(QWidget *parent) : Widget_FileSearch(parent)
{
    fileKind = 1;
    InitFileCombox();
    InitTabText(LoadStringFromID(kMsgHeading));
}

void Widget_FileSearch_Video::openSelectedFile(const QString &path)
{
    if (!path.isEmpty() && videoOpener())
        videoOpener()(path);
}

void Widget_FileSearch_Video::setVideoOpener(std::function<void(const QString &)> opener)
{
    videoOpener() = std::move(opener);
}
