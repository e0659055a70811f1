#include "widget_localplayback_downloadrecord_file.h"

#include "CXmlLanguage.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvFolderAccess.h"
#include "KvLoDownloadFileModel.h"
#include "KvLocalDiskInfo.h"
#include "KvLocalRecordFileInfo.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvDownloadDialogs.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

namespace {

constexpr int kLxTextSelect = 771;
constexpr int kLxTextFree = 899;
constexpr int kLxTextFolder = 2687;
constexpr int kLxTextDownload = 73;
constexpr int kLxTextStop = 266;
constexpr int kLxMsgNoneChecked = 905;
constexpr int kLxMsgNoFolder = 1058;
constexpr int kLxMsgNoSpace = 1059;
constexpr int kLxColumnWidths[] = {80, 140, 140, 110, 110, 110};
constexpr int kLxRowHeight = 50;
constexpr int kLxHeaderHeight = 30;
constexpr int kLxHeaderBox = 20;
constexpr int kLxHeaderBoxAt = 6;
constexpr quint64 kLxFreeSpaceMiBAsM = 1000;
constexpr double kLxSelectMiBAsM = 900.0;
constexpr double kLxMiBPerGiB = 1024.0;
// More than this must stay free on the target volume after the export.
constexpr double kLxReserveMiB = 10.0;

widget_localplayback_downloadrecord_file::FreeSpaceProbe &lxFreeSpaceProbe()
{
    static widget_localplayback_downloadrecord_file::FreeSpaceProbe probe;
    return probe;
}

QLabel *lxFormLabel(const char *name, const QString &text, QSize minimum, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(minimum);
    return l;
}

void lxMessage(int id) { kvdownloaddlg::notice(LoadStringFromID(id), false); }

} // namespace

namespace kvlocalexport {

QString freeSpaceText(quint64 mib)
{
    if (mib <= kLxFreeSpaceMiBAsM)
        return QString::asprintf("%02dM", int(mib));
    return QString::asprintf("%02dG", int(mib / 1024));
}

QString selectSizeText(double mib)
{
    if (mib > kLxSelectMiBAsM)
        return QString::asprintf("%0.2fG", mib / kLxMiBPerGiB);
    return QString::asprintf("%0.2fM", mib);
}

} // namespace kvlocalexport

