#pragma once
// A page of the AI setup window whose rule the operator draws with the mouse
// on the channel's live picture: the mouse points of the editor, the
// picture's place on the page, and the common start of showing a channel.

#include "kvAiSetupPage.h"

#include <QPoint>

class QLabel;
class QSpacerItem;

class kvAiSetupCanvasPage : public kvAiSetupPage {
    Q_OBJECT
public:
    explicit kvAiSetupCanvasPage(QWidget *parent = nullptr);

    // Hides the form's controls; showing a channel shows those it fills.
    virtual void hideWidget() = 0;
    // Places what goes with the picture's size (nothing unless a page has it).
    virtual void changeLayout() {}

    // For tests: the picture's top-left on the page, the channel on show and
    // a channel's stored values.
    QPoint pictureOrigin() const { return m_picOrigin; }
    QString channel() const { return m_curChannel; }
    QVariantMap values(const QString &channel) const { return m_valueMap.value(channel); }

protected:
    // The start of showing the values of channel: hides the form; without a
    // Range or a Get reply shows the no-data notice in hint and returns
    // false; else drops the rule's selection, puts up the gray picture,
    // places what goes with it and chooses the channel to show.
    bool beginInterface(const QString &channel, QLabel *hint, QSpacerItem *hintSpacer);
    // The rule of the channel shown before is neither selected nor painted.
    virtual void resetRuleView() = 0;

    QPoint m_pressPoint;
    QPoint m_movePoint;
    QPoint m_lastPoint;
    QPoint m_picOrigin;
};
