#include "Dialog_Base.h"

#include "KvClientSvgPushBtn.h"
#include "KvDialogsSupport.h"
#include "KvStyleSheet.h"
#include "KvWindowStacking.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int kTitleMinWidth = 250;
const int kTitleRightMargin = 5;
const int kFormWidth = 400;
const int kFormHeight = 300;
const int kInnerMargin = 4;
const int kCifMode = 0;
const int k4CifMode = 1;
const int kMaxImageTiles = 4;
const int kMaxImageRows = 2;
const int kInfoStyle = 0;
const int kUrgentStyle = 1;

QString titleBarPicture(const char *name) { return ResFun::GetPngResUrlByName(QLatin1String(name), true); }
} // namespace

int Dialog_Base::m_wincount = 0;

// ---- title bar ------------------------------------------------------------

Dialog_TitleBar::Dialog_TitleBar(int styleIndex, QWidget *parent) : QFrame(parent), m_styleIndex(styleIndex)
{
    m_title = new QLabel(this);
    m_row = new QHBoxLayout(this);
    m_close = new QToolButton(this);
    m_more = new QToolButton(this);
    m_max = new KvClientSvgPushBtn(this);
    m_sizeMenu = new kvPopMenuWidget(this);

    // Widgets.
    m_icon = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    const KvDialogEdition e = kvdialogs::edition();
    if (e == KvDialogEdition::Pallum || e == KvDialogEdition::Gavrow)
        m_icon->hide();
    m_close->setIcon(QIcon(titleBarPicture("common/CustomDialog/dialog-closebutton")));
    if (m_styleIndex == kUrgentStyle)
        m_icon->setPixmap(QPixmap(titleBarPicture("common/CustomDialog/urgentAlarm")));
    else if (m_styleIndex == kInfoStyle)
        m_icon->setPixmap(QPixmap(titleBarPicture("common/CustomDialog/info")));
    setMaxImage("home/Header/max");
    m_more->setIcon(QIcon(titleBarPicture("login/DownInput")));
    m_cif = new QAction(QStringLiteral("1CIF"), m_sizeMenu);
    m_cif4 = new QAction(QStringLiteral("4CIF"), m_sizeMenu);
    m_cif->setCheckable(true);
    m_cif4->setCheckable(true);
    m_sizeMenu->addAction(m_cif);
    m_sizeMenu->addAction(m_cif4);

    // Connections.
    connect(m_close, &QToolButton::clicked, this, &Dialog_TitleBar::closeRequest);
    connect(m_cif, &QAction::triggered, this, &Dialog_TitleBar::onCIFBtnClicked);
    connect(m_cif4, &QAction::triggered, this, &Dialog_TitleBar::onCIFBtnClicked);
    connect(m_more, &QToolButton::clicked, this, [this] {
        m_sizeMenu->exec(mapToGlobal(QPoint(m_more->x(), m_more->y() + m_more->height())));
    });

    // Layout.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->addWidget(m_icon);
    m_row->addStretch(1);
    m_row->addWidget(m_more);
    m_row->addWidget(m_max);
    m_row->addSpacing(1);
    m_row->addWidget(m_close);
    m_row->setSizeConstraint(QLayout::SetMinimumSize);
    m_row->setContentsMargins(0, 0, kTitleRightMargin, 0);
    m_max->hide();
    m_more->hide();

    // Style.
    m_title->setMinimumWidth(kTitleMinWidth);
    setObjectName(QStringLiteral("dialog_titlebar"));
    m_close->setObjectName(QStringLiteral("toolbutton"));
    KvStyleSheet().DialogTitleBar(QStringLiteral("SetStyle"), this, m_styleIndex);
}

void Dialog_TitleBar::setMaxImage(const char *name)
{
    m_maxImage = QLatin1String(name);
    m_max->LoadImagePath(titleBarPicture(name), QString(), kMaxImageTiles, kMaxImageRows);
}

