/*
 * Builds the forms in which an operator creates or changes a map, and checks, copies and loads the
 * picture behind it. Both forms choose the parent map in a combo box with a tree as its pop-up,
 * and OK reads the tree view's current index, not the combo box. In the create form a chosen file
 * goes to setPictureFile for the preview; OK then judges it afresh, copies it and only after that
 * makes the map object. The outcome leaves through doneRequest, while a refused input returns
 * before the signal, so the form can be corrected.
 */
#include "KvEmapDialogs.h"

#include "CXmlLanguage.h"
#include "KvEmap.h"
#include "KvEmapTable.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeView.h"
#include "KvFileDialog.h"
#include "KvFolderAccess.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

const int kFormMessageMs = 3000;
const int kFormNameText = 2326;
const int kFormParentText = 2327;
const int kFormOkText = 715;
const int kFormCancelText = 28;
const int kFormFieldWidth = 230;
const int kFormButtonWidth = 70;
const int kFormButtonHeight = 35;

// Without a message helper the text is dropped silently; the caller still gives up its action.
void popup(int id)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(id), kFormMessageMs);
}

void tip(QWidget *field, int id) { kvemap::showFieldTip(field, id); }

QLabel *formLabel(QWidget *owner, const char *name, int text)
{
    auto *l = new QLabel(LoadStringFromID(text), owner);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Field can be any widget type that is constructed from its parent alone; the forms use it for
// line edits and combo boxes.
template <class Field> Field *formField(QWidget *owner, const char *name)
{
    auto *f = new Field(owner);
    f->setObjectName(QLatin1String(name));
    f->setMinimumWidth(kFormFieldWidth);
    return f;
}

// A parent chooser: a combo box whose pop-up is the map tree.
QComboBox *parentChooser(QWidget *owner, KvEmapTreeModel *tree, KvEmapTreeView **view)
{
    auto *box = formField<QComboBox>(owner, "m_boxParMap");
    *view = new KvEmapTreeView(nullptr);
    (*view)->setEditMode(false);
    box->setModel(tree);
    // The box takes ownership of the view here, which is why the view is created without a parent.
    // The caller's pointer stays valid only as long as the box lives.
    box->setView(*view);
    (*view)->setModel(tree);
    (*view)->expandAll();
    box->setEditable(false);
    return box;
}

// Selects a map in both the combo box and its tree view. A map that the tree does not hold leaves
// the selection as it was.
void selectInChooser(QComboBox *box, KvEmapTreeView *view, KvEmapTreeModel *tree, KvEmap *map)
{
    const QModelIndex index = tree->indexFromObject(map);
    if (!index.isValid())
        return;
    // A combo box counts rows only below its root index, so the root moves to the map's parent for
    // a moment. For the third child of a map, row 2 is looked up among that map's children; with
    // the top as root it would mean the third top-level entry.
    box->setRootModelIndex(index.parent());
    box->setModelColumn(index.column());
    box->setCurrentIndex(index.row());
    // Back to the top, or the pop-up would offer only the siblings of the selected map.
    box->setRootModelIndex(QModelIndex());
    // The OK handlers read the parent from the view, so its current index must follow the box.
    view->setCurrentIndex(index);
}

// The form above a row of OK and Cancel.
void layOut(QWidget *owner, QLayout *form, QPushButton **ok, QPushButton **cancel)
{
    *ok = new QPushButton(LoadStringFromID(kFormOkText), owner);
    *cancel = new QPushButton(LoadStringFromID(kFormCancelText), owner);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {*ok, *cancel}) {
        b->setMinimumSize(kFormButtonWidth, kFormButtonHeight);
        buttons->addWidget(b);
    }
    (*ok)->setObjectName(QStringLiteral("tablebtn"));
    (*cancel)->setObjectName(QStringLiteral("tablebtn"));
    // Constructing the column with the owner installs it as the owner's layout, and adding the
    // form hands that layout over to the column. The owner must not have a layout yet.
    auto *column = new QVBoxLayout(owner);
    column->addLayout(form);
    column->addLayout(buttons);
}

