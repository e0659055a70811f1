/*
 * Lets the operator create, edit, save and delete named custom grids. The layouts live in a static
 * registry keyed by id, while the visible surface is only a working copy. Selecting a list row
 * copies a stored layout onto the surface, and saving copies the surface back before the whole
 * registry is written to disk. Adding and deleting change the registry at once, but here only the
 * save button writes the file. A second, smaller dialog asks for a new layout's name and checks it
 * against the registry.
 */
#include "kvcustomcutwidget.h"

#include "CXmlLanguage.h"
#include "KvDialogsSupport.h"
#include "KvAppSettings.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

// Owns its surfaces, which are created without a parent, and outlives any single editor window. As
// a QMap it is walked in id order, which sets the order of the list when the editor opens.
QMap<int, kvCustomScreen *> kvcustomcutwidget::m_CustomWidgets;

namespace {
constexpr int kTextAdd = 720;
constexpr int kTextDelete = 54;
constexpr int kTextName = 1179;
constexpr int kTextMerge = 1178;
constexpr int kTextUnmerge = 1177;
constexpr int kTextSave = 221;
constexpr int kTextOk = 312;
constexpr int kTextCancel = 28;
constexpr int kTextAddTitle = 1176;
constexpr int kTextDeleteAsk = 1180;
constexpr int kTextDeleteTitle = 1181;
constexpr int kTextNameEmpty = 1182;
constexpr int kTextNameTaken = 1183;
constexpr int kEditorRowHeight = 25;
constexpr int kEditorButtonMinWidth = 90;
constexpr int kEditorListWidth = 200;
constexpr int kEditorListHeight = 500;

QPushButton *tableButton(int textId, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    return b;
}
} // namespace

kvcustomcutwidget::kvcustomcutwidget(const QString &, QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvcustomcutwidget"));
    resize(896, 582);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto *top = new QHBoxLayout;
    m_addBtn = tableButton(kTextAdd, this);
    m_addBtn->setMinimumWidth(kEditorButtonMinWidth);
    m_deleteBtn = tableButton(kTextDelete, this);
    m_deleteBtn->setMinimumWidth(kEditorButtonMinWidth);
    top->addWidget(m_addBtn);
    top->addWidget(m_deleteBtn);
    top->addStretch(1);
    grid->addLayout(top, 0, 0, 1, 2);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setFixedSize(kEditorListWidth, kEditorListHeight);
    grid->addWidget(m_list, 1, 0);

    auto *right = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 4);
    m_cutName = new QLabel(LoadStringFromID(kTextName), this);
    m_cutName->setObjectName(QStringLiteral("CutName"));
    m_cutName->setMinimumWidth(100);
    m_nameEdit = new kvBaseLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("CutNameEdit"));
    // A name is chosen once, in the add dialog; here it is only shown.
    m_nameEdit->setReadOnly(true);
    m_sizeBox = new KvXPComboBox(this);
    m_sizeBox->setObjectName(QStringLiteral("CutLayOutBox"));
    m_sizeBox->setMinimumSize(150, 35);
    m_mergeBtn = tableButton(kTextMerge, this);
    m_unmergeBtn = tableButton(kTextUnmerge, this);
    row->addWidget(m_cutName);
    row->addWidget(m_nameEdit);
    row->addWidget(m_sizeBox);
    row->addWidget(m_mergeBtn);
    row->addWidget(m_unmergeBtn);
    right->addLayout(row);
    m_surface = new kvCustomScreen(this);
    m_surface->setObjectName(QStringLiteral("CustomWidget"));
    right->addWidget(m_surface);
    grid->addLayout(right, 1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_saveBtn = tableButton(kTextSave, this);
    bottom->addWidget(m_saveBtn);
    grid->addLayout(bottom, 2, 0, 1, 2);

    {
        const QSignalBlocker block(m_sizeBox);
        // Entry i is the square grid of i + 3 rows, "3x3" first; kvCustomScreen::setLayout() and
        // ChangeLayout() rely on the same offset of 3.
        for (int i = 0; i < kSizeCount; ++i)
            m_sizeBox->addItem(QStringLiteral("%1x%1").arg(i + 3));
        m_sizeBox->setCurrentIndex(0);
    }

    connect(m_sizeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &kvcustomcutwidget::SwitchScreen);
    connect(m_mergeBtn, &QPushButton::clicked, this, &kvcustomcutwidget::MergeScreen);
    connect(m_unmergeBtn, &QPushButton::clicked, this, &kvcustomcutwidget::UnmergeScreen);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) { ChangeLayout(item); });
    connect(m_addBtn, &QPushButton::clicked, this, &kvcustomcutwidget::AddLayout);
    connect(m_deleteBtn, &QPushButton::clicked, this, &kvcustomcutwidget::DelLayout);
    connect(m_saveBtn, &QPushButton::clicked, this, [this] {
        // The copy back must come first, because ExportInfo() writes the registry and knows
        // nothing of the surface.
        SaveCurLayout();
        ExportInfo(false);
    });

    // Without a picture, setLayout() and loadLayout() would produce no cells.
    m_surface->initLayout();
    // The constructor does not read the layout file; it shows what the registry already holds.
    // With nothing there, a disabled 3 x 3 grid is displayed.
    if (m_CustomWidgets.isEmpty()) {
        SetBtnEnable(false);
        m_surface->setLayout(0);
        return;
    }
    for (auto it = m_CustomWidgets.cbegin(); it != m_CustomWidgets.cend(); ++it)
        if (it.value())
            addListItem(it.value()->m_name, it.value()->m_screenID);
    if (m_list->count() > 0) {
        // Blocked so that selecting the first row does not load the layout twice; the direct call
        // below does it once.
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(0);
    }
    ChangeLayout(m_list->currentItem());
    if (m_CustomWidgets.size() >= kMaxLayouts)
        m_addBtn->setEnabled(false);
}

