#include "KvEmapTrackPopup.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "ResFun.h"
#include "Widget_Playback_Fisheye.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const int kPopupHeaderIds[] = {154, 264, 77, 190};
const int kColumnWidths[] = {40, 160, 160};
const int kPlaySide = 20;
const int kPlayColumnWidth = 50;
const int kPopupMargins = 12;
const int kPageBoxWidth = 30;
const int kFirstTip = 2714;
const int kPrevTip = 958;
const int kNextTip = 959;
const int kLastTip = 2715;


KvClientSvgPushBtn *pageButton(QWidget *parent, const char *name, const char *image, int tip)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->LoadImagePath(kvemaptrack::svgPicture(image), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tip));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

KvEmapTrackPopup::KvEmapTrackPopup(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KvEmapTrackPopup"));
    setWindowFlags(windowFlags() | Qt::Popup);
    setAttribute(Qt::WA_StyledBackground);
    resize(kSide, kSide);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setContentsMargins(6, 6, 6, 6);
    m_TableWidget = new QTableWidget(0, 4, this);
    m_TableWidget->setObjectName(QStringLiteral("m_TableWidget"));
    QStringList headers;
    for (int id : kPopupHeaderIds)
        headers << LoadStringFromID(id);
    m_TableWidget->setHorizontalHeaderLabels(headers);
    m_TableWidget->verticalHeader()->hide();
    m_TableWidget->setFocusPolicy(Qt::NoFocus);
    m_TableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_TableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_TableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_TableWidget->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < 3; ++c)
        m_TableWidget->setColumnWidth(c, kColumnWidths[c]);
    column->addWidget(m_TableWidget);

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    m_BtnFirst = pageButton(this, "m_BtnFirst", "faceID/first", kFirstTip);
    m_BtnPrev = pageButton(this, "m_BtnPrev", "faceID/prev", kPrevTip);
    m_SpinBoxCurPage = new QSpinBox(this);
    m_SpinBoxCurPage->setObjectName(QStringLiteral("m_SpinBoxCurPage"));
    m_SpinBoxCurPage->setMinimumWidth(kPageBoxWidth);
    m_SpinBoxCurPage->setAlignment(Qt::AlignCenter);
    m_SpinBoxCurPage->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_SpinBoxCurPage->setRange(1, 1);
    m_SpinBoxCurPage->installEventFilter(this);
    m_LabTotalPage = new QLabel(QStringLiteral("/1"), this);
    m_LabTotalPage->setObjectName(QStringLiteral("m_LabTotalPage"));
    m_BtnNext = pageButton(this, "m_BtnNext", "faceID/next", kNextTip);
    m_BtnLast = pageButton(this, "m_BtnLast", "faceID/last", kLastTip);
    for (QWidget *w : {static_cast<QWidget *>(m_BtnFirst), static_cast<QWidget *>(m_BtnPrev),
                       static_cast<QWidget *>(m_SpinBoxCurPage), static_cast<QWidget *>(m_LabTotalPage),
                       static_cast<QWidget *>(m_BtnNext), static_cast<QWidget *>(m_BtnLast)})
        bar->addWidget(w);
    column->addLayout(bar);
    for (KvClientSvgPushBtn *b : {m_BtnFirst, m_BtnPrev, m_BtnNext, m_BtnLast})
        connect(b, &QPushButton::clicked, this, &KvEmapTrackPopup::OnPageBtnClicked);
}

void KvEmapTrackPopup::ClearData()
{
    m_lastChannel = nullptr;
    m_entries.clear();
    m_playButtons.clear();
    m_TableWidget->setRowCount(0);
}

void KvEmapTrackPopup::SetData(const QList<KvEmapFaceData> &entries)
{
    if (entries.isEmpty()) {
        ClearData();
        return;
    }
    m_entries = entries;
    int page = entries.first().channel == m_lastChannel ? m_curPage : 1;
    m_lastChannel = entries.first().channel;
    m_pageCount = (m_entries.size() + kPageRows - 1) / kPageRows;
    m_LabTotalPage->setText(QStringLiteral("/%1").arg(m_pageCount));
    m_SpinBoxCurPage->setRange(1, m_pageCount);
    page = qBound(1, page, m_pageCount);
    m_curPage = page;
    m_SpinBoxCurPage->setValue(page);
    UpdateTable();
}

QWidget *KvEmapTrackPopup::playButton(int row) const
{
    QWidget *cell = m_TableWidget->cellWidget(row, 3);
    return cell ? cell->findChild<KvClientSvgPushBtn *>() : nullptr;
}