// Only letters and digits of a suffix are kept: it is part of a file name.
QString safeSuffix(const QString &file)
{
    // The suffix is what follows the last dot, and characters that do not fit are dropped, not
    // replaced: "plan.p-n_g" gives "png". The result may be empty, which copyPicture allows for.
    QString out;
    for (QChar c : QFileInfo(file).suffix())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    return out.left(8);
}

} // namespace

void kvemap::showFieldTip(QWidget *field, int textId)
{
    field->setFocus();
    // The point is the field's lower left corner in screen coordinates, so the tip does not cover
    // the field.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), LoadStringFromID(textId), field);
}

QString kvemap::copyPicture(const QString &source, const QString &folder)
{
    // Opening the source is only a test that it can be read; the copy itself opens it again by
    // name.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    in.close();
    const QString suffix = safeSuffix(source);
    QString target;
    // A name no other map uses: the time and a random part, never the map's name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The random number is padded to eight hex digits: time 1700000000000 and random value 42
        // give "map_1700000000000_0000002a", followed by the suffix, if there is one.
        const QString base = QStringLiteral("map_%1_%2")
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        target = QDir(folder).filePath(suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix);
        if (!QFileInfo::exists(target))
            break;
        // Clearing marks the name as taken. After 16 taken names the target is still empty, and
        // the test before the copy reports failure.
        target.clear();
    }
    // The copy would keep the source's mode (a picture only its owner could
    // read, or one nobody may write): it gets a new file's, 0666 less the
    // umask, as the operator's other files do.
    const unsigned mode = kv::newFileMode(QString());
    // QFile::copy never overwrites, so a file that appears under this name after the check above
    // makes the copy fail instead of being replaced.
    if (target.isEmpty() || !QFile::copy(source, target))
        return QString();
    if (::chmod(QFile::encodeName(target).constData(), mode_t(mode)) != 0) {
        // The caller learns of a failure only by the empty result and has no name to clean up, so
        // the copy is removed here.
        QFile::remove(target);
        return QString();
    }
    return target;
}

kvemap::PictureCheck kvemap::checkPicture(const QString &path, QSize *size)
{
    QImageReader reader(path);
    // The file's content decides the format, so a PNG named .jpg is still recognised.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return PictureCheck::NotPicture;
    const QSize found = reader.size();
    // The size is handed out before the verdict, so a caller told TooLarge can name it. When the
    // reader recognises nothing, the return above leaves the caller's value untouched.
    if (size)
        *size = found;
    if (!found.isValid())
        return PictureCheck::NotPicture;
    // Both limits count: 16384 x 16384 passes the side test but has about 268 million pixels and
    // is refused, while 8000 x 8000 is exactly 64 million and is taken. At four bytes a pixel that
    // is 256 MB decoded.
    if (found.width() > kMaxPictureSide || found.height() > kMaxPictureSide
        || qint64(found.width()) * found.height() > kMaxPictureMegapixels * 1000 * 1000)
        return PictureCheck::TooLarge;
    return PictureCheck::Taken;
}

// A null pixmap can mean too large or not decodable; only the first writes to the refused size, so
// a caller that needs to tell them apart passes it in invalid.
QPixmap kvemap::loadMapPicture(const QString &path, QSize *refused)
{
    QSize size;
    if (checkPicture(path, &size) == PictureCheck::TooLarge) {
        if (refused)
            *refused = size;
        return QPixmap();
    }
    QPixmap picture;
    QFile file(path);
    // Decoding from the bytes lets the content choose the format, whatever the stored file is
    // called.
    if (file.open(QIODevice::ReadOnly))
        picture.loadFromData(file.readAll());
    else
        picture = QPixmap(path);
    return picture;
}

