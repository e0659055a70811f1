/*
 * Lets the operator export pictures or a plate list to a folder and reports how it went. The
 * constructors take JSON pictures, file paths or picture ids of a device; start() checks the
 * folder, resets the run's counters and calls OnExportFacePic, which either requests pictures from
 * the device or posts one job with copies of the data to the disk thread. That job reports by
 * queued signals, so onItemDone, finishWith and endDialog run in the dialog's thread. Job and
 * dialog share the stop flag, the counters of finished and disk-full items, and the last file
 * path, which has a mutex. Whichever outcome reaches endDialog first is the one shown.
 */
#include "KvExportFacePicDlg.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvDialogsSupport.h"
#include "KvFileDialog.h"
#include "KvFlowlayout.h"
#include "KvFolderAccess.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvBaseLineEdit.h"
#include "kvDiskWorkThreadWrap.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kvexport_dialog {

// Ids for LoadStringFromID. endDialog also keeps the shown id in m_nEndText, where a negative
// number stands for a path message, so the ids have to stay positive.
enum DialogTexts {
    kTextFileType = 87,
    kTextSaved = 222,
    kTextCancel = 266,
    kTextPath = 1084,
    kTextEmptyFolder = 1299,
    kTextFailed = 1300,
    kTextSomeFailed = 1301,
    kTextStopped = 1302,
    kTextStart = 1501,
    kTextNoFolder = 1617,
    kTextTitle = 2276,
    kTextDiskFull = 4511,
    kTextListDiskFull = 4442,
    kTextFolderAway = 4581,
};

constexpr int kFormWidth = 400;
constexpr int kFormHeight = 185;
constexpr int kRowSpacing = 15;
constexpr int kPathMinWidth = 250;
constexpr int kPathMinHeight = 30;
constexpr int kButtonMinWidth = 80;
constexpr int kTickMs = 500;
constexpr int kMessageMs = 3000;
// Kinds of path message for setMsg. endDialog stores them negated in m_nEndText, so they must not
// be 0.
constexpr int kPathKindDocument = 3;
constexpr int kPathKindPicture = 4;
constexpr int kFileModeDirectory = 4;

// Milliseconds since 1970, taken once per run by start(); the pictures of one run share it and
// differ by an added index.
QString nowName()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

// "<name>!@<age>!@<sex>!@", the form the face library's picture import splits.
QString libraryName(const QJsonObject &entry)
{
    // Name "Ann", Age 30 and Sex 1 give "Ann!@30!@1!@". Absent values become an empty name and 0.
    // The result still passes through freeTarget, which makes it fit for a file name.
    const QString sep = QStringLiteral("!@");
    return entry.value(QLatin1String("Name")).toString() + sep
           + QString::number(entry.value(QLatin1String("Age")).toInt()) + sep
           + QString::number(entry.value(QLatin1String("Sex")).toInt()) + sep;
}

// The kind is used as an index without a test, so callers must keep it within 0 to 3; the export
// job returns early for other kinds.
QByteArray pictureOf(const QJsonObject &o, int kind)
{
    static const char *const keys[] = {"FaceImage", "ObjectImage", "Image", "Image1"};
    QJsonValue v = o.value(QLatin1String(keys[kind]));
    // Only kind 2 has a second spelling of its key, tried when the first is absent or null; an
    // empty text under "Image" is taken as it is.
    if (kind == 2 && (v.isUndefined() || v.isNull()))
        v = o.value(QLatin1String("image"));
    // A missing picture ends as empty bytes, which do not decode, so savePicture counts that item
    // as not written.
    return QByteArray::fromBase64(v.toString().toLatin1());
}

} // namespace kvexport_dialog

using namespace kvexport_dialog;

KvExportFacePicDlg::KvExportFacePicDlg(QList<QJsonObject> pictures, QWidget *parent)
    : Widget_DialogBase(parent), m_listFaceObj(std::move(pictures))
{
    // Has to come first: it creates the progress bar and the count label that are set below.
    init();
    createConnection();
    // A QProgressBar with the range 0 to 0 shows a busy indicator, so an empty list leaves the
    // range alone.
    if (!m_listFaceObj.isEmpty()) {
        m_pProgressBar->setRange(0, m_listFaceObj.size());
        setLabelCount(0, m_listFaceObj.size());
    }
}