void KvEmapTrackPopup::UpdateTable()
{
    m_TableWidget->setRowCount(0);
    m_playButtons.clear();
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    const int last = qMin(m_entries.size(), m_curPage * kPageRows);
    for (int i = (m_curPage - 1) * kPageRows; i < last; ++i) {
        const KvEmapFaceData &d = m_entries.at(i);
        const int row = m_TableWidget->rowCount();
        m_TableWidget->insertRow(row);
        const QString texts[] = {QString::number(i + 1), KvDateTime::display(d.startTime, format),
                                 KvDateTime::display(d.endTime, format)};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(Qt::AlignCenter);
            m_TableWidget->setItem(row, c, item);
        }
        auto *cell = new QWidget(m_TableWidget);
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *play = new KvClientSvgPushBtn(cell);
        play->setFixedSize(kPlaySide, kPlaySide);
        play->LoadImagePath(kvemaptrack::svgPicture("playback/TagPlay"), QString(), 4, 2);
        layout->addWidget(play);
        m_TableWidget->setCellWidget(row, 3, cell);
        connect(play, &QPushButton::clicked, this, &KvEmapTrackPopup::OnPlayBtnClicked);
        m_playButtons.insert(play, i);
    }
    // The times in the user's format may be wider than the columns' default.
    for (int c = 1; c < 3; ++c) {
        m_TableWidget->resizeColumnToContents(c);
        m_TableWidget->setColumnWidth(c, qMax(m_TableWidget->columnWidth(c), kColumnWidths[c]));
    }
    fitLastColumn();
}

void KvEmapTrackPopup::showPage(int page)
{
    page = qBound(1, page, m_pageCount);
    if (page == m_curPage)
        return;
    m_curPage = page;
    m_SpinBoxCurPage->setValue(page);
    UpdateTable();
}

void KvEmapTrackPopup::OnPageBtnClicked()
{
    const QObject *s = sender();
    int page = m_curPage;
    if (s == m_BtnFirst)
        page = 1;
    else if (s == m_BtnLast)
        page = m_pageCount;
    else if (s == m_BtnPrev)
        page = m_curPage - 1;
    else if (s == m_BtnNext)
        page = m_curPage + 1;
    showPage(page);
}

void KvEmapTrackPopup::OnChangePage(int page) { showPage(page); }

bool KvEmapTrackPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_SpinBoxCurPage && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_SpinBoxCurPage->value() != m_curPage)
            showPage(m_SpinBoxCurPage->value());
    }
    return QWidget::eventFilter(watched, event);
}

void KvEmapTrackPopup::OnPlayBtnClicked()
{
    auto it = m_playButtons.constFind(sender());
    if (it == m_playButtons.constEnd() || it.value() >= m_entries.size())
        return;
    const KvEmapFaceData d = m_entries.at(it.value());
    const kvemaptrack::PlaySpan span = kvemaptrack::playSpan(d.startTime, d.endTime);
    auto *window = new Widget_Playback_Fisheye(this, Widget_Playback_Fisheye::Item);
    window->setType(Widget_Playback_Fisheye::Item);
    window->setTagCurTime(span.tagStart, span.tagEnd);
    window->setFixedSize(kPlayerWidth, kPlayerHeight);
    window->searchRecFile(d.channel, 0, span.searchStart, span.searchEnd, Widget_Playback_Fisheye::kMainStreamChoice);
    // A channel whose device has no session starts no search and would
    // never report: its window would stay hidden here for good. Nothing is
    // shown either way; the window is only freed at once.
    if (window->runningSearches() == 0) {
        window->deleteLater();
        return;
    }
    connect(window, &Widget_Playback_Fisheye::getRecSuccess, this, &KvEmapTrackPopup::openFisheyeVideo,
            Qt::QueuedConnection);
}

void KvEmapTrackPopup::openFisheyeVideo(bool found)
{
    auto *window = qobject_cast<Widget_Playback_Fisheye *>(sender());
    if (window && found)
        window->SetDisableLayout();
    // Framed over the tracking page, which the pop-up itself is not.
    Widget_Playback_Fisheye::runWhenFound(window, found, LoadStringFromID(kPlayerTitle), parentWidget(), &m_running,
                                          this);
}

void KvEmapTrackPopup::fitLastColumn()
{
    int used = 0;
    for (int c = 0; c < 3; ++c)
        used += m_TableWidget->columnWidth(c);
    m_TableWidget->setColumnWidth(3, qMax(kPlayColumnWidth, m_TableWidget->viewport()->width() - used));
    const int needed = used + kPlayColumnWidth + 2 * m_TableWidget->frameWidth() + kPopupMargins
                       + m_TableWidget->verticalScrollBar()->sizeHint().width();
    if (width() < needed)
        resize(needed, height());
}

void KvEmapTrackPopup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLastColumn();
}

void KvEmapTrackPopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_SpinBoxCurPage->clearFocus();
}

void KvEmapTrackPopup::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
