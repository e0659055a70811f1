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
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

#include <functional>

namespace {

// The name of the property where holdToLength keeps the text it last let
// stand in a plain field.
const char *const kHeldTextProperty = "kvHeldText";
// Where a plain text field keeps the last change its document reported, and
// whether it follows them.
const char *const kLastChangeProperty = "kvLastTextChange";
const char *const kFollowsChangesProperty = "kvFollowsTextChanges";

bool splitsPair(const QString &text, int at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate();
}

// What an edit did to a text: `after` holds, from `start` to `insertedEnd`,
// what was put in where `before` held, from `start` to `removedEnd`, what was
// taken out (typed, pasted, typed over a selection, deleted); the rest is as
// it was. `cursor` is where the edit left the cursor, at the end of what it
// put in.
struct TextEdit {
    int start = 0;
    int insertedEnd = 0;
    int removedEnd = 0;
};

TextEdit editBetween(const QString &before, const QString &after, int cursor)
{
    auto commonStart = [&](int limit) {
        int n = 0;
        while (n < limit && before.at(n) == after.at(n))
            ++n;
        return n;
    };
    TextEdit e;
    cursor = qBound(0, cursor, after.size());
    const int tail = after.size() - cursor;
    if (tail <= before.size() && after.midRef(cursor) == before.rightRef(tail)) {
        // The text after the cursor is the old text's end: the edit lies
        // before it, from where the two texts first differ.
        e.start = commonStart(qMin(before.size() - tail, cursor));
        e.insertedEnd = cursor;
        e.removedEnd = before.size() - tail;
    } else {
        e.start = commonStart(qMin(before.size(), after.size()));
        int end = 0;
        while (end < qMin(before.size(), after.size()) - e.start
               && before.at(before.size() - 1 - end) == after.at(after.size() - 1 - end))
            ++end;
        e.insertedEnd = after.size() - end;
        e.removedEnd = before.size() - end;
    }
    // Never half a letter of two UTF-16 units.
    if (splitsPair(after, e.start))
        --e.start;
    return e;
}

// The longest start of `inserted` (whole letters) that `fits` takes between
// head and tail; empty when none does.
QString longestFitting(const QString &head, QString inserted, const QString &tail,
                       const std::function<bool(const QString &)> &fits)
{
    while (!inserted.isEmpty() && !fits(head + inserted + tail))
        inserted.chop(splitsPair(inserted, inserted.size() - 1) ? 2 : 1);
    return inserted;
}

} // namespace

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
    if (!edit)
        return QString();
    // A guarded field can neither select nor paste: an edit that did not
    // make its text longer was a deletion, and leaves nothing.
    const auto *limited = qobject_cast<const kvLineEdit *>(edit);
    if (limited && limited->guarded() && edited.size() <= before.size())
        return QString();
    // Typed or pasted, also over a selection (Select All, then the new
    // password): what the edit put in.
    const TextEdit e = editBetween(before, edited, edit->cursorPosition());
    return edited.mid(e.start, e.insertedEnd - e.start);
}

bool kvLineEdit::heldToLength(QObject *edit, const QString &text, int cursor, int chars, QString *kept, int *keptCursor,
                              const int *change)
{
    *kept = fitted(text, chars, 0);
    *keptCursor = -1;
    if (*kept == text) {
        edit->setProperty(kHeldTextProperty, text);
        return false;
    }
    // What the edit put in is refused where it was put, so far as it does
    // not fit: the text that stood before keeps its end.
    const QVariant held = edit->property(kHeldTextProperty);
    if (held.isValid() && held.toString().size() <= chars) {
        const QString before = held.toString();
        TextEdit e = editBetween(before, text, cursor);
        if (change) {
            e.start = qBound(0, change[0], qMin(before.size(), text.size()));
            e.removedEnd = qBound(e.start, before.size() - change[1], before.size());
            e.insertedEnd = qBound(e.start, text.size() - change[1], text.size());
            if (splitsPair(text, e.start))
                --e.start;
        }
        const QString head = before.left(e.start);
        const QString tail = before.mid(e.removedEnd);
        if (head.size() + tail.size() <= chars) {
            const QString in = longestFitting(head, text.mid(e.start, e.insertedEnd - e.start), tail,
                                              [chars](const QString &t) { return t.size() <= chars; });
            *kept = head + in + tail;
            *keptCursor = e.start + in.size();
        }
    }
    edit->setProperty(kHeldTextProperty, *kept);
    return true;
}

