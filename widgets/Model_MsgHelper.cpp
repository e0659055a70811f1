#include "Model_MsgHelper.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvClock.h"
#include "KvDialogsSupport.h"
#include "ResFun.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const int kPopupPictureTitle = 30;
const int kPopupVideoTitle = 303;
const int kPopupFileTitle = 81;
const int kPopupInitTitle = 286;
const int kPopupFailureText = 168;
const int kPromptSuccessText = 209;
const int kPromptFailureText = 208;
const int kPopinfoDurationMs = 6000;
const int kNoticeWidth = 400;
const int kNoticeHeight = 200;
const int kNoticeSuccessState = 2;
const int kLinkElideWidth = 160;
const int kSleepSliceMs = 100;
const int kTitleStyleInfo = 0;
const int kTitleStyleSuccess = 2;
const int kTitleStyleFailure = 3;
const char kFailureTextStyle[] = "color:#E43333;";
const char kFailureTitleStyle[] = "background-color:#E43333;";

enum PopupKind { KindText = 0, KindPicture = 1, KindVideo = 2, KindFile = 3, KindPictureAlt = 4 };

// One edition's colours; an empty entry keeps what the label had.
struct PopupPalette {
    const char *successText;
    const char *successTitle;
    const char *plainText;
    const char *link;
    const char *picture;
};

const char kDefaultSuccessText[] = "color:rgb(15,76,178);";
const char kDefaultSuccessTitle[] = "background-color:#004598;";
const char kDefaultLink[] = "rgb(15,76,178)";
const char kDefaultPicture[] = "color:rgb(15,76,178);";

PopupPalette popupPalette()
{
    switch (kvdialogs::edition()) {
    case KvDialogEdition::Pallum:
    case KvDialogEdition::Gavrow:
        return {"color: #00b450;", "background-color:#00b450;", "color: rgb(0, 180, 80);", "rgb(0, 180, 80)",
                kDefaultPicture};
    case KvDialogEdition::Quarn:
        return {"", "background-color:#16272f;color: #f5f7f8;", "color: rgb(22, 39, 47);", "rgb(22, 39, 47)",
                kDefaultPicture};
    case KvDialogEdition::Darvo:
        return {"color: black;", "background-color:#1b2026;", "color: rgb(27, 32, 38);", "rgb(27, 32, 38)",
                kDefaultPicture};
    case KvDialogEdition::Sorvik:
        return {"color: rgb(51, 51, 51);", "background: rgb(51,51,51);", "color: rgb(51, 51, 51);",
                "rgb(51, 51, 51)", kDefaultPicture};
    case KvDialogEdition::Ruskel:
        return {"color: #dddddd;", "background-color:#454545;", "color:rgb(221,221,221);", "rgb(221,221,221)",
                "color:rgb(221,221,221);"};
    case KvDialogEdition::Kemro:
        return {"color: rgb(242, 110, 44);", "background: rgb(242,110,44);", "color:rgb(242,110,44);",
                "rgb(242,110,44)", kDefaultPicture};
    case KvDialogEdition::Ketrim:
        return {"color: rgb(174,36,36);", "background: rgb(174,36,36);", "", "rgb(174,36,36)", kDefaultPicture};
    case KvDialogEdition::Bretta:
        return {"color: rgb(255,255,255);", "background: rgb(73,73,73);", "color:rgb(255,255,255);",
                "rgb(255,255,255)", "color:rgb(255,255,255);"};
    case KvDialogEdition::Wumbra:
        return {"color: rgb(211,161,102);", "background: rgb(211,161,102);", "", kDefaultLink, kDefaultPicture};
    case KvDialogEdition::Tavrel:
        return {"color: rgb(240,90,36);", "background: rgb(240,90,36);", "", kDefaultLink, kDefaultPicture};
    case KvDialogEdition::Briggan:
        return {"color: rgb(147,41,0);", "background: rgb(147,41,0);", "", "rgb(147,41,0)", kDefaultPicture};
    case KvDialogEdition::Zandor:
        return {"color: rgb(31, 67, 154);", "background: #004598;", "", kDefaultLink, kDefaultPicture};
    case KvDialogEdition::Jorvane:
        return {"color: rgb(35,163,164);", "background: #202e3c;color: #f5f7f8;", "", "rgb(35,163,164)",
                "color:rgb(35,163,164);"};
    case KvDialogEdition::Trevik:
        return {"color: rgb(0,0,0);", "background: rgb(0,0,0);", "", kDefaultLink, kDefaultPicture};
    case KvDialogEdition::Oskary:
        return {"color:rgb(119, 20, 189);", "background-color:#590099;", "", "rgb(119, 20, 189)", kDefaultPicture};
    case KvDialogEdition::Cendrix:
        return {"color:rgb(243, 108, 33);", "background-color:#f36c21;", "", "rgb(243, 108, 33)",
                "color:rgb(243, 108, 33);"};
    case KvDialogEdition::Lissen:
        return {kDefaultSuccessText, kDefaultSuccessTitle, "", "rgb(74, 74, 74)", kDefaultPicture};
    case KvDialogEdition::Halcor:
        return {kDefaultSuccessText, kDefaultSuccessTitle, "", "rgb(255, 109, 0)", kDefaultPicture};
    default:
        return {kDefaultSuccessText, kDefaultSuccessTitle, "", kDefaultLink, kDefaultPicture};
    }
}

