#pragma once
// The text field of a file or folder chooser of the storage page: a path too
// long for the field shows its beginning and its end (the file's name) with
// an ellipsis between them; the field's text, and so the chooser's value,
// stays the whole path.
#include <QLineEdit>

class KvElidedPathEdit : public QLineEdit {
public:
    explicit KvElidedPathEdit(QWidget *parent = nullptr);
    // What the field shows of its text at its present width.
    QString shownText() const;
    // Puts the field into `chooser` (a combo box with a text field), where
    // presses still go to the chooser as before.
    static void install(class QComboBox *chooser);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
};
