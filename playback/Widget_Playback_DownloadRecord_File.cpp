/*
 * Turns ticked table rows into a map from target path to record file. The constructor builds the
 * widgets and InitWindows wires them; the rows come later, through SetChannelInfo. Ticks travel
 * from the model to the header box and the selected size, and a click on the header travels back
 * to the model. Row numbers reported by the model are indexes into the caller's file list, which
 * is held by pointer only. A press on download runs its checks first, then fills m_mapDownloadFile
 * and closes with ResultAccepted, so the map is to be read after that signal.
 */
#include "Widget_Playback_DownloadRecord_File.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvEquipmentModelEnv.h"
#include "KvFolderAccess.h"
#include "KvPBDownloadFileModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvBackupCalc.h"
#include "kvChannelData.h"
#include "kvDownloadDialogs.h"
#include "kvPlaybackBackup.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidgetItem>
#include <QtEndian>

namespace {

constexpr int kFileTextSelect = 771;
constexpr int kFileTextFree = 899;
constexpr int kFileTextSelectEdition = 772;
constexpr int kFileTextFreeEdition = 2770;
// Indexed by an item's state, so the order matters: state 0 reads text 773, 1 reads 774 and 2
// reads 775. States outside the array read kFileStateFinished.
constexpr int kFileStateTexts[] = {773, 774, 775};
constexpr int kFileStateFinished = 776;
constexpr int kFileMsgNoneChecked = 905;
constexpr int kFileMsgAllDone = 906;
constexpr int kFileMsgNoFolder = 1058;
constexpr int kFileMsgNoSpace = 1059;
constexpr int kFileMsgLoggedOut = 1720;
// The one state of DevLogout that onDeviceLogout acts on; other values leave the dialog as it is.
constexpr int kDeviceLoggedOut = -1;
constexpr int kColumnWidths[] = {80, 140, 140, 110, 110, 110};
constexpr int kHeaderBox = 20;
constexpr int kHeaderBoxAt = 6;
// The second 32-bit word of the union detail names the record for the file's name.
constexpr int kUnionWordOffset = 4;

QLabel *fileLabel(const char *name, const QString &text, QSize minimum, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(minimum);
    return l;
}

// The buttons made here share the object name "tablebtn", so a lookup by object name cannot tell
// them apart; the individual name is kept in the property "formName".
QPushButton *fileButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setProperty("formName", QLatin1String(name));
    b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    b->setMinimumSize(75, 25);
    return b;
}

// Reads bytes 4 to 7 of the union detail as a little-endian number: 05 01 00 00 gives 261. A flag
// outside 1 to 3, or a detail shorter than 8 bytes, gives 0, so the read stays inside the array.
int unionWord(const _recfile_info_t &f)
{
    if (f.unionFlag < 1 || f.unionFlag > 3 || f.unionDetail.size() < kUnionWordOffset + 4)
        return 0;
    return int(qFromLittleEndian<quint32>(f.unionDetail.constData() + kUnionWordOffset));
}

} // namespace