QString popupLinkColour(int kind)
{
    const KvDialogEdition e = kvdialogs::edition();
    if (kind == KindPictureAlt && (e == KvDialogEdition::Gavrow || e == KvDialogEdition::Oskary))
        return QLatin1String(kDefaultLink);
    return QLatin1String(popupPalette().link);
}

// Suffix lists of the local file search: pictures, recordings, other files.
const QStringList &popupPictureSuffixes()
{
    static const QStringList list{"jpg", "png", "bmp", "tiff", "jpeg"};
    return list;
}
const QStringList &popupVideoSuffixes()
{
    static const QStringList list{"rf", "mp4", "avi", "lf"};
    return list;
}
const QStringList &popupFileSuffixes()
{
    static const QStringList list{"txt", "xml", "xlsx", "xls", "db", "bin", "json", "csv", "pdf"};
    return list;
}

int popupTitleId(int kind, bool alarmPoint)
{
    switch (kind) {
    case KindPicture:
        return kPopupPictureTitle;
    case KindVideo:
        return kPopupVideoTitle;
    case KindFile:
        return kPopupFileTitle;
    case KindPictureAlt:
        return alarmPoint ? 0 : kPopupFileTitle;
    default:
        return 0;
    }
}

QString popupTitle(int kind, bool alarmPoint)
{
    const int id = popupTitleId(kind, alarmPoint);
    return id ? LoadStringFromID(id) : QString();
}

std::function<bool(const QUrl &)> &popupUrlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

bool popupOpenUrl(const QUrl &url)
{
    if (popupUrlOpener())
        return popupUrlOpener()(url);
    return QDesktopServices::openUrl(url);
}

Model_MsgHelper *&msgHelperInstalled()
{
    static Model_MsgHelper *helper = nullptr;
    return helper;
}
} // namespace

// ---- picture label --------------------------------------------------------

void Picture_label::mousePressEvent(QMouseEvent *event)
{
    emit openFileReq();
    event->ignore();
}

// ---- pop-up window --------------------------------------------------------

Widget_Popup::Widget_Popup(QWidget *parent, int duration, bool keep, int titleBarStyle)
    : QDialog(parent), m_duration(duration), m_keep(keep)
{
    Init(titleBarStyle);
}

