#pragma once
#include "KvXPComboBox.h"
#include "kvBaseComboBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// One entry of the drop-down of KvComboBox: a text and an optional remove
// button; carries a 64-bit id.
class KvComboBoxItem : public QWidget {
    Q_OBJECT
public:
    KvComboBoxItem(QString text, qint64 id, QWidget *parent, bool removable);
    QString getItemStr() const;
    qint64 getItemData() const { return m_id; }
    QPushButton *removeButton() const { return m_remove; }

signals:
    void SignalRemoveItem(qint64 id);
    void SignalShowItem(qint64 id);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    qint64 m_id;
    QLabel *m_label = nullptr;
    QPushButton *m_remove = nullptr;
};

// Editable combo box whose entries can be removed from the drop-down, after
// a confirmation.
class KvComboBox : public kvBaseComboBox {
    Q_OBJECT
public:
    explicit KvComboBox(QWidget *parent = nullptr);
    void insertItem(QString text, qint64 id, bool removable);
    void removeItem(QString text);
    QString itemTextAt(qint64 id) const;
    void setCurrentIndex(int index);
    int getListWidgetCount() const;
    void showPopup() override;
    void hidePopup() override;
    KvComboBoxItem *itemWidget(int row) const;

signals:
    void removeItemReq(qint64 id);

public slots:
    void SlotShowItem(qint64 id);
    void SlotRemoveItem(qint64 id);

private:
    int rowOfId(qint64 id) const;
    QListWidget *m_list = nullptr;
};

// A combo box that opens the file dialog on a left click; the chosen path
// becomes the first entry and the next starting folder.
class KvFileComboBox : public KvXPComboBox {
    Q_OBJECT
public:
    explicit KvFileComboBox(QWidget *parent = nullptr);
    void setFileMode(QFileDialog::FileMode mode) { m_mode = mode; }
    void setFileOption(QFileDialog::Option option);
    void setNameFilter(const QString &filter) { m_filter = filter; }
    void setCurrentDir(const QString &dir);
    void setTitle(const QString &title) { m_title = title; }
    QString currentDir() const { return m_dir; }

    struct Request {
        QFileDialog::FileMode mode;
        bool hasOption;
        QFileDialog::Option option;
        QString title;
        QString filter;
        QString startDir;
    };
    // The file dialog; tests replace it. Returns the chosen path or empty.
    static void setFileChooser(std::function<QString(QWidget *, const Request &)> chooser);

signals:
    void currentTextChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Presses on the read-only text act like presses on the box.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFileDialog::FileMode m_mode = QFileDialog::AnyFile;
    QFileDialog::Option m_option{};
    bool m_optionSet = false;
    QString m_title;
    QString m_filter;
    QString m_dir = QStringLiteral(".");
};
