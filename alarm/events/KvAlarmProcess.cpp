#include "KvAlarmProcess.h"

#include "CXmlLanguage.h"
#include "kvLineEdit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kPopupWidth = 270;
constexpr int kPopupHeight = 150;
constexpr int kNoteWidth = 240;
constexpr int kNoteHeight = 80;
constexpr int kPromptText = 2793;
constexpr int kPlaceholderText = 2794;
constexpr int kConfirmText = 2795;
constexpr int kEmptyNoteText = 2796;
constexpr int kNoteHeightPad = 8;
// "The note can hold at most %1 letters."
constexpr int kNoteLettersText = 4556;
} // namespace

KvAlarmProcess::KvAlarmProcess(QWidget *parent)
    : QWidget(parent, Qt::Popup)
{
    setFixedSize(kPopupWidth, kPopupHeight);
    m_prompt = new QLabel(LoadStringFromID(kPromptText), this);
    m_note = new QTextEdit(this);
    m_note->setFixedSize(kNoteWidth, kNoteHeight);
    m_note->setPlaceholderText(LoadStringFromID(kPlaceholderText));
    m_confirm = new QPushButton(LoadStringFromID(kConfirmText), this);
    m_confirm->setObjectName(QStringLiteral("tablebtn"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->addWidget(m_prompt);
    layout->addWidget(m_note);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_confirm);
    layout->addLayout(row);

    connect(m_confirm, &QPushButton::clicked, this, &KvAlarmProcess::confirm);
    connect(m_note, &QTextEdit::textChanged, this, &KvAlarmProcess::limitLength);
}

void KvAlarmProcess::confirm()
{
    const QString note = m_note->toPlainText();
    if (note.isEmpty()) {
        m_note->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_note->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kEmptyNoteText), m_note);
        return;
    }
    emit submitComments(note);
    hide();
}

void KvAlarmProcess::limitLength()
{
    kvLineEdit::holdToLength(m_note, kMaxNoteLength, LoadStringFromID(kNoteLettersText).arg(kMaxNoteLength));
}

void KvAlarmProcess::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

void KvAlarmProcess::showEvent(QShowEvent *event)
{
    m_note->clear();
    activateWindow();
    setFocusProxy(m_note);
    m_note->setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

KvProcessListItem::KvProcessListItem(const ProcessInfo &info, QListWidgetItem *entry, QWidget *)
    : m_entry(entry)
{
    m_name = new QLabel(info.user, this);
    m_time = new QLabel(info.time, this);
    m_note = new QTextEdit(this);
    m_note->setReadOnly(true);
    m_note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_note->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_note->setText(info.note);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_note->setObjectName(QStringLiteral("Process"));
    m_note->setFrameShape(QFrame::NoFrame);
    QTextDocument doc(info.note);
    m_note->setFixedHeight(int(std::lround(doc.size().height())) + kNoteHeightPad);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(m_spacing);
    layout->setContentsMargins(9, m_spacing / 2, 9, m_spacing / 2);
    auto *row = new QHBoxLayout;
    row->addWidget(m_name);
    row->addStretch(1);
    row->addWidget(m_time);
    layout->addLayout(row);
    layout->addWidget(m_note);
}

void KvProcessListItem::resizeEvent(QResizeEvent *event)
{
    const int noteHeight = int(std::lround(m_note->document()->size().height()));
    m_note->setFixedHeight(noteHeight);
    QTextDocument one(QStringLiteral("1"));
    const int lineHeight = int(std::lround(one.size().height()));
    // Never shorter than the layout needs, or the next row covers this one.
    const int rowHeight = qMax(noteHeight + lineHeight + 2 * m_spacing, layout()->minimumSize().height());
    if (m_entry)
        m_entry->setData(Qt::SizeHintRole, QSize(0, rowHeight));
    QWidget::resizeEvent(event);
}

KvProcessListWidget::KvProcessListWidget(QWidget *parent)
    : QListWidget(parent)
{
}

void KvProcessListWidget::appendRecord(const ProcessInfo &info)
{
    auto *entry = new QListWidgetItem(this);
    auto *view = new KvProcessListItem(info, entry, this);
    entry->setSizeHint(view->sizeHint());
    setItemWidget(entry, view);
}

void KvProcessListWidget::prependRecord(const ProcessInfo &info)
{
    auto *entry = new QListWidgetItem;
    insertItem(0, entry);
    auto *view = new KvProcessListItem(info, entry, this);
    entry->setSizeHint(view->sizeHint());
    setItemWidget(entry, view);
}

void KvProcessListWidget::clearAll()
{
    while (count() > 0) {
        QListWidgetItem *entry = item(0);
        // Deleted at once: removeItemWidget would leave the view on screen
        // until the event loop runs. The list forgets a destroyed view.
        delete itemWidget(entry);
        delete takeItem(0);
    }
}

KvProcessListItem *KvProcessListWidget::recordAt(int row) const
{
    QListWidgetItem *entry = item(row);
    return entry ? qobject_cast<KvProcessListItem *>(itemWidget(entry)) : nullptr;
}