void Widget_Popup::Init(int titleBarStyle)
{
    setObjectName(QStringLiteral("tooltip"));
    setFixedSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowFlags(Qt::ToolTip);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setAlignment(Qt::AlignCenter);

    m_pictureLabel = new Picture_label(this);
    m_pictureLabel->setStyleSheet(QLatin1String(popupPalette().picture));
    m_pictureLabel->setCursor(Qt::PointingHandCursor);
    m_pictureLabel->setScaledContents(true);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    connect(m_pictureLabel, &Picture_label::openFileReq, this, &Widget_Popup::openFile);

    m_textLabel = new QLabel(this);
    m_textLabel->setCursor(Qt::PointingHandCursor);
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(QStringLiteral("color:rgb(15,76,178);"));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                         | Qt::LinksAccessibleByKeyboard);
    connect(m_textLabel, &QLabel::linkActivated, this, &Widget_Popup::onLinkActivated);

    m_titleBar = new Dialog_TitleBar(titleBarStyle, this);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_titleBar, 1);
    m_layout->addWidget(m_iconLabel);
    m_layout->addWidget(m_pictureLabel);
    m_layout->addWidget(m_textLabel);
    m_layout->setSpacing(2);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_kind = KindText;

    m_timer.setParent(this);
    m_timer.setInterval(m_duration);
    connect(&m_timer, &QTimer::timeout, this, &Widget_Popup::closeResponse);
    connect(m_titleBar, &Dialog_TitleBar::closeRequest, this, &Widget_Popup::closeResponse);
}

void Widget_Popup::setUrlOpener(std::function<bool(const QUrl &)> opener) { popupUrlOpener() = std::move(opener); }

void Widget_Popup::startTimerIfTimed()
{
    if (m_duration > 0)
        m_timer.start(kv::scaledMs(m_duration));
}

void Widget_Popup::initPopup(int duration, bool keep, int titleBarStyle)
{
    if (m_timer.isActive())
        m_timer.stop();
    m_duration = duration;
    m_keep = keep;
    if (m_titleBar->getStyleIndex() != titleBarStyle) {
        delete m_titleBar;
        m_titleBar = new Dialog_TitleBar(titleBarStyle, this);
        m_layout->insertWidget(0, m_titleBar, 1);
        connect(m_titleBar, &Dialog_TitleBar::closeRequest, this, &Widget_Popup::closeResponse);
    }
    setTitle(LoadStringFromID(kPopupInitTitle));
    m_timer.setInterval(kv::scaledMs(qMax(duration, 0)));
    startTimerIfTimed();
}

void Widget_Popup::setTitle(const QString &title) { m_titleBar->setTitle(title); }

void Widget_Popup::setIcon(const char *name)
{
    m_iconName = QLatin1String(name);
    m_iconLabel->setPixmap(QPixmap(ResFun::GetPngResUrlByName(m_iconName, true)));
}

void Widget_Popup::setCustomstyle(bool success, bool plainFailure)
{
    if (success) {
        setIcon("common/CustomDialog/success");
        const PopupPalette p = popupPalette();
        if (*p.successText)
            m_textLabel->setStyleSheet(QLatin1String(p.successText));
        if (*p.successTitle)
            m_titleBar->setStyleSheet(QLatin1String(p.successTitle));
        return;
    }
    setIcon("common/CustomDialog/failed");
    m_textLabel->setStyleSheet(QLatin1String(kFailureTextStyle));
    m_titleBar->setStyleSheet(QLatin1String(kFailureTitleStyle));
    m_pictureLabel->hide();
    m_textLabel->show();
    m_textLabel->setText(plainFailure ? LoadStringFromID(kPopupFailureText) : m_text);
    m_titleBar->hideInfo();
}

bool Widget_Popup::setText(const QString &text, int kind)
{
    m_action = nullptr;
    m_actionText = false;
    m_textLabel->setTextFormat(Qt::AutoText);
    m_kind = kind;
    m_text = text;
    m_textLabel->clear();
    m_textLabel->hide();
    m_pictureLabel->hide();
    if (m_grownFrom > 0) {
        setFixedHeight(m_grownFrom);
        m_grownFrom = 0;
    }
    if (kind == KindText) {
        m_textLabel->setText(text);
        m_textLabel->show();
        const char *plain = popupPalette().plainText;
        if (*plain)
            m_textLabel->setStyleSheet(QLatin1String(plain));
        // A text of more lines than the window holds (a long name in it)
        // makes the window as tall as it needs instead of losing its end.
        const int needed = m_layout->totalHeightForWidth(width());
        if (needed > height()) {
            m_grownFrom = height();
            setFixedHeight(needed);
        }
    } else if (kind >= KindPicture && kind <= KindPictureAlt) {
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        const QString suffix = (dot < 0 ? text : text.mid(dot + 1)).toLower();
        const QStringList &accepted = kind == KindVideo  ? popupVideoSuffixes()
                                      : kind == KindFile ? popupFileSuffixes()
                                                         : popupPictureSuffixes();
        if (!accepted.contains(suffix))
            return false;
        const QString visible = QFontMetrics(QApplication::font()).elidedText(text, Qt::ElideRight, kLinkElideWidth);
        // The path goes into HTML: escaped, so quotes or brackets in a file
        // name cannot break the link.
        m_textLabel->setText(QStringLiteral("<a style=\"color:%1;\" href = \"%2\">%3</a>")
                                 .arg(popupLinkColour(kind), text.toHtmlEscaped(), visible.toHtmlEscaped()));
        m_textLabel->show();
    } else {
        return false;
    }
    startTimerIfTimed();
    return true;
}