// ---- create ---------------------------------------------------------------------------

KvCreateEmapWidget::KvCreateEmapWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setFixedWidth(kDialogWidth);
    // The tree model must exist before parentChooser puts it into the box and the view.
    m_tree = new KvEmapTreeModel(this, true);
    auto *grid = new QGridLayout;
    m_name = formField<QLineEdit>(this, "m_editMapName");
    grid->addWidget(formLabel(this, "m_labMapName", kFormNameText), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 3);
    m_parentBox = parentChooser(this, m_tree, &m_parentView);
    grid->addWidget(formLabel(this, "m_labParMap", kFormParentText), 1, 0);
    grid->addWidget(m_parentBox, 1, 1, 1, 3);
    m_btnOnline = new QRadioButton(LoadStringFromID(kOnlineText), this);
    m_btnOnline->setObjectName(QStringLiteral("m_btnBaiduMap"));
    m_btnPicture = new QRadioButton(LoadStringFromID(kPictureText), this);
    m_btnPicture->setObjectName(QStringLiteral("m_btnPicMap"));
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(m_btnOnline);
    typeRow->addWidget(m_btnPicture);
    typeRow->addStretch();
    grid->addWidget(formLabel(this, "m_labMapType", kMapTypeText), 2, 0);
    grid->addLayout(typeRow, 2, 1, 1, 3);
    m_locationLabel = formLabel(this, "m_labLocation", kPictureLocationText);
    m_location = formField<QLineEdit>(this, "m_editLocation");
    // The path cannot be typed, which keeps the shown text in step with m_picture, set together
    // with it in setPictureFile.
    m_location->setReadOnly(true);
    m_fileButton = new QPushButton(this);
    m_fileButton->setObjectName(QStringLiteral("m_btnSel"));
    m_fileButton->setIcon(QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("emap/folderEmap"))));
    m_fileButton->setIconSize(QSize(kFileIconSide, kFileIconSide));
    m_fileButton->setFixedSize(kFileIconSide, kFileIconSide);
    m_fileButton->setStyleSheet(
        QStringLiteral("QPushButton{background: #d6e2ec; border:0px;}QPushButton:hover{background-color:#f5f7f8;}"));
    m_btnSearch = new QPushButton(LoadStringFromID(kSearchText), this);
    m_btnSearch->setObjectName(QStringLiteral("tablebtn"));
    m_btnSearch->setFixedWidth(kSearchWidth);
    grid->addWidget(m_locationLabel, 3, 0);
    grid->addWidget(m_location, 3, 1);
    grid->addWidget(m_fileButton, 3, 2);
    grid->addWidget(m_btnSearch, 3, 3);
    // Column 1 takes the spare width, so the path field grows while the two buttons beside it keep
    // their fixed sizes.
    grid->setColumnStretch(1, 1);

    // The online map's page (its browser view comes with online maps) and the
    // picture's preview.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setFixedSize(kStackWidth, kStackHeight);
    m_onlinePage = new QWidget(m_stack);
    m_onlinePage->setObjectName(QStringLiteral("m_baiduWidget"));
    auto *onlineLayout = new QVBoxLayout(m_onlinePage);
    onlineLayout->setContentsMargins(0, 0, 0, 0);
    auto *picturePage = new QWidget(m_stack);
    picturePage->setObjectName(QStringLiteral("m_picWidget"));
    auto *pictureLayout = new QVBoxLayout(picturePage);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new QLabel(picturePage);
    m_preview->setObjectName(QStringLiteral("m_picView"));
    m_preview->setStyleSheet(QStringLiteral("background-color: #F3F1EC"));
    m_preview->setFixedSize(kStackWidth, kStackHeight);
    pictureLayout->addWidget(m_preview);
    // The order of adding sets the page numbers: the online page is 0, the picture page 1.
    m_stack->addWidget(m_onlinePage);
    m_stack->addWidget(picturePage);
    grid->addWidget(m_stack, 4, 0, 1, 4);

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layOut(this, grid, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &KvCreateEmapWidget::onbtnOKRespond);
    connect(cancel, &QPushButton::clicked, this, &KvCreateEmapWidget::onbtnCancelRespond);
    connect(m_fileButton, &QPushButton::clicked, this, &KvCreateEmapWidget::openFile);
    // Called last, when all the widgets of the form exist.
    setUpOnline();
}

