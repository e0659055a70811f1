#include "KvEmapDialogs.h"

#include "CXmlLanguage.h"
#include "KvEmap.h"
#include "KvEmapTable.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const int kMessageMs = 3000;
const int kNameText = 2326;
const int kLocationText = 2333;
const int kParentText = 2327;
const int kOkText = 715;
const int kCancelText = 28;
const int kPreviewWidth = 300;
const int kPreviewHeight = 200;

void popup(int id)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(id), kMessageMs);
}

void tip(QWidget *field, int id)
{
    field->setFocus();
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), LoadStringFromID(id), field);
}

// A parent chooser: a combo box whose pop-up is the map tree.
QComboBox *parentChooser(QWidget *owner, KvEmapTreeModel *tree, KvEmapTreeView **view)
{
    auto *box = new QComboBox(owner);
    *view = new KvEmapTreeView(nullptr);
    (*view)->setEditMode(false);
    box->setModel(tree);
    box->setView(*view);
    (*view)->setModel(tree);
    (*view)->expandAll();
    box->setEditable(false);
    return box;
}

void selectInChooser(QComboBox *box, KvEmapTreeView *view, KvEmapTreeModel *tree, KvEmap *map)
{
    const QModelIndex index = tree->indexFromObject(map);
    if (!index.isValid())
        return;
    box->setRootModelIndex(index.parent());
    box->setModelColumn(index.column());
    box->setCurrentIndex(index.row());
    box->setRootModelIndex(QModelIndex());
    view->setCurrentIndex(index);
}

// The form above a row of OK and Cancel.
void layOut(QWidget *owner, QFormLayout *form, QPushButton **ok, QPushButton **cancel)
{
    *ok = new QPushButton(LoadStringFromID(kOkText), owner);
    *cancel = new QPushButton(LoadStringFromID(kCancelText), owner);
    (*ok)->setObjectName(QStringLiteral("tablebtn"));
    (*cancel)->setObjectName(QStringLiteral("tablebtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(*ok);
    buttons->addWidget(*cancel);
    auto *column = new QVBoxLayout(owner);
    column->addLayout(form);
    column->addLayout(buttons);
}

// Only letters and digits of a suffix are kept: it is part of a file name.
QString safeSuffix(const QString &file)
{
    QString out;
    for (QChar c : QFileInfo(file).suffix())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    return out.left(8);
}

} // namespace

QString kvemap::copyPicture(const QString &source, const QString &folder)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    in.close();
    const QString suffix = safeSuffix(source);
    QString target;
    // A name no other map uses: the time and a random part, never the map's name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString base = QStringLiteral("map_%1_%2")
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        target = QDir(folder).filePath(suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix);
        if (!QFileInfo::exists(target))
            break;
        target.clear();
    }
    if (target.isEmpty() || !QFile::copy(source, target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                      | QFile::ReadOther);
    return target;
}

// ---- create ---------------------------------------------------------------------------

KvCreateEmapWidget::KvCreateEmapWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setFixedWidth(520);
    m_tree = new KvEmapTreeModel(this, true);
    m_name = new QLineEdit(this);
    m_location = new QLineEdit(this);
    m_location->setReadOnly(true);
    auto *fileButton = new QPushButton(QStringLiteral("..."), this);
    fileButton->setObjectName(QStringLiteral("tablebtn"));
    m_preview = new QLabel(this);
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_preview->setFrameShape(QFrame::Box);
    m_parentBox = parentChooser(this, m_tree, &m_parentView);
    auto *form = new QFormLayout;
    form->addRow(LoadStringFromID(kNameText), m_name);
    m_btnOnline = new QRadioButton(LoadStringFromID(kOnlineText), this);
    m_btnPicture = new QRadioButton(LoadStringFromID(kPictureText), this);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(m_btnOnline);
    typeRow->addWidget(m_btnPicture);
    typeRow->addStretch();
    form->addRow(LoadStringFromID(kMapTypeText), typeRow);
    m_btnSearch = new QPushButton(LoadStringFromID(kSearchText), this);
    m_btnSearch->setObjectName(QStringLiteral("tablebtn"));
    auto *locationRow = new QHBoxLayout;
    locationRow->addWidget(m_location);
    locationRow->addWidget(fileButton);
    locationRow->addWidget(m_btnSearch);
    auto *locationLabel = new QLabel(LoadStringFromID(kLocationText), this);
    form->addRow(locationLabel, locationRow);
    form->addRow(LoadStringFromID(kParentText), m_parentBox);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_preview);
    form->addRow(m_stack);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layOut(this, form, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &KvCreateEmapWidget::onbtnOKRespond);
    connect(cancel, &QPushButton::clicked, this, &KvCreateEmapWidget::onbtnCancelRespond);
    connect(fileButton, &QPushButton::clicked, this, &KvCreateEmapWidget::openFile);
    setUpOnline(fileButton, locationLabel);
}

