/*
 * Selects and removes drop-down rows by id, and picks files through a combo box. The rows of
 * KvComboBox are KvComboBoxItem widgets in a list widget; a row reports clicks with its id, and
 * the combo searches the rows for it. The text lives in those widgets and not in the model, so
 * setCurrentIndex and SlotShowItem copy it into the edit field. KvFileComboBox opens a chooser on
 * a left press and puts the chosen path first.
 */
#include "KvComboBox.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvClientSvgPushBtn.h"
#include "KvFileDialog.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

namespace {
// A KvComboBox with exactly this object name removes entries without asking.
const char kPlateComboName[] = "License_Plate_Dection Combobox";
const int kItemIconSize = 16;
const int kItemImageTiles = 4;
// Passed as the direction of LoadImagePath, where 2 means tiles from left to right.
const int kItemImageRows = 2;

std::function<QString(QWidget *, const KvFileComboBox::Request &)> &chooserSlot()
{
    static std::function<QString(QWidget *, const KvFileComboBox::Request &)> chooser;
    return chooser;
}

// An empty m_strFile after showDialog is what tells the caller that nothing was chosen. An empty
// filter leaves the dialog's own one in place.
QString runFileDialog(const KvFileComboBox::Request &r)
{
    KvFileDialog dialog;
    dialog.m_strTitle = r.title;
    dialog.m_strDir = r.startDir;
    dialog.m_fileMode = r.mode;
    dialog.m_bSetOption = r.hasOption;
    dialog.m_option = r.option;
    if (!r.filter.isEmpty())
        dialog.m_strFilter = r.filter;
    dialog.showDialog();
    return dialog.m_strFile;
}

} // namespace

// ---- KvComboBoxItem -------------------------------------------------------

KvComboBoxItem::KvComboBoxItem(QString text, qint64 id, QWidget *parent, bool removable) : QWidget(parent), m_id(id)
{
    m_label = new QLabel(text, this);
    auto *remove = new KvClientSvgPushBtn(this);
    remove->setIconSize(QSize(kItemIconSize, kItemIconSize));
    remove->setStyleSheet(QStringLiteral("background:transparent;"));
    // One picture of four state tiles side by side: the button shows one.
    remove->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("common/tab_close"), true), QString(),
                          kItemImageTiles, kItemImageRows);
    remove->setVisible(removable);
    m_remove = remove;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(5);
    layout->addWidget(m_label);
    layout->addStretch();
    layout->addWidget(m_remove);
    // The button takes a left press for itself, so a click on it does not also reach
    // mousePressEvent and select the row.
    connect(m_remove, &QPushButton::clicked, this, [this] { emit SignalRemoveItem(m_id); });
}

QString KvComboBoxItem::getItemStr() const { return m_label->text(); }

void KvComboBoxItem::mousePressEvent(QMouseEvent *event)
{
    emit SignalShowItem(m_id);
    QWidget::mousePressEvent(event);
}

// ---- KvComboBox -----------------------------------------------------------

KvComboBox::KvComboBox(QWidget *parent) : kvBaseComboBox(parent)
{
    m_list = new QListWidget(this);
    // The model goes first: setView replaces the model of a view that holds a different one, and
    // QListWidget does not allow that.
    setModel(m_list->model());
    setView(m_list);
    setReadAndWrite();
}

// Appends at the end, and does not check for an id already present. setItemWidget hands the item
// widget to the list.
void KvComboBox::insertItem(QString text, qint64 id, bool removable)
{
    auto *item = new KvComboBoxItem(text, id, this, removable);
    connect(item, &KvComboBoxItem::SignalRemoveItem, this, &KvComboBox::SlotRemoveItem, Qt::UniqueConnection);
    connect(item, &KvComboBoxItem::SignalShowItem, this, &KvComboBox::SlotShowItem, Qt::UniqueConnection);
    auto *row = new QListWidgetItem(m_list);
    m_list->setItemWidget(row, item);
}

KvComboBoxItem *KvComboBox::itemWidget(int row) const
{
    return qobject_cast<KvComboBoxItem *>(m_list->itemWidget(m_list->item(row)));
}

// Linear search; with duplicate ids the first row wins, and -1 means none.
int KvComboBox::rowOfId(qint64 id) const
{
    for (int r = 0; r < m_list->count(); ++r)
        if (KvComboBoxItem *w = itemWidget(r))
            if (w->getItemData() == id)
                return r;
    return -1;
}

