/*
 * Builds a face tile of three rows: a title with a check box, the picture, and a bottom row for
 * two texts. The kind given at construction decides which parts are hidden and whether a press
 * ticks the box. Check changes leave through sendChkStatus, however they were caused, while a left
 * press and release also drives the "pressed" look and ends in LeftbtnClicked. The looks are style
 * flags of the base class, separate from the check state.
 */
#include "kvAttendanceFaceImageWidget.h"

#include "KvFacePicWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kTileHeight = 116;
constexpr int kTextHeight = 15;
constexpr int kTitleMargin = 2;
constexpr int kTitleStretch = 4;

// What the code makes of a kind: 0 and 3 hide the bottom row, 2 hides the similarity text, 5 hides
// the check box, and 1 and 4 keep a press on the tile from ticking the box. Only 0 follows
// setUploadSuccess.
enum TileKind {
    kKindTitleOnly = 0,
    kKindNoPressTick = 1,
    kKindNoSimilarity = 2,
    kKindPlain = 3,
    kKindNoPressTickToo = 4,
    kKindNoCheckBox = 5,
};

QLabel *tileLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumHeight(kTextHeight);
    return l;
}

QFrame *tileRow(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

} // namespace

kvAttendanceFaceImageWidget::kvAttendanceFaceImageWidget(const QByteArray &picture, int kind, QWidget *parent)
    : KvStyleFlagFrame(parent), m_nType(kind)
{
    resize(kPictureWidth, kTileHeight);
    // The minimum keeps the tile at least as wide as its fixed-size picture; the size set above is
    // just a starting value.
    setMinimumWidth(kPictureWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    m_pFrameTitle = tileRow("m_pFrameTitle", this);
    auto *title = new QHBoxLayout(m_pFrameTitle);
    title->setContentsMargins(kTitleMargin, kTitleMargin, kTitleMargin, kTitleMargin);
    m_pLabTime = tileLabel("m_pLabTime", m_pFrameTitle);
    title->addWidget(m_pLabTime, kTitleStretch);
    m_pChkSel = new QCheckBox(m_pFrameTitle);
    m_pChkSel->setObjectName(QStringLiteral("m_pChkSel"));
    // Right to left puts the box at the right end, after the title.
    m_pChkSel->setLayoutDirection(Qt::RightToLeft);
    title->addWidget(m_pChkSel);
    outer->addWidget(m_pFrameTitle);

    m_pWidgetPic = new KvFacePicWidget(this);
    m_pWidgetPic->setObjectName(QStringLiteral("m_pWidgetPic"));
    m_pWidgetPic->setFixedSize(kPictureWidth, kPictureHeight);
    m_pWidgetPic->m_picData = picture;
    m_pWidgetPic->update();
    outer->addWidget(m_pWidgetPic);

    m_pFrameBottom = tileRow("m_pFrameBottom", this);
    m_pFrameBottom->setMinimumHeight(kTextHeight);
    auto *bottom = new QHBoxLayout(m_pFrameBottom);
    bottom->setSpacing(0);
    bottom->setContentsMargins(kTitleMargin, 0, kTitleMargin, kTitleMargin);
    m_pLabCh = tileLabel("m_pLabCh", m_pFrameBottom);
    m_pLabCh->setAlignment(Qt::AlignCenter);
    m_pLabSimilarity = tileLabel("m_pLabSimilarity", m_pFrameBottom);
    m_pLabSimilarity->setAlignment(Qt::AlignCenter);
    bottom->addWidget(m_pLabCh);
    bottom->addWidget(m_pLabSimilarity);
    outer->addWidget(m_pFrameBottom);

    // Set directly, since the tile is still being built and has no look to refresh. "upload"
    // starts true, and for kinds other than 0 setUploadSuccess leaves it so.
    setProperty("upload", true);
    setProperty("hover", false);
    setProperty("selected", false);
    setProperty("pressed", false);

    switch (m_nType) {
    // Hiding the bottom frame hides both labels in it; their texts can still be set.
    case kKindTitleOnly:
    case kKindPlain:
        m_pFrameBottom->hide();
        break;
    case kKindNoSimilarity:
        m_pLabSimilarity->hide();
        break;
    case kKindNoCheckBox:
        m_pChkSel->hide();
        break;
    default:
        break;
    }
    // The box has two states, so the value sent is 0 for unchecked or 2 for checked.
    connect(m_pChkSel, &QCheckBox::stateChanged, this, &kvAttendanceFaceImageWidget::sendChkStatus);
}

kvAttendanceFaceImageWidget::~kvAttendanceFaceImageWidget() = default;

void kvAttendanceFaceImageWidget::setTitleText(const QString &text)
{
    m_pLabTime->setText(text);
}

QString kvAttendanceFaceImageWidget::getTitleText() const
{
    return m_pLabTime->text();
}

void kvAttendanceFaceImageWidget::setChNameText(const QString &text)
{
    m_pLabCh->setText(text);
}

void kvAttendanceFaceImageWidget::setSimilarityText(const QString &text)
{
    m_pLabSimilarity->setText(text);
}

bool kvAttendanceFaceImageWidget::isSel() const
{
    return m_pChkSel->isChecked();
}

void kvAttendanceFaceImageWidget::setChkState(bool checked)
{
    // A real change is reported through sendChkStatus just like a click; setting the present state
    // again reports nothing. A caller that wants a silent start sets it before connecting.
    m_pChkSel->setChecked(checked);
}

void kvAttendanceFaceImageWidget::setUploadSuccess(bool uploaded)
{
    if (m_nType == kKindTitleOnly)
        setStyleFlag("upload", uploaded);
}

void kvAttendanceFaceImageWidget::setSelectRes(bool selected)
{
    // Marks the tile as selected in its look and does not touch the check box, which isSel reads.
    m_bSelRes = selected;
    setStyleFlag("selected", selected);
}

void kvAttendanceFaceImageWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The tick changes on the press, before LeftbtnClicked arrives on the release, so a slot on
    // that signal already sees the new state.
    if (m_nType != kKindNoPressTick && m_nType != kKindNoPressTickToo)
        m_pChkSel->setChecked(!m_pChkSel->isChecked());
    // The flag stays on until the release, so a further press in between does not restart the
    // pressed look.
    if (styleFlag("pressed"))
        return;
    m_bLeftPress = true;
    setStyleFlag("pressed", true);
    QFrame::mousePressEvent(event);
}

void kvAttendanceFaceImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a press recorded here, or of another button, is ignored.
    if (event->button() != Qt::LeftButton || !styleFlag("pressed"))
        return;
    setStyleFlag("pressed", false);
    QFrame::mouseReleaseEvent(event);
    if (m_bLeftPress) {
        // Cleared before the signal, which comes last: a slot finds the tile back in its resting
        // state.
        m_bLeftPress = false;
        emit LeftbtnClicked();
    }
}

