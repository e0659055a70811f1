/*
 * Turns lists of JSON objects into a wrapping grid of picture tiles, each of which can be
 * highlighted, enlarged or saved. The three Add calls lead to addTiles, which replaces the former
 * tiles, orders the new ones by time and maps each to the object it came from. A click on a check
 * box goes by signal to checkAllState, which writes the state into that object and reports none,
 * some or all. Tile sizes follow the scroll viewport, which the grid picks up when first shown.
 * The highlighted tile is one static pointer, shared by all grids of the process.
 */
#include "KvPicPlayBackWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModelEnv.h"
#include "KvFacePicWidget.h"
#include "KvFlowlayout.h"
#include "KvFolderAccess.h"
#include "KvRevealFile.h"
#include "KvWidgetAction.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvLineEdit.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPicMsgMs = 3000;
constexpr int kTextReveal = 1056;
constexpr int kMsgDownloadFailed = 1113;
constexpr int kMsgDownloadDiskFull = 4460;
constexpr int kMsgFolderAway = 4581;
constexpr int kFlowSpacing = 10;
// One more than the kept 15 characters and the three dots together, so a name of 18 characters
// stays whole and a cut never makes a name longer.
constexpr int kNameCutAt = 19;
constexpr int kNameKeep = 15;
constexpr int kMinWidthExtra = 34;
constexpr int kLocalNameParts = 4;
constexpr int kMenuMinWidth = 30;
constexpr int kMenuHeight = 40;
constexpr int kRevealActionWidth = 240;
const char kApiTimeFormat[] = "yyyy/MM/dd hh:mm:ss";
// The tile border of the colour editions, each selected by its name; the
// first that matches wins.
QString tileBorder()
{
    static const struct {
        const char *edition;
        const char *colour;
    } editions[] = {{"SLATE", "#1b2026"},   {"MEADOW", "#00b450"}, {"FERN", "#00b450"}, {"SAND", "#c99580"},
                    {"GRAPHITE", "#424242"}, {"VIOLET", "#9233d7"}, {"AMBER", "#f36c21"}, {"TEAL", "#23a3a4"}};
    // Stays in force when no edition of the table matches.
    const char *colour = "#336ed3";
    for (const auto &e : editions)
        if (kvedition::is(e.edition)) {
            colour = e.colour;
            break;
        }
    // The style names the tile's class, so the labels and buttons inside the tile, which inherit
    // its style sheet, get no border of their own.
    return QStringLiteral("KvPlayBackImageWidget {border:2px solid %1;}").arg(QLatin1String(colour));
}
// Same selector and same 2px as tileBorder(), so selecting a tile changes the colour without
// moving its contents.
const char kSelectedBorder[] = "KvPlayBackImageWidget {border:2px solid #ffd237;}";

QString pictureTimeFormat() { return KvDateTime::DisplayDateTimeFormat(0); }

} // namespace

// ---- one tile ----------------------------------------------------------------------------------

KvPlayBackImageWidget *KvPlayBackImageWidget::m_BackImageWidget = nullptr;

QDateTime KvPlayBackImageWidget::deviceTime(const QJsonArray &time)
{
    // Elements that are missing or not numbers count as 0. [24, 3, 7, 14, 5, 9] gives 7 March
    // 2024, 14:05:09; [24] leaves month and day at 0, which is no date, so the result is invalid
    // and the tile shows no time.
    auto at = [&time](int i) { return i < time.size() ? time.at(i).toInt() : 0; };
    return QDateTime(QDate(at(0) + 2000, at(1), at(2)), QTime(at(3), at(4), at(5)));
}

QString KvPlayBackImageWidget::shortName(const QString &name)
{
    return name.size() >= kNameCutAt ? kvLineEdit::fitted(name, kNameKeep, 0) + QStringLiteral("...") : name;
}

