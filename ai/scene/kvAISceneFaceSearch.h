#pragma once
// The pop-up of the face scene page that picks the range of its counters:
// today, the last two to seven days, this month or this year, each from
// midnight of its first day until the moment OK is pressed.
#include "Widget_DialogBase.h"

#include <QDateTime>

class KvXPComboBox;
class QLabel;
class QPushButton;

class kvAISceneFaceSearch : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kEntries = 9;

    explicit kvAISceneFaceSearch(QWidget *parent = nullptr);

    // Selects entry 0 to 8; any other value leaves the choice as it is.
    void setCurSelTime(int index);
    int getCurSelTime() const;
    void getTime();

    QDateTime m_startTime;
    QDateTime m_endTime;

    QLabel *m_pLabName = nullptr;
    KvXPComboBox *m_pComTime = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

public slots:
    void saveSearchTime();
    void cancelSearch();
};