KvExportFacePicDlg::KvExportFacePicDlg(QStringList files, QWidget *parent)
    : Widget_DialogBase(parent), m_listFilePath(std::move(files))
{
    init();
    createConnection();
    m_pProgressBar->setRange(0, m_listFilePath.size());
    setLabelCount(0, m_listFilePath.size());
}

// The type selects the request that OnExportFacePic sends: 0 getpicbyFaceID, 1 getpicbyHVID, 2
// getpicbyLPD.
KvExportFacePicDlg::KvExportFacePicDlg(DeviceIteminfo *device, QList<QVariant> ids, int devPicType,
                                       QWidget *parent)
    : Widget_DialogBase(parent), m_listPicIds(std::move(ids)), m_nDevPicType(devPicType), m_pDevice(device)
{
    init();
    createConnection();
    m_pProgressBar->setRange(0, m_listPicIds.size());
    setLabelCount(0, m_listPicIds.size());
    // The device may be null; then no replies are connected, and cancel() and the destructor skip
    // it as well.
    if (m_pDevice) {
        connect(m_pDevice, &DeviceIteminfo::searchPicbyID, this, &KvExportFacePicDlg::GetPicbyID);
        connect(m_pDevice, &DeviceIteminfo::sendLPDetectHttpObjSig, this, &KvExportFacePicDlg::ParseLPHttpRes);
    }
}

KvExportFacePicDlg::~KvExportFacePicDlg()
{
    kvdialogs::registerTopWidget(this, false);
    // Raised before exitThread, so that a running job leaves before its next item instead of
    // working through the rest. The job uses members of this object and has to be ended while they
    // exist.
    m_bStop = true;
    m_pDiskThread->exitThread();
    // Requests still waiting would otherwise go on for a dialog that is gone.
    if (m_pDevice)
        m_pDevice->clearAPIReqs(kvcaptures::kByIdMessageType, QString());
}

