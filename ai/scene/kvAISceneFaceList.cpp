#include "kvAISceneFaceList.h"

#include "kvAISceneAttendanceWid.h"
#include "kvAISceneEnv.h"

#include <QScrollBar>

namespace {
QString listColours(const QString &colour)
{
    return QStringLiteral(".kvAISceneFaceList{background-color: %1;}QListWidget::Item{background: %1;}"
                          "QListWidget::Item:hover{background: %1;}QListWidget::item:selected{background: %1;}"
                          "QListWidget::item:selected:!active{background: %1;}")
        .arg(colour);
}
} // namespace

kvAISceneFaceList::kvAISceneFaceList(QWidget *parent) : QListWidget(parent)
{
    Init();
}

void kvAISceneFaceList::Init()
{
    m_pVScrollBar = verticalScrollBar();
    const kvaiscene::Editions e = kvaiscene::editions();
    QString list = listColours(QStringLiteral("#2c3742"));
    QString bar = QStringLiteral("background:rgb(24,32,40);");
    if (e.gold) {
        list = listColours(QStringLiteral("#414143"));
    } else if (e.graphite) {
        list = listColours(QStringLiteral("#282828"));
        bar = QStringLiteral("background:rgb(66,66,66);");
    }
    setStyleSheet(list);
    verticalScrollBar()->setStyleSheet(bar);
    horizontalScrollBar()->setStyleSheet(bar);
}

void kvAISceneFaceList::setHlayout(bool topToBottom)
{
    setFlow(topToBottom ? QListView::TopToBottom : QListView::LeftToRight);
    // A list that flows left to right keeps its cards on one row.
    setWrapping(false);
}

QScrollBar *kvAISceneFaceList::flowScrollBar() const
{
    return flow() == QListView::LeftToRight ? horizontalScrollBar() : m_pVScrollBar;
}

void kvAISceneFaceList::AddFaceImagePic(AttendancePicInfo *info)
{
    addCard(info, 1, QSize(380, 193));
}

void kvAISceneFaceList::AddImagePic(AttendancePicInfo *info)
{
    addCard(info, 2, QSize(285, 173));
}

void kvAISceneFaceList::addCard(AttendancePicInfo *info, int kind, const QSize &hint)
{
    auto *card = new kvAISceneAttendanceWid(this);
    card->setcurInfo(info, kind);
    const int rows = count();
    const int value = flowScrollBar()->value();
    if (rows >= kMaxCards) {
        QListWidgetItem *oldest = item(rows - 1);
        QWidget *old = itemWidget(oldest);
        removeItemWidget(oldest);
        delete old;
        delete takeItem(rows - 1);
    }
    auto *it = new QListWidgetItem;
    it->setSizeHint(hint);
    insertItem(0, it);
    setItemWidget(it, card);
    dealWithCurScrollVal(value);
}

void kvAISceneFaceList::dealWithCurScrollVal(int value)
{
    // The list scrolls per item: one card more above the shown ones moves
    // them one step, so a list scrolled away from its top keeps its cards
    // in view; at the top (or at the end) the new card shows. The bar is the
    // one the cards flow along: a list flowing left to right has no use for
    // the vertical one, and its shown cards would slide one place along.
    QScrollBar *bar = flowScrollBar();
    if (value != 0 && value != bar->maximum())
        bar->setValue(value + 1);
    else
        bar->setValue(value);
}