void KvComboBox::removeItem(QString text)
{
    for (int r = 0; r < m_list->count(); ++r) {
        KvComboBoxItem *w = itemWidget(r);
        if (!w || w->getItemStr() != text)
            continue;
        // Sent while the row still exists, so a directly connected receiver sees the list
        // unchanged.
        emit removeItemReq(w->getItemData());
        m_list->removeItemWidget(m_list->item(r));
        // takeItem hands the row to the caller, hence the delete.
        delete m_list->takeItem(r);
        return;
    }
}

QString KvComboBox::itemTextAt(qint64 id) const
{
    const int r = rowOfId(id);
    return r >= 0 ? itemWidget(r)->getItemStr() : QString();
}

// Hides the non-virtual QComboBox method, so a call through a QComboBox pointer skips the text
// copy.
void KvComboBox::setCurrentIndex(int index)
{
    QComboBox::setCurrentIndex(index);
    if (index == -1)
        return;
    if (KvComboBoxItem *w = itemWidget(index))
        setEditText(w->getItemStr());
    hidePopup();
}

int KvComboBox::getListWidgetCount() const { return m_list->count(); }

void KvComboBox::showPopup()
{
    QComboBox::showPopup();
    m_list->verticalScrollBar()->setValue(0);
    m_list->setCurrentRow(currentIndex());
}

void KvComboBox::hidePopup()
{
    m_list->verticalScrollBar()->setValue(0);
    QComboBox::hidePopup();
}

void KvComboBox::SlotShowItem(qint64 id)
{
    const int r = rowOfId(id);
    if (r < 0)
        return;
    m_list->setCurrentRow(r);
    QComboBox::setCurrentIndex(r);
    setEditText(itemWidget(r)->getItemStr());
    hidePopup();
}

void KvComboBox::SlotRemoveItem(qint64 id)
{
    if (objectName() == QLatin1String(kPlateComboName)) {
        removeItem(itemTextAt(id));
        hidePopup();
        // Closing and reopening lays the pop-up out anew for the shorter list.
        showPopup();
        return;
    }
    hidePopup();
    Dialog_Base dialog(LoadStringFromID(107), this, true, 0);
    dialog.setContentWidget(new Widget_ConfirmBox(LoadStringFromID(21)));
    dialog.setWindowStaysOnTopHint(true);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed)
        return;
    // The dialog lets other events run, so the row is looked up after it; an id that has gone
    // meanwhile is ignored.
    const int r = rowOfId(id);
    if (r < 0)
        return;
    emit removeItemReq(id);
    m_list->removeItemWidget(m_list->item(r));
    delete m_list->takeItem(r);
}

// ---- KvFileComboBox -------------------------------------------------------

KvFileComboBox::KvFileComboBox(QWidget *parent) : KvXPComboBox(parent)
{
    // Needs a base constructor that makes the box editable, as lineEdit() is null otherwise.
    lineEdit()->installEventFilter(this);
}

bool KvFileComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        mousePressEvent(static_cast<QMouseEvent *>(event));
        // Consumes the press so the line edit does not handle it; this holds for the other mouse
        // buttons too, which mousePressEvent ignores.
        return true;
    }
    return KvXPComboBox::eventFilter(watched, event);
}

void KvFileComboBox::setFileOption(QFileDialog::Option option)
{
    m_option = option;
    m_optionSet = true;
}

void KvFileComboBox::setCurrentDir(const QString &dir)
{
    if (dir != m_dir)
        m_dir = dir;
}

void KvFileComboBox::setFileChooser(std::function<QString(QWidget *, const Request &)> chooser)
{
    chooserSlot() = std::move(chooser);
}

// The base handler is not called, so a left press opens the chooser and not the drop-down.
void KvFileComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Filled by position, so the order must match Request; title, filter and folder are all
    // strings and a swap would still compile.
    const Request r{m_mode, m_optionSet, m_option, m_title, m_filter, m_dir};
    const QString path = chooserSlot() ? chooserSlot()(this, r) : runFileDialog(r);
    if (path.isEmpty())
        return;
    QComboBox::insertItem(0, path);
    QComboBox::setCurrentIndex(0);
    const QFileInfo info(path);
    // A chosen /a/b.txt makes /a the next start folder; a chosen folder is used itself.
    m_dir = info.isDir() ? path : info.absolutePath();
    emit currentTextChanged();
}