void KvExportFacePicDlg::init()
{
    // The main window keeps its open dialogs above it.
    kvdialogs::registerTopWidget(this, true);
    setObjectName(QStringLiteral("KvExportFacePicDlg"));
    resize(kFormWidth, kFormHeight);
    setMaximumWidth(kFormWidth);
    m_grid = new QGridLayout(this);
    m_grid->setVerticalSpacing(kRowSpacing);

    m_typeWidget = new QWidget(this);
    m_typeWidget->setObjectName(QStringLiteral("m_typeWidget"));
    auto *typeGrid = new QGridLayout(m_typeWidget);
    typeGrid->setContentsMargins(0, 0, 0, 0);
    m_pLabType = new QLabel(m_typeWidget);
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    // Adds the button to the exclusive group as well, so one file type is checked at a time; a
    // type button made without it could be checked beside another.
    auto radio = [this](const char *text, const char *name) {
        auto *b = new QRadioButton(QLatin1String(text), m_typeWidget);
        b->setObjectName(QLatin1String(name));
        m_typeGroup->addButton(b);
        return b;
    };
    m_pBtnPNG = radio("PNG", "m_pBtnPNG");
    m_pBtnJPG = radio("JPG", "m_pBtnJPG");
    m_pBtnBMP = radio("BMP", "m_pBtnBMP");
    m_pBtnXlsx = radio("XLSX", "m_pBtnXlsx");
    m_pBtnCSV = radio("CSV", "m_pBtnCSV");
    typeGrid->addWidget(m_pLabType, 0, 0);
    typeGrid->addWidget(m_pBtnPNG, 0, 1);
    typeGrid->addWidget(m_pBtnJPG, 0, 2);
    typeGrid->addWidget(m_pBtnBMP, 0, 3);
    typeGrid->addWidget(m_pBtnXlsx, 1, 1);
    typeGrid->addWidget(m_pBtnCSV, 1, 2);
    m_grid->addWidget(m_typeWidget, 0, 0, 1, 3);

    m_plabPlease = new QLabel(this);
    m_pLineeditPath = new kvBaseLineEdit(this);
    m_pLineeditPath->setObjectName(QStringLiteral("m_pLineeditPath"));
    m_pLineeditPath->setReadOnly(true);
    m_pLineeditPath->setMinimumSize(kPathMinWidth, kPathMinHeight);
    m_pSelPath = new QPushButton(QStringLiteral("..."), this);
    m_grid->addWidget(m_plabPlease, 1, 0);
    m_grid->addWidget(m_pLineeditPath, 1, 1);
    m_grid->addWidget(m_pSelPath, 1, 2);

    m_pProgressBar = new QProgressBar(this);
    m_grid->addWidget(m_pProgressBar, 2, 0, 1, 3);

    m_pLabShowCount = new QLabel(this);
    m_pStart = new QPushButton(this);
    m_pBtnCancel = new QPushButton(this);
    m_pStart->setMinimumWidth(kButtonMinWidth);
    m_pBtnCancel->setMinimumWidth(kButtonMinWidth);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pLabShowCount);
    buttons->addStretch(1);
    buttons->addWidget(m_pStart);
    buttons->addWidget(m_pBtnCancel);
    buttons->addStretch(1);
    m_grid->addLayout(buttons, 3, 0, 1, 3);

    // The worker starts with the dialog and is kept between runs; start() only posts jobs to it.
    m_pDiskThread = new kvDiskWorkThreadWrap(this);
    m_pDiskThread->startWork(0, {}, false);

    m_plabPlease->setText(LoadStringFromID(kTextPath));
    m_pBtnCancel->setText(LoadStringFromID(kTextCancel));
    m_pStart->setText(LoadStringFromID(kTextStart));
    m_pLabType->setText(LoadStringFromID(kTextFileType));
    for (QPushButton *b : {m_pSelPath, m_pStart, m_pBtnCancel})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pProgressBar->setValue(0);
    // Needs the three buttons to exist, since it enables and disables them.
    setIdle();
    m_pBtnPNG->setChecked(true);
    // The list formats make sense only for plate records, so they stay hidden until setShowXlsx is
    // called.
    m_pBtnXlsx->hide();
    m_pBtnCSV->hide();

    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    // Without settings or a capture path the folder stays empty, and start() then asks for one
    // instead of exporting.
    QString folder = settings ? settings->getCapturePath() : QString();
    if (!folder.isEmpty()) {
        // Both "/pics" and "/pics/" end as "/pics/Download Capture".
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += QStringLiteral("Download Capture");
        // Not on the disk underneath a disk that is away (the picture folder
        // gone, or on an empty mount point): Start says so.
        kv::makeFolderBelowKept(settings->getCapturePath(), folder);
    }
    m_pLineeditPath->setText(folder);
    m_strExportDir = folder;
}

void KvExportFacePicDlg::createConnection()
{
    connect(m_pBtnCancel, &QPushButton::clicked, this, &KvExportFacePicDlg::cancel);
    connect(m_pSelPath, &QPushButton::clicked, this, &KvExportFacePicDlg::chooseFolder);
    connect(m_pStart, &QPushButton::clicked, this, &KvExportFacePicDlg::start);
    // Emitted on the disk thread. The queued connection moves the counting and the closing message
    // to the dialog's thread, where widgets may be used.
    connect(this, &KvExportFacePicDlg::exportPicPro, this, &KvExportFacePicDlg::onItemDone, Qt::QueuedConnection);
    // cancel() emits this too, from the dialog's own thread. Being queued, endDialog runs only
    // after cancel() has returned and the buttons are idle.
    connect(this, &KvExportFacePicDlg::SendStopExport, this, [this] { endDialog(kTextStopped, false, 0); },
            Qt::QueuedConnection);
    // Marks the end of a device run; true makes finishWith report the result as a picture, not as
    // a document.
    connect(this, &KvExportFacePicDlg::exportPicID, this, [this] { finishWith(true); }, Qt::QueuedConnection);
}

