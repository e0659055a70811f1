#include "KvRepeatVisitorsFaceImage.h"

#include "KvClientSvgPushBtn.h"
#include "KvFacePicWidget.h"
#include "ResFun.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kRepeatTileWidth = 154;
constexpr int kRepeatTileHeight = 177;
constexpr int kDelButtonSize = 20;
constexpr int kDelRowRightMargin = 10;
constexpr int kPicMinWidth = 135;
constexpr int kPicMinHeight = 140;
constexpr int kPicMaxHeight = 150;
constexpr int kDelButtonStates = 4;
constexpr int kDelButtonSideBySide = 2;
} // namespace

KvRepeatVisitorsFaceImage::KvRepeatVisitorsFaceImage(const QByteArray &picture, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvRepeatVisitorsFaceImage"));
    resize(kRepeatTileWidth, kRepeatTileHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    int left = 0, top = 0, right = 0, bottom = 0;
    row->getContentsMargins(&left, &top, &right, &bottom);
    row->setContentsMargins(left, top, kDelRowRightMargin, bottom);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnDel = new KvClientSvgPushBtn(this);
    m_pBtnDel->setObjectName(QStringLiteral("m_pBtnDel"));
    m_pBtnDel->setFixedSize(kDelButtonSize, kDelButtonSize);
    row->addWidget(m_pBtnDel);
    outer->addLayout(row);
    m_FacePic = new KvFacePicWidget(this);
    m_FacePic->setObjectName(QStringLiteral("m_FacePic"));
    m_FacePic->setMinimumSize(kPicMinWidth, kPicMinHeight);
    m_FacePic->setMaximumSize(kRepeatTileWidth, kPicMaxHeight);
    outer->addWidget(m_FacePic);
    m_FacePic->m_picData = picture;
    m_FacePic->update();
    m_pBtnDel->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("faceID/delete"), true, QStringLiteral("PNG")),
                             QString(), kDelButtonStates, kDelButtonSideBySide);
    connect(m_pBtnDel, &QPushButton::clicked, this, &KvRepeatVisitorsFaceImage::OnDelBtnClick);
    setProperty("hover", false);
    setProperty("pressed", false);
    setProperty("selected", false);
}

KvRepeatVisitorsFaceImage::~KvRepeatVisitorsFaceImage() = default;

void KvRepeatVisitorsFaceImage::ShowBtn(bool shown) { m_pBtnDel->setVisible(shown); }

void KvRepeatVisitorsFaceImage::setSelectRes(bool selected) { setState("selected", selected); }

void KvRepeatVisitorsFaceImage::OnDelBtnClick() { emit DelPicReq(this); }

bool KvRepeatVisitorsFaceImage::setState(const char *name, bool on)
{
    if (property(name).toBool() == on)
        return false;
    setProperty(name, on);
    style()->unpolish(this);
    style()->polish(this);
    update();
    return true;
}

void KvRepeatVisitorsFaceImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !setState("pressed", true))
        return;
    QFrame::mousePressEvent(event);
    if (m_clickEnabled)
        emit RepeatPicIsClick(m_picId);
}

void KvRepeatVisitorsFaceImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !setState("pressed", false))
        return;
    QFrame::mouseReleaseEvent(event);
}

void KvRepeatVisitorsFaceImage::enterEvent(QEvent *event)
{
    if (setState("hover", true))
        QFrame::enterEvent(event);
}

void KvRepeatVisitorsFaceImage::leaveEvent(QEvent *event)
{
    if (setState("hover", false))
        QFrame::leaveEvent(event);
}