widget_localplayback_downloadrecord_file::widget_localplayback_downloadrecord_file(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_localplayback_downloadrecord_file"));
    resize(650, 498);
    setMinimumWidth(650);
    setWindowTitle(QStringLiteral("Form"));
    auto *verticalLayout = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    m_pLabTitle = lxFormLabel("m_pLabTitle", QStringLiteral("TextLabel"), QSize(125, 0), this);
    titleRow->addWidget(m_pLabTitle);
    titleRow->addStretch(1);
    verticalLayout->addLayout(titleRow);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableWiew"));
    m_table->verticalHeader()->setDefaultSectionSize(kLxRowHeight);
    verticalLayout->addWidget(m_table);

    auto *sizesRow = new QHBoxLayout;
    auto *grid = new QGridLayout;
    m_pLabSelect = lxFormLabel("m_pLabSelect", QStringLiteral("Select size"), QSize(125, 23), this);
    m_pLabSelectSize = lxFormLabel("m_pLabSelectSize", QStringLiteral("0M"), QSize(125, 23), this);
    m_pLabFree = lxFormLabel("m_pLabFree", QStringLiteral("Total size"), QSize(), this);
    m_pLabFreeSize = lxFormLabel("m_pLabFreeSize", QStringLiteral("0M"), QSize(), this);
    grid->addWidget(m_pLabSelect, 0, 0);
    grid->addWidget(m_pLabSelectSize, 0, 1);
    grid->addWidget(m_pLabFree, 1, 0);
    grid->addWidget(m_pLabFreeSize, 1, 1);
    auto *formats = new QHBoxLayout;
    formats->setContentsMargins(formats->contentsMargins().left(), 0, formats->contentsMargins().right(),
                                formats->contentsMargins().bottom());
    m_kfradio = new QRadioButton(QStringLiteral("kf"), this);
    m_kfradio->setObjectName(QStringLiteral("m_kfradio"));
    m_aviradio = new QRadioButton(QStringLiteral("AVI"), this);
    m_aviradio->setObjectName(QStringLiteral("m_aviradio"));
    m_mp4radio = new QRadioButton(QStringLiteral("Mp4"), this);
    m_mp4radio->setObjectName(QStringLiteral("m_mp4radio"));
    for (QRadioButton *r : {m_kfradio, m_aviradio, m_mp4radio})
        formats->addWidget(r);
    grid->addLayout(formats, 2, 0, 1, 2);
    sizesRow->addLayout(grid);
    sizesRow->addItem(new QSpacerItem(40, 68, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(sizesRow);

    auto *folderRow = new QHBoxLayout;
    m_pLabDownload = lxFormLabel("m_pLabDownload", QStringLiteral("Download directory "), QSize(125, 0), this);
    m_pLineEditDownload = new QLineEdit(this);
    m_pLineEditDownload->setObjectName(QStringLiteral("m_pLineEditDownload"));
    // Only the folder button sets the folder: a typed one would be shown
    // while the export went to the one chosen before.
    m_pLineEditDownload->setReadOnly(true);
    m_pBtnDownloadDir = new QPushButton(QStringLiteral("..."), this);
    m_pBtnDownloadDir->setFixedSize(75, 23);
    folderRow->addWidget(m_pLabDownload);
    folderRow->addWidget(m_pLineEditDownload);
    folderRow->addWidget(m_pBtnDownloadDir);
    verticalLayout->addLayout(folderRow);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_pBtnDownload = new QPushButton(QStringLiteral("download"), this);
    m_pBtnStop = new QPushButton(QStringLiteral("stop"), this);
    m_pBtnStop->setFixedSize(75, 23);
    buttonRow->addWidget(m_pBtnDownload);
    buttonRow->addWidget(m_pBtnStop);
    verticalLayout->addLayout(buttonRow);

    setMinimumSize(645, 630);
    InitWindows();
    CreateConnection();
}

widget_localplayback_downloadrecord_file::~widget_localplayback_downloadrecord_file()
{
    m_table->setModel(nullptr);
    m_table->setItemDelegate(nullptr);
    delete m_pModel;
    delete m_pDelegate;
    // The playback folder named the target only while this dialog exists.
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

void widget_localplayback_downloadrecord_file::setFreeSpaceProbe(FreeSpaceProbe probe)
{
    lxFreeSpaceProbe() = std::move(probe);
}

void widget_localplayback_downloadrecord_file::InitWindows()
{
    m_kfradio->setChecked(true);
    m_aviradio->hide();
    // AVI is never offered: any other stored format keeps the private one,
    // which the edition without it hides (a check it has stays).
    if (KvAppSettings::instance())
        kvdownloaddlg::checkFormatFromSetting(m_kfradio, m_mp4radio);
    else
        m_mp4radio->setChecked(true);

    m_pModel = new KvLoDownloadFileModel;
    m_pDelegate = new KvLoDownloadFileDelegate;
    m_pLabDownload->setText(LoadStringFromID(kLxTextFolder));
    m_pLabSelect->setText(LoadStringFromID(kLxTextSelect));
    m_pLabFree->setText(LoadStringFromID(kLxTextFree));
    m_pBtnDownload->setText(LoadStringFromID(kLxTextDownload));
    m_pBtnStop->setText(LoadStringFromID(kLxTextStop));
    m_pBtnStop->hide();

    const kvdownloaddlg::FileTableLook look{kLxHeaderHeight, kLxColumnWidths, int(sizeof kLxColumnWidths / sizeof kLxColumnWidths[0]), kLxHeaderBox, kLxHeaderBoxAt};
    m_pHeaderCheckBox = kvdownloaddlg::setUpFileTable(m_table, m_pModel, m_pDelegate, look);

    for (QPushButton *b : {m_pBtnStop, m_pBtnDownload, m_pBtnDownloadDir})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnStop->setEnabled(false);
    m_pBtnDownload->setEnabled(true);

    if (KvAppSettings *settings = KvAppSettings::instance())
        m_strDownloadDir = settings->getRecordPath();
    m_pLineEditDownload->setText(m_strDownloadDir);
    InitFreeDiskSize();
}

void widget_localplayback_downloadrecord_file::CreateConnection()
{
    connect(m_pHeaderCheckBox, &QCheckBox::clicked, this, &widget_localplayback_downloadrecord_file::headerCheckBoxRsp);
    connect(m_pBtnDownload, &QPushButton::clicked, this, &widget_localplayback_downloadrecord_file::downloadFile);
    connect(m_pModel, &KvLoDownloadFileModel::checkStateToHeaderView, this,
            &widget_localplayback_downloadrecord_file::tableItemChangedRsp);
    connect(this, &widget_localplayback_downloadrecord_file::headerViewStateChange, m_pModel,
            &KvLoDownloadFileModel::headerViewStateToTable);
    connect(m_pModel, &KvLoDownloadFileModel::updateSelectFileSizeReq, this,
            &widget_localplayback_downloadrecord_file::updateSelectFileSizeRes);
    connect(m_pBtnDownloadDir, &QPushButton::clicked, this,
            &widget_localplayback_downloadrecord_file::selectCustomDirectory);
}

void widget_localplayback_downloadrecord_file::SetChannelInfo(kvChannelData *channel,
                                                               QList<KvLocalRecordFileInfo *> files)
{
    m_pChannel = channel;
    m_lstRecordFile = files;
    m_pModel->setRecfileInfo(files);
    m_pLabTitle->setText(channel ? channel->itemName() : QString());
}

void widget_localplayback_downloadrecord_file::setDownloadPath(const QString &path)
{
    m_strDownloadDir = path;
    m_pLineEditDownload->setText(path);
    InitFreeDiskSize();
}

void widget_localplayback_downloadrecord_file::InitFreeDiskSize()
{
    const FreeSpaceProbe &probe = lxFreeSpaceProbe();
    m_nFreeDiskSize = probe ? probe(m_strDownloadDir) : KvLocalDiskInfo::instance()->getDiskFreeSpace(m_strDownloadDir);
    if (m_nFreeDiskSize > 0)
        m_pLabFreeSize->setText(kvlocalexport::freeSpaceText(m_nFreeDiskSize));
    m_pLabFree->setVisible(m_nFreeDiskSize > 0);
    m_pLabFreeSize->setVisible(m_nFreeDiskSize > 0);
}

void widget_localplayback_downloadrecord_file::selectCustomDirectory()
{
    QString folder = m_strDownloadDir;
    if (kvdownloaddlg::chooseFolder(folder))
        setDownloadPath(folder);
}

void widget_localplayback_downloadrecord_file::headerCheckBoxRsp()
{
    if (m_pHeaderCheckBox->checkState() == Qt::PartiallyChecked) {
        m_pHeaderCheckBox->setCheckState(Qt::Checked);
        emit headerViewStateChange(Qt::Checked);
        return;
    }
    emit headerViewStateChange(m_pHeaderCheckBox->checkState());
}

void widget_localplayback_downloadrecord_file::updateSelectFileSizeRes(double mib)
{
    m_dSelectFileSize = mib;
    m_pLabSelectSize->setText(kvlocalexport::selectSizeText(mib));
}

void widget_localplayback_downloadrecord_file::tableItemChangedRsp(int state)
{
    {
        const QSignalBlocker quiet(m_pHeaderCheckBox);
        m_pHeaderCheckBox->setCheckState(state == Qt::Unchecked ? Qt::Unchecked
                                         : state == Qt::Checked ? Qt::Checked
                                                                : Qt::PartiallyChecked);
    }
    // A file that cannot be read adds nothing: the others still count, so
    // the free-space test never sees less than the readable files need.
    double total = 0.0;
    for (int row : m_pModel->getChkFileLs()) {
        const KvLocalRecordFileInfo *f = m_lstRecordFile.value(row, nullptr);
        if (f)
            total += kvlocalexport::fileSizeMiB(f->path);
    }
    updateSelectFileSizeRes(total);
}

void widget_localplayback_downloadrecord_file::downloadFile()
{
    const QList<int> checked = m_pModel->getChkFileLs();
    m_nCheckedCount = checked.size();
    if (m_nCheckedCount < 1)
        return lxMessage(kLxMsgNoneChecked);
    if (!kv::isFolderThere(m_strDownloadDir))
        return lxMessage(kLxMsgNoFolder);
    if (!(double(m_nFreeDiskSize) > m_dSelectFileSize + kLxReserveMiB))
        return lxMessage(kLxMsgNoSpace);

    Model_ServiceLocator::setPlaybackVideoPath(m_strDownloadDir);
    if (m_kfradio->isChecked())
        m_nRecordType = kPrivateFormat;
    else if (m_aviradio->isChecked())
        m_nRecordType = kAviFormat;
    else if (m_mp4radio->isChecked())
        m_nRecordType = kMp4Format;
    const QString suffix = FileSearch::getsuffix(m_nRecordType, false);
    const QDir folder(m_strDownloadDir);
    for (int row : checked) {
        KvLocalRecordFileInfo *f = m_lstRecordFile.value(row, nullptr);
        if (!f)
            continue;
        const QString name = QUuid::createUuid().toString(QUuid::Id128) + suffix;
        const QString target = QDir::toNativeSeparators(folder.absoluteFilePath(name));
        qInfo() << "str = " << name << "desfile111 = " << target;
        if (target == f->path)
            continue;
        if (QFileInfo::exists(target))
            QFile::remove(target);
        m_mapDownloadFile.insert(target, f);
    }
    emit doneRequest(ResultAccepted, nullptr);
}