kvcustomcutwidget::~kvcustomcutwidget() = default;

// The map is cleared after the deletes so that no dangling pointers stay behind in this static
// object.
void kvcustomcutwidget::clearRegistry()
{
    qDeleteAll(m_CustomWidgets);
    m_CustomWidgets.clear();
}

// Takes ownership of screen and deletes the layout that held the id before, so reading the file
// again replaces layouts instead of leaking them.
void kvcustomcutwidget::storeLayout(int id, kvCustomScreen *screen)
{
    static bool cleanupAdded = false;
    if (!cleanupAdded) {
        // The stored surfaces are widgets: they go before the application's GUI does.
        qAddPostRoutine(&kvcustomcutwidget::clearRegistry);
        cleanupAdded = true;
    }
    kvCustomScreen *old = m_CustomWidgets.value(id, nullptr);
    // Storing the same surface again must not delete it.
    if (old != screen)
        delete old;
    m_CustomWidgets.insert(id, screen);
}

void kvcustomcutwidget::addListItem(const QString &name, int id)
{
    auto *item = new QListWidgetItem(name, m_list);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, kEditorRowHeight));
    // Has to be entered before the row becomes current, because ChangeLayout() finds the stored
    // layout through this map.
    m_itemIds.insert(item, id);
}

// Null for no item, an unknown item or an id that has left the registry; callers treat that as
// nothing to do.
kvCustomScreen *kvcustomcutwidget::getCusScreenByItem(QListWidgetItem *item) const
{
    if (!item || !m_itemIds.contains(item))
        return nullptr;
    return m_CustomWidgets.value(m_itemIds.value(item), nullptr);
}

// Covers what needs a selected layout. The add button is left out, as it depends on the number of
// layouts instead.
void kvcustomcutwidget::SetBtnEnable(bool enable)
{
    for (QWidget *w : QList<QWidget *>{m_mergeBtn, m_unmergeBtn, m_saveBtn, m_deleteBtn, m_surface})
        w->setEnabled(enable);
}