void KvCreateEmapWidget::setComboxBoxIndexbyEmap(KvEmap *map)
{
    if (map)
        selectInChooser(m_parentBox, m_parentView, m_tree, map);
}

void KvCreateEmapWidget::setPictureFile(const QString &path)
{
    m_picture = path;
    m_location->setText(path);
    QImage image;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        image.loadFromData(file.readAll());
    else
        image.load(path);
    m_preview->setPixmap(QPixmap::fromImage(
        image.scaled(m_preview->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void KvCreateEmapWidget::openFile()
{
    QFileDialog dialog(this);
    dialog.setDirectory(Model_ServiceLocator::s_bcurPath);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    Model_ServiceLocator::s_bcurPath = QFileInfo(file).absolutePath();
    setPictureFile(file);
}

void KvCreateEmapWidget::onbtnOKRespond()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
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
    const QString folder = KvEmapTable::emapFolder();
    if (!QDir().mkpath(folder)) {
        popup(kFolderFailedText);
        return;
    }
    const QString target = kvemap::copyPicture(m_picture, folder);
    if (target.isEmpty()) {
        popup(kCopyFailedText);
        return;
    }
    m_emap = new KvEmap(name, target);
    m_emap->setItemType(KvEmap::PictureMap);
    m_parent = m_tree->objectFromIndex(m_parentView->currentIndex());
    // The root map stands for "no parent".
    if (m_parent && m_tree->isRootItem(m_parent))
        m_parent = nullptr;
    m_emap->setParentID(m_parent ? m_parent->getID() : 0);
    emit doneRequest(ResultAccepted, m_emap);
}

void KvCreateEmapWidget::onbtnCancelRespond() { emit doneRequest(ResultCancelled, nullptr); }

// ---- modify ---------------------------------------------------------------------------

KvModifyEmapWidget::KvModifyEmapWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setFixedWidth(420);
    m_tree = new KvEmapTreeModel(this, true);
    m_name = new QLineEdit(this);
    m_parentBox = parentChooser(this, m_tree, &m_parentView);
    auto *form = new QFormLayout;
    form->addRow(LoadStringFromID(kNameText), m_name);
    form->addRow(LoadStringFromID(kParentText), m_parentBox);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layOut(this, form, &ok, &cancel);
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
    m_parentAtOpening = index.parent();
    if (!m_parentAtOpening.isValid())
        return;
    // A map can become neither its own parent nor one of its sub-maps' child.
    m_parentView->setRowHidden(index.row(), index.parent(), true);
    selectInChooser(m_parentBox, m_parentView, m_tree, m_tree->objectFromIndex(m_parentAtOpening));
}

void KvModifyEmapWidget::onbtnOKRespond()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        tip(m_name, KvCreateEmapWidget::kNameMissingText);
        return;
    }
    const QModelIndex current = m_parentView->currentIndex();
    if (!current.isValid())
        return;
    m_newName = name;
    m_newParent = (current == QModelIndex(m_parentAtOpening)) ? nullptr : m_tree->objectFromIndex(current);
    emit doneRequest(ResultAccepted, m_map);
}
