#pragma once
#include "kvBaseLineEdit.h"

class QAction;
class QMenu;
class QTextEdit;

// Line edit for passwords and length-limited names: an eye button that shows
// or hides the text, an optional length limit and format pattern enforced
// while typing, and a guarded mode (on unless plain editing is set) in which
// the text cannot be selected, copied, cut or pasted.
class kvLineEdit : public kvBaseLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxLength = 32;
    static constexpr int kTolvaMaxLength = 16;

    explicit kvLineEdit(QWidget *parent = nullptr);

    void SetLength(int length) { m_maxLength = length; }
    int maxLengthLimit() const { return m_maxLength; }
    // What the field says when something typed was not taken because the
    // text would pass the letter limit (SetLength with m_bLengthLimit set):
    // shown at the field as the byte limit's refusal is (empty: nothing).
    void SetLengthRefusal(const QString &refusal) { m_lengthRefusal = refusal; }
    // The bytes of UTF-8 the text may take (0: no limit), for a text that
    // goes into a device record of that size: typing, pasting or setting
    // more keeps only what fits, never half a letter; `refusal`, when not
    // empty, is shown at the field when something typed was not taken.
    void SetByteLength(int bytes, const QString &refusal = QString());
    int byteLengthLimit() const { return m_byteLimit; }
    // The longest start of text that keeps to `chars` characters (UTF-16
    // units, 0: any) and `bytes` bytes of UTF-8 (0: any), ending on a whole
    // letter.
    static QString fitted(QString text, int chars, int bytes);
    // The longest end of text of at most `chars` characters (UTF-16 units)
    // that begins on a whole letter: a text shortened to show keeps its end.
    static QString fittedEnd(const QString &text, int chars);
    // The last letter of text, whole: one UTF-16 unit, or the two of a letter
    // beyond the first 65536 (the letter just typed at the end of a field).
    static QString lastLetter(const QString &text);
    // What the operator typed at the first edit of a field that showed
    // `before` (a stored password, masked): the letters just put in before
    // the cursor, wherever it stood ("x", Home, "a" typed "a", not "x"),
    // also over a selection (Select All, then typing or a paste) where the
    // field can select (not a guarded kvLineEdit). Empty when the edit put
    // nothing in (a deletion) or, in a guarded field, did not make the text
    // longer. Call it from textEdited, with the cursor where the edit left it.
    static QString typedAtFirstEdit(const QLineEdit *edit, const QString &before, const QString &edited);
    // A plain field held to `chars` characters (UTF-16 units): when its text
    // is longer, what the edit put in is refused where it was typed or
    // pasted, so far as it does not fit (the text that stood keeps its end;
    // a text set longer keeps the start that fits), whole letters only, and
    // `refusal` is shown at the field; true when it was cut. Call it at every
    // change of the field. Its text-changed signals are not sent for the cut.
    static bool holdToLength(QLineEdit *edit, int chars, const QString &refusal);
    static bool holdToLength(QTextEdit *edit, int chars, const QString &refusal);
    void setLimitFormet(QString pattern) { m_pattern = pattern; }
    void setText(QString text);
    void setEyesShow(bool show);
    QAction *eyeAction() const { return m_eye; }
    QString eyeIcon() const { return m_eyeIcon; }
    // The context menu the field shows: in guarded mode its select, copy,
    // cut, paste and delete entries are disabled. The caller owns the menu.
    QMenu *createContextMenu();

    bool m_bCopyAllowed = false;
    bool m_bPlainEditing = false;
    bool m_bLengthLimit = false;

signals:
    void pwdChanged(QString text);

public slots:
    void ShowpassWord();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The other ways to paste or select: the middle button's paste of the
    // X11 selection, the context menu, drag and drop.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool guarded() const { return !m_bPlainEditing; }
    void checkInput(const QString &text);
    bool matchesPattern(const QString &text) const;
    bool withinLimits(const QString &text) const;
    // Takes back the part of the last edit that the limits refuse, where it
    // was made; false when the edit was no insertion into a text they took.
    bool refuseEdit(const QString &text);
    // holdToLength's rule on a field's text: the text to keep and where its
    // cursor goes (-1: the end); false when the text fits. `change`, when
    // given, is the edit as the field's document reported it (the units it
    // left as they were at the front and at the end); else the edit is read
    // off the two texts.
    static bool heldToLength(QObject *edit, const QString &text, int cursor, int chars, QString *kept,
                             int *keptCursor, const int *change = nullptr);
    void dropSelection();
    void setEyeIcon(const char *name);

    int m_maxLength;
    int m_byteLimit = 0;
    QString m_byteRefusal;
    QString m_lengthRefusal;
    QAction *m_eye = nullptr;
    QString m_pattern;
    QString m_eyeIcon;
    // The last text the check took: an edit beyond the limits is refused
    // against it.
    QString m_accepted;
    bool m_hasAccepted = false;
};