// Shows up to two dialogs one after the other, the second only if the first was accepted. With
// both lists empty nothing opens and the result is true. As endDialog requests ResultAccepted for
// every outcome, true does not mean that all pictures were saved.
bool KvExportFacePicDlg::runForPictures(QWidget *parent, const QList<QJsonObject> &pictures,
                                        const QStringList &files)
{
    auto runOne = [parent](KvExportFacePicDlg *content) {
        Dialog_Base frame(content, LoadStringFromID(kTextTitle), parent);
        return kvwidgets::runDialog(&frame) == ResultAccepted;
    };
    bool ok = true;
    if (!pictures.isEmpty()) {
        auto *content = new KvExportFacePicDlg(pictures);
        // Kind 2 makes pictureOf read "Image", or "image" when that is absent.
        content->setFaceSearch(2);
        ok = runOne(content);
    }
    if (ok && !files.isEmpty())
        ok = runOne(new KvExportFacePicDlg(files));
    return ok;
}

// The kind picks the JSON key in pictureOf and must be set before start(). Kind 3 hides the type
// choice because start() then fixes the type to png.
void KvExportFacePicDlg::setFaceSearch(int kind)
{
    m_nFaceSearch = kind;
    if (kind == 3)
        m_typeWidget->hide();
}

void KvExportFacePicDlg::setShowXlsx()
{
    m_pBtnXlsx->show();
    m_pBtnCSV->show();
}

QString KvExportFacePicDlg::lastFile() const
{
    // The disk thread sets the path while the dialog may read it; the copy is made under the lock.
    QMutexLocker lock(&m_lastFileLock);
    return m_strLastFile;
}

void KvExportFacePicDlg::setLastFile(const QString &path)
{
    QMutexLocker lock(&m_lastFileLock);
    m_strLastFile = path;
}

void KvExportFacePicDlg::setLabelCount(int done, int total)
{
    m_pLabShowCount->setText(QStringLiteral("%1/%2").arg(done).arg(total));
}

// The counterpart of the button changes in start(): Cancel can be pressed only during a run, Start
// and the folder button only outside one.
void KvExportFacePicDlg::setIdle()
{
    m_bRunning = false;
    m_pSelPath->setEnabled(true);
    m_pStart->setEnabled(true);
    m_pBtnCancel->setEnabled(false);
}

bool KvExportFacePicDlg::spreadsheetChosen() const
{
    // Tells what is checked at this moment. A run goes by m_strFileType instead, which start()
    // sets once.
    return m_pBtnXlsx->isChecked() || m_pBtnCSV->isChecked();
}

void KvExportFacePicDlg::chooseFolder()
{
    KvMacFileDialog dialog(nullptr);
    dialog.setFileMode(QFileDialog::FileMode(kFileModeDirectory));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(m_pLineeditPath->text());
    dialog.setViewMode(QFileDialog::Detail);
    auto *delegate = new KvItemDelegate;
    // Setting an item delegate does not pass on its ownership, so the dialog is made its parent
    // and deletes it.
    delegate->setParent(&dialog);
    dialog.setItemDelegate(delegate);
    if (dialog.run() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    const QString path = chosen.isEmpty() ? QString() : chosen.first();
    // The folder shown before stays in place when nothing usable was chosen.
    if (path.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kTextEmptyFolder), false, 0, false, kMessageMs, true);
        return;
    }
    // Clears the result of an earlier run. The export folder itself is taken from the line edit
    // when start() runs.
    m_nExportTried = 0;
    m_nExportOk = 0;
    m_nDiskFull = 0;
    m_pProgressBar->setValue(0);
    m_pLineeditPath->setText(path);
    m_pLineeditPath->setToolTip(path);
}

