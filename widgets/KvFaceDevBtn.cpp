#include "KvFaceDevBtn.h"

#include "KvClientSvgPushBtn.h"

#include "KvDialogsSupport.h"
#include "ResFun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace {
enum FaceBtnColumn { ColSelected = 0, ColSelectedAi, ColNotSelected, ColHover, ColLeave, ColCount };
const int kFaceBtnWidth = 159;
const int kFaceBtnHeight = 43;
const int kFaceBtnMargin = 10;
const int kFaceCloseMin = 16;
const int kFaceCloseWidth = 20;
const int kFaceCloseIcon = 16;

struct FaceBtnColours {
    const char *c[ColCount];
};

FaceBtnColours faceBtnColours()
{
    switch (kvdialogs::edition()) {
    case KvDialogEdition::Darvo:
        return {{"#1B2026", "#D2AF1F", "#414345", "#1B2026", "#414345"}};
    case KvDialogEdition::Ruskel:
        return {{"#dddddd", "#dddddd", "#838383", "#838383", "#838383"}};
    case KvDialogEdition::Pallum:
        return {{"#00b450", "#00b450", "#a1c4ae", "#00b450", "#a1c4ae"}};
    case KvDialogEdition::Quarn:
        return {{"#16272f", "#336ed3", "#9fc3dc", "#5c9ae0", "#9fc3dc"}};
    case KvDialogEdition::Trevik:
        return {{"#ffffff", "#de1f26", "#ffffff", "#ffffff", "#ffffff"}};
    case KvDialogEdition::Bretta:
        return {{"#ffffff", "#ffffff", "#7e7e7e", "#ffffff", "#7e7e7e"}};
    case KvDialogEdition::Wumbra:
        return {{"#D3A166", "#D3A166", "#9fc3dc", "#5c9ae0", "#9fc3dc"}};
    case KvDialogEdition::Tavrel:
        return {{"#f05a24", "#336ed3", "#fe9373", "#fe9373", "#fe9373"}};
    case KvDialogEdition::Briggan:
        return {{"#932900", "#932900", "#C99580", "#C99580", "#C99580"}};
    case KvDialogEdition::Zandor:
        return {{"#1F439A", "#336ed3", "#9fc3dc", "#5c9ae0", "#9fc3dc"}};
    case KvDialogEdition::Pentrow:
        return {{"#AE2424", "#AE2424", "#9fc3dc", "#5c9ae0", "#9fc3dc"}};
    case KvDialogEdition::Jorvane:
        return {{"#23a3a4", "#23a3a4", "#9fc3dc", "#5c9ae0", "#9fc3dc"}};
    case KvDialogEdition::Oskary:
        return {{"#336ed3", "#336ed3", "#c7a3e0", "#5c9ae0", "#c7a3e0"}};
    case KvDialogEdition::Cendrix:
        return {{"#f36c21", "#f36c21", "#95a5b9", "#5c9ae0", "#95a5b9"}};
    default:
        return {{"#336ed3", "#336ed3", "#9fc3dc", "#5c9ae0", "#9fc3dc"}};
    }
}
} // namespace

KvFaceDevBtn::KvFaceDevBtn(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvFaceDevBtn"));
    resize(kFaceBtnWidth, kFaceBtnHeight);
    setWindowTitle(tr("Form"));
    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(kFaceBtnMargin, 0, kFaceBtnMargin, 0);
    m_pLabName = new QLabel(this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pBtnClose = new KvClientSvgPushBtn(this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setMinimumSize(kFaceCloseMin, kFaceCloseMin);
    m_layout->addWidget(m_pLabName);
    m_layout->addWidget(m_pBtnClose);

    for (const char *p : {"hover", "selected", "pressed"})
        setProperty(p, false);
    m_pBtnClose->setFixedWidth(kFaceCloseWidth);
    m_pBtnClose->setFlat(true);
    m_pBtnClose->setIcon(QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("faceID/close"), true)));
    m_pBtnClose->setIconSize(QSize(kFaceCloseIcon, kFaceCloseIcon));
    connect(m_pBtnClose, &QPushButton::clicked, this, [this](bool) { emit closeTabReq(); });
    setSelectedEx(false, false);
}

