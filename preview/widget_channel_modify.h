#pragma once
// The channel icon dialog: whether the device tree draws a channel as a
// fixed (bullet) camera or a dome camera. Saving stores the choice in the
// channel and writes the channel's row at once.
#include "Widget_DialogBase.h"

class QLabel;
class QPushButton;
class QRadioButton;
class kvChannelData;
class kvLineEdit;

class widget_channel_modify : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kDome = 1;
    static constexpr int kFixed = 0;

    widget_channel_modify(kvChannelData *channel, QWidget *parent = nullptr);
    ~widget_channel_modify() override;

    QRadioButton *fixedChoice() const { return m_radiogun; }
    QRadioButton *domeChoice() const { return m_radioball; }
    QPushButton *saveButton() const { return m_btnSave; }
    kvLineEdit *nameEdit() const { return m_plinedit; }

    // Writes the channel's row (the tree model's database seam); tests
    // replace it. Returns whether the row was written.
    using RowWriter = bool (*)(kvChannelData *channel);
    static void setRowWriter(RowWriter writer);

private:
    void save();

    kvChannelData *m_channel = nullptr;
    QLabel *m_label = nullptr;
    kvLineEdit *m_plinedit = nullptr;
    QLabel *m_label2 = nullptr;
    QRadioButton *m_radiogun = nullptr;
    QLabel *m_label3 = nullptr;
    QRadioButton *m_radioball = nullptr;
    QLabel *m_label4 = nullptr;
    QPushButton *m_btnSave = nullptr;
};

// Installs the dialog as the device table's channel editor.
void kvpvInstallChannelEditor();
