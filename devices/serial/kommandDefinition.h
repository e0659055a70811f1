#pragma once
// The relay-box command definition dialog: composes command texts of the
// form SQ-ALaa-ccc-OP-hhmmss from a box address, a contact, an action and a
// duration, with a readable description, and collects up to 16 of them.
#include "KvQIVAlarmTable.h"
#include "Widget_DialogBase.h"

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Set by the command page before it makes the dialog.
extern int globalSpinVal;       // number of relay boxes, the highest address
extern bool globalModelFlag;    // true: an existing alarm is edited
extern qint64 globalQIVID;      // the alarm edited or sent

class kommandDefinition : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kommandDefinition(QWidget *parent);
    ~kommandDefinition() override;

    QList<KvQIVAlarm *> *getkommds() { return &m_kommands; }
    void setkommdsID(qint64 id);
    void createConnect();

    QString definitionText;

    // The widgets, for tests.
    QLabel *definitionLab() const { return m_definitionLab; }
    QLineEdit *handDescription() const { return m_handDescription; }
    QCheckBox *autoDescribe() const { return m_checkBox; }
    QSpinBox *addressSpinBox() const { return m_address; }
    QSpinBox *contactSpinBox() const { return m_contact; }
    QSpinBox *hourSpinBox() const { return m_hour; }
    QSpinBox *minuteSpinBox() const { return m_minute; }
    QSpinBox *secondSpinbox() const { return m_second; }
    QRadioButton *openRbtn() const { return m_open; }
    QRadioButton *closeRbtn() const { return m_close; }
    QLineEdit *kommandEdit() const { return m_kommandEdit; }
    QPushButton *addBtn() const { return m_addBtn; }
    QPushButton *saveBtn() const { return m_saveBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    QListWidget *kommandList() const { return m_kommandList; }

public slots:
    void on_checkBox_stateChanged(int arg);
    void on_addBtn_clicked();
    void on_kommandList_customContextMenuRequested(const QPoint &pos);
    void on_saveBtn_clicked();
    void on_cancelBtn_clicked();
    void editkomDetail();
    void showdefinition();
    void deletekomSlot();
    void clearkomSlot();
    void setAddressSpingBox(int n);

protected:
    void customEvent(QEvent *event) override;

private:
    void buildForm();

    QString m_openWord;
    QString m_closeWord;
    QString m_openCode = QStringLiteral("OP");
    QString m_closeCode = QStringLiteral("CL");
    QList<KvQIVAlarm *> m_kommands;
    KvQIVAlarmTable *m_table = nullptr;

    QLabel *m_definitionLab = nullptr;
    QLineEdit *m_handDescription = nullptr;
    QCheckBox *m_checkBox = nullptr;
    QSpinBox *m_address = nullptr;
    QSpinBox *m_contact = nullptr;
    QRadioButton *m_open = nullptr;
    QRadioButton *m_close = nullptr;
    QSpinBox *m_hour = nullptr;
    QSpinBox *m_minute = nullptr;
    QSpinBox *m_second = nullptr;
    QLineEdit *m_kommandEdit = nullptr;
    QPushButton *m_addBtn = nullptr;
    QListWidget *m_kommandList = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};
