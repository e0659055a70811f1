#include "kvLineEdit.h"

#include "KvDialogsSupport.h"
#include "KvTextCut.h"
#include "ResFun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegExp>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QToolTip>

kvLineEdit::kvLineEdit(QWidget *parent)
    : kvBaseLineEdit(parent),
      m_maxLength(kvdialogs::isEdition(KvDialogEdition::Tolva) ? kTolvaMaxLength : kDefaultMaxLength)
{
    m_eye = new QAction(this);
    addAction(m_eye, QLineEdit::TrailingPosition);
    m_eye->setVisible(false);
    setEyeIcon("login/Invisible");
    connect(m_eye, &QAction::triggered, this, &kvLineEdit::ShowpassWord);
    connect(this, &QLineEdit::textChanged, this, &kvLineEdit::checkInput);
    // Whatever route made a selection (Select All of the menu, the focus of
    // Tab, a selection set by code), a guarded field drops it at once, so
    // that nothing of the text reaches the clipboard or the X11 selection.
    connect(this, &QLineEdit::selectionChanged, this, &kvLineEdit::dropSelection);
}

void kvLineEdit::dropSelection()
{
    if (guarded() && hasSelectedText())
        deselect();
}

void kvLineEdit::setEyeIcon(const char *name)
{
    m_eyeIcon = QLatin1String(name);
    // The PNG picture of that name: the theme lookup ignores the "svg" kind.
    m_eye->setIcon(QIcon(ResFun::GetPngResUrlByName(m_eyeIcon, true, QStringLiteral("svg"))));
}

QString kvLineEdit::fitted(QString text, int chars, int bytes)
{
    while (chars > 0 && text.size() > chars) {
        const int n = text.size();
        // A letter beyond the first 65536 is two units: both go.
        text.chop(n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate() ? 2 : 1);
    }
    if (bytes > 0) {
        // The bytes it would take in a record, cut as every copy into one is.
        const QByteArray utf8 = text.toUtf8();
        if (utf8.size() > bytes)
            text = QString::fromUtf8(utf8.constData(), int(kvtext::utf8_cut(utf8.constData(), std::size_t(utf8.size()),
                                                                            std::size_t(bytes))));
    }
    return text;
}

QString kvLineEdit::fittedEnd(const QString &text, int chars)
{
    if (chars <= 0 || text.size() <= chars)
        return text;
    const int from = text.size() - chars;
    // The second half of a letter of two units goes with its first.
    return text.mid(text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate() ? from + 1 : from);
}

QString kvLineEdit::lastLetter(const QString &text)
{
    const int n = text.size();
    const bool pair = n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate();
    return text.right(pair ? 2 : 1);
}

QString kvLineEdit::typedAtFirstEdit(const QLineEdit *edit, const QString &before, const QString &edited)
{
    const int added = edited.size() - before.size();
    if (!edit || added <= 0)
        return QString();
    const int end = qBound(0, edit->cursorPosition(), edited.size());
    int start = end - added;
    // An insertion leaves the rest as it was; anything else (a longer text
    // over a selection) is taken from where it first differs.
    if (start < 0 || edited.left(start) + edited.mid(end) != before) {
        start = 0;
        while (start < before.size() && start < end && before.at(start) == edited.at(start))
            ++start;
    }
    // Never half a letter of two UTF-16 units.
    if (start > 0 && start < edited.size() && edited.at(start).isLowSurrogate() && edited.at(start - 1).isHighSurrogate())
        --start;
    return edited.mid(start, end - start);
}

bool kvLineEdit::holdToLength(QLineEdit *edit, int chars, const QString &refusal)
{
    if (!edit)
        return false;
    const QString text = edit->text();
    const QString kept = fitted(text, chars, 0);
    if (kept == text)
        return false;
    {
        const QSignalBlocker block(edit);
        edit->setText(kept);
    }
    if (!refusal.isEmpty())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), refusal, edit);
    return true;
}

bool kvLineEdit::holdToLength(QTextEdit *edit, int chars, const QString &refusal)
{
    if (!edit)
        return false;
    const QString text = edit->toPlainText();
    const QString kept = fitted(text, chars, 0);
    if (kept == text)
        return false;
    {
        const QSignalBlocker block(edit);
        edit->setPlainText(kept);
        edit->moveCursor(QTextCursor::End);
    }
    if (!refusal.isEmpty())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), refusal, edit);
    return true;
}

