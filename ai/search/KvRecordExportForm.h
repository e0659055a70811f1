#pragma once
// The first two rows that the recording export dialogs share: the file
// format options, and the seconds of recording kept before and after an
// event (5 s to 2 min, 10 s chosen).
#include <QList>

class KvXPComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QWidget;

namespace kvrecordform {

struct Rows {
    QLabel *formatLabel = nullptr;
    QLabel *beforeLabel = nullptr;
    KvXPComboBox *before = nullptr;
    QLabel *afterLabel = nullptr;
    KvXPComboBox *after = nullptr;
};

Rows addFormatAndMargins(QWidget *owner, QGridLayout *grid, const QList<QRadioButton *> &formats);

} // namespace kvrecordform