void Widget_Popup::setpromptInfo(int state)
{
    if (state == kNoticeSuccessState) {
        m_textLabel->hide();
        m_pictureLabel->show();
        m_pictureLabel->setText(LoadStringFromID(kPromptSuccessText));
        setIcon("common/CustomDialog/success");
    } else {
        setIcon("common/CustomDialog/failed");
        m_textLabel->show();
        m_textLabel->setText(LoadStringFromID(kPromptFailureText));
        m_pictureLabel->hide();
    }
}

void Widget_Popup::OpenResponse()
{
    if (!m_timer.isActive()) {
        startTimerIfTimed();
        show();
    }
}

void Widget_Popup::closeResponse()
{
    if (m_timer.isActive())
        m_timer.stop();
    hide();
    emit HideWidget();
}

void Widget_Popup::enterEvent(QEvent *event)
{
    m_timer.stop();
    QDialog::enterEvent(event);
}

void Widget_Popup::leaveEvent(QEvent *event)
{
    startTimerIfTimed();
    QDialog::leaveEvent(event);
}

void Widget_Popup::setActionText(const QString &text, const QString &linkText, std::function<void()> action)
{
    setText(text, KindText);
    m_textLabel->setTextFormat(Qt::RichText);
    m_textLabel->setText(QStringLiteral("%1<br><a href=\"action\">%2</a>")
                             .arg(text.toHtmlEscaped(), linkText.toHtmlEscaped()));
    m_action = std::move(action);
    m_actionText = true;
}

void Widget_Popup::onLinkActivated(const QString &link)
{
    if (!m_actionText) {
        openFolder(link);
        return;
    }
    if (!m_action)
        return; // used already
    // The action may open a modal dialog and set another message: it runs
    // from a copy, after this message is gone.
    const std::function<void()> action = std::move(m_action);
    m_action = nullptr;
    closeResponse();
    action();
}

void Widget_Popup::openFolder(QString)
{
    // The stored path is used, whatever the link said.
    const QString path = QString(m_text).replace(QLatin1Char('\\'), QLatin1Char('/'));
    qInfo().noquote() << "reveal file:" << path;
    // The desktop's file manager opens the folder that holds the file; the
    // path is never given to a shell.
    popupOpenUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    if (!m_timer.isActive())
        startTimerIfTimed();
}

void Widget_Popup::openFile()
{
    if (m_kind != KindPicture)
        return;
    const QUrl url = QUrl::fromLocalFile(QString(m_text).replace(QLatin1Char('\\'), QLatin1Char('/')));
    qDebug().noquote() << "open file:" << url.toString();
    popupOpenUrl(url);
}

// ---- message service ------------------------------------------------------

Model_MsgHelper::Model_MsgHelper(QObject *parent) : QObject(parent) {}

Model_MsgHelper::~Model_MsgHelper()
{
    delete m_popup;
    delete m_alarmPoint;
    if (msgHelperInstalled() == this)
        msgHelperInstalled() = nullptr;
}

void Model_MsgHelper::setInstance(Model_MsgHelper *helper) { msgHelperInstalled() = helper; }
Model_MsgHelper *Model_MsgHelper::instance() { return msgHelperInstalled(); }

