#pragma once
// Asks for the name of a record tag: shows the channel and the tag's time,
// keeps the name to 20 characters, and ends with 0 (Save, refused for an
// empty name) or -1 (Cancel).
#include "Widget_DialogBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class KvTagWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxNameChars = 20;

    explicit KvTagWidget(QWidget *parent = nullptr);
    void SetInitChnNameTime(const QString &channel, const QString &time, const QString &name);
    QString getTagName() const;

    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_channel = nullptr;
    QLabel *m_time = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