QString KvPlayBackImageWidget::downloadBaseName(const QDateTime &captured)
{
    const QDateTime t = captured.isValid() ? captured : QDateTime::currentDateTime();
    return KvDateTime::toString(t, QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
}

QString KvPlayBackImageWidget::downloadBaseName(const QString &timeText, const QDateTime &captured)
{
    // With neither a text nor a valid time the result is empty; DownLoadPic still gets a usable
    // name, because it appends "_" and a time stamp.
    if (timeText.isEmpty())
        return captured.isValid() ? KvDateTime::toString(captured, QStringLiteral("yyyy_MM_dd_hh_mm_ss")) : QString();
    // "2024/03/07 14:05:09" becomes "2024_03_07_14_05_09".
    QString name = timeText;
    // A device's text never names a folder ("/"); a NUL would end the name
    // the system sees before the time stamp and the suffix.
    for (QChar c : {QChar(QLatin1Char('/')), QChar(QLatin1Char(':')), QChar(QLatin1Char(' ')), QChar(0)})
        name.replace(c, QLatin1Char('_'));
    return name;
}

void KvPlayBackImageWidget::clearSelectedTile(KvPlayBackImageWidget *tile)
{
    // Called from the destructor with the dying tile. Without it the next DrawColorRect would call
    // setBorder on a deleted tile; the comparison keeps the highlight when some other tile goes
    // away.
    if (m_BackImageWidget == tile)
        m_BackImageWidget = nullptr;
}

// Every constructor calls this first, since they fill the labels and the picture view made here.
void KvPlayBackImageWidget::buildForm()
{
    setObjectName(QStringLiteral("KvPlayBackImageWidget"));
    resize(144, 199);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setSpacing(2);
    top->setContentsMargins(4, 2, 2, 0);
    m_pLabTime = new QLabel(this);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabTime->setMinimumWidth(70);
    // Date and time in full fit the narrowest tiles only a size smaller.
    QFont small = m_pLabTime->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_pLabTime->setFont(small);
    m_CheSelbox = new QCheckBox(this);
    m_CheSelbox->setObjectName(QStringLiteral("m_CheSelbox"));
    top->addWidget(m_pLabTime, 1);
    top->addWidget(m_CheSelbox);
    layout->addLayout(top);
    // A still picture stretched over the view, without the play mark of a clip.
    m_pPlayBackPic = new KvFacePicWidget(this);
    m_pPlayBackPic->setObjectName(QStringLiteral("m_pPlayBackPic"));
    m_pPlayBackPic->m_isVideo = false;
    m_pPlayBackPic->setMinimumSize(0, 0);
    m_pPlayBackPic->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The view's own size wishes are ignored, so it takes just what the two rows leave over in the
    // fixed size of the tile.
    m_pPlayBackPic->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Presses, double clicks and releases over the picture must reach the handlers of the tile,
    // which highlight it, open the viewer and show the menu.
    m_pPlayBackPic->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_pPlayBackPic, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 0, 4, 2);
    m_pLabChannel = new QLabel(this);
    m_pLabChannel->setObjectName(QStringLiteral("m_pLabChannel"));
    m_pBtnDownload = new KvClientSvgPushBtn(this);
    m_pBtnDownload->setObjectName(QStringLiteral("m_pBtnDownload"));
    m_pBtnDownload->setFixedSize(24, 24);
    m_pBtnDownload->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("playback/Download"), true), QString(), 4, 2);
    bottom->addWidget(m_pLabChannel, 1);
    bottom->addWidget(m_pBtnDownload);
    layout->addLayout(bottom);
    connect(m_pBtnDownload, &QPushButton::clicked, this, [this] { DownLoadPic(); });
    // clicked comes from the user's action and not from setChecked, so restoring a saved state
    // does not report back to the grid.
    connect(m_CheSelbox, &QCheckBox::clicked, this, &KvPlayBackImageWidget::sendImageChkStatus);
    setBorder(false);
}

KvPlayBackImageWidget::KvPlayBackImageWidget(const QByteArray &picture, int channel, const QJsonArray &time,
                                             QWidget *parent)
    : QFrame(parent), m_picture(picture), m_channel(channel)
{
    buildForm();
    m_dateTime = deviceTime(time);
    // This text is kept apart from what the label shows: the sort of the grid, the viewer's title
    // and the download name all read m_timeText, while the label gets the display() form of the
    // same moment.
    m_timeText = m_dateTime.isValid() ? KvDateTime::toString(m_dateTime, pictureTimeFormat()) : QString();
    m_pLabTime->setText(m_dateTime.isValid() ? KvDateTime::display(m_dateTime, pictureTimeFormat()) : QString());
    // Channels count from 0 in the data and from 1 on the screen: channel 0 reads [CH1].
    m_pLabChannel->setText(QStringLiteral("[CH%1]").arg(channel + 1));
    m_pPlayBackPic->m_picData = picture;
}

