#include "KvVideoScreenLayoutMenu.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAppSettings.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "customlayout/kvcustomcutwidget.h"

#include <QCloseEvent>
#include <QDomDocument>
#include <QFile>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextEdit = 919;
constexpr int kTextEditorTitle = 1174;
constexpr int kIconSide = 36;
constexpr int kWideWidth = 290;
constexpr int kMenuRowHeight = 70;
constexpr int kMenuBaseHeight = 110;
constexpr int kMenuButtonWidth = 45;
constexpr int kNarrowMargin = 20;
constexpr int kPerRow = 6;

struct Builtin {
    const char *key;
    const char *text;
    const char *icon;
    int windows;
    int index; // -1: no layout of the table
};
const Builtin kBuiltins[] = {
    {"1", "1", "preview/fullscreen_2", 1, 0},     {"4", "4", "preview/layout4_2", 4, 1},
    {"6", "6", "preview/layout6", 6, 2},          {"8", "8", "preview/layout8", 8, 3},
    {"9", "9", "preview/layout9", 9, 4},          {"10", "10", "preview/layout10", 10, 5},
    {"101", "10", "preview/layout10_1", 10, 6},   {"13", "13", "preview/layout13", 13, 7},
    {"131", "13", "preview/layout13_1", 13, 8},   {"14", "14", "preview/layout14", 14, 9},
    {"16", "16", "preview/layout16", 16, 10},     {"17", "17", "preview/layout17", 17, 11},
    {"19", "19", "preview/layout19", 19, 12},     {"22", "22", "preview/layout22", 22, 13},
    {"25", "25", "preview/layout25", 25, 14},     {"32", "32", "preview/layout32", 32, 15},
    {"48", "48", "preview/layout48", 48, 16},     {"64", "64", "preview/layout64", 64, 17},
    {"80", "80", "preview/layout80", 80, -1},     {"100", "100", "preview/layout100", 100, -1},
    {"128", "128", "preview/layout128", 128, 18},
};
// Buttons per row of the form (the fifth row holds the edit and custom buttons).
const int kRowSizes[] = {6, 6, 6, 3};

int layoutSize(int n)
{
    struct Step {
        int from, to, size;
    };
    static const Step steps[] = {{2, 4, 4},     {5, 6, 6},     {11, 13, 13},  {15, 16, 16},  {18, 19, 19},
                                 {20, 22, 22},  {23, 25, 25},  {26, 32, 32},  {33, 48, 48},  {49, 64, 64},
                                 {65, 80, 80},  {81, 100, 100}, {101, 128, 128}};
    for (const Step &s : steps)
        if (n >= s.from && n <= s.to)
            return s.size;
    return n;
}
} // namespace

KvVideoScreenLayoutMenu::KvVideoScreenLayoutMenu(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvVideoScreenLayoutMenu"));
    resize(270, 184);
    setWindowTitle(QStringLiteral("Form"));
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(4, 4, 4, 4);
    int b = 0;
    for (int r = 0; r < 5; ++r) {
        auto *row = new QHBoxLayout;
        row->setObjectName(r == 0 ? QStringLiteral("horizontalLayout") : QStringLiteral("horizontalLayout_%1").arg(r + 1));
        if (r < 4) {
            for (int i = 0; i < kRowSizes[r]; ++i, ++b) {
                QToolButton *button = makeButton(QLatin1String(kBuiltins[b].text), QLatin1String(kBuiltins[b].icon));
                m_buttons.insert(QLatin1String(kBuiltins[b].key), button);
                row->addWidget(button);
            }
        } else {
            m_pBtnEdit = makeButton(QStringLiteral("Edit"), QStringLiteral("preview/CustomEdit"));
            row->addWidget(m_pBtnEdit);
            for (int i = 0; i < kCustomButtons; ++i) {
                QToolButton *button = makeButton(QString::number(i + 1), QStringLiteral("preview/CustomLayout"));
                m_custom.append(button);
                row->addWidget(button);
            }
        }
        auto *spacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        row->addItem(spacer);
        m_rows.append(row);
        m_spacers.append(spacer);
        column->addLayout(row);
    }
    Init();
    setWindowFlags(Qt::Popup);
    setStyleSheet(QStringLiteral("background: #666666;"));
    SetCustomBtnHide();
}

KvVideoScreenLayoutMenu::~KvVideoScreenLayoutMenu()
{
    qDeleteAll(m_importedScreens);
    // Spacers taken out of their rows are no longer owned by a layout.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r)->indexOf(m_spacers.at(r)) < 0)
            delete m_spacers.at(r);
}

QToolButton *KvVideoScreenLayoutMenu::makeButton(const QString &text, const QString &icon)
{
    auto *b = new QToolButton(this);
    b->setText(text);
    b->setIcon(QIcon(ResFun::GetPngResUrlByName(icon)));
    b->setIconSize(QSize(kIconSide, kIconSide));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setObjectName(QStringLiteral("toolbutton"));
    return b;
}

