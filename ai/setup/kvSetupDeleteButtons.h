#pragma once
// The Delete and Delete All buttons of a page with a rule canvas: in a
// column of their own beside the settings, centred under the live picture.
#include <QSize>

#include <QVector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The foot of a page's settings column: the hint row (its collapsed spacer
// returned) and the command buttons, 10 px apart, 20 px below the hint.
QSpacerItem *addSettingsFoot(QVBoxLayout *column, QLabel *hint, const QVector<QPushButton *> &buttons);

// Gives a Delete or Delete All button its size for the text it shows.
void sizeDeleteButton(QPushButton *button);

struct kvSetupDeleteButtons {
    QVBoxLayout *column = nullptr;
    QHBoxLayout *row = nullptr;
    QPushButton *remove = nullptr;
    QPushButton *removeAll = nullptr;

    // Builds the column as the second item of the page's outer row and gives
    // the buttons their object names and texts.
    void build(QWidget *page, const char *removeName, const char *removeAllName, const char *rowName);
    // Margins that keep the row under a picture of this size.
    void place(QSize picture);
};