// Lays a plain grid on the working surface and so drops its merges; the stored layout keeps its
// own until it is saved.
void kvcustomcutwidget::SwitchScreen(int index)
{
    m_surface->initLayout();
    m_surface->setLayout(index);
}

void kvcustomcutwidget::MergeScreen() { m_surface->mergeLayout(); }

void kvcustomcutwidget::UnmergeScreen() { m_surface->unmergeLayout(); }

// Edits on the surface that were not saved are overwritten here without a question. When no stored
// layout belongs to the item, the surface stays as it is.
void kvcustomcutwidget::ChangeLayout(QListWidgetItem *item)
{
    kvCustomScreen *stored = getCusScreenByItem(item);
    if (!stored)
        return;
    int rows = 0;
    int columns = 0;
    stored->getdimension(rows, columns);
    // Only 3 to 8 rows have an entry in the size box; for other sizes it keeps its old entry.
    // Without the blocker the new index would run SwitchScreen() and draw a plain grid first.
    if (rows >= 3 && rows <= 8) {
        const QSignalBlocker block(m_sizeBox);
        m_sizeBox->setCurrentIndex(rows - 3);
    }
    m_surface->loadLayout(stored->m_screens, stored->m_name, rows, columns, stored->m_selScreens);
    m_nameEdit->setText(stored->m_name);
}

void kvcustomcutwidget::AddLayout()
{
    auto *ask = new KvAddCustomLayout(nullptr);
    auto *dialog = new Dialog_Base(ask, LoadStringFromID(kTextAddTitle), this, true, 0);
    dialog->activateWindow();
    const int result = kvwidgets::runDialog(dialog);
    // Read before the dialog is deleted; ask is not touched after that.
    const QString name = ask->getName();
    delete dialog;
    if (result != ResultAccepted)
        return;
    // Takes the lowest free id, so ids of deleted layouts are used again: with kFirstId and
    // kFirstId + 2 taken, the new layout gets kFirstId + 1.
    int id = kFirstId;
    while (id <= kLastId && m_CustomWidgets.contains(id))
        ++id;
    if (id > kLastId)
        return;
    auto *stored = new kvCustomScreen(nullptr);
    stored->m_screenID = id;
    stored->m_name = name;
    // The copy supplies a picture of the right size, which setLayout() needs to measure cells and
    // then redraws. The new grid takes the size shown in the box and starts without merges.
    stored->m_pixmap = m_surface->m_pixmap.copy();
    stored->setLayout(m_sizeBox->currentIndex());
    storeLayout(id, stored);
    addListItem(name, id);
    // This fires currentItemChanged and so ChangeLayout(), which is why the layout and its list
    // item are registered first. The row goes to the end even if its id is low; a newly opened
    // editor sorts it by id.
    m_list->setCurrentRow(m_list->count() - 1);
    SetBtnEnable(true);
    if (m_list->count() >= kMaxLayouts)
        m_addBtn->setEnabled(false);
}

void kvcustomcutwidget::DelLayout()
{
    QListWidgetItem *item = m_list->currentItem();
    auto *box = new Widget_ConfirmBox(LoadStringFromID(kTextDeleteAsk));
    auto *dialog = new Dialog_Base(box, LoadStringFromID(kTextDeleteTitle), this, true, 0);
    dialog->activateWindow();
    const int result = kvwidgets::runDialog(dialog);
    delete dialog;
    if (result != ResultConfirmed)
        return;
    // Both maps let go of the layout before the item is deleted, since that deletion can change
    // the current row and call ChangeLayout() on the way.
    if (item && m_itemIds.contains(item)) {
        const int id = m_itemIds.take(item);
        delete m_CustomWidgets.take(id);
    }
    if (item) {
        m_list->removeItemWidget(item);
        delete item;
    }
    if (m_list->count() == 0) {
        // The surface keeps showing the last grid but no longer takes input.
        SetBtnEnable(false);
        return;
    }
    m_addBtn->setEnabled(true);
    ChangeLayout(m_list->currentItem());
}

