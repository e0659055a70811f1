#include "Widget_Playback_CheckBox.h"

#include "KvAppSettings.h"
#include "KvImageButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace kvctl_pbcheck {
constexpr int kBoxSize = 16;
constexpr int kSwatchMaxWidth = 30;
constexpr int kAreaMaxWidth = 40;
constexpr int kAreaHiddenMaxWidth = 25;
constexpr int kRowHeight = 18;
constexpr int kLabelMinHeight = 16;
constexpr int kMinHeight = 25;
constexpr int kMaxHeight = 35;
const char *const kRightToLeftCode = "POS";
} // namespace kvctl_pbcheck

Widget_Playback_CheckBox::Widget_Playback_CheckBox(QWidget *parent) : QWidget(parent)
{
    using namespace kvctl_pbcheck;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_Playback_CheckBox"));
    resize(180, kMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(kMinHeight);
    setMaximumHeight(kMaxHeight);
    setWindowTitle(QStringLiteral("Form"));
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(6);
    outer->setContentsMargins(1, 1, 1, 1);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->addLayout(row);
    m_boxArea = new QWidget(this);
    m_boxArea->setObjectName(QStringLiteral("widget_2"));
    m_boxArea->setMinimumSize(0, kRowHeight);
    m_boxArea->setMaximumSize(kAreaMaxWidth, kRowHeight);
    auto *grid = new QGridLayout(m_boxArea);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    auto *cell = new QHBoxLayout;
    cell->setObjectName(QStringLiteral("horizontalLayout"));
    grid->addLayout(cell, 0, 0);
    m_box = new QCheckBox(m_boxArea);
    m_box->setObjectName(QStringLiteral("HeadercheckBox"));
    m_box->setFixedSize(kBoxSize, kBoxSize);
    // The row decides how a click toggles; the box only shows the state.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_box->setFocusPolicy(Qt::NoFocus);
    m_swatch = new Widget_Record_color(m_boxArea);
    m_swatch->setObjectName(QStringLiteral("m_pColorWidget"));
    m_swatch->setMaximumSize(kSwatchMaxWidth, kBoxSize);
    m_swatch->setFrameShape(QFrame::StyledPanel);
    m_swatch->setFrameShadow(QFrame::Raised);
    cell->addWidget(m_box);
    cell->addWidget(m_swatch);
    row->addWidget(m_boxArea);
    m_label = new QLabel(QStringLiteral("TextLabel"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMinimumHeight(kLabelMinHeight);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->languageCode == QLatin1String(kRightToLeftCode))
        m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_box, &QCheckBox::clicked, this, &Widget_Playback_CheckBox::sendStatusChanged);
}

void Widget_Playback_CheckBox::SetcheckHide(bool hide)
{
    if (!hide)
        return;
    m_box->hide();
    m_boxArea->setMaximumSize(kvctl_pbcheck::kAreaHiddenMaxWidth, kvctl_pbcheck::kBoxSize);
    m_swatch->setFixedSize(kvctl_pbcheck::kBoxSize, kvctl_pbcheck::kBoxSize);
}

void Widget_Playback_CheckBox::sendStatusChanged(bool)
{
    const Qt::CheckState state = m_box->checkState();
    if (state == Qt::PartiallyChecked) {
        const QSignalBlocker block(m_box);
        m_box->setCheckState(Qt::Checked);
    }
    const bool on = state != Qt::Unchecked;
    if (m_allRow)
        emit checkAll(on);
    else
        emit checked(on);
}

void Widget_Playback_CheckBox::OnInitDlg(QString text, QColor color, bool allRow)
{
    m_label->setText(text);
    m_swatch->setBackground(color);
    m_swatch->update();
    m_allRow = allRow;
    m_box->setTristate(allRow);
}

bool Widget_Playback_CheckBox::isChecked() const
{
    const Qt::CheckState s = m_box->checkState();
    return m_allRow ? s == Qt::Checked : s != Qt::Unchecked;
}

Qt::CheckState Widget_Playback_CheckBox::checkState() const { return m_box->checkState(); }

void Widget_Playback_CheckBox::setChecked(bool on) { m_box->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

void Widget_Playback_CheckBox::setCheckedStatus(Qt::CheckState state)
{
    if (state == Qt::PartiallyChecked && !m_box->isTristate())
        m_box->setTristate(true);
    m_box->setCheckState(state);
}

void Widget_Playback_CheckBox::setVisible(bool visible)
{
    m_visible = visible;
    QWidget::setVisible(visible);
}

QString Widget_Playback_CheckBox::text() const { return m_label->text(); }

void Widget_Playback_CheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()) || !isEnabled()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_box->setCheckState(m_box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    sendStatusChanged();
    event->accept();
}
