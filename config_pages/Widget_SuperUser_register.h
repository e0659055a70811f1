#pragma once
#include <QWidget>

// The first-run page that creates the administrator account.
class Widget_SuperUser_register : public QWidget {
    Q_OBJECT
public:
    explicit Widget_SuperUser_register(QWidget *parent = nullptr);
    bool loginRequested() const { return false; }
    QString password() const { return QString(); }
    int passwordLength() const { return 0; }

protected:
    void showEvent(QShowEvent *event) override;
};
