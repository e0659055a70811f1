#include "KvFaceImageWidget.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvEditionLook.h"
#include "KvFacePicWidget.h"
#include "KvSearchPicWidget.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

enum TileKind {
    kKindUpload = 0,
    kKindByGridName = 1,
    kKindNoBottom = 2,
    kKindNoBottomToo = 3,
    kKindBothButtons = 4,
    kKindNoCheckBox = 5,
    kKindMenu = 6,
    kKindPlate = 7,
};

constexpr int kTitleMaxHeight = 30;
constexpr int kTitleMargin = 2;
constexpr int kTitleStretch = 4;
constexpr int kTimeMinWidth = 55;
constexpr int kTextMinHeight = 20;
constexpr int kTextMaxHeight = 35;
constexpr int kButtonSize = 20;
constexpr int kPictureMinWidth = 90;
constexpr int kPictureMinHeight = 120;
constexpr int kButtonStateCount = 4;
constexpr int kButtonStatesSideBySide = 2;
constexpr int kMoveToData = 1;
constexpr int kDeleteData = 2;
constexpr int kTextMoveTo = 1419;
constexpr int kTextEdit = 919;
constexpr int kTextDelete = 54;
constexpr int kTextInfo = 920;
constexpr int kTextPlayback = 213;

const QString kTitleDatePattern = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The two digits (or four) at `at` of a title text, or -1.
int titleNumber(const QString &text, int at, int digits)
{
    int value = 0;
    for (int i = at; i < at + digits; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A title text in kTitleDatePattern read by hand, as the general parser
// costs more than the rest of a tile's refill; any other text, or a moment
// the local clock skips, goes to the parser.
QDateTime titleMoment(const QString &text)
{
    if (text.size() == kTitleDatePattern.size() && text.at(4) == QLatin1Char('-') &&
        text.at(7) == QLatin1Char('-') && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') &&
        text.at(16) == QLatin1Char(':')) {
        const QDate date(titleNumber(text, 0, 4), titleNumber(text, 5, 2), titleNumber(text, 8, 2));
        const QTime time(titleNumber(text, 11, 2), titleNumber(text, 14, 2), titleNumber(text, 17, 2));
        if (date.isValid() && time.isValid()) {
            const QDateTime moment(date, time);
            if (moment.isValid() && moment.date() == date && moment.time() == time)
                return moment;
        }
    }
    return QDateTime::fromString(text, kTitleDatePattern);
}

QFrame *tileRow(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

KvClientSvgPushBtn *tileButton(const char *name, const QString &path, int tipId, QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(kButtonSize, kButtonSize);
    b->LoadImagePath(path, QString(), kButtonStateCount, kButtonStatesSideBySide);
    b->setToolTip(LoadStringFromID(tipId));
    return b;
}

QLabel *bottomLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumHeight(kTextMinHeight);
    l->setMaximumHeight(kTextMaxHeight);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The theme's placeholder picture as PNG bytes; a tile showing exactly it
// offers no menu.
QByteArray placeholderBytes()
{
    QPixmap pixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap")));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "png");
    return bytes;
}

void restyle(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace

KvFaceImageWidget::KvFaceImageWidget(const QByteArray &picture, int kind, QWidget *parent, bool showEditButton,
                                     bool bottomButtons)
    : KvStyleFlagFrame(parent), m_kind(kind), m_showEditButton(showEditButton), m_picData(picture)
{
    setObjectName(QStringLiteral("KvFaceImageWidget"));
    resize(kDefaultWidth, kDefaultHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    m_pFrameTitle = tileRow("m_pFrameTitle", this);
    m_pFrameTitle->setMaximumHeight(kTitleMaxHeight);
    auto *title = new QHBoxLayout(m_pFrameTitle);
    title->setContentsMargins(kTitleMargin, kTitleMargin, kTitleMargin, kTitleMargin);
    // Tight spacing: the narrowest tile the grid makes for a date title
    // leaves the date just the room it needs beside the check box.
    title->setSpacing(kTitleMargin);
    m_pLabTime = new QLabel(m_pFrameTitle);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabTime->setMinimumSize(kTimeMinWidth, kTextMinHeight);
    // The title is elided to the room the layout gives it, never the reverse.
    m_pLabTime->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->addWidget(m_pLabTime, kTitleStretch);
    m_pBtnInfo = tileButton("m_pBtnInfo", ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit")),
                            kTextEdit, m_pFrameTitle);
    title->addWidget(m_pBtnInfo);
    m_pChkSel = new QCheckBox(m_pFrameTitle);
    m_pChkSel->setObjectName(QStringLiteral("m_pChkSel"));
    m_pChkSel->setLayoutDirection(Qt::RightToLeft);
    m_pChkSel->setTristate(false);
    title->addWidget(m_pChkSel);
    outer->addWidget(m_pFrameTitle);

    auto *picRow = new QHBoxLayout;
    picRow->setSpacing(0);
    picRow->setContentsMargins(0, 0, 0, 0);
    m_pWidgetPic = new KvFacePicWidget(this);
    m_pWidgetPic->setObjectName(QStringLiteral("m_pWidgetPic"));
    m_pWidgetPic->setMinimumSize(kPictureMinWidth, kPictureMinHeight);
    m_pWidgetPic->m_picData = m_picData;
    m_pWidgetPic->update();
    picRow->addWidget(m_pWidgetPic);
    outer->addLayout(picRow, 1);

    m_pFrameBottom = tileRow("m_pFrameBottom", this);
    auto *bottom = new QHBoxLayout(m_pFrameBottom);
    bottom->setSpacing(kTitleMargin);
    bottom->setContentsMargins(kTitleMargin, kTitleMargin, kTitleMargin, kTitleMargin);
    m_pLabCh = bottomLabel("m_pLabCh", m_pFrameBottom);
    m_pLabCh->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pLabSimilarity = bottomLabel("m_pLabSimilarity", m_pFrameBottom);
    m_pLabSimilarity->setLayoutDirection(Qt::LeftToRight);
    m_BtnFaceInfo = tileButton("m_BtnFaceInfo", ResFun::GetSvgResUrlByName(QStringLiteral("faceID/faceImgInfo")),
                               kTextInfo, m_pFrameBottom);
    m_BtnPlayBack = tileButton("m_BtnPlayBack", ResFun::GetSvgResUrlByName(QStringLiteral("playback/TagPlay")),
                               kTextPlayback, m_pFrameBottom);
    bottom->addWidget(m_pLabCh, 1);
    bottom->addWidget(m_pLabSimilarity);
    bottom->addWidget(m_BtnFaceInfo);
    bottom->addWidget(m_BtnPlayBack);
    outer->addWidget(m_pFrameBottom);

    m_pBtnInfo->setVisible(m_showEditButton);
    m_BtnFaceInfo->hide();
    m_BtnPlayBack->hide();

    setProperty("upload", true);
    setProperty("hover", false);
    setProperty("selected", false);
    setProperty("pressed", false);
    if (kvEditionFlags().darkTheme)
        m_pLabTime->setStyleSheet(QStringLiteral("color:#ffffff;"));
    m_pLabSimilarity->hide();
    m_pFrameTitle->setProperty("FaceGroup", QStringLiteral("NoGroup"));

    switch (m_kind) {
    case kKindUpload:
    case kKindNoBottom:
    case kKindNoBottomToo:
    case kKindMenu:
        m_pFrameBottom->hide();
        break;
    case kKindByGridName: {
        const QString name = parent ? parent->objectName() : QString();
        if (name == QLatin1String("ShowBtnSearchPicWidget")) {
            ShowBottomInfoBtn();
            ShowBottomPlaybackBtn();
        } else if (name == QLatin1String("ShowInfoBtnSearchPicWidget")) {
            ShowBottomInfoBtn();
        } else if (name == QLatin1String("ShowPlaybackBtnSearchPicWidget")) {
            ShowBottomPlaybackBtn();
        }
        break;
    }
    case kKindBothButtons:
        ShowBottomInfoBtn();
        ShowBottomPlaybackBtn();
        break;
    case kKindNoCheckBox:
        m_pChkSel->hide();
        break;
    case kKindPlate:
        m_pBtnInfo->hide();
        if (bottomButtons) {
            ShowBottomInfoBtn();
            ShowBottomPlaybackBtn();
        }
        break;
    default:
        break;
    }

    connect(m_pChkSel, &QCheckBox::stateChanged, this, &KvFaceImageWidget::sendChkStatus);
    connect(m_pChkSel, &QCheckBox::stateChanged, this, [this](int state) { emit SendCurPicStatus(this, state); });
    connect(m_pBtnInfo, &QPushButton::clicked, this, &KvFaceImageWidget::OnInfoClick);

    m_picMenu = new kvPopMenuWidget(this);
    m_editAction = new QAction(LoadStringFromID(kTextEdit), this);
    m_deleteAction = new QAction(LoadStringFromID(kTextDelete), this);
    m_moveToAction = new QAction(LoadStringFromID(kTextMoveTo), this);
    m_moveToAction->setData(kMoveToData);
    m_deleteAction->setData(kDeleteData);
    m_picMenu->addAction(m_moveToAction);
    m_picMenu->addAction(m_deleteAction);
    connect(m_editAction, &QAction::triggered, this, &KvFaceImageWidget::setFaceInfoEdit, Qt::QueuedConnection);
    connect(m_deleteAction, &QAction::triggered, this, &KvFaceImageWidget::setFaceInfoDelete, Qt::QueuedConnection);
    connect(m_moveToAction, &QAction::triggered, this, &KvFaceImageWidget::setFaceInfoMoveTo, Qt::QueuedConnection);
}

KvFaceImageWidget::~KvFaceImageWidget() = default;

void KvFaceImageWidget::setTitleText(const QString &text) { updateLabToolTips(m_pLabTime, text); }

void KvFaceImageWidget::setLabText(const QString &text) { updateLabToolTips(m_pLabTime, text); }

void KvFaceImageWidget::setChNameText(const QString &text) { updateLabToolTips(m_pLabCh, text); }

void KvFaceImageWidget::setSimilarityText(const QString &text) { m_pLabSimilarity->setText(text); }

QString KvFaceImageWidget::getTitleText() const
{
    return m_titleElided ? m_pLabTime->toolTip() : m_pLabTime->text();
}

QString KvFaceImageWidget::getName() const { return getTitleText(); }

bool KvFaceImageWidget::isSel() const { return m_pChkSel->isChecked(); }

void KvFaceImageWidget::setChkState(bool checked) { m_pChkSel->setChecked(checked); }

void KvFaceImageWidget::setChkVisible(bool visible) { m_pChkSel->setVisible(visible); }

void KvFaceImageWidget::setSelectRes(bool selected)
{
    selectRes = selected;
    setStyleFlag("selected", selected);
}

void KvFaceImageWidget::setUploadSuccess(bool uploaded)
{
    if (m_kind == kKindUpload)
        setStyleFlag("upload", uploaded);
}

void KvFaceImageWidget::setFaceGroupID(int groupId)
{
    constexpr int kBlockGroup = 3;
    QString value = QStringLiteral("allow");
    if (groupId < 0)
        value = QStringLiteral("noGroup");
    else if (groupId == kBlockGroup)
        value = QStringLiteral("block");
    m_pFrameTitle->setProperty("FaceGroup", value);
    restyle(m_pFrameTitle);
}

void KvFaceImageWidget::resetForPicture(const QByteArray &picture)
{
    id = QVariant();
    faceId = -1;
    listIndex = 0;
    m_pressStarted = false;
    m_infoRequested = false;
    m_playbackRequested = false;
    m_picMenu->hide();
    {
        // A new tile starts unchecked without telling anyone.
        const QSignalBlocker quiet(m_pChkSel);
        m_pChkSel->setChecked(false);
    }
    setSelectRes(false);
    setStyleFlag("hover", false);
    setStyleFlag("pressed", false);
    if (m_pFrameTitle->property("FaceGroup").toString() != QLatin1String("NoGroup")) {
        m_pFrameTitle->setProperty("FaceGroup", QStringLiteral("NoGroup"));
        restyle(m_pFrameTitle);
    }
    for (QLabel *label : {m_pLabTime, m_pLabCh, m_pLabSimilarity}) {
        label->clear();
        label->setToolTip(QString());
    }
    m_titleElided = false;
    m_picData = picture;
    m_pWidgetPic->m_picData = picture;
    m_pWidgetPic->update();
}

bool KvFaceImageWidget::geteElidedText(const QFont &font, QString &text, int width)
{
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return false;
    text = fm.elidedText(text, Qt::ElideRight, width);
    return true;
}

void KvFaceImageWidget::OnInfoClick() { emit OpenInfo(id); }

void KvFaceImageWidget::updateLabToolTips(QLabel *label, const QString &newText)
{
    if (!label)
        return;
    QString text = newText;
    // Only a text with the pattern's separators can be one of its dates;
    // the parser is costly for the channel and name texts of every tile.
    if (text.contains(QLatin1Char('-')) && text.contains(QLatin1Char(':'))) {
        const QDateTime moment = titleMoment(text);
        if (moment.isValid())
            text = KvDateTime::display(moment, KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE));
    }
    if (text.isEmpty())
        text = label->toolTip().isEmpty() ? label->text() : label->toolTip();
    const QString full = text;
    const bool elided = geteElidedText(label->font(), text, label->width());
    label->setToolTip(elided ? full : QString());
    label->setText(text);
    if (label == m_pLabTime)
        m_titleElided = elided;
}

void KvFaceImageWidget::ShowBottomInfoBtn() { showBottomButton(m_BtnFaceInfo, &m_infoRequested); }

void KvFaceImageWidget::ShowBottomPlaybackBtn() { showBottomButton(m_BtnPlayBack, &m_playbackRequested); }

void KvFaceImageWidget::showBottomButton(KvClientSvgPushBtn *button, bool *request)
{
    auto *grid = qobject_cast<KvSearchPicWidget *>(parentWidget());
    // isVisibleTo: the tile itself may not be shown yet.
    if (!grid || button->isVisibleTo(this))
        return;
    button->show();
    connect(button, &QPushButton::clicked, grid, [this, request] {
        *request = true;
        // The button acts as a click on the tile followed by the request.
        const QPoint global = QCursor::pos();
        const QPoint local = mapFromGlobal(global);
        QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    });
}

void KvFaceImageWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (id != QVariant(0))
        emit picIsClick(id);
    if (styleFlag("pressed"))
        return;
    m_pressStarted = true;
    setStyleFlag("pressed", true);
    QFrame::mousePressEvent(event);
}

void KvFaceImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (m_kind == kKindMenu && m_picData != placeholderBytes()) {
            m_picMenu->move(QCursor::pos());
            m_picMenu->show();
        }
        return;
    }
    if (event->button() != Qt::LeftButton || !styleFlag("pressed"))
        return;
    setStyleFlag("pressed", false);
    QFrame::mouseReleaseEvent(event);
    if (m_pressStarted) {
        m_pressStarted = false;
        emit LeftbtnClicked();
    }
    auto *grid = qobject_cast<KvSearchPicWidget *>(parentWidget());
    if (m_infoRequested) {
        m_infoRequested = false;
        if (grid)
            emit grid->FaceIdShowInfoSig(id);
    } else if (m_playbackRequested) {
        m_playbackRequested = false;
        if (grid)
            emit grid->FaceIdShowPlaybackSig(id);
    }
}

void KvFaceImageWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(id);
}


void KvFaceImageWidget::relayoutLabels()
{
    updateLabToolTips(m_pLabTime);
    updateLabToolTips(m_pLabCh);
}

void KvFaceImageWidget::resizeEvent(QResizeEvent *event)
{
    // The labels get their new widths from the layout first.
    if (layout())
        layout()->activate();
    relayoutLabels();
    QFrame::resizeEvent(event);
}

void KvFaceImageWidget::showEvent(QShowEvent *event)
{
    if (layout())
        layout()->activate();
    relayoutLabels();
    QFrame::showEvent(event);
}

void KvFaceImageWidget::hideEvent(QHideEvent *event)
{
    m_picMenu->hide();
    QFrame::hideEvent(event);
}