void Dialog_TitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->adjustSize();
    m_title->move((width() - m_title->width()) / 2, (height() - m_title->height()) / 2);
}

QString Dialog_TitleBar::title() const { return m_title->text(); }

void Dialog_TitleBar::setTitleIcon(QString name)
{
    m_icon->setPixmap(QPixmap(ResFun::GetPngResUrlByName(name, true)));
}

void Dialog_TitleBar::hideInfo() { m_icon->hide(); }
void Dialog_TitleBar::setCloseBtnEnabled(bool on) { m_close->setVisible(on); }
void Dialog_TitleBar::setCloseStatus(bool status) { m_close->setEnabled(status); }

void Dialog_TitleBar::setMaxOrMinxBtnEnable(bool on)
{
    if (on)
        connect(m_max, &QPushButton::clicked, this, &Dialog_TitleBar::onBtnMaxMinClicked, Qt::UniqueConnection);
    m_max->setVisible(on);
}

void Dialog_TitleBar::setMoreBtnVisble(bool on)
{
    m_more->setVisible(on);
    m_cif->setChecked(true);
    m_cif->setEnabled(false);
}

void Dialog_TitleBar::onBtnMaxMinClicked()
{
    if (m_maximised) {
        m_maximised = false;
        setMaxImage("home/Header/max");
        if (m_remembered) {
            m_remembered->setChecked(true);
            m_remembered->setEnabled(false);
        }
        emit maxOrRestoredRequest(false);
        return;
    }
    m_maximised = true;
    setMaxImage("home/Header/restore");
    m_remembered = m_cif->isChecked() ? m_cif : m_cif4;
    for (QAction *a : {m_cif, m_cif4}) {
        a->setChecked(false);
        a->setEnabled(true);
    }
    emit maxOrRestoredRequest(true);
}

void Dialog_TitleBar::onCIFBtnClicked()
{
    m_maximised = false;
    setMaxImage("home/Header/max");
    QObject *from = sender();
    if (from == m_cif) {
        m_cif->setChecked(true);
        m_cif->setEnabled(false);
        m_cif4->setChecked(false);
        m_cif4->setEnabled(true);
        emit onChangedDialogSize(kCifMode);
    } else if (from == m_cif4) {
        m_cif->setChecked(false);
        m_cif->setEnabled(true);
        m_cif4->setChecked(true);
        m_cif4->setEnabled(false);
        emit onChangedDialogSize(k4CifMode);
    }
}

void Dialog_TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_lastPos = event->globalPos();
        m_dragging = true;
    }
    event->ignore();
}

void Dialog_TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->ignore();
}

void Dialog_TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint now = event->globalPos();
        emit moveWindowRequest(now - m_lastPos);
        m_lastPos = now;
    }
    event->ignore();
}

void Dialog_TitleBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_title->move((width() - m_title->width()) / 2, (height() - m_title->height()) / 2);
}

void Dialog_TitleBar::hideEvent(QHideEvent *event)
{
    m_sizeMenu->hide();
    QFrame::hideEvent(event);
}

// ---- frame ----------------------------------------------------------------

Dialog_Base::Dialog_Base(QWidget *content, const QString &title, QWidget *parent, bool counted, int titleBarStyle)
    : QDialog(parent), m_counted(counted), m_content(content)
{
    m_titleBar = new Dialog_TitleBar(titleBarStyle, nullptr);
    m_titleBar->setParent(this);
    if (m_content)
        m_content->setParent(this);
    buildForm();
    CreateConnection();
    m_pMainLayout->insertWidget(0, m_titleBar);
    if (m_content)
        attachContent();
    SetStyle();
    m_titleBar->setTitle(title);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    if (m_counted)
        ++m_wincount;
}

Dialog_Base::Dialog_Base(QWidget *parent) : QDialog(parent), m_counted(true)
{
    m_titleBar = new Dialog_TitleBar(kInfoStyle, this);
    CreateConnection();
    SetStyle();
    ++m_wincount;
}