KvPlayBackImageWidget::KvPlayBackImageWidget(const QByteArray &picture, const QString &channel, const QString &time,
                                             QWidget *parent)
    : QFrame(parent), m_picture(picture)
{
    buildForm();
    // The text is kept even when it does not parse. The label is then blank, but the download name
    // and the viewer's title still use the text as it came.
    m_timeText = time;
    m_dateTime = QDateTime::fromString(time, QLatin1String(kApiTimeFormat));
    m_pLabTime->setText(m_dateTime.isValid() ? KvDateTime::display(m_dateTime, pictureTimeFormat()) : QString());
    m_pLabChannel->setText(QStringLiteral("[%1]").arg(shortName(channel)));
    // The label may hold a shortened name, so the tooltip carries the full one.
    m_pLabChannel->setToolTip(channel);
    m_pPlayBackPic->m_picData = picture;
}

KvPlayBackImageWidget::KvPlayBackImageWidget(const QString &path, QWidget *parent) : QFrame(parent), m_path(path)
{
    buildForm();
    // From here on DownLoadPic and the double click work from the file at m_path instead of the
    // bytes in m_picture, which stay empty for a local tile.
    m_remote = false;
    // The client's own pop-up menu with its one entry row.
    m_menu = new kvPopMenuWidget(this);
    m_menu->setMinimumSize(kMenuMinWidth, kMenuHeight);
    m_menu->setFixedHeight(kMenuHeight);
    m_revealAction = new KvWidgetAction(m_menu);
    m_revealAction->setText(LoadStringFromID(kTextReveal));
    m_revealAction->setActionSize(QSize(kRevealActionWidth, kMenuHeight));
    m_menu->addAction(m_revealAction);
    connect(m_revealAction, &QAction::triggered, this, &KvPlayBackImageWidget::showInFolder);
    const QFileInfo info(path);
    const QStringList parts = info.completeBaseName().split(QLatin1Char('_'));
    // A name of at least four parts split at "_" is read as channel ID first and capture time
    // last: "7_a_b_20240307140509" is channel 7 on 7 March 2024 at 14:05:09. With fewer parts the
    // time is the file's creation time, or its last change where the file system reports no
    // creation time, and the channel label stays empty.
    if (parts.size() < kLocalNameParts) {
        m_timeText = KvDateTime::toString(info.birthTime().isValid() ? info.birthTime() : info.lastModified(),
                                          pictureTimeFormat());
    } else {
        const QDateTime t = QDateTime::fromString(parts.last(), QStringLiteral("yyyyMMddhhmmss"));
        m_timeText = t.isValid() ? KvDateTime::toString(t, pictureTimeFormat()) : QString();
        // toULongLong gives 0 for a text that is no number; without this flag such a name would
        // match a channel whose ID is 0.
        bool ok = false;
        const quint64 id = parts.first().toULongLong(&ok);
        QList<kvChannelData *> checked;
        if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
            tree->getPicChNoList(checked);
        // The file name holds only the ID, so the name comes from the tree's list; if no channel
        // there has this ID, the label stays empty.
        for (kvChannelData *c : checked) {
            if (ok && c && c->getID() == id) {
                m_pLabChannel->setText(QStringLiteral("[%1]").arg(shortName(c->itemName())));
                m_pLabChannel->setToolTip(c->itemName());
                break;
            }
        }
    }
    m_pLabTime->setText(m_timeText);
    m_pPlayBackPic->m_picPath = path;
}

KvPlayBackImageWidget::~KvPlayBackImageWidget() { clearSelectedTile(this); }

QString KvPlayBackImageWidget::channelText() const { return m_pLabChannel->text(); }

bool KvPlayBackImageWidget::isSelPic() const { return m_CheSelbox->isChecked(); }

