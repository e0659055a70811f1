#pragma once
// A frame whose look follows boolean properties the style sheet selects on
// ("hover", "pressed", "selected", "upload"): setting one repolishes the frame
// and the parts whose rules depend on it. The pointer's entering and leaving
// set "hover".
#include <QFrame>
#include <QList>

class KvStyleFlagFrame : public QFrame {
    Q_OBJECT
public:
    explicit KvStyleFlagFrame(QWidget *parent = nullptr);

protected:
    bool styleFlag(const char *name) const;
    void setStyleFlag(const char *name, bool on);
    // Children whose style rules select on the frame's properties.
    virtual QList<QWidget *> restyledParts() const { return {}; }

    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
