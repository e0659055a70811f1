#include "Widget_Playback_CheckBox.h"

#include "KvImageButtons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace kvctl_pbcheck {
constexpr int kSwatchSize = 12;
}

Widget_Playback_CheckBox::Widget_Playback_CheckBox(QWidget *parent) : QWidget(parent)
{
    m_box = new QCheckBox(this);
    m_box->setObjectName(QStringLiteral("HeadercheckBox"));
    // The row decides how a click toggles; the box only shows the state.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_box->setFocusPolicy(Qt::NoFocus);
    m_swatch = new Widget_Record_color(this);
    m_swatch->setFixedSize(kvctl_pbcheck::kSwatchSize, kvctl_pbcheck::kSwatchSize);
    m_label = new QLabel(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 4, 0);
    row->setSpacing(6);
    row->addWidget(m_box);
    row->addWidget(m_swatch);
    row->addWidget(m_label, 1);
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
    const bool on = m_box->checkState() != Qt::Checked;
    m_box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    if (m_allRow)
        emit checkAll(on);
    else
        emit checked(on);
    event->accept();
}