void Model_MsgHelper::setMsg(const QString &text, bool success, int kind, bool keep, int duration, bool plainFailure)
{
    Popup(text, kind, success, keep, duration, plainFailure);
}

void Model_MsgHelper::setMsg(const QString &text, int durationMs) { Popup(text, KindText, false, false, durationMs, true); }

void Model_MsgHelper::setActionMsg(const QString &text, const QString &linkText, std::function<void()> action)
{
    if (text.isEmpty())
        return;
    Popup(text, KindText, false, true, 0, false);
    if (m_popup)
        m_popup->setActionText(text, linkText, std::move(action));
}

Model_MsgHelper &Model_MsgHelper::operator<<(const QString &text)
{
    Popup(text, KindText, true, false, Widget_Popup::kDefaultDurationMs, true);
    return *this;
}

Widget_Popup *Model_MsgHelper::ensurePopup()
{
    // Every message but the standing one itself takes the standing one's place.
    if (!m_showingStanding)
        m_standingShown = false;
    if (!m_popup) {
        m_popup = new Widget_Popup(nullptr, Widget_Popup::kDefaultDurationMs, false, kTitleStyleInfo);
        connect(m_popup, &Widget_Popup::HideWidget, this, &Model_MsgHelper::popupClosed);
    }
    return m_popup;
}

void Model_MsgHelper::setStandingMsg(const QString &text)
{
    m_standing = text;
    if (!text.isEmpty())
        showStanding();
}

void Model_MsgHelper::showStanding()
{
    if (m_standing.isEmpty() || m_standingShown)
        return;
    m_showingStanding = true;
    Popup(m_standing, KindText, false, true, 0, true);
    m_showingStanding = false;
    m_standingShown = m_popup && m_popup->isVisible();
}

void Model_MsgHelper::popupClosed()
{
    if (m_standingShown) {
        // The operator closed the standing message itself.
        m_standingShown = false;
        m_standing.clear();
        return;
    }
    // A message that took its place is gone: the standing one comes back,
    // once the closing pop-up has finished with its own signal.
    if (!m_standing.isEmpty())
        QMetaObject::invokeMethod(this, &Model_MsgHelper::showStanding, Qt::QueuedConnection);
}

namespace {
// The client's windows a message may cover: the shown top-level windows
// other than the message itself, pop-ups, tool tips and splash screens.
QList<const QWidget *> coverableWindows(const QWidget *message)
{
    QList<const QWidget *> out;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != message && w->isVisible() && !w->isMinimized() && type != Qt::ToolTip && type != Qt::Popup &&
            type != Qt::SplashScreen && !qobject_cast<const Widget_Popup *>(w))
            out << w;
    }
    return out;
}

// The controls shown in a window, on the screen: the buttons, fields, boxes,
// sliders and tab bars an operator may be about to press.
QList<QRect> controlsOf(const QWidget *window)
{
    QList<QRect> out;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
                             qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w) ||
                             qobject_cast<const QSlider *>(w) || qobject_cast<const QTabBar *>(w);
        if (control && w->window() == window && w->isVisible())
            out << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    return out;
}
constexpr int kControlGap = 4;
// A message moves left in steps of this part of its width.
constexpr int kColumnSteps = 4;
} // namespace

QRect Model_MsgHelper::messagePlace(const QSize &size, const QWidget *message)
{
    // The bottom right of the default screen's free area: the top-left corner
    // at (W - w - 1, H - h) of that area, W x H its size and w x h the
    // message's.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    const QRect corner(QPoint(area.left() + area.width() - size.width() - 1, area.top() + area.height() - size.height()),
                       size);
    // The client's main window fills that corner with its status bar's and
    // its page's last buttons: the message rises above the controls of the
    // client's windows it would cover (whichever window is active), up the
    // area's right edge; where controls fill that edge (a page of rows with
    // buttons), it tries the same further left, and keeps the corner only
    // when no place is free.
    QList<QRect> controls;
    for (const QWidget *window : coverableWindows(message))
        controls << controlsOf(window);
    if (controls.isEmpty())
        return corner;
    const int step = qMax(1, size.width() / kColumnSteps);
    for (QRect column = corner; column.left() >= area.left(); column.translate(-step, 0)) {
        QRect place = column;
        for (;;) {
            int highest = place.bottom() + 1;
            for (const QRect &c : controls)
                if (c.intersects(place))
                    highest = qMin(highest, c.top());
            if (highest > place.bottom())
                return place;
            place.moveBottom(highest - 1 - kControlGap);
            if (place.top() < area.top())
                break;
        }
    }
    return corner;
}