// Lays out three grid rows: title, table, and the block with sizes, formats, folder and buttons.
// InitWindows comes last because it uses the widgets made here without checking them for null.
Widget_Playback_DownloadRecord_File::Widget_Playback_DownloadRecord_File(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_DownloadRecord_File"));
    resize(650, 498);
    setMinimumWidth(650);
    auto *grid = new QGridLayout(this);
    auto *titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    m_pLabTitle = fileLabel("m_pLabTitle", QString(), QSize(125, 23), this);
    titleRow->addWidget(m_pLabTitle);
    titleRow->addStretch(1);
    grid->addLayout(titleRow, 0, 0);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableWiew"));
    m_table->verticalHeader()->setDefaultSectionSize(50);
    grid->addWidget(m_table, 1, 0);

    auto *bottom = new QGridLayout;
    auto *sizes = new QGridLayout;
    m_pLabSelect = fileLabel("m_pLabSelect", QString(), QSize(125, 23), this);
    m_pLabSelectSize = fileLabel("m_pLabSelectSize", QStringLiteral("0M"), QSize(75, 23), this);
    m_pLabFree = fileLabel("m_pLabFree", QString(), QSize(125, 23), this);
    m_pLabFreeSize = fileLabel("m_pLabFreeSize", QStringLiteral("0M"), QSize(125, 23), this);
    sizes->addWidget(m_pLabSelect, 0, 0);
    sizes->addWidget(m_pLabSelectSize, 0, 1);
    sizes->addWidget(m_pLabFree, 1, 0);
    sizes->addWidget(m_pLabFreeSize, 1, 1);
    bottom->addLayout(sizes, 0, 0);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    auto *formats = new QHBoxLayout;
    m_privateRadio = new QRadioButton(QStringLiteral("KV"), this);
    m_Aviradio = new QRadioButton(QStringLiteral("AVI"), this);
    m_Aviradio->setObjectName(QStringLiteral("m_Aviradio"));
    m_Mp4radio = new QRadioButton(QStringLiteral("Mp4"), this);
    m_Mp4radio->setObjectName(QStringLiteral("m_Mp4radio"));
    m_Exeradio = new QRadioButton(QStringLiteral("exe"), this);
    m_Exeradio->setObjectName(QStringLiteral("m_Exeradio"));
    for (QRadioButton *r : {m_privateRadio, m_Aviradio, m_Mp4radio, m_Exeradio})
        formats->addWidget(r);
    bottom->addLayout(formats, 1, 0);
    auto *folder = new QHBoxLayout;
    m_pLabDownload = fileLabel("m_pLabDownload", QString(), QSize(), this);
    m_pLineEditDownload = new QLineEdit(this);
    m_pLineEditDownload->setObjectName(QStringLiteral("m_pLineEditDownload"));
    m_pLineEditDownload->setMinimumSize(125, 23);
    // Only the folder button sets the folder: a typed one would be shown
    // while the files went to the one chosen before.
    m_pLineEditDownload->setReadOnly(true);
    m_pBtnDownloadDir = fileButton("m_pBtnDownloadDir", QStringLiteral("..."), this);
    folder->addWidget(m_pLabDownload);
    folder->addWidget(m_pLineEditDownload);
    folder->addWidget(m_pBtnDownloadDir);
    bottom->addLayout(folder, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pBtnDownload = fileButton("m_pBtnDownload", QString(), this);
    m_pBtnStop = fileButton("m_pBtnStop", QString(), this);
    buttons->addWidget(m_pBtnDownload);
    buttons->addWidget(m_pBtnStop);
    bottom->addLayout(buttons, 3, 0, 1, 2);
    grid->addLayout(bottom, 2, 0);
    // Replaces the minimum width set at the top, and since 630 is more than the 498 of the first
    // resize, the dialog opens at least 630 high.
    setMinimumSize(645, 630);
    InitWindows();
}

// Model and delegate are created without a parent and are deleted by hand. The view lets go of the
// model first, so that it does not hold a pointer to a deleted one.
Widget_Playback_DownloadRecord_File::~Widget_Playback_DownloadRecord_File()
{
    m_table->setModel(nullptr);
    delete m_model;
    delete m_delegate;
    // The path is shared through Model_ServiceLocator and outlives this dialog, so it is emptied
    // here as well as at the end of downloadFile.
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

// The last character is dropped without being looked at, so the text must end in a one-letter unit
// and that unit must be M: "1.50G" would give 1.5. Text that is no number gives 0.
double Widget_Playback_DownloadRecord_File::getCheckedFileSize(QTableWidgetItem *item)
{
    if (!item)
        return 0.0;
    const QString text = item->data(Qt::DisplayRole).toString();
    return text.left(text.size() - 1).toDouble();
}

// An item without a user-role value reads as state 0, because an empty variant converts to 0.
// Negative states are caught by the range test and read as finished.
void Widget_Playback_DownloadRecord_File::setItemText(QTableWidgetItem *item)
{
    if (!item)
        return;
    const int state = item->data(Qt::UserRole).toInt();
    const int count = int(sizeof kFileStateTexts / sizeof kFileStateTexts[0]);
    item->setData(Qt::DisplayRole,
                  LoadStringFromID(state >= 0 && state < count ? kFileStateTexts[state] : kFileStateFinished));
}

// The order matters: model and delegate must exist before setUpFileTable takes them, and that call
// returns the header box the connections below need. The download path is set before
// InitFreeDiskSize, which measures the space for that path.
void Widget_Playback_DownloadRecord_File::InitWindows()
{
    m_Aviradio->hide();
    m_Exeradio->hide();
    kvdownloaddlg::checkFormatFromSetting(m_privateRadio, m_Mp4radio);
    m_model = new KvPBDownloadFileModel;
    m_delegate = new KvPBDownloadFileDelegate;
    const bool diskLabels = kvedition::is(kDiskLabelsEdition);
    m_pLabSelect->setText(LoadStringFromID(diskLabels ? kFileTextSelectEdition : kFileTextSelect));
    m_pLabFree->setText(LoadStringFromID(diskLabels ? kFileTextFreeEdition : kFileTextFree));
    m_pLabDownload->setText(LoadStringFromID(2687));
    m_pBtnDownload->setText(LoadStringFromID(73));
    m_pBtnStop->setText(LoadStringFromID(266));

    const kvdownloaddlg::FileTableLook look{30, kColumnWidths, int(sizeof kColumnWidths / sizeof kColumnWidths[0]), kHeaderBox, kHeaderBoxAt};
    m_header = kvdownloaddlg::setUpFileTable(m_table, m_model, m_delegate, look);

    m_pBtnStop->hide();
    m_pBtnStop->setEnabled(false);
    m_pBtnDownload->setEnabled(true);
    m_strDownloadPath = KvAppSettings::instance()->getRecordPath();
    m_pLineEditDownload->setText(m_strDownloadPath);
    InitFreeDiskSize();

    // QCheckBox sends clicked for a user's click but not for setCheckState, so a header state set
    // by tableItemChangedRsp does not come back here as a request to tick or untick rows.
    connect(m_header, &QCheckBox::clicked, this, &Widget_Playback_DownloadRecord_File::headerCheckBoxRsp);
    connect(m_pBtnDownload, &QPushButton::clicked, this, &Widget_Playback_DownloadRecord_File::downloadFile);
    connect(m_model, &KvPBDownloadFileModel::checkStateToHeaderView, this,
            &Widget_Playback_DownloadRecord_File::tableItemChangedRsp);
    connect(this, &Widget_Playback_DownloadRecord_File::headerViewStateChange, m_model,
            &KvPBDownloadFileModel::headerViewStateToTable);
    connect(m_model, &KvPBDownloadFileModel::updateSelectFileSizeReq, this,
            &Widget_Playback_DownloadRecord_File::updateSelectFileSizeRes);
    connect(m_pBtnDownloadDir, &QPushButton::clicked, this, &Widget_Playback_DownloadRecord_File::selectCustomDirectory);
}

void Widget_Playback_DownloadRecord_File::message(int id, bool success) const
{
    kvdownloaddlg::notice(LoadStringFromID(id), success);
}

// Channel, file list and session are kept as plain pointers, so the list must live as long as the
// dialog can read rows from it. The unique connection keeps a second call with the same device
// from adding a second logout notice. A null channel leaves the title empty.
void Widget_Playback_DownloadRecord_File::SetChannelInfo(kvChannelData *channel, QList<_recfile_info_t> *files,
                                                         void *session)
{
    m_channel = channel;
    m_files = files;
    m_session = session;
    if (DeviceIteminfo *device = channel ? channel->getDevice() : nullptr)
        connect(device, &DeviceIteminfo::DevLogout, this, &Widget_Playback_DownloadRecord_File::onDeviceLogout,
                Qt::UniqueConnection);
    m_model->setRecfileInfo(files);
    m_pLabTitle->setText(channel ? channel->itemName() : QString());
}

void Widget_Playback_DownloadRecord_File::onDeviceLogout(quint64, qint32 state)
{
    if (state != kDeviceLoggedOut)
        return;
    InitFreeDiskSize();
    message(kFileMsgLoggedOut);
}

// Answers for the format stored by the last accepted downloadFile, or for 0 before that. Picking
// another radio button does not change the answer by itself.
bool Widget_Playback_DownloadRecord_File::getEnCryStatus() const
{
    return kvplaybackbackup::formatNeedsPassword(m_nFileType);
}

// Path, shown text and free space change together here; setting the member alone would leave
// IsDiskSizeSufficient comparing with the space of the former folder.
void Widget_Playback_DownloadRecord_File::setDownloadPath(const QString &path)
{
    m_strDownloadPath = path;
    m_pLineEditDownload->setText(path);
    InitFreeDiskSize();
}

void Widget_Playback_DownloadRecord_File::InitFreeDiskSize()
{
    // The free space reads as in the other download dialogs (two decimals of
    // GiB), so 1001 to 1023 MiB never show as "00G".
    m_nDiskFreeSize = kvdownloaddlg::showFreeSpace(m_strDownloadPath, m_pLabFree, m_pLabFreeSize);
}

// Compares two stored values and reads nothing from the disk: the free space is as recent as the
// last InitFreeDiskSize, the size as recent as the last tick.
bool Widget_Playback_DownloadRecord_File::IsDiskSizeSufficient() const
{
    return kvbackup::diskSufficient(m_nDiskFreeSize, m_dSelectSize);
}

// Works on a copy of the path, so a cancelled choice or a folder that does not fit leaves the
// current one in force.
void Widget_Playback_DownloadRecord_File::selectCustomDirectory()
{
    QString folder = m_strDownloadPath;
    if (kvdownloaddlg::chooseFolder(folder) && kvdownloaddlg::downloadFolderFits(folder, {m_channel}))
        setDownloadPath(folder);
}

// On a click a three-state box steps from unchecked to partially checked, a state meant here for
// "some rows ticked". It is therefore pushed on to checked, so a click ends in all rows or none.
void Widget_Playback_DownloadRecord_File::headerCheckBoxRsp()
{
    if (m_header->checkState() == Qt::PartiallyChecked) {
        m_header->setCheckState(Qt::Checked);
        emit headerViewStateChange(Qt::Checked);
        return;
    }
    emit headerViewStateChange(m_header->checkState());
}

void Widget_Playback_DownloadRecord_File::showSelectSize()
{
    m_pLabSelectSize->setText(kvbackup::selectSizeText(m_dSelectSize, kvbackup::kFileDialogGiBAbove));
}

// Takes the model's sum as it stands, while tableItemChangedRsp adds up the rows itself. Whichever
// ran last sets the size that is compared with the free space.
void Widget_Playback_DownloadRecord_File::updateSelectFileSizeRes(double mib)
{
    m_dSelectSize = mib;
    showSelectSize();
}

void Widget_Playback_DownloadRecord_File::tableItemChangedRsp(int state)
{
    {
        // The header only mirrors the table here. With its signals blocked no listener takes the
        // new state for a request of the operator.
        const QSignalBlocker block(m_header);
        m_header->setCheckState(state == Qt::Unchecked ? Qt::Unchecked
                                : state == Qt::Checked ? Qt::Checked
                                                       : Qt::PartiallyChecked);
    }
    m_dSelectSize = 0.0;
    // Rows that do not fit the list are passed over. Sizes are bytes and the sum is MiB: files of
    // 10485760 and 5242880 bytes give 10 + 5 = 15.
    for (int row : m_model->getChkFileLs())
        if (m_files && row >= 0 && row < m_files->size())
            m_dSelectSize += m_files->at(row).detail.fileSize / kvbackup::kBytesPerMiB;
    showSelectSize();
}

// Nothing is changed until the checks have passed: a failing one returns with the dialog open, the
// ticks in place and the former map untouched.
void Widget_Playback_DownloadRecord_File::downloadFile()
{
    const QList<int> checked = m_model->getChkFileLs();
    if (checked.isEmpty())
        return message(kFileMsgNoneChecked);
    int waiting = 0;
    // The model fills in the number of ticked files still waiting. None waiting counts as all
    // done, even when the model does not report completion.
    if (m_model->IsDownloadCompleted(waiting) || waiting == 0)
        return message(kFileMsgAllDone, true);
    if (!kv::isFolderThere(m_strDownloadPath))
        return message(kFileMsgNoFolder);
    if (!kvdownloaddlg::downloadFolderFits(m_strDownloadPath, {m_channel}))
        return;
    if (!IsDiskSizeSufficient())
        return message(kFileMsgNoSpace);

    // The names are built inside the chosen folder; the folder is given
    // back once they are, so later downloads do not land here.
    Model_ServiceLocator::setPlaybackVideoPath(m_strDownloadPath);
    // Stored before the suffix is asked for, since the suffix follows from it, and getEnCryStatus
    // answers from the same member once the dialog is closed.
    m_nFileType = kvdownloaddlg::checkedFormat(m_privateRadio, m_Aviradio, m_Mp4radio, m_Exeradio, m_nFileType);
    const QString suffix = FileSearch::getsuffix(m_nFileType, false);
    m_mapDownloadFile.clear();
    for (int row : checked) {
        if (!m_files || row < 0 || row >= m_files->size())
            continue;
        const _recfile_info_t &f = m_files->at(row);
        const DateTime &b = f.detail.begin;
        // Written out with leading zeros and parsed again, so that impossible values are noticed:
        // 2024, 3, 5, 7, 8, 9 becomes "2024-03-05 07:08:09", while a month of 0 gives an invalid
        // time and the record is left out.
        const QDateTime t = QDateTime::fromString(
            QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", b.year, b.month, b.day, b.hour, b.minute, b.second),
            QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!t.isValid())
            continue;
        // The map is keyed by path, and inserting under a path already present would replace the
        // earlier record. The lambda shows freeTargetPath the names given out in this loop.
        const QString path =
            FileSearch::getRecordPathName(t, m_channel, FileSearch::DownloadRecord, unionWord(f), false) + suffix;
        // Two files of one name both download: the later takes a free name.
        m_mapDownloadFile.insert(
            kvbackup::freeTargetPath(path, [this](const QString &p) { return m_mapDownloadFile.contains(p); }), f);
    }
    Model_ServiceLocator::setPlaybackVideoPath(QString());
    // Sent last, because a receiver may read the map and the format as soon as the signal arrives.
    emit doneRequest(ResultAccepted, nullptr);
}
