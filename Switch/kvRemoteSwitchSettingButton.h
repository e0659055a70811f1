/*
 * Callers give the button its picture and name with setInit, listen to clicked, and mark the
 * current one with setStatus.
 */
#pragma once
// A picture-and-name navigation button with a normal, hover and selected look.
#include <QWidget>

class QLabel;

class kvRemoteSwitchSettingButton : public QWidget {
    Q_OBJECT
public:
    enum Style { StyleNormal = 0, StyleHover = 1, StyleSelected = 2 };

    explicit kvRemoteSwitchSettingButton(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingButton() override;

    void setInit(QString icon, QString name);
    void setStatus(bool selected);
    // Affects the look alone; isSelected does not follow it.
    void setPicStyle(int style);
    bool isSelected() const { return m_selected; }
    QLabel *nameLabel() const { return m_pLabName; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_pLabPic = nullptr;
    QLabel *m_pLabName = nullptr;
    // Written by setStatus; while true, the hover handlers leave the look alone.
    bool m_selected = false;
};