void KvPlayBackImageWidget::setChkState(bool checked)
{
    // Setting the state from code must send nothing from the box. Callers keep the JSON object in
    // step themselves, as setAllImageChkStates does.
    const QSignalBlocker block(m_CheSelbox);
    m_CheSelbox->setChecked(checked);
}

void KvPlayBackImageWidget::setBorder(bool selected)
{
    setStyleSheet(selected ? QString::fromLatin1(kSelectedBorder) : tileBorder());
}

void KvPlayBackImageWidget::DrawColorRect()
{
    // The pointer is shared by all tiles, so the tile that loses the highlight may belong to
    // another grid.
    if (m_BackImageWidget && m_BackImageWidget != this)
        m_BackImageWidget->setBorder(false);
    m_BackImageWidget = this;
    setBorder(true);
}

QString KvPlayBackImageWidget::DownLoadPic()
{
    // The click that starts a download lands on the button, not on the tile, so the highlight is
    // set here as well.
    DrawColorRect();
    const QString root = KvAppSettings::instance() ? KvAppSettings::instance()->getCapturePath() : QString();
    QString folder = root + (root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
        + QStringLiteral("Download Capture");
    // The kept picture folder gone (its disk unmounted, wherever it was
    // mounted) or on the empty mount point of a disk that is away: nothing
    // is made there, where the picture would go onto the disk underneath,
    // and the folder is said. Only the download folder below it is made.
    if (root.isEmpty() || !kv::makeFolderBelowKept(root, folder)) {
        QString text = LoadStringFromID(kMsgDownloadFailed);
        if (!root.isEmpty())
            text += QLatin1Char('\n') + LoadStringFromID(kMsgFolderAway).arg(kvwritefolder::shortPath(root));
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text, false, 0, false, kPicMsgMs, true);
        return QString();
    }
    folder += QLatin1Char('/');
    // Milliseconds since 1970 as the last part of the name, so that saving the same picture again
    // later makes a second file instead of meeting the first.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString suffix = FileSearch::getLocalCaptureFileType();
    QString target;
    kvwritefolder::WholeFile written = kvwritefolder::WholeFile::NotWritten;
    // A picture the disk took only part of is no picture: nothing of it
    // stays, and a full disk is told as such (the operator frees room, not
    // retries).
    if (m_remote) {
        target = folder + downloadBaseName(m_timeText, m_dateTime) + QLatin1Char('_') + stamp + suffix;
        // The received bytes are decoded and encoded anew in the format the target's suffix names;
        // they are not stored as they came.
        written = kvwritefolder::writeImageWhole(QImage::fromData(m_picture), target,
                                                 QFileInfo(target).suffix().toLatin1());
    } else {
        // baseName() stops at the first dot: "cam.1.jpg" contributes "cam".
        target = folder + QFileInfo(m_path).baseName() + QLatin1Char('_') + stamp + suffix;
        written = kvwritefolder::copyWhole(m_path, target);
    }
    // Any outcome other than Saved and DiskFull gets the general failure message. Where Msg()
    // gives nothing, the returned path, empty on failure, is the only report.
    const bool ok = written == kvwritefolder::WholeFile::Saved;
    const bool full = written == kvwritefolder::WholeFile::DiskFull;
    if (Model_MsgHelper *m = Msg()) {
        if (ok)
            m->setMsg(target, true, 1, false, kPicMsgMs, true);
        else
            m->setMsg(LoadStringFromID(full ? kMsgDownloadDiskFull : kMsgDownloadFailed), false, 0, false, kPicMsgMs,
                      true);
    }
    return ok ? target : QString();
}

void KvPlayBackImageWidget::showInFolder()
{
    // Changes a copy, so m_path keeps its spelling for the viewer and for DownLoadPic.
    QString path = m_path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    kv::revealFile(path);
}

void KvPlayBackImageWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        DrawColorRect();
    // Left unaccepted so that the press also travels on to the parent widgets.
    event->ignore();
}

void KvPlayBackImageWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mouseDoubleClickEvent(event);
    auto *viewer = new kvOpenPlayBackPic;
    if (m_remote)
        viewer->showPic(m_picture);
    else
        viewer->showPic(m_path);
    // A text in this one format is shown in the display form; any other text becomes the title
    // unchanged.
    const QDateTime t = QDateTime::fromString(m_timeText, QLatin1String(kApiTimeFormat));
    const QString title = t.isValid() ? KvDateTime::display(t, pictureTimeFormat()) : m_timeText;
    Dialog_Base dialog(viewer, title, this, true, 0);
    kvwidgets::runDialog(&dialog);
}

void KvPlayBackImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Only local tiles have a menu; for the others the pointer is null and a right click opens
    // nothing.
    if (event->button() == Qt::RightButton && m_menu)
        m_menu->popup(event->globalPos());
    QFrame::mouseReleaseEvent(event);
}

// ---- the viewer --------------------------------------------------------------------------------

kvOpenPlayBackPic::kvOpenPlayBackPic(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvOpenPlayBackPic"));
    setFixedSize(800, 600);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_labImage = new QLabel(this);
    m_labImage->setObjectName(QStringLiteral("m_labImage"));
    m_labImage->setFixedSize(800, 600);
    layout->addWidget(m_labImage);
}

void kvOpenPlayBackPic::showPic(const QByteArray &picture)
{
    QPixmap pixmap;
    pixmap.loadFromData(picture);
    // Data that cannot be decoded empties the label instead of scaling a null pixmap. scaled()
    // does not keep the proportions here, so a 1920 x 1080 picture is stretched to 800 x 600.
    m_labImage->setPixmap(pixmap.isNull() ? QPixmap() : pixmap.scaled(m_labImage->size()));
}

void kvOpenPlayBackPic::showPic(const QString &path)
{
    const QPixmap pixmap(path);
    m_labImage->setPixmap(pixmap.isNull() ? QPixmap() : pixmap.scaled(m_labImage->size()));
}

// ---- the grid ----------------------------------------------------------------------------------

KvPicPlayBackWidget::KvPicPlayBackWidget(QWidget *parent) : QWidget(parent)
{
    m_layout = new KvFlowlayout(this, kFlowSpacing, kFlowSpacing, kFlowSpacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The grid filters its own events until its first show, because the viewport it must follow is
    // not known before then; see eventFilter.
    installEventFilter(this);
}

// The tiles go with the grid as its child widgets. The JSON objects in m_tiles belong to the
// caller and are not deleted.
KvPicPlayBackWidget::~KvPicPlayBackWidget() = default;

KvPicPlayBackWidget::TileSize KvPicPlayBackWidget::calcPicSizeByUsable(int usable, int spacing, int minimumWidth)
{
    TileSize s;
    // n columns share the width left by n - 1 gaps, and must come out strictly wider than the
    // minimum. With 1000 usable, gaps of 10 and a minimum of 170, six columns give 158 and fail,
    // five give 192 and are taken. Four columns are never tried.
    if ((usable - 5 * spacing) / 6 > minimumWidth)
        s = {(usable - 5 * spacing) / 6, 0, 6};
    else if ((usable - 4 * spacing) / 5 > minimumWidth)
        s = {(usable - 4 * spacing) / 5, 0, 5};
    else if ((usable - 2 * spacing) / 3 > minimumWidth)
        s = {(usable - 2 * spacing) / 3, 0, 3};
    else
        s = {minimumWidth, 0, kMaxColumns};
    // Whole pixels, rounded down: a width of 192 gives a height of 144, a width of 158 gives 118.
    s.height = s.width * 3 / 4;
    return s;
}

int KvPicPlayBackWidget::minimumTileWidth() const
{
    // Measured in the grid's own font, so the smallest tile grows with the font size; the sample
    // has the length of a full date and time.
    return fontMetrics().horizontalAdvance(QStringLiteral("8888/88/88 88:88:88")) + kMinWidthExtra;
}

KvPicPlayBackWidget::TileSize KvPicPlayBackWidget::calcPicSize() const
{
    const int margin = m_layout->contentsMargins().left();
    // Before the first show there is no viewport yet, and the grid's own width has to do.
    const QWidget *basis = m_viewport ? m_viewport.data() : this;
    const int usable = basis->width() - 1 - 2 * margin;
    const TileSize s = calcPicSizeByUsable(usable, m_layout->horizontalSpacing(), minimumTileWidth());
    auto *area = m_viewport ? qobject_cast<QScrollArea *>(m_viewport->parentWidget()) : nullptr;
    // The rest matters only while no vertical scroll bar takes room. A viewport narrower than the
    // area inside its frame already has the bar beside it, and then the size from its width is the
    // right one.
    if (m_tiles.isEmpty() || !area || m_viewport->width() < area->width() - 2 * area->frameWidth())
        return s;
    const int n = m_tiles.size();
    auto needed = [&](const TileSize &t) {
        // Rounded up, so that a last row that is not full counts: 13 tiles in 5 columns make 3
        // rows.
        const int rows = (n + t.columns - 1) / t.columns;
        return 2 * margin + (rows - 1) * m_layout->verticalSpacing() + rows * t.height;
    };
    if (needed(s) <= area->height())
        return s;
    const TileSize narrow = calcPicSizeByUsable(usable - area->verticalScrollBar()->sizeHint().width(),
                                                m_layout->horizontalSpacing(), minimumTileWidth());
    // The tiles for the full width need a bar, those for the width beside a bar do not; following
    // either would make the bar come and go with each resize. So the full width is combined with
    // the lower height. With a bar of 17 in the example of 1000, five columns become 188 x 141;
    // three rows need 463 instead of 472 with margins and gaps of 10, and in an area 465 high the
    // result is 192 x 141.
    if (needed(narrow) <= area->height())
        return {s.width, narrow.height, s.columns};
    // A bar is needed in either case. When it appears, the viewport's resize brings a new call
    // with the narrower width.
    return s;
}

QList<KvPlayBackImageWidget *> KvPicPlayBackWidget::tiles() const
{
    // Walks the layout and not m_tiles, because the map is ordered by pointer value and only the
    // layout has the order on the screen.
    QList<KvPlayBackImageWidget *> out;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto *t = qobject_cast<KvPlayBackImageWidget *>(m_layout->itemAt(i)->widget()))
            out << t;
    return out;
}

