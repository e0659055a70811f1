#pragma once
#include <QMetaType>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QHBoxLayout;

// Result code of a dialog content; also what the hosting frame's exec()
// returns.
enum ResultType : int {
    ResultCancelled = -1, // Cancel, the close button, the count-down
    ResultConfirmed = 0,  // Yes or OK of the confirm box
    ResultAccepted = 1,   // accepted with a result object
};
Q_DECLARE_METATYPE(ResultType)

// Base of the contents that Dialog_Base hosts: one signal ends the dialog,
// one moves it, two enable or disable its close button.
class Widget_DialogBase : public QWidget {
    Q_OBJECT
public:
    explicit Widget_DialogBase(QWidget *parent = nullptr);
    Widget_DialogBase(QObject *object, QWidget *parent);

    QObject *associatedObject() const { return m_object; }

    // The 44-character stored form of local passwords (empty for an empty
    // text or one of more than 32 UTF-8 bytes) and its decoding.
    static QString MEncrypt(QString text);
    static QString MDecrypt(QString text);

signals:
    void doneRequest(ResultType r, QObject *result);
    void doneClose(bool flag);
    void moveMainWindowRequest(QPoint point);
    void setCloseBtnEnable(bool b);

protected:
    void paintEvent(QPaintEvent *event) override;
    virtual void closeResponse() {}

protected:
    QObject *m_object = nullptr;
};

// The client's confirmation box: a message with Yes and Cancel, or a single
// OK that may end the dialog by itself after a count-down of t x 100 ms.
class Widget_ConfirmBox : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr float kNoCountDown = -1.0f;

    Widget_ConfirmBox(const QString &message, QWidget *parent = nullptr, bool showCheck = false,
                      const QString &checkText = QString(), float t = kNoCountDown);
    ~Widget_ConfirmBox() override;

    void InitText();
    void OnlyTipsStyle();
    void hideCancelBtn();
    bool isChecked() const;

    QLabel *messageLabel() const { return m_pMsg; }
    QCheckBox *checkBox() const { return m_checkBox; }
    // The box's width, and the height its message needs (at least its own).
    QSize minimumSizeHint() const override;
    QPushButton *yesButton() const { return m_pBtnYes; }
    QPushButton *okButton() const { return m_pBtnOk; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }
    const QTimer &countDownTimer() const { return *m_timer; }

public slots:
    void yesRequest();
    void okRequest();
    void cancelRequest();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_pMsg = nullptr;
    QCheckBox *m_checkBox = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QPushButton *m_pBtnYes = nullptr;
    QPushButton *m_pBtnOk = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    QTimer *m_timer = nullptr;
};