void KvExportFacePicDlg::start()
{
    const QString path = m_pLineeditPath->text();
    if (path.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kTextNoFolder), false, 0, false, kMessageMs, true);
        return;
    }
    if (m_bRunning)
        return;
    // The folder is made now when it is not there yet (its disk was away
    // when the dialog opened), but not on the empty mount point of a disk
    // that is away (the kept picture folder's, its removable disk
    // unplugged), where the pictures would go onto the disk underneath.
    // Below the kept picture folder only that folder's own ones are made.
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    // Cleaned on both sides of the comparison, so that a trailing slash or a ".." part does not
    // hide that two paths are the same.
    const QString pictures = settings ? QDir::cleanPath(settings->getCapturePath()) : QString();
    // The slash added to the prefix matters: "/pics2/a" starts with "/pics" but does not lie below
    // it.
    const bool belowPictures = !pictures.isEmpty()
        && (QDir::cleanPath(path) == pictures || QDir::cleanPath(path).startsWith(pictures + QLatin1Char('/')));
    if (!(belowPictures ? kv::makeFolderBelowKept(pictures, path) : kv::makeFolderUnlessAway(path))) {
        Msg()->setMsg(LoadStringFromID(kTextFolderAway).arg(kvwritefolder::shortPath(path)), false, 0, false,
                      kMessageMs, true);
        return;
    }
    // Set only after all checks have passed, so a refused start leaves the form idle and ready for
    // another try.
    m_bRunning = true;
    // A stop raised when no job was there to clear it would otherwise end this run at its first
    // item.
    m_bStop = false;
    m_nExportTried = 0;
    m_nExportOk = 0;
    m_nDiskFull = 0;
    m_strExportDir = path;
    QString name;
    QString ext;
    // Names of kind 3 are built per entry by libraryName in the job, so the shared name stays
    // empty.
    if (m_nFaceSearch == 3) {
        ext = QStringLiteral("png");
    } else {
        name = nowName();
        const QList<QPair<QRadioButton *, const char *>> choices = {
            {m_pBtnPNG, "png"}, {m_pBtnJPG, "jpg"}, {m_pBtnBMP, "bmp"}, {m_pBtnXlsx, "xlsx"}, {m_pBtnCSV, "csv"}};
        // Used when none of the buttons is checked; otherwise the first checked one decides.
        ext = QStringLiteral("png");
        for (const auto &c : choices) {
            if (c.first->isChecked()) {
                ext = QLatin1String(c.second);
                break;
            }
        }
    }
    m_strFileType = ext;
    m_pStart->setEnabled(false);
    m_pSelPath->setEnabled(false);
    m_pBtnCancel->setEnabled(true);
    OnExportFacePic(name, ext, path);
}