bool kvLineEdit::holdToLength(QLineEdit *edit, int chars, const QString &refusal)
{
    if (!edit)
        return false;
    QString kept;
    int cursor = -1;
    if (!heldToLength(edit, edit->text(), edit->cursorPosition(), chars, &kept, &cursor))
        return false;
    {
        const QSignalBlocker block(edit);
        edit->setText(kept);
        if (cursor >= 0)
            edit->setCursorPosition(cursor);
    }
    if (!refusal.isEmpty())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), refusal, edit);
    return true;
}

bool kvLineEdit::holdToLength(QTextEdit *edit, int chars, const QString &refusal)
{
    if (!edit)
        return false;
    // A text set whole (by code, or pasted over everything) cannot be told
    // from a letter typed at its front by the two texts alone: the document
    // says what the edit was.
    if (!edit->property(kFollowsChangesProperty).toBool()) {
        edit->setProperty(kFollowsChangesProperty, true);
        // A text set whole comes as two changes (all taken out, all put
        // in) before one textChanged: what they left as it was, at the front
        // and at the end, is kept until it is read.
        QTextDocument *document = edit->document();
        QObject::connect(document, &QTextDocument::contentsChange, edit, [edit, document](int from, int out, int in) {
            const int after = document->characterCount();
            const int kept_front = from;
            const int kept_end = qMax(0, after - in + out - (from + out));
            const QVariantList was = edit->property(kLastChangeProperty).toList();
            const bool any = was.size() == 2;
            edit->setProperty(kLastChangeProperty,
                              QVariantList{any ? qMin(was.at(0).toInt(), kept_front) : kept_front,
                                           any ? qMin(was.at(1).toInt(), kept_end) : kept_end});
        });
    }
    const QVariantList last = edit->property(kLastChangeProperty).toList();
    edit->setProperty(kLastChangeProperty, QVariant());
    // The document counts a paragraph end behind the text.
    const int keptEnd = last.size() == 2 ? qMax(0, last.at(1).toInt() - 1) : 0;
    int change[2] = {last.size() == 2 ? last.at(0).toInt() : 0, keptEnd};
    const bool known = last.size() == 2;
    QString kept;
    int cursor = -1;
    if (!heldToLength(edit, edit->toPlainText(), edit->textCursor().position(), chars, &kept, &cursor,
                      known ? change : nullptr))
        return false;
    {
        const QSignalBlocker block(edit);
        edit->setPlainText(kept);
        if (cursor >= 0) {
            QTextCursor at = edit->textCursor();
            at.setPosition(cursor);
            edit->setTextCursor(at);
        } else {
            edit->moveCursor(QTextCursor::End);
        }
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

bool kvLineEdit::matchesPattern(const QString &text) const
{
    return m_pattern.isEmpty() || QRegExp(m_pattern, Qt::CaseSensitive, QRegExp::RegExp).exactMatch(text);
}

bool kvLineEdit::withinLimits(const QString &text) const
{
    return (!m_bLengthLimit || text.size() <= m_maxLength) && (m_byteLimit <= 0 || text.toUtf8().size() <= m_byteLimit)
           && matchesPattern(text);
}

bool kvLineEdit::refuseEdit(const QString &text)
{
    // Only an edit that put something in, over a text the limits took.
    if (!m_hasAccepted || !withinLimits(m_accepted))
        return false;
    const TextEdit e = editBetween(m_accepted, text, cursorPosition());
    if (e.insertedEnd <= e.start)
        return false;
    const QString head = m_accepted.left(e.start);
    const QString tail = m_accepted.mid(e.removedEnd);
    const QString in = longestFitting(head, text.mid(e.start, e.insertedEnd - e.start), tail,
                                      [this](const QString &t) { return withinLimits(t); });
    const QString kept = head + in + tail;
    if (!withinLimits(kept))
        return false;
    // Setting the text runs the check again, which takes it.
    QLineEdit::setText(kept);
    setCursorPosition(e.start + in.size());
    return true;
}

void kvLineEdit::checkInput(const QString &text)
{
    const bool badPattern = !matchesPattern(text);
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
        // A letter typed (or a text pasted) where the text no longer takes it
        // is refused there, wherever the cursor stood: the text's end, which
        // a cut of the end would push out, stays as it was.
        if (refuseEdit(text))
            return;
        // Setting the text runs this check again on the shorter text.
        QLineEdit::setText(shorter);
        return;
    }
    m_accepted = text;
    m_hasAccepted = true;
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
