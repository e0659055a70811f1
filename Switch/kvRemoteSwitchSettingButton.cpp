/*
 * Draws a navigation button from a picture label above a name label and reports left presses
 * through clicked. The look is set in one place, setPicStyle, which both setStatus and the hover
 * handlers call. The selected flag decides whether hovering may change the look, and the button
 * never selects itself on a press: the owner does that with setStatus.
 */
#include "kvRemoteSwitchSettingButton.h"

#include "ResFun.h"
#include "kvSwitchPortTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr int kNavBtnWidth = 92;
constexpr int kNavBtnHeight = 70;
const QSize kNavPicMin(40, 40);
const QSize kNavNameMin(90, 20);
// These two colours repeat the background colours of the style sheets below (181, 206, 220 is
// #b5cedc), so change them together or the name label will stand out from the button.
const QColor kNavNormal(181, 206, 220);
const QColor kNavHover(151, 183, 196);
const char *const kNavNormalStyle = "QWidget{background-color: #b5cedc;border-bottom:2px solid #9fc3d6;}";
const char *const kNavHoverStyle = "QWidget{background-color: #97b7c4;border-bottom:2px solid #0f4cb2;}";
} // namespace

kvRemoteSwitchSettingButton::kvRemoteSwitchSettingButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingButton"));
    resize(kNavBtnWidth, kNavBtnHeight);
    setWindowTitle(QStringLiteral("Form"));
    // Without this the palette colour set in setPicStyle would not be painted behind the labels.
    setAutoFillBackground(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    m_pLabPic = kvswitchports::namedChild<QLabel>(this, "m_pLabPic", kNavPicMin);
    row->addStretch(1);
    row->addWidget(m_pLabPic);
    row->addStretch(1);
    m_pLabName = kvswitchports::namedChild<QLabel>(this, "m_pLabName", kNavNameMin);
    m_pLabName->setAlignment(Qt::AlignCenter);
    column->addLayout(row);
    column->addWidget(m_pLabName);
    grid->addLayout(column, 0, 0);
}

kvRemoteSwitchSettingButton::~kvRemoteSwitchSettingButton() = default;

void kvRemoteSwitchSettingButton::setInit(QString icon, QString name)
{
    m_pLabName->setText(name);
    m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(icon, true, QStringLiteral("png"))));
}

void kvRemoteSwitchSettingButton::setStatus(bool selected)
{
    m_selected = selected;
    setPicStyle(selected ? StyleSelected : StyleNormal);
}

// Changes the look but not m_selected. Hover and selected look the same, and an unknown style is
// ignored.
void kvRemoteSwitchSettingButton::setPicStyle(int style)
{
    if (style != StyleNormal && style != StyleHover && style != StyleSelected)
        return;
    const bool normal = style == StyleNormal;
    QPalette p = palette();
    p.setColor(QPalette::Window, normal ? kNavNormal : kNavHover);
    setPalette(p);
    m_pLabName->setStyleSheet(QLatin1String(normal ? kNavNormalStyle : kNavHoverStyle));
}

void kvRemoteSwitchSettingButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The base class is called after the signal, so a slot must not delete the button directly;
    // deleteLater is the way.
    emit clicked();
    QWidget::mousePressEvent(event);
}

void kvRemoteSwitchSettingButton::enterEvent(QEvent *event)
{
    if (!m_selected)
        setPicStyle(StyleHover);
    QWidget::enterEvent(event);
}

void kvRemoteSwitchSettingButton::leaveEvent(QEvent *event)
{
    if (!m_selected)
        setPicStyle(StyleNormal);
    QWidget::leaveEvent(event);
}