void KvExportFacePicDlg::OnExportFacePic(const QString &name, const QString &ext, const QString &dir)
{
    // Made at the first start and reused, so a second start does not connect onTick twice.
    if (!m_pProgressTimer) {
        m_pProgressTimer = new QTimer(this);
        m_pProgressTimer->setInterval(kv::scaledMs(kTickMs));
        connect(m_pProgressTimer, &QTimer::timeout, this, &KvExportFacePicDlg::onTick);
    }
    m_pProgressTimer->start();
    // The first list that is not empty decides what is exported: JSON pictures, plates, files,
    // then device ids. The job below tests in the same order, and the two must agree or the
    // expected count will not fit the reports.
    if (!m_listFaceObj.isEmpty()) {
        m_nExpected = (m_nFaceSearch >= 0 && m_nFaceSearch <= 3) ? m_listFaceObj.size() : -1;
    } else if (!m_listPlateImage.isEmpty()) {
        // A list is one file with one report, however many plates it holds; as pictures, 30 plates
        // mean 30 reports.
        m_nExpected = (ext.contains(QLatin1String("xlsx")) || ext.contains(QLatin1String("csv")))
                          ? 1
                          : m_listPlateImage.size();
    } else if (!m_listFilePath.isEmpty()) {
        m_nExpected = m_listFilePath.size();
    } else if (!m_listPicIds.isEmpty()) {
        // A device run starts afresh, without the pictures fetched before, and returns below
        // without posting the job; the replies carry it on.
        m_nDoneCount = 0;
        m_nReqIndex = 0;
        m_listPlateImage.clear();
        if (m_nDevPicType == 2)
            getpicbyLPD();
        else if (m_nDevPicType == 1)
            getpicbyHVID();
        else if (m_nDevPicType == 0)
            getpicbyFaceID();
        return;
    } else {
        m_nExpected = 0;
    }
    m_nDoneCount = 0;
    // The worker gets copies: nothing it reads changes under it.
    const QList<QJsonObject> objects = m_listFaceObj;
    const QList<PlatesImage> plates = m_listPlateImage;
    const QStringList files = m_listFilePath;
    const int kind = m_nFaceSearch;
    const kvcaptures::PlateExport sheet = plateExportCopy();
    // Runs on the disk thread. It may use its captured copies, the stop flag, the counters,
    // setLastFile and signals, but no widget; label changes go back through a queued call.
    m_pDiskThread->postWork([this, objects, plates, files, kind, sheet, name, ext, dir] {
        if (!objects.isEmpty() && (kind < 0 || kind > 3))
            return;
        if (objects.isEmpty() && !plates.isEmpty()
            && (ext.contains(QLatin1String("xlsx")) || ext.contains(QLatin1String("csv")))) {
            const bool book = ext.contains(QLatin1String("xlsx"));
            const QString target = kvcaptures::freeTarget(dir, name, book ? QStringLiteral("xlsx") : QStringLiteral("csv"));
            // Only the workbook writer takes the stop flag; the CSV, once begun, runs to its end.
            const kvcaptures::WriteResult r = book ? kvcaptures::writePlateListWorkbook(target, sheet, m_bStop)
                                                   : kvcaptures::writePlateListCsv(target, sheet);
            if (r == kvcaptures::WriteResult::Stopped) {
                emit SendStopExport();
                return;
            }
            if (r == kvcaptures::WriteResult::DiskFull)
                ++m_nDiskFull;
            // Set before the signal, because finishWith reads the path once the report arrives.
            setLastFile(target);
            emit exportPicPro(r == kvcaptures::WriteResult::Ok);
            return;
        }
        const int total = !objects.isEmpty() ? objects.size() : !plates.isEmpty() ? plates.size() : files.size();
        for (int i = 0; i < total; ++i) {
            // Seen between pictures, so the one in progress is finished and those already written
            // stay. Reading the flag clears it for the next run.
            if (m_bStop.exchange(false)) {
                emit SendStopExport();
                return;
            }
            // Three pictures of a run named 1000 become 1000, 1000_1 and 1000_2.
            QString base = i > 0 ? QStringLiteral("%1_%2").arg(name).arg(i) : name;
            // Each picture is written whole or not at all: one the disk took
            // only part of goes again, and a full disk is told at the end.
            kvwritefolder::WholeFile written = kvwritefolder::WholeFile::NotWritten;
            QString target;
            if (!objects.isEmpty()) {
                if (kind == 3)
                    base = libraryName(objects.at(i));
                target = kvcaptures::freeTarget(dir, base, ext);
                written = kvcaptures::savePicture(pictureOf(objects.at(i), kind), target, ext);
            } else if (!plates.isEmpty()) {
                target = kvcaptures::freeTarget(dir, base, ext);
                written = kvcaptures::savePicture(plates.at(i).objectImage, target, ext);
            } else {
                target = kvcaptures::freeTarget(dir, base, ext);
                written = kvwritefolder::copyWhole(files.at(i), target);
            }
            const bool ok = written == kvwritefolder::WholeFile::Saved;
            // A failed picture leaves the path of the last good one, which the closing message can
            // show.
            if (ok)
                setLastFile(target);
            else if (written == kvwritefolder::WholeFile::DiskFull)
                ++m_nDiskFull;
            // Failures count as well, so the progress bar reaches its end even when some pictures
            // were not saved.
            const int done = ++m_nDoneCount;
            // Both numbers are captured by value, so the label shows the state of this item even
            // if the job has moved on by the time it runs.
            QMetaObject::invokeMethod(
                this, [this, done, total] { setLabelCount(done, total); }, Qt::QueuedConnection);
            emit exportPicPro(ok);
        }
    });
}