QString KvFaceDevBtn::caption() const { return m_pLabName->text(); }
QString KvFaceDevBtn::captionStyle() const { return m_pLabName->styleSheet(); }

void KvFaceDevBtn::setName(QString name)
{
    m_name = name;
    m_pLabName->setText(name);
}

void KvFaceDevBtn::updateBtnName(int total)
{
    if (isHidden())
        return;
    m_pLabName->setText(QStringLiteral("%1[%2]").arg(m_name).arg(total));
}

void KvFaceDevBtn::setNameDirection(Qt::Alignment alignment) { m_pLabName->setAlignment(alignment); }
void KvFaceDevBtn::setWordWrap(bool on) { m_pLabName->setWordWrap(on); }
void KvFaceDevBtn::hideClose() { m_pBtnClose->hide(); }

void KvFaceDevBtn::setSty(bool light)
{
    if (light) {
        setStyleSheet(QStringLiteral("KvFaceDevBtn{border-bottom:2px solid #dddddd;}"));
        m_pLabName->setStyleSheet(QStringLiteral("color: #dddddd;"));
    } else {
        // The page that is not in front keeps the dark underline, but its
        // caption takes the client style's colour of a tab not in front: in
        // the background's own #282828 it could not be found on the dark style.
        setStyleSheet(QStringLiteral("KvFaceDevBtn{border-bottom:2px solid #282828;}"));
        m_pLabName->setStyleSheet(QStringLiteral("color: #a9afb7;"));
    }
}

void KvFaceDevBtn::setCaptionColour(int column)
{
    if (column == ColLeave && kvdialogs::isEdition(KvDialogEdition::Bretta)) {
        m_pLabName->setStyleSheet(QStringLiteral("color: #7e7e7e;background-color: #f5f7f8;"));
        return;
    }
    m_pLabName->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(faceBtnColours().c[column])));
}

void KvFaceDevBtn::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void KvFaceDevBtn::setSelectedEx(bool selected, bool force)
{
    m_selected = selected;
    const bool now = property("selected").toBool();
    if (selected) {
        if (now && !force)
            return;
        setProperty("selected", true);
        setCaptionColour(ColSelected);
        if (m_aiScene)
            setCaptionColour(ColSelectedAi);
    } else {
        if (!now && !force)
            return;
        setProperty("selected", false);
        setCaptionColour(ColNotSelected);
    }
    repolish();
}

void KvFaceDevBtn::enterEvent(QEvent *event)
{
    if (m_hoverColorMode && !m_selected) {
        setCaptionColour(ColHover);
    } else if (!m_hoverColorMode) {
        if (property("hover").toBool())
            return;
        setProperty("hover", true);
    }
    repolish();
    QWidget::enterEvent(event);
}

void KvFaceDevBtn::leaveEvent(QEvent *event)
{
    if (m_hoverColorMode && !m_selected) {
        setCaptionColour(ColLeave);
    } else {
        if (!property("hover").toBool())
            return;
        setProperty("hover", false);
    }
    repolish();
    QWidget::leaveEvent(event);
}

void KvFaceDevBtn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || property("pressed").toBool())
        return;
    m_pressFlag = true;
    setProperty("pressed", true);
    repolish();
    QWidget::mousePressEvent(event);
}

void KvFaceDevBtn::mouseReleaseEvent(QMouseEvent *event)
{
    if (!property("pressed").toBool())
        return;
    setProperty("pressed", false);
    repolish();
    QWidget::mouseReleaseEvent(event);
    if (m_pressFlag) {
        m_pressFlag = false;
        emit btnClicked();
    }
}
