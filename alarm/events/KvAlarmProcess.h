#pragma once
// The processing note of an alarm: the pop-up that asks for it, the view of
// one stored record and the list of an alarm's records.
#include "alarm_modelitem.h"

#include <QListWidget>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

class KvAlarmProcess : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxNoteLength = 100;

    explicit KvAlarmProcess(QWidget *parent = nullptr);

    QTextEdit *noteField() const { return m_note; }
    QPushButton *confirmButton() const { return m_confirm; }

signals:
    void submitComments(const QString &note);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void confirm();
    void limitLength();

    QLabel *m_prompt = nullptr;
    QTextEdit *m_note = nullptr;
    QPushButton *m_confirm = nullptr;
};

class KvProcessListItem : public QWidget {
    Q_OBJECT
public:
    KvProcessListItem(const ProcessInfo &info, QListWidgetItem *entry, QWidget *parent = nullptr);

    QTextEdit *noteView() const { return m_note; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
    QTextEdit *m_note = nullptr;
    QListWidgetItem *m_entry = nullptr;
    int m_spacing = 6;
};

class KvProcessListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit KvProcessListWidget(QWidget *parent = nullptr);

    void appendRecord(const ProcessInfo &info);
    void prependRecord(const ProcessInfo &info);
    void clearAll();
    // The record shown in a row, for the owner and its tests.
    KvProcessListItem *recordAt(int row) const;
};
