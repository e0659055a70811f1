/*
 * Reworks how three line edits react to input. The first fixes its size and hands user edits to a
 * virtual slot, the second drives a clear action from text and mouse events, and the third turns
 * key presses into an index into a shared list of texts. In the clear edit, onTextChanged keeps
 * the flag that enterEvent reads.
 */
#include "kvBaseLineEdit.h"

#include "ResFun.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>

namespace kvctl_lineedit {
constexpr int kEditHeight = 35;
constexpr int kFirstLetterIndex = 12;
} // namespace kvctl_lineedit

kvBaseLineEdit::kvBaseLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setFixedHeight(kvctl_lineedit::kEditHeight);
    setTextMargins(5, 3, 2, 3);
    // textEdited fires for the user's edits but not for setText, so filling the field from code
    // does not reach the slot.
    connect(this, &QLineEdit::textEdited, this, &kvBaseLineEdit::textshow);
}

// The field may hold a password: its content is never logged.
void kvBaseLineEdit::textshow(const QString &) {}

kvClearLineEdit::kvClearLineEdit(QWidget *parent) : QLineEdit(parent)
{
    m_clear = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/close"), true,
                                                           QStringLiteral("svg"))),
                          QString(), this);
    addAction(m_clear, QLineEdit::TrailingPosition);
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &kvClearLineEdit::onTextChanged);
}

void kvClearLineEdit::onTextChanged(const QString &text)
{
    // An empty text returns before m_skipFirst is touched, so the skip waits for the first
    // non-empty text.
    if (text.isEmpty()) {
        m_clear->setVisible(false);
        m_empty = true;
        return;
    }
    m_empty = false;
    if (m_skipFirst) {
        // The first fill comes from code, not from the user's typing.
        m_skipFirst = false;
        m_clear->setVisible(false);
        return;
    }
    m_clear->setVisible(true);
}

void kvClearLineEdit::enterEvent(QEvent *event)
{
    QLineEdit::enterEvent(event);
    if (!m_empty)
        m_clear->setVisible(true);
}

void kvClearLineEdit::leaveEvent(QEvent *event)
{
    QLineEdit::leaveEvent(event);
    m_clear->setVisible(false);
}

HotkeyLineEdit::HotkeyLineEdit(int row, QWidget *parent) : QLineEdit(parent), m_row(row) {}

// Built once, on the first call. Its order is tied to the index arithmetic in keyPressEvent:
// function keys first, then letters from kFirstLetterIndex on.
const QStringList &HotkeyLineEdit::keyList()
{
    static const QStringList list = [] {
        QStringList l;
        for (int i = 1; i <= 12; ++i)
            l << QStringLiteral("F%1").arg(i);
        // Named as the platform names the modifier that Qt reads as
        // Control: the Command key on macOS, Ctrl everywhere else.
#ifdef Q_OS_MACOS
        const QString modifier = QStringLiteral("command+");
#else
        const QString modifier = QStringLiteral("Ctrl+");
#endif
        for (char c = 'A'; c <= 'Z'; ++c)
            l << modifier + QLatin1Char(c);
        return l;
    }();
    return list;
}

void HotkeyLineEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    int index = -1;
    // Letters need the Control modifier alone: Ctrl+C gives 67 - 65 + 12 = 14. Function keys
    // ignore modifiers, so F5 and Shift+F5 both give 4.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && event->modifiers() == Qt::ControlModifier)
        index = key - Qt::Key_A + kvctl_lineedit::kFirstLetterIndex;
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        index = key - Qt::Key_F1;
    if (index >= 0) {
        setText(keyList().at(index));
        emit ModifyHot(m_row, index);
    }
    // Accepted even when nothing matched, and without calling the base class, so ordinary typing
    // neither changes the text nor reaches the parent widget.
    event->accept();
}
