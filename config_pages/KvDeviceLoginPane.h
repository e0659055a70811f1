#pragma once
// The direct device login side of the login dialog. It talks to a device
// object and the device password dialogs, which lie above this layer, so the
// device pages install a maker at start-up; without one the login dialog
// offers the local accounts only.
#include <QWidget>

#include <functional>

class KvDeviceLoginPane : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The login button, Return or Enter: starts a device login, or cancels
    // the one under way.
    virtual void loginResponse() = 0;
    // The dialog is closed: a device session of a login under way ends.
    virtual void cancelResponse() = 0;
    virtual void setDefaultFocus() = 0;

    using Maker = std::function<KvDeviceLoginPane *(QWidget *parent)>;
    static void setMaker(Maker maker);
    // A new pane, or null when no maker is installed.
    static KvDeviceLoginPane *create(QWidget *parent);

signals:
    // The device accepted the login: the dialog ends with 1.
    void loginAccepted();
    // The password setup page shows (false) or went away (true): the
    // dialog's login-type buttons follow.
    void loginTypeButtonsEnabled(bool enabled);
};