void KvVideoScreenLayoutMenu::Init()
{
    for (const Builtin &b : kBuiltins) {
        QToolButton *button = m_buttons.value(QLatin1String(b.key));
        if (b.index >= 0) {
            const int index = b.index;
            connect(button, &QToolButton::clicked, this, [this, index] { emit currentIndexChanged(index); });
        }
    }
    connect(m_pBtnEdit, &QToolButton::clicked, this, &KvVideoScreenLayoutMenu::CustomEdit);
    for (QToolButton *c : m_custom)
        connect(c, &QToolButton::clicked, this, &KvVideoScreenLayoutMenu::CustombtnResponse);
    m_pBtnEdit->setText(LoadStringFromID(kTextEdit));
    m_pBtnEdit->hide();
    // The edition that limits the grid to 64 windows offers no 128 layout;
    // the button keeps its count, so the menu's size counts it as hidden.
    if (const KvAppSettings *s = KvAppSettings::instance(); s && s->hideAlarmPictureEdition)
        m_buttons.value(QStringLiteral("128"))->hide();
    // The 80- and 100-window buttons belong to one edition; the table holds
    // no such layouts, so they pick nothing.
    const KvAppSettings *set = KvAppSettings::instance();
    const bool with80And100 = set && set->hasLayouts80And100;
    m_windowCounts.clear();
    for (const Builtin &b : kBuiltins) {
        QToolButton *button = m_buttons.value(QLatin1String(b.key));
        if ((b.windows == 80 || b.windows == 100) && !with80And100) {
            button->hide();
            continue;
        }
        m_windowCounts.insert(button, b.windows);
    }
}

void KvVideoScreenLayoutMenu::setLayoutNums(int windows)
{
    const int limit = layoutSize(windows);
    int hidden = 0;
    for (auto it = m_windowCounts.cbegin(); it != m_windowCounts.cend(); ++it) {
        if (it.value() > limit) {
            it.key()->hide();
            ++hidden;
        }
    }
    if (limit <= 17)
        for (int r = 2; r < 5; ++r)
            m_rows.at(r)->removeItem(m_spacers.at(r));
    if (limit == 16) {
        for (const char *key : {"101", "13", "131", "14"})
            m_buttons.value(QLatin1String(key))->hide();
        hidden += 4;
    }
    const int v = m_windowCounts.size() - hidden;
    if (v >= 7)
        setFixedSize(kWideWidth, (v / kPerRow) * kMenuRowHeight + kMenuBaseHeight);
    else if (v == kPerRow)
        setFixedSize(kWideWidth, kMenuBaseHeight);
    else
        setFixedSize((v % kPerRow) * kMenuButtonWidth + kNarrowMargin, kMenuBaseHeight);
}

void KvVideoScreenLayoutMenu::SetCustomBtnHide()
{
    for (QToolButton *c : m_custom)
        c->hide();
}

void KvVideoScreenLayoutMenu::ShowCustomLayout()
{
    SetCustomBtnHide();
    m_pBtnEdit->show();
    int i = 0;
    for (auto it = kvcustomcutwidget::m_CustomWidgets.cbegin();
         it != kvcustomcutwidget::m_CustomWidgets.cend() && i < kCustomButtons; ++it, ++i) {
        QToolButton *button = m_custom.at(i);
        const QString name = it.value() ? it.value()->m_name : QString();
        button->show();
        button->setText(name);
        button->setToolTip(name);
        m_customIndexes.insert(button, it.key());
    }
}

void KvVideoScreenLayoutMenu::CustombtnResponse()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button || !m_customIndexes.contains(button))
        return;
    const int index = m_customIndexes.value(button);
    if (index <= kLastCustomIndex)
        emit currentIndexChanged(index);
}

void KvVideoScreenLayoutMenu::CustomEdit()
{
    hide();
    auto *editor = new kvcustomcutwidget(QString(), nullptr);
    QWidget *mainWindow = qobject_cast<QWidget *>(Model_ServiceLocator::mainWnd());
    auto *dialog = new Dialog_Base(editor, LoadStringFromID(kTextEditorTitle), mainWindow, true, 0);
    kvwidgets::runDialog(dialog);
    editor->SaveCurLayout();
    delete dialog;
    kvcustomcutwidget::ExportInfo(true);
    KvVideoScreenLayoutManager *manager = KvVideoScreenLayoutManager::instance();
    for (auto it = kvcustomcutwidget::m_CustomWidgets.cbegin(); it != kvcustomcutwidget::m_CustomWidgets.cend(); ++it) {
        kvCustomScreen *s = it.value();
        KvVideoScreenLayout *layout = manager ? manager->getLayout(it.key()) : nullptr;
        if (!s || !layout || it.key() < kvcustomcutwidget::kFirstId)
            continue;
        int rows = 0;
        int columns = 0;
        s->getdimension(rows, columns);
        // The grid divides by rows and columns and reads rows x columns
        // cells: only a consistent table reaches it.
        if (KvVideoScreenLayout::isValidCustomTable(s->m_screens, rows, columns))
            layout->SetScreens(s->m_screens, rows, columns);
    }
}

void KvVideoScreenLayoutMenu::ImportCustomLayout()
{
    // Reads the stored layouts into surfaces of the menu's own; the editor's
    // registry (filled at start) is what the menu shows.
    qDeleteAll(m_importedScreens);
    m_importedScreens.clear();
    QFile file(kvcustomcutwidget::screenFilePath());
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !doc.setContent(&file))
        return;
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("screenName")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("screenName"))) {
        auto *s = new kvCustomScreen(nullptr);
        s->initLayout();
        s->m_name = e.attribute(QStringLiteral("name"));
        m_importedScreens.append(s);
    }
}

void KvVideoScreenLayoutMenu::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