void KvPicPlayBackWidget::clearAllPic()
{
    // keys() is a copy, so deleting while looping is fine; the map holds dangling keys until it is
    // cleared below. The tiles are deleted at once, so this must not run inside a handler of one
    // of their signals.
    for (KvPlayBackImageWidget *tile : m_tiles.keys()) {
        m_layout->removeWidget(tile);
        delete tile;
    }
    m_tiles.clear();
}

void KvPicPlayBackWidget::addTiles(const QList<QJsonObject *> &objects, Source source)
{
    clearAllPic();
    // Keeps changePicSize idle until the new tiles are all in the layout.
    m_hasTiles = false;
    // m_tiles has just been emptied, so calcPicSize leaves out its scroll bar part and this size
    // rests on the width alone.
    const TileSize size = calcPicSize();
    QList<KvPlayBackImageWidget *> made;
    for (int i = 0; i < objects.size(); ++i) {
        QJsonObject *object = objects.at(i);
        if (!object)
            continue;
        // The picture's fields lie in the nested "data", the check state beside it at the top
        // level. The keys differ in case between the sources: "Image" from the device channel,
        // "image" from the API. A missing field gives an empty text or 0, and the tile is still
        // made.
        const QJsonObject data = object->value(QStringLiteral("data")).toObject();
        KvPlayBackImageWidget *tile = nullptr;
        if (source == Source::Device)
            tile = new KvPlayBackImageWidget(QByteArray::fromBase64(data.value(QStringLiteral("Image")).toString().toLatin1()),
                                             data.value(QStringLiteral("Channel")).toInt(),
                                             data.value(QStringLiteral("Time")).toArray(), this);
        else if (source == Source::Api)
            tile = new KvPlayBackImageWidget(QByteArray::fromBase64(data.value(QStringLiteral("image")).toString().toLatin1()),
                                             data.value(QStringLiteral("channel")).toString(),
                                             data.value(QStringLiteral("time")).toString(), this);
        else
            tile = new KvPlayBackImageWidget(data.value(QStringLiteral("path")).toString(), this);
        tile->setChkState(object->value(QStringLiteral("chk_state")).toBool());
        tile->setFixedSize(size.width, size.height);
        connect(tile, &KvPlayBackImageWidget::sendImageChkStatus, this, &KvPicPlayBackWidget::checkAllState);
        // The first tile in the caller's order gets the highlight; the sort by time below may
        // place it elsewhere in the grid.
        if (made.isEmpty())
            tile->DrawColorRect();
        // The object is borrowed. It must stay alive until the tiles are cleared or replaced,
        // because check states are read and written through this pointer.
        m_tiles.insert(tile, object);
        made << tile;
    }
    std::sort(made.begin(), made.end(), [](KvPlayBackImageWidget *a, KvPlayBackImageWidget *b) {
        const QDateTime ta = QDateTime::fromString(a->timeText(), QLatin1String(kApiTimeFormat));
        const QDateTime tb = QDateTime::fromString(b->timeText(), QLatin1String(kApiTimeFormat));
        return ta.isValid() && tb.isValid() && ta < tb;
    });
    for (KvPlayBackImageWidget *tile : made)
        m_layout->addWidget(tile);
    m_hasTiles = !m_tiles.isEmpty();
    if (source == Source::Local)
        changePicSize();
    emit addPicPlayBackFinish();
    checkAllState();
}