void kvLineEdit::SetByteLength(int bytes, const QString &refusal)
{
    m_byteLimit = qMax(0, bytes);
    m_byteRefusal = refusal;
    const QString now = QLineEdit::text();
    const QString kept = fitted(now, 0, m_byteLimit);
    if (kept != now)
        QLineEdit::setText(kept);
}

void kvLineEdit::setText(QString text)
{
    QLineEdit::setText(fitted(text, m_bLengthLimit ? m_maxLength : 0, m_byteLimit));
}

void kvLineEdit::setEyesShow(bool show)
{
    m_eye->setVisible(show);
    if (show)
        setEchoMode(QLineEdit::Password);
}

void kvLineEdit::ShowpassWord()
{
    if (echoMode() == QLineEdit::Password) {
        setEchoMode(QLineEdit::Normal);
        setEyeIcon("login/Visible");
    } else if (echoMode() == QLineEdit::Normal) {
        setEchoMode(QLineEdit::Password);
        setEyeIcon("login/Invisible");
    }
}

void kvLineEdit::checkInput(const QString &text)
{
    const bool badPattern = !m_pattern.isEmpty() && !QRegExp(m_pattern, Qt::CaseSensitive, QRegExp::RegExp).exactMatch(text);
    const bool tooLong = m_bLengthLimit && text.size() > m_maxLength;
    const bool tooManyBytes = m_byteLimit > 0 && text.toUtf8().size() > m_byteLimit;
    if (badPattern || tooLong || tooManyBytes) {
        // The last letter goes whole (both halves of a surrogate pair).
        QString shorter = text;
        if (badPattern) {
            const int n = shorter.size();
            shorter.chop(n >= 2 && shorter.at(n - 1).isLowSurrogate() && shorter.at(n - 2).isHighSurrogate() ? 2 : 1);
        }
        shorter = fitted(shorter, m_bLengthLimit ? m_maxLength : 0, m_byteLimit);
        // Whichever limit did not take what was typed says so, the letter
        // count as the bytes do; with both passed, the bytes are told.
        const QString refusal = tooManyBytes && !m_byteRefusal.isEmpty() ? m_byteRefusal
                                : tooLong                              ? m_lengthRefusal
                                                                       : QString();
        if (!refusal.isEmpty())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), refusal, this);
        // Setting the text runs this check again on the shorter text.
        QLineEdit::setText(shorter);
        return;
    }
    emit pwdChanged(text);
}

void kvLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_bPlainEditing) {
        if (m_bCopyAllowed && event->matches(QKeySequence::Copy))
            QApplication::clipboard()->setText(QLineEdit::text());
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return;
    switch (event->key()) {
    case Qt::Key_Home:
        setCursorPosition(0);
        return;
    case Qt::Key_End:
        setCursorPosition(QLineEdit::text().size());
        return;
    case Qt::Key_Left:
        deselect();
        setCursorPosition(qMax(0, cursorPosition() - 1));
        return;
    case Qt::Key_Right:
        deselect();
        setCursorPosition(qMin(QLineEdit::text().size(), cursorPosition() + 1));
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void kvLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (m_bPlainEditing) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    setCursorPosition(cursorPositionAt(event->pos()));
}

void kvLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the X11 selection on release.
    if (guarded() && event->button() != Qt::LeftButton)
        return;
    QLineEdit::mouseReleaseEvent(event);
}

QMenu *kvLineEdit::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    if (!guarded())
        return menu;
    // Qt's entries are known by their own (translated) captions; the
    // shortcut after the tab differs between platforms.
    const QStringList refused{QLineEdit::tr("Cu&t"), QLineEdit::tr("&Copy"), QLineEdit::tr("&Paste"),
                              QLineEdit::tr("Delete"), QLineEdit::tr("Select All")};
    for (QAction *action : menu->actions())
        if (refused.contains(action->text().section(QLatin1Char('\t'), 0, 0)))
            action->setEnabled(false);
    return menu;
}

void kvLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void kvLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (guarded()) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void kvLineEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (guarded()) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void kvLineEdit::dropEvent(QDropEvent *event)
{
    if (guarded()) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void kvLineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_bPlainEditing)
        QLineEdit::mouseDoubleClickEvent(event);
}

void kvLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bPlainEditing)
        QLineEdit::mouseMoveEvent(event);
}