void KvExportFacePicDlg::onTick()
{
    m_pProgressBar->setValue(m_nDoneCount);
    // Ticks only show progress; an export with nothing to write ends here.
    if (m_nExpected == 0 && m_listPicIds.isEmpty() && m_nExportTried == 0)
        endDialog(kTextSaved, false, 0);
}

void KvExportFacePicDlg::onItemDone(bool ok)
{
    m_nExportTried += 1;
    if (ok)
        m_nExportOk += 1;
    const bool sheet = m_strFileType == QLatin1String("xlsx") || m_strFileType == QLatin1String("csv");
    // With three pictures the first two reports return here and the third finishes the run; a list
    // finishes at its single report.
    if (!sheet && m_nExportTried < m_nExpected)
        return;
    finishWith(false);
}

// The order of the branches matters. Items lost to a full disk also count as tried but not saved,
// so the full disk is tested first: with 10 tried, 8 saved and 2 lost to it, the message names the
// disk with 8 and 10, not a general failure.
void KvExportFacePicDlg::finishWith(bool deviceRun)
{
    m_pProgressBar->setValue(m_nDoneCount);
    const bool sheet = m_strFileType == QLatin1String("xlsx") || m_strFileType == QLatin1String("csv");
    if (m_nDiskFull > 0 && sheet) {
        // A list is one file: the full disk is said, and that it went.
        endDialog(kTextListDiskFull, false, 0);
    } else if (m_nDiskFull > 0) {
        // The operator frees room, not tries again: the full disk is said,
        // with how many of the pictures were saved whole.
        endDialog(kTextDiskFull, false, 0,
                  LoadStringFromID(kTextDiskFull).arg(m_nExportOk).arg(m_nExportTried));
    } else if (m_nExportOk == 0) {
        // Also reached when nothing was tried at all, as after a device run that brought no
        // picture.
        endDialog(kTextFailed, false, 0);
    } else if (m_nExportOk < m_nExportTried) {
        endDialog(kTextSomeFailed, false, 0);
    } else {
        // Everything tried was saved. With a known file its path is shown, otherwise the plain
        // text.
        if (lastFile().isEmpty())
            endDialog(kTextSaved, false, 0);
        else
            endDialog(0, true, sheet && !deviceRun ? kPathKindDocument : kPathKindPicture);
    }
}

// The single way to end the dialog. A text given by the caller, already filled with its numbers,
// replaces the lookup by id, though the id is still what is kept.
void KvExportFacePicDlg::endDialog(int textId, bool asPath, int pathKind, const QString &text)
{
    // A stop and the last item's report can both be waiting in the event queue; the first one ends
    // the dialog and the other is dropped here.
    if (m_bEnded)
        return;
    m_bEnded = true;
    m_bRunning = false;
    if (m_pProgressTimer)
        m_pProgressTimer->stop();
    if (asPath) {
        m_nEndText = -pathKind; // a path message, not a text id
        Msg()->setMsg(lastFile(), true, pathKind, false, kMessageMs, true);
    } else {
        m_nEndText = textId;
        // The second argument is true only for the saved text and for the path message above, the
        // two good outcomes.
        Msg()->setMsg(text.isEmpty() ? LoadStringFromID(textId) : text, textId == kTextSaved, 0, false, kMessageMs,
                      true);
    }
    // Accepted is requested for stops and failures too; what really happened is kept in
    // m_nEndText.
    emit doneRequest(ResultAccepted, nullptr);
}

void KvExportFacePicDlg::cancel()
{
    m_bStop = true;
    // A device run fetches its pictures by requests and not in the posted job's loop, which is
    // what answers the flag elsewhere. So its waiting requests are cleared and the stop is
    // signalled from here.
    if (m_nDevPicType >= 0 && m_nDevPicType <= 2) {
        if (m_pDevice)
            m_pDevice->clearAPIReqs(kvcaptures::kByIdMessageType, QString());
        emit SendStopExport();
    }
    // The worker stays up: it sees the stop before its next item, and a new
    // Start after a stop still has a worker to run on.
    setIdle();
}
