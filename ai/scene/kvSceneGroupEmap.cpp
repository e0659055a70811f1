/*
 * Hosts a map editor under a row of three buttons and moves the whole page between a stacked
 * widget and a top-level window of its own. InitEmapWidget comes first: it sets m_bEditable, which
 * the slots check, and hands the map to the editor. SendSetEmapSig goes out after a picture is
 * added and when edit mode is left, not when it is entered. The edit flag lives in the editor,
 * while m_bFullScreen here decides which way the next toggle goes and whether a close is accepted.
 */
#include "kvSceneGroupEmap.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"
#include "kvEditSceneGroupEmapWidget.h"
#include "KvScreenWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStackedWidget>

namespace {
constexpr int kToolSide = 48;
constexpr int kWindowInset = 10;
constexpr int kWindowShrink = 100;

void loadToolImage(KvClientSvgPushBtn *button, const char *image)
{
    button->LoadImagePath(ResFun::GetPngResUrlByName(QString::fromLatin1(image)), QString(), 4, 2);
}

// Buttons start disabled and stay so until InitEmapWidget is called with enable set.
KvClientSvgPushBtn *toolButton(QWidget *parent, const char *name, const char *image, int tip)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(kToolSide, kToolSide);
    loadToolImage(b, image);
    b->setToolTip(LoadStringFromID(tip));
    b->setEnabled(false);
    return b;
}
} // namespace

kvSceneGroupEmap::kvSceneGroupEmap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvSceneGroupEmap"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(217, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_BtnAddEmap = toolButton(this, "m_BtnAddEmap", "emap/emap-hot-region-add", 2821);
    m_BtnEditEmap = toolButton(this, "m_BtnEditEmap", "emap/emap-hot-region-modify", 2822);
    m_BtnEditEmap->setCheckable(true);
    m_BtnFullScreen = toolButton(this, "m_BtnFullScreen", "AIScene/Full", 2823);
    m_BtnFullScreen->hide();
    grid->addWidget(m_BtnAddEmap, 0, 1);
    grid->addWidget(m_BtnEditEmap, 0, 2);
    grid->addWidget(m_BtnFullScreen, 0, 3);
    m_pEditor = new kvEditSceneGroupEmapWidget(this);
    m_pEditor->setObjectName(QStringLiteral("widget"));
    grid->addWidget(m_pEditor, 1, 0, 1, 4);
    grid->setRowStretch(1, 1);
    connect(m_BtnAddEmap, &QPushButton::clicked, this, &kvSceneGroupEmap::onAddClicked);
    connect(m_BtnEditEmap, &QPushButton::clicked, this, &kvSceneGroupEmap::onEditClicked);
    connect(m_BtnFullScreen, &QPushButton::clicked, this, &kvSceneGroupEmap::dofullOrRestoreScreen);
}

void kvSceneGroupEmap::InitEmapWidget(kvSceneSingleEmap *map, bool enable)
{
    // Kept besides the button states because Escape reaches dofullOrRestoreScreen without going
    // through a button.
    m_bEditable = enable;
    for (KvClientSvgPushBtn *b : {m_BtnAddEmap, m_BtnEditEmap, m_BtnFullScreen})
        b->setEnabled(enable);
    m_pEditor->init(map);
}

void kvSceneGroupEmap::onAddClicked()
{
    if (!m_bEditable)
        return;
    QString filter;
    for (const char *ext : {"png", "jpg", "bmp"})
        filter += QStringLiteral("*.%1 ").arg(QString::fromLatin1(ext));
    const QString path = kvaiscene::openFile(this, filter, Model_ServiceLocator::s_bcurPath);
    if (path.isEmpty())
        return;
    // This static folder is shared with the picture editor's file chooser. It is updated before
    // the file is opened, so an unreadable file still moves the starting folder.
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).absolutePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_pEditor->AddEmapImage(file.readAll());
    emit SendSetEmapSig();
}

void kvSceneGroupEmap::onEditClicked()
{
    if (!m_bEditable)
        return;
    if (m_pEditor->m_bEditMode) {
        m_pEditor->m_bEditMode = false;
        emit SendSetEmapSig();
    } else {
        m_pEditor->m_bEditMode = true;
    }
    loadToolImage(m_BtnEditEmap, "emap/emap-hot-region-modify");
    // The button is checkable and flips itself on a click; setting it from the editor's flag keeps
    // the two in step.
    m_BtnEditEmap->setChecked(m_pEditor->m_bEditMode);
}

void kvSceneGroupEmap::dofullOrRestoreScreen()
{
    if (!m_bEditable)
        return;
    // Remembered on first use, because parentWidget() is null once the page has left the stack. A
    // parent of another type leaves the pointer null and nothing happens.
    if (!m_pStackedWidget)
        m_pStackedWidget = qobject_cast<QStackedWidget *>(parentWidget());
    if (!m_pStackedWidget)
        return;
    QWidget *holder = m_pStackedWidget->window();
    if (!m_bFullScreen) {
        if (parentWidget() != m_pStackedWidget)
            return;
        // Taken before the window is hidden, so the page can open on the screen the operator was
        // using.
        QScreen *pageScreen = m_pStackedWidget->screen();
        // removeWidget neither deletes nor reparents the page; setParent(nullptr) is what makes it
        // a top-level window.
        m_pStackedWidget->removeWidget(this);
        setParent(nullptr);
        holder->hide();
        if (QScreen *primary = QGuiApplication::primaryScreen()) {
            // An available area of 1920 x 1040 gives an 1820 x 940 window at (10, 10).
            const QRect avail = primary->availableGeometry();
            setGeometry(kWindowInset, kWindowInset, avail.width() - kWindowShrink, avail.height() - kWindowShrink);
        }
        // With two or more screens this replaces the geometry above, and the page covers its own
        // screen entirely.
        if (QGuiApplication::screens().size() >= 2 && pageScreen) {
            resize(pageScreen->geometry().size());
            move(pageScreen->geometry().topLeft());
        }
        kvwidgets::showBypassingWindowManager(this);
        activateWindow();
        raise();
        // Keyboard focus is needed here for Escape to arrive and bring the page back.
        setFocus(Qt::OtherFocusReason);
        m_bFullScreen = true;
    } else {
        setParent(m_pStackedWidget);
        showNormal();
        // addWidget appends, so the page may return at another index; it is made current by
        // pointer, not by index.
        m_pStackedWidget->addWidget(this);
        setWindowFlags(Qt::SubWindow);
        holder->show();
        m_pStackedWidget->setCurrentWidget(this);
        show();
        m_bFullScreen = false;
    }
}

void kvSceneGroupEmap::keyPressEvent(QKeyEvent *event)
{
    // Escape toggles both ways: it also takes a docked, editable page to full screen.
    if (event->key() == Qt::Key_Escape) {
        dofullOrRestoreScreen();
        event->accept();
        return;
    }
    event->ignore();
}

void kvSceneGroupEmap::closeEvent(QCloseEvent *event)
{
    // Closing now would leave the holder window hidden with the page outside its stack, so the
    // page must be restored first.
    if (m_bFullScreen) {
        event->ignore();
        kvaiscene::message(LoadStringFromID(1758), false);
        return;
    }
    QWidget::closeEvent(event);
}
