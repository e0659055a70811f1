/*
 * Draws the hover buttons of a speaker tree's rows, or the speaker icons in icon mode, and reacts
 * to clicks on the buttons. Painting and mouse handling both take the button rectangles from slot,
 * so the drawn and the reacting areas agree. editorEvent keeps the last pointer position and the
 * press state, and the next paint turns them into the hover or pressed look. A left release on the
 * first button clears the item's speaker roles in the model and then signals the owner to refresh.
 */
#include "SpeakerTreeViewDelegate.h"

#include "KvImageButtons.h"
#include "ResFun.h"
#include "kvDevTreeView.h"
#include "kvItemData.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The delete image: four states 20 pixels wide along its width.
constexpr int kSpeakerSliceDirection = 3;
constexpr int kSpeakerSliceSize = 20;
constexpr int kSpeakerSliceTextPos = 6;
// Row-button geometry of the tree model when there is none.
constexpr int kSpeakerBtnSize = 30;
constexpr int kSpeakerBtnSpacing = 3;
constexpr int kSpeakerBtnCount = 2;
} // namespace

SpeakerTreeViewDelegate::SpeakerTreeViewDelegate(bool iconMode) : TreeViewLineDelegate(false), m_iconMode(iconMode)
{
    // The geometry is read once here, so a later change in the tree model does not reach an
    // existing delegate.
    const kvTreeModel *tree = kvTreeModel::getGroupModel();
    m_btnWidth = tree ? tree->hoverBtnWidth() : kSpeakerBtnSize;
    m_btnHeight = tree ? tree->hoverBtnHeight() : kSpeakerBtnSize;
    m_btnSpacing = tree ? tree->hoverBtnSpacing() : kSpeakerBtnSpacing;
    m_btnCount = tree ? tree->hoverBtnCount() : kSpeakerBtnCount;
    m_btnOffset = tree ? tree->hoverBtnOffset() : kSpeakerBtnSize;
    // Given no parent and not shown: it only lends its style and picture to drawControl in paint.
    m_deleteButton = std::make_unique<SSPushButton>();
    m_deleteButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true),
                                   kSpeakerSliceDirection, kSpeakerSliceSize, kSpeakerSliceTextPos, 0);
}

SpeakerTreeViewDelegate::~SpeakerTreeViewDelegate() = default;

QRect SpeakerTreeViewDelegate::slot(const QRect &row, int i) const
{
    return kvDevTreeView::hoverButtonRect(row, i, m_btnWidth, m_btnHeight, m_btnSpacing, m_btnCount, m_btnOffset);
}

void SpeakerTreeViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The item without focus frame and the drop-target line.
    TreeViewLineDelegate::paint(painter, option, index);

    // Buttons are drawn only where the role holds a valid false; an invalid value or true leaves
    // the row without them.
    const QVariant hover = index.data(kvTree::HoverNoButtonsRole);
    if (!hover.isValid() || m_btnCount <= 0 || hover.toBool() || m_iconMode)
        return;
    for (int i = 0; i < m_btnCount; ++i) {
        QStyleOptionButton button;
        button.rect = slot(option.rect, i);
        button.state = QStyle::State_Enabled;
        // Both are in viewport coordinates, so the one remembered position can serve the buttons
        // of whichever row is painted.
        if (button.rect.contains(m_lastPos))
            button.state |= m_pressState == 0 ? QStyle::State_MouseOver : QStyle::State_Sunken;
        // The button's own style draws its sliced picture whether or not the
        // application has a style sheet of its own.
        m_deleteButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_deleteButton.get());
    }
}

void SpeakerTreeViewDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!m_iconMode) {
        TreeViewLineDelegate::initStyleOption(option, index);
        return;
    }
    if (!index.isValid())
        return;
    TreeViewLineDelegate::initStyleOption(option, index);
    // The index, icon and features fields set below belong to version 4 of the style option.
    if (option->version < 4)
        return;
    option->index = index;
    const QVariant icon = index.data(kvTree::SpeakerGroupIconRole);
    if (icon.isValid() && !icon.isNull())
        option->features |= QStyleOptionViewItem::HasDecoration;
    if (icon.canConvert<QIcon>()) {
        option->icon = icon.value<QIcon>();
        option->decorationSize = QSize(kIconWidth, kIconHeight);
    }
}

bool SpeakerTreeViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    // Only these three types are let through, which makes the cast to QMouseEvent below valid.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    m_lastPos = mouse->pos();
    if (m_btnCount <= 0)
        return false;
    for (int i = 0; i < m_btnCount; ++i) {
        const QRect r = slot(option.rect, i);
        if (!r.contains(m_lastPos))
            continue;
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_pressState = 1;
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && i == 0) {
            // Both roles are cleared before the signal, because its receiver filters and repaints
            // from the model.
            model->setData(index, 0, kvTree::AlarmSpeakerRole);
            model->setData(index, 0, kvTree::AlarmSpeakerSelRole);
            emit UpDateSpeakerView();
        } else if (type == QEvent::MouseMove) {
            m_pressState = 0;
        }
    }
    // False leaves the event to the view, so that its normal handling of the click still takes
    // place.
    return false;
}