void KvPicPlayBackWidget::AddPlayBackPicWidget(const QList<QJsonObject *> &objects) { addTiles(objects, Source::Device); }
void KvPicPlayBackWidget::AddAPIPlayBackPicWidget(const QList<QJsonObject *> &objects) { addTiles(objects, Source::Api); }
void KvPicPlayBackWidget::AddLocalPlayBackPicWidget(const QList<QJsonObject *> &objects) { addTiles(objects, Source::Local); }

void KvPicPlayBackWidget::setAllImageChkStates(bool checked)
{
    // Sets both the boxes and the objects, since setChkState sends no signal that would carry the
    // state over. picSelImageReq is not sent either, so the caller must know the new total itself.
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
        it.key()->setChkState(checked);
        it.value()->insert(QStringLiteral("chk_state"), checked);
    }
}

void KvPicPlayBackWidget::checkAllState()
{
    // Writes back only when a tile's signal led here. The direct call at the end of addTiles goes
    // straight on to the count.
    if (auto *tile = qobject_cast<KvPlayBackImageWidget *>(sender()))
        if (QJsonObject *object = m_tiles.value(tile, nullptr))
            object->insert(QStringLiteral("chk_state"), tile->isSelPic());
    int checked = 0;
    for (QJsonObject *object : m_tiles)
        if (object->value(QStringLiteral("chk_state")).toBool())
            ++checked;
    // Zero is tested first, so a page without tiles reports Unchecked, although 0 also equals its
    // size. Of 30 tiles, 0, 12 and 30 checked give Unchecked, PartiallyChecked and Checked. Only
    // the present page is counted.
    const Qt::CheckState state = checked == 0 ? Qt::Unchecked
                                 : checked == m_tiles.size() ? Qt::Checked
                                                             : Qt::PartiallyChecked;
    emit picSelImageReq(state);
}

void KvPicPlayBackWidget::changePicSize()
{
    if (!m_hasTiles)
        return;
    const TileSize size = calcPicSize();
    for (KvPlayBackImageWidget *tile : m_tiles.keys())
        tile->setFixedSize(size.width, size.height);
    m_layout->update();
}

bool KvPicPlayBackWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is taken to be exactly two parents up: the scroll area's content widget lies
    // between it and the grid. If there is no such parent yet, the filter stays and the next show
    // tries again.
    if (watched == this && event->type() == QEvent::Show && !m_viewport && parentWidget() &&
        parentWidget()->parentWidget()) {
        m_viewport = parentWidget()->parentWidget();
        m_viewport->installEventFilter(this);
        // The viewport is found once; from now on its resizes alone drive the tile size.
        removeEventFilter(this);
        changePicSize();
    } else if (watched == m_viewport && event->type() == QEvent::Resize) {
        changePicSize();
    }
    // No event is swallowed here; the grid and the viewport still handle their own.
    return QWidget::eventFilter(watched, event);
}