// Writes the surface into the registry only, including a size changed through the box. The name
// comes along unchanged, as loadLayout() had put it on the surface.
void kvcustomcutwidget::SaveCurLayout()
{
    kvCustomScreen *stored = getCusScreenByItem(m_list->currentItem());
    if (!stored)
        return;
    // loadLayout() measures its cells on the target's own picture, so one has to exist.
    if (stored->m_pixmap.isNull())
        stored->initLayout();
    stored->loadLayout(m_surface->m_screens, m_surface->m_name, m_surface->m_rows, m_surface->m_columns,
                       m_surface->m_selScreens);
}

void kvcustomcutwidget::MoveWindow(QPoint offset) { move(pos() + offset); }

// Only hides the window; the registry and the surface keep their state.
void kvcustomcutwidget::closeDialog() { hide(); }

// ---- name dialog ----------------------------------------------------------------------------

KvAddCustomLayout::KvAddCustomLayout(QWidget *parent, bool longNames)
    : Widget_DialogBase(parent)
    // The dark scheme's and the long-name edition's layout names have no limit.
    , m_longNames(longNames || (KvAppSettings::instance() && (KvAppSettings::instance()->darkSchemeEdition ||
                                                              KvAppSettings::instance()->longLayoutNameEdition)))
{
    setObjectName(QStringLiteral("KvAddCustomLayout"));
    resize(400, 241);
    auto *grid = new QGridLayout(this);
    auto *column = new QVBoxLayout;
    column->setSpacing(40);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(30);
    auto *label = new QLabel(LoadStringFromID(kTextName), this);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(30);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("LayName"));
    m_name->setMinimumSize(150, 30);
    nameRow->addWidget(label);
    nameRow->addWidget(m_name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = tableButton(kTextOk, this);
    m_ok->setMinimumSize(75, 30);
    m_cancel = tableButton(kTextCancel, this);
    m_cancel->setMinimumSize(75, 30);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(nameRow);
    column->addLayout(buttons);
    // Stretching spacers in the corners (0, 0) and (2, 2) keep the form centred in cell (1, 1).
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 0, 0);
    grid->addLayout(column, 1, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);
    connect(m_name, &QLineEdit::textChanged, this, &KvAddCustomLayout::onTextChanged);
    connect(m_ok, &QPushButton::clicked, this, &KvAddCustomLayout::onOk);
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    // Stays above the native video views of the live view while it asks.
    kvdialogs::registerTopWidget(this, true);
}

// Undoes the registration made at the end of the constructor.
KvAddCustomLayout::~KvAddCustomLayout() { kvdialogs::registerTopWidget(this, false); }

QString KvAddCustomLayout::getName() const { return m_name->text(); }

// Cuts one character per call. setText() fires textChanged again, so the slot re-enters itself
// until the limit is met: a pasted text three characters too long takes three rounds. The surplus
// goes from the end, wherever the typing took place.
void KvAddCustomLayout::onTextChanged(const QString &text)
{
    if (m_longNames || text.size() <= kMaxNameLength)
        return;
    QString shorter = text;
    shorter.chop(1);
    m_name->setText(shorter);
}

void KvAddCustomLayout::showTip(int textId)
{
    m_lastTip = LoadStringFromID(textId);
    QToolTip::showText(m_name->mapToGlobal(QPoint(0, 0)), m_lastTip, m_name);
}

// Emits doneRequest only for a usable name; otherwise a tip appears and the dialog stays open.
void KvAddCustomLayout::onOk()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        showTip(kTextNameEmpty);
        return;
    }
    // Compares exactly, including case, with all layouts in the registry, whether or not they are
    // in the file yet.
    for (kvCustomScreen *s : kvcustomcutwidget::m_CustomWidgets)
        if (s && s->m_name == name) {
            showTip(kTextNameTaken);
            return;
        }
    m_lastTip.clear();
    emit doneRequest(ResultAccepted, nullptr);
}