void KvCreateEmapWidget::setComboxBoxIndexbyEmap(KvEmap *map)
{
    if (map)
        selectInChooser(m_parentBox, m_parentView, m_tree, map);
}

void KvCreateEmapWidget::setPictureFile(const QString &path)
{
    // Kept even when the picture is refused below: tellTooLarge measures this path, and OK judges
    // it again.
    m_picture = path;
    m_location->setText(path);
    // A picture too large for a map is not decoded, not even for the preview.
    if (kvemap::checkPicture(path) == kvemap::PictureCheck::TooLarge) {
        // An earlier picture must not stay visible beside the new path.
        m_preview->setPixmap(QPixmap());
        tellTooLarge();
        return;
    }
    QImage image;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        image.loadFromData(file.readAll());
    else
        image.load(path);
    // The preview is stretched to fill the label, so a square picture looks wide at 415 x 220. A
    // file that cannot be decoded gives a null image and a blank preview; the message about it
    // comes only with OK.
    m_preview->setPixmap(QPixmap::fromImage(
        image.scaled(m_preview->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// Measures m_picture anew, so the path must be stored before this is called. The tip is shown
// directly because showFieldTip takes a text number and could not carry the sizes.
void KvCreateEmapWidget::tellTooLarge()
{
    QSize size;
    kvemap::checkPicture(m_picture, &size);
    m_location->setFocus();
    QToolTip::showText(m_location->mapToGlobal(QPoint(0, m_location->height())),
                       tooLargeText(size), m_location);
}

QString KvCreateEmapWidget::tooLargeText(const QSize &size)
{
    // Each arg fills the lowest-numbered marker left, so the order counts: a 20000 x 5000 picture
    // supplies 20000, 5000, 64 and 16384.
    return LoadStringFromID(kPictureTooLargeText)
        .arg(size.width())
        .arg(size.height())
        .arg(kvemap::kMaxPictureMegapixels)
        .arg(kvemap::kMaxPictureSide);
}

void KvCreateEmapWidget::openFile()
{
    KvMacFileDialog dialog(this);
    dialog.setDirectory(Model_ServiceLocator::s_bcurPath);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png)"));
    if (dialog.run() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    // The folder is remembered in a shared static, so the next file dialog starts there. A
    // cancelled dialog leaves both the folder and the form unchanged.
    Model_ServiceLocator::s_bcurPath = QFileInfo(file).absolutePath();
    setPictureFile(file);
}

// The checks run from cheap to costly, and nothing is written to disk for a picture map until name
// and picture have passed.
void KvCreateEmapWidget::onbtnOKRespond()
{
    // Trimming serves only the test for blanks; the map gets the name as typed, outer spaces
    // included.
    const QString name = m_name->text();
    // A name of spaces would list as a blank entry in the map tree.
    if (name.trimmed().isEmpty()) {
        tip(m_name, kNameMissingText);
        return;
    }
    if (m_btnOnline->isChecked()) {
        makeOnlineMap(name);
        return;
    }
    if (m_location->text().isEmpty() || m_picture.isEmpty()) {
        tip(m_location, kPictureMissingText);
        return;
    }
    if (!QFileInfo(m_picture).isReadable())
        return;
    // A file that is no picture (a text named .png) would make a map with an
    // empty canvas that no object could be placed on; one too large would
    // take its whole size in memory in every view of the map. Both are
    // judged before the picture is decoded.
    const kvemap::PictureCheck check = kvemap::checkPicture(m_picture);
    if (check == kvemap::PictureCheck::TooLarge) {
        tellTooLarge();
        return;
    }
    // A good header does not prove good pixel data, so the picture is also decoded once in full.
    // The order of the tests keeps that decoding to files whose size was accepted.
    if (check == kvemap::PictureCheck::NotPicture || QImage(m_picture).isNull()) {
        tip(m_location, kNotPictureText);
        return;
    }
    const QString folder = KvEmapTable::emapFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        popup(kFolderFailedText);
        return;
    }
    const QString target = kvemap::copyPicture(m_picture, folder);
    if (target.isEmpty()) {
        popup(kCopyFailedText);
        return;
    }
    // The map refers to the copy, so the operator may later move or delete the source. It is made
    // only once the copy exists, so no failure above leaves a half-made map.
    m_emap = new KvEmap(name, target);
    m_emap->setItemType(KvEmap::PictureMap);
    m_parent = m_tree->objectFromIndex(m_parentView->currentIndex());
    // The root map stands for "no parent".
    if (m_parent && m_tree->isRootItem(m_parent))
        m_parent = nullptr;
    // Parent number 0 means a top-level map: choosing the root gives 0, choosing a map with number
    // 7 gives 7.
    m_emap->setParentID(m_parent ? m_parent->getID() : 0);
    emit doneRequest(ResultAccepted, m_emap);
}

void KvCreateEmapWidget::onbtnCancelRespond() { emit doneRequest(ResultCancelled, nullptr); }

// ---- modify ---------------------------------------------------------------------------

KvModifyEmapWidget::KvModifyEmapWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    m_tree = new KvEmapTreeModel(this, true);
    m_name = formField<QLineEdit>(this, "m_editMapName");
    m_parentBox = parentChooser(this, m_tree, &m_parentView);
    auto *grid = new QGridLayout;
    grid->addWidget(formLabel(this, "m_labMapName", kFormNameText), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(formLabel(this, "m_labParMap", kFormParentText), 1, 0);
    grid->addWidget(m_parentBox, 1, 1);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layOut(this, grid, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &KvModifyEmapWidget::onbtnOKRespond);
    connect(cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void KvModifyEmapWidget::setComboxBoxIndexbyEmap(KvEmap *map)
{
    if (!map)
        return;
    m_map = map;
    m_name->setText(map->getItemName());
    const QModelIndex index = m_tree->indexFromObject(map);
    if (!index.isValid())
        return;
    // A persistent index follows its row when the model changes, so OK can still compare it with
    // the choice.
    m_parentAtOpening = index.parent();
    if (!m_parentAtOpening.isValid())
        return;
    // A map can become neither its own parent nor one of its sub-maps' child.
    m_parentView->setRowHidden(index.row(), index.parent(), true);
    // The old parent is preselected, so OK without touching the chooser counts as no move.
    selectInChooser(m_parentBox, m_parentView, m_tree, m_tree->objectFromIndex(m_parentAtOpening));
}

void KvModifyEmapWidget::onbtnOKRespond()
{
    const QString name = m_name->text();
    // Spaces are no name either: the renamed map would list as a blank entry.
    if (name.trimmed().isEmpty()) {
        tip(m_name, KvCreateEmapWidget::kNameMissingText);
        return;
    }
    const QModelIndex current = m_parentView->currentIndex();
    if (!current.isValid())
        return;
    // The map itself is not changed here; the receiver of doneRequest takes the new values from
    // newName and getParentEmap.
    m_newName = name;
    // Null here means that the parent stays as it was, not that there is none. Unlike in the
    // create form, a chosen root is not turned into null, so a move to the root can be told from
    // no move.
    m_newParent = (current == QModelIndex(m_parentAtOpening)) ? nullptr : m_tree->objectFromIndex(current);
    emit doneRequest(ResultAccepted, m_map);
}