Dialog_Base::Dialog_Base(const QString &title, QWidget *parent, bool modal, int titleBarStyle)
    : Dialog_Base(static_cast<QWidget *>(nullptr), title, parent, true, titleBarStyle)
{
    setModal(modal);
}

Dialog_Base::~Dialog_Base()
{
    if (m_counted)
        --m_wincount;
}

void Dialog_Base::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Dialog_Base"));
    resize(kFormWidth, kFormHeight);
    setWindowTitle(QStringLiteral("Dialog"));
    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setObjectName(QStringLiteral("m_pMainLayout"));
    m_pMainLayout->setSpacing(0);
    // The frame fixes its own size to the content's width and the content's
    // height plus the title bar (see fixFrameToContent); a fixed-size layout
    // would replace that by the content's size hint on every activation, and
    // shrink a content without a layout to nothing.
    m_pMainLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_verticalLayout = new QVBoxLayout;
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_verticalLayout->setContentsMargins(kInnerMargin, -1, kInnerMargin, kInnerMargin);
    m_pMainLayout->addLayout(m_verticalLayout);
}

void Dialog_Base::CreateConnection()
{
    connect(m_titleBar, &Dialog_TitleBar::closeRequest, this, qOverload<>(&Dialog_Base::closeDialog),
            Qt::UniqueConnection);
    connect(m_titleBar, &Dialog_TitleBar::moveWindowRequest, this, &Dialog_Base::MoveWindow, Qt::UniqueConnection);
    connect(m_titleBar, &Dialog_TitleBar::onChangedDialogSize, this, &Dialog_Base::OnChangeDialogSize,
            Qt::UniqueConnection);
}

void Dialog_Base::attachContent()
{
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_verticalLayout->addWidget(m_content);
    if (auto *page = qobject_cast<Widget_DialogBase *>(m_content)) {
        connect(page, &Widget_DialogBase::doneRequest, this, &Dialog_Base::doneResponse);
        connect(page, &Widget_DialogBase::moveMainWindowRequest, this, &Dialog_Base::MoveWindow);
        connect(page, &Widget_DialogBase::doneClose, m_titleBar, &Dialog_TitleBar::setCloseStatus);
        connect(page, &Widget_DialogBase::setCloseBtnEnable, m_titleBar, &Dialog_TitleBar::setCloseStatus);
    }
    if (auto *files = qobject_cast<QFileDialog *>(m_content)) {
        files->setFixedSize(kFileDialogWidth, kFileDialogHeight);
        files->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(files, &QFileDialog::finished, this, qOverload<int>(&Dialog_Base::closeDialog));
    }
    fixFrameToContent();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Dialog_Base::fixFrameToContent()
{
    // A content that was never sized takes its preferred size.
    if (!m_content->testAttribute(Qt::WA_Resized))
        m_content->resize(m_content->sizeHint().expandedTo(m_content->minimumSize()));
    // A content sized below what its layout needs in the running style
    // (larger fonts and paddings than its form assumed) grows to that, as a
    // fixed-size layout would never let it be smaller: its texts are not cut.
    m_content->ensurePolished();
    if (m_content->layout())
        m_content->resize(m_content->size().expandedTo(m_content->minimumSizeHint()));
    const QSize content = m_content->size();
    setFixedSize(content.width(), content.height() + m_titleBar->height());
}

void Dialog_Base::setContentWidget(QWidget *content)
{
    if (!content || m_content)
        return;
    m_content = content;
    content->setParent(this);
    attachContent();
}

void Dialog_Base::SetStyle()
{
    setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("dialog_base"));
    switch (kvdialogs::edition()) {
    case KvDialogEdition::Quarn:
        m_titleBar->setStyleSheet(QStringLiteral("background-color:#16272f;color: #f5f7f8;"));
        break;
    case KvDialogEdition::Bretta:
        m_titleBar->setStyleSheet(QStringLiteral("background-color:#494949;color: #ffffff;"));
        break;
    case KvDialogEdition::Kemro:
        m_titleBar->setStyleSheet(QStringLiteral("background-color:#FF8C00;color: #ffffff;"));
        break;
    default:
        break;
    }
}

