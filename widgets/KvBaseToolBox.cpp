/*
 * Builds an accordion out of title rows and content widgets stacked in one vertical layout.
 * AddItem numbers each section and connects its row, a left click on a row emits that number, and
 * openItem shows the matching content while hiding the others. The arrow icon is reloaded along
 * with each change, so it follows the state of its section.
 */
#include "KvBaseToolBox.h"

#include "KvControlEditions.h"
#include "ResFun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace kvctl_toolbox {
constexpr int kToolBoxWidth = 270;
constexpr int kItemHeight = 45;
constexpr int kArrowSize = 18;
} // namespace kvctl_toolbox

KvToolBoxItem::KvToolBoxItem(QString title, int index, QWidget *parent)
    : QFrame(parent), m_text(title), m_index(index)
{
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("itemName"));
    // The arrow label stays empty until LoadArrowImg runs, which AddItem does right after creating
    // the row.
    m_arrow = new QLabel(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 6, 6, 6);
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(m_arrow);
    setFixedHeight(kvctl_toolbox::kItemHeight);
}

void KvToolBoxItem::LoadArrowImg(bool open)
{
    // Stored together with the icon change, so arrowOpen() matches the arrow last loaded.
    m_open = open;
    const QString name = open ? QStringLiteral("Alarm/AlarmOpen") : QStringLiteral("Alarm/AlarmClose");
    QPixmap pix(ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")));
    // A missing image leaves a null pixmap; it is not scaled, and setting it just leaves the label
    // blank.
    if (!pix.isNull())
        pix = pix.scaled(kvctl_toolbox::kArrowSize, kvctl_toolbox::kArrowSize, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    m_arrow->setPixmap(pix);
}

void KvToolBoxItem::setArrowVisible(bool visible) { m_arrow->setVisible(visible); }

void KvToolBoxItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit itemClicked(m_index);
    // Ignoring the event lets it travel on to the parent widget, whichever button was released.
    event->ignore();
}

KvBaseToolBox::KvBaseToolBox(QWidget *parent) : QFrame(parent)
{
    setFixedWidth(kvctl_toolbox::kToolBoxWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void KvBaseToolBox::AddItem(QString title, QWidget *content)
{
    // A null content adds nothing and uses up no number, so section indexes stay consecutive from
    // 0.
    if (!content)
        return;
    // Replaces any object name the caller gave. The style sheets below select by this name, which
    // keeps the border off the child widgets of the content.
    content->setObjectName(QStringLiteral("toolboxWidget"));
    if (kvControlEditions().pirrel)
        content->setStyleSheet(
            QStringLiteral("QWidget#toolboxWidget{border-top:1px solid #414345;background-color:#777777}"));
    else
        content->setStyleSheet(QStringLiteral("QWidget#toolboxWidget{border-top:1px solid #0f4cb2;}"));
    auto *item = new KvToolBoxItem(title, m_count, this);
    m_items.insert(item, content);
    connect(item, &KvToolBoxItem::itemClicked, this, &KvBaseToolBox::openItem);
    m_layout->addWidget(item);
    m_layout->addWidget(content);
    // The first section starts open, in line with m_current starting at 0; later ones start
    // hidden.
    if (m_count == 0) {
        item->LoadArrowImg(true);
    } else {
        item->LoadArrowImg(false);
        content->hide();
    }
    ++m_count;
}

KvToolBoxItem *KvBaseToolBox::item(int index) const
{
    // The map is sorted by row pointer, not by index, so the index has to be searched for.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.key()->index() == index)
            return it.key();
    return nullptr;
}

void KvBaseToolBox::openItem(int index)
{
    // Sections are visited in pointer order. An index that matches no section closes them all and
    // leaves m_current unchanged. Choosing the section that is already open keeps it open.
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        KvToolBoxItem *item = it.key();
        QWidget *content = it.value();
        if (item->index() == index) {
            m_current = index;
            // isHidden, not isVisible: a tool box not yet on screen still
            // knows which section is open.
            if (!content->isHidden())
                break;
            item->LoadArrowImg(true);
            content->show();
        } else {
            item->LoadArrowImg(false);
            content->hide();
        }
    }
}
