#pragma once
// The address range that limits one search for devices on the local network:
// a start and an end address that share their first three parts, checked when
// Search is pressed and handed back with result ResultAccepted.
#include "Widget_DialogBase.h"

#include <QStringList>

class IPAddress;
class QLabel;
class QPushButton;

class Widget_Device_Online_NetFilter : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_Device_Online_NetFilter(QWidget *parent = nullptr);

    void setIp(const QString &start, const QString &end);

    // 0 when start to end is a valid range (normalised into range: start,
    // end), otherwise the id of the text that says what is wrong.
    static int checkRange(const QString &start, const QString &end, QStringList *range);

    // The accepted range, start then end; empty until Search succeeded.
    QStringList range() const { return m_range; }

    IPAddress *startAddress() const { return m_pWidgetIpStart; }
    IPAddress *endAddress() const { return m_pWidgetIpEnd; }
    QPushButton *searchButton() const { return m_pBtnSearch; }

public slots:
    void onSearchClicked();

private:
    static void mirror(const QString &text, IPAddress *other);

    QLabel *m_labelStart = nullptr;
    QLabel *m_labelEnd = nullptr;
    IPAddress *m_pWidgetIpStart = nullptr;
    IPAddress *m_pWidgetIpEnd = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QStringList m_range;
};