void Dialog_Base::setVisible(bool visible)
{
    if (!visible && isVisible() && isActiveWindow())
        kvdialogs::giveKeyboardBack(this);
    QDialog::setVisible(visible);
}

void Dialog_Base::setDialogTitle(const QString &title) { m_titleBar->setTitle(title); }

void Dialog_Base::setTitle(const QString &title)
{
    m_titleBar->setTitle(title);
    setWindowTitle(title);
}

void Dialog_Base::setTitleIcon(QString name) { m_titleBar->setTitleIcon(name); }
void Dialog_Base::hideBtnInfo() { m_titleBar->hideInfo(); }
void Dialog_Base::hideTitleBar() { m_titleBar->hide(); }
void Dialog_Base::setCloseEnabled(bool on) { m_titleBar->setCloseBtnEnabled(on); }

void Dialog_Base::setMaxOrMinEnable(bool on)
{
    if (on)
        connect(m_titleBar, &Dialog_TitleBar::maxOrRestoredRequest, this, &Dialog_Base::maxOrRestoredRespone,
                Qt::UniqueConnection);
    m_titleBar->setMaxOrMinxBtnEnable(on);
}

void Dialog_Base::SetMaxWidget() { m_titleBar->onBtnMaxMinClicked(); }

void Dialog_Base::setWindowStaysOnTopHint(bool on)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint;
    if (on)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
}

void Dialog_Base::setNullParent()
{
    setParent(nullptr);
    setWindowFlags(windowFlags() | Qt::Tool);
}

void Dialog_Base::closeDialog()
{
    emit sendCloseReq();
    done(ResultCancelled);
}

void Dialog_Base::closeDialog(int r)
{
    emit sendCloseReq();
    done(r);
}

void Dialog_Base::doneResponse(ResultType r, QObject *out)
{
    if (r == ResultAccepted)
        m_resultObject = out;
    emit sendCloseReq();
    done(r);
}

void Dialog_Base::MoveWindow(QPoint point) { move(pos() + point); }

void Dialog_Base::maxOrRestoredRespone(bool max)
{
    if (!m_bMaxByContent && m_content) {
        const int bar = m_titleBar->height();
        if (max) {
            m_savedGeometry = geometry();
            QScreen *screen = QGuiApplication::screenAt(geometry().center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            const QRect avail = screen->availableGeometry();
            m_content->setFixedSize(avail.width(), avail.height() - bar);
            setFixedSize(avail.size());
            setGeometry(avail);
        } else {
            m_content->setFixedSize(m_savedGeometry.width(), m_savedGeometry.height() - bar);
            setFixedSize(m_savedGeometry.size());
            setGeometry(m_savedGeometry);
        }
    }
    emit sendmaxchangeSig();
}

void Dialog_Base::OnChangeDialogSize(int mode)
{
    if (!m_content)
        return;
    QSize target;
    if (mode == k4CifMode)
        target = QSize(k4CifWidth, k4CifHeight);
    else if (mode == kCifMode)
        target = QSize(kCifWidth, kCifHeight);
    else
        return;
    if (m_content->width() == target.width())
        return;
    m_content->setFixedSize(target);
    setFixedSize(target.width(), target.height() + m_titleBar->height());
}

void Dialog_Base::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Dialog_Base::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_content)
        emit sendSizechangeSig(m_content->width(), m_content->height());
}

void Dialog_Base::closeEvent(QCloseEvent *event) { QDialog::closeEvent(event); }
// A window closed by the system ends the dialog as cancelled, never with the
// code that means confirmed.
void Dialog_Base::reject() { closeDialog(); }