void Model_MsgHelper::placeAndShow(Widget_Popup *w)
{
    w->move(messagePlace(w->size(), w).topLeft());
    w->show();
}

void Model_MsgHelper::Popup(const QString &text, int kind, bool success, bool keep, int duration, bool plainFailure)
{
    if (text.isEmpty())
        return;
    const QString title = popupTitle(kind, false);
    Widget_Popup *w = ensurePopup();
    w->initPopup(duration, keep, success ? kTitleStyleSuccess : kTitleStyleFailure);
    w->setTitle(title);
    w->setCustomstyle(success, plainFailure);
    if (w->setText(text, kind)) {
        placeAndShow(w);
    } else {
        delete m_popup;
        m_popup = nullptr;
    }
}

void Model_MsgHelper::Popinfo(const QString &text, int kind)
{
    if (text.isEmpty())
        return;
    Widget_Popup *w = ensurePopup();
    w->initPopup(kPopinfoDurationMs, false, kTitleStyleInfo);
    w->setTitle(QString());
    if (w->setText(text, kind)) {
        w->setCustomstyle(true, true);
        placeAndShow(w);
    } else {
        delete m_popup;
        m_popup = nullptr;
    }
}

void Model_MsgHelper::NoticeInfo(const QString &title, const QString &text, int state, int keep)
{
    Widget_Popup *w = ensurePopup();
    w->initPopup(0, keep != 0, kTitleStyleInfo);
    w->setpromptInfo(state);
    w->setCustomstyle(state == kNoticeSuccessState, true);
    w->setTitle(title);
    if (w->setText(text, KindText)) {
        w->setFixedSize(kNoticeWidth, kNoticeHeight);
        w->raise();
        w->show();
    } else {
        delete m_popup;
        m_popup = nullptr;
    }
}

void Model_MsgHelper::PopAlarmPoint(const QString &text, int kind, bool success, bool keep, int duration,
                                    bool plainFailure)
{
    if (text.isEmpty())
        return;
    const QString title = popupTitle(kind, true);
    if (m_alarmPointCount == 0) {
        delete m_alarmPoint;
        m_alarmPoint = new Widget_Popup(nullptr, duration, keep, success ? kTitleStyleSuccess : kTitleStyleFailure);
        m_alarmPointCount = 1;
        connect(m_alarmPoint, &Widget_Popup::HideWidget, this, [this] {
            if (m_alarmPointCount > 0)
                --m_alarmPointCount;
        });
    }
    m_alarmPoint->setTitle(title);
    if (m_alarmPoint->setText(text, kind)) {
        m_alarmPoint->setCustomstyle(success, plainFailure);
        placeAndShow(m_alarmPoint);
    } else {
        delete m_alarmPoint;
        m_alarmPoint = nullptr;
        m_alarmPointCount = 0;
    }
}

void Model_MsgHelper::WriteLine(const QString &text) { emit writeLineRequest(text); }

void Model_MsgHelper::supportFaceAlarmResp() { emit showFaceAlarm(); }

Model_MsgHelper *Msg()
{
    if (Model_MsgHelper *installed = msgHelperInstalled())
        return installed;
    // Messages before the registry exists (start-up, login) still show.
    // It lives as long as the process: deleting its windows while the
    // application object is torn down would crash.
    static Model_MsgHelper *early = new Model_MsgHelper(nullptr);
    return early;
}

void my_sleep(int ms)
{
    // Monotonic time: a wait across midnight or a clock change still lasts
    // its full length.
    const qint64 end = kv::clock().monotonicMs() + ms;
    while (kv::clock().monotonicMs() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSleepSliceMs);
}
