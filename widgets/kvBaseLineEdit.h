#pragma once
#include <QLineEdit>

class QAction;

// The line edit of the forms: 35 pixels high, fixed text margins; every user
// edit reaches textshow.
class kvBaseLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit kvBaseLineEdit(QWidget *parent = nullptr);

public slots:
    virtual void textshow(const QString &text);
};

// A line edit with a trailing clear button shown while the mouse is over a
// non-empty field.
class kvClearLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit kvClearLineEdit(QWidget *parent = nullptr);
    QAction *clearAction() const { return m_clear; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void onTextChanged(const QString &text);

    QAction *m_clear = nullptr;
    bool m_empty = false;
    bool m_skipFirst = true;
};

// Captures one hot key (F1 to F12, Command+A to Command+Z) instead of text.
class HotkeyLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HotkeyLineEdit(int row, QWidget *parent = nullptr);
    int row() const { return m_row; }
    // The 38 hot-key texts: "F1".."F12" (0..11), "command+A".."command+Z" (12..37).
    static const QStringList &keyList();

signals:
    void ModifyHot(int row, int keyIndex);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_row;
};
