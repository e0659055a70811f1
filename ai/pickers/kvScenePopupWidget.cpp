#include "kvScenePopupWidget.h"

#include "CXmlLanguage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kPopTextSelectAll = 227;
constexpr int kPopTextLocal = 1520;
constexpr int kPopTextChannel = 1051;
constexpr int kPopWidth = 185;
constexpr int kPopHeight = 108;
constexpr int kPopMinWidth = 170;
constexpr int kPopSideMargin = 10;
constexpr int kPopAreaWidth = 162;
constexpr int kPopAreaHeight = 68;
constexpr int kPopListTop = 6;
constexpr int kPopSpacerWidth = 20;
constexpr int kPopSpacerHeight = 40;

enum PopItemRank { PopLocal = 0, PopChannel, PopOther };

struct PopItemKey {
    int rank;
    qlonglong number;
};

// The number that follows the first channel word, 0 when none does.
qlonglong numberAfter(const QString &text, const QString &word)
{
    const int at = text.indexOf(word);
    if (at < 0)
        return 0;
    int end = at + word.size();
    const int begin = end;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.midRef(begin, end - begin).toLongLong();
}

PopItemKey itemKey(const QString &text, const QString &local, const QString &channel)
{
    // An empty word would be found in every text.
    if (!local.isEmpty() && text.contains(local))
        return {PopLocal, 0};
    if (!channel.isEmpty() && text.contains(channel))
        return {PopChannel, numberAfter(text, channel)};
    return {PopOther, 0};
}
} // namespace

bool channelItemLess(const QString &a, const QString &b)
{
    const QString local = LoadStringFromID(kPopTextLocal);
    const QString channel = LoadStringFromID(kPopTextChannel);
    // One total order by rank, number, then text: an order where two entries
    // each come first lets the standard sort read past the list (a crash).
    const PopItemKey ka = itemKey(a, local, channel);
    const PopItemKey kb = itemKey(b, local, channel);
    if (ka.rank != kb.rank)
        return ka.rank < kb.rank;
    if (ka.number != kb.number)
        return ka.number < kb.number;
    return a < b;
}

kvScenePopupWidget::kvScenePopupWidget(QWidget *parent) : QWidget(parent)
{
    buildForm();
    setWindowFlags(Qt::Popup);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // A column of boxes: the first paint widens the pop-up to its widest item.
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_CheboxSelectall->setText(LoadStringFromID(kPopTextSelectAll));
    m_CheboxSelectall->setTristate(false);
    connect(m_CheboxSelectall, &QCheckBox::stateChanged, this, &kvScenePopupWidget::selectAllStateChanged);
}

kvScenePopupWidget::~kvScenePopupWidget() = default;

void kvScenePopupWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvScenePopupWidget"));
    resize(kPopWidth, kPopHeight);
    setMinimumSize(kPopMinWidth, 0);
    setWindowTitle(QStringLiteral("Form"));
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    const QMargins defaults = m_verticalLayout->contentsMargins();
    m_verticalLayout->setContentsMargins(kPopSideMargin, defaults.top(), kPopSideMargin, defaults.bottom());
    m_CheboxSelectall = new QCheckBox(this);
    m_CheboxSelectall->setObjectName(QStringLiteral("m_CheboxSelectall"));
    m_CheboxSelectall->setMinimumSize(0, 0);
    m_verticalLayout->addWidget(m_CheboxSelectall);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_CheboxWidget = new QWidget;
    m_CheboxWidget->setObjectName(QStringLiteral("m_CheboxWidget"));
    m_CheboxWidget->setGeometry(0, 0, kPopAreaWidth, kPopAreaHeight);
    m_CheboxWidget->setMinimumSize(0, 0);
    m_CheboxWidget->setContextMenuPolicy(Qt::NoContextMenu);
    m_CheboxWidget->setLayoutDirection(Qt::LeftToRight);
    m_CheboxWidget->setAutoFillBackground(true);
    m_CheboxLayout = new QVBoxLayout(m_CheboxWidget);
    m_CheboxLayout->setObjectName(QStringLiteral("m_CheboxLayout"));
    m_CheboxLayout->setContentsMargins(0, kPopListTop, 0, 0);
    m_CheboxLayout->addItem(
        new QSpacerItem(kPopSpacerWidth, kPopSpacerHeight, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_scrollArea->setWidget(m_CheboxWidget);
    m_verticalLayout->addWidget(m_scrollArea);
}

void kvScenePopupWidget::setItems(const QString &tag, const QStringList &items, const QStringList &checked)
{
    m_bNeedFit = true;
    m_nCheckedNum = 0;
    clearItems();
    if (items.isEmpty())
        return;
    QStringList sorted = items;
    std::sort(sorted.begin(), sorted.end(), channelItemLess);
    const int count = sorted.size();
    setMinimumHeight(count < kFullListRows ? kRowHeight * count + kRowHeight : kFullListHeight);
    for (int i = count - 1; i >= 0; --i) {
        auto *box = new QCheckBox(sorted.at(i));
        box->setTristate(false);
        box->setObjectName(tag);
        m_boxList << box;
        if (checked.contains(sorted.at(i))) {
            box->setChecked(true);
            ++m_nCheckedNum;
        }
        m_CheboxLayout->insertWidget(0, box);
        // Connected after the tick above, so the given ticks are not reported.
        connect(box, &QCheckBox::stateChanged, this, &kvScenePopupWidget::itemStateChanged);
    }
    m_CheboxSelectall->setChecked(m_nCheckedNum == m_boxList.size());
}

void kvScenePopupWidget::clearItems()
{
    const QList<QCheckBox *> boxes = m_boxList;
    m_boxList.clear();
    qDeleteAll(boxes);
}

void kvScenePopupWidget::SelectAllHide() { m_CheboxSelectall->hide(); }

QStringList kvScenePopupWidget::shownItems() const
{
    QStringList out;
    for (int i = 0; i < m_CheboxLayout->count(); ++i) {
        if (auto *box = qobject_cast<QCheckBox *>(m_CheboxLayout->itemAt(i)->widget()))
            out << box->text();
    }
    return out;
}

void kvScenePopupWidget::itemStateChanged(int state)
{
    if (state == Qt::Checked)
        ++m_nCheckedNum;
    else if (state == Qt::Unchecked)
        --m_nCheckedNum;
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (box)
        emit sendCboxReq(box->objectName(), box->text(), state);
    m_CheboxSelectall->setChecked(m_nCheckedNum == m_boxList.size());
}

void kvScenePopupWidget::selectAllStateChanged(int state)
{
    const bool allWereTicked = m_nCheckedNum == m_boxList.size();
    const QList<QCheckBox *> boxes = m_CheboxWidget->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
    for (QCheckBox *box : boxes) {
        if (state == Qt::Checked)
            box->setChecked(true);
        else if (state == Qt::Unchecked && allWereTicked)
            box->setChecked(false);
    }
}

void kvScenePopupWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption opt;
    opt.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
    if (!m_bNeedFit)
        return;
    m_bNeedFit = false;
    // Wide enough for the widest item beside the vertical scroll bar, so
    // that only the rows ever scroll.
    int widest = 0;
    for (const QCheckBox *box : qAsConst(m_boxList))
        widest = qMax(widest, box->sizeHint().width());
    const QMargins outer = m_verticalLayout->contentsMargins();
    const int needed = widest + outer.left() + outer.right() + 2 * m_scrollArea->frameWidth() +
                       m_scrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea);
    if (needed > width())
        resize(needed, height());
}

void kvScenePopupWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
    deleteLater();
}
