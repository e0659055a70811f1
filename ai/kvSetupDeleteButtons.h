#pragma once
// The Delete and Delete All buttons of a page with a rule canvas: in a
// column of their own beside the settings, centred under the live picture.
#include <QSize>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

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
