#pragma once
// A pop-up list of AI object types with a check box on every row and a
// select-all row on top. After every click it keeps the select-all row and
// the type rows consistent and reports the checked rows with their numbers
// (-1 for the select-all row, 1, 2, ... for the types in the order given).
#include <QMap>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

class kvIntelligentWidget : public QWidget {
    Q_OBJECT
public:
    explicit kvIntelligentWidget(QWidget *parent = nullptr);

    void updateListItem(QList<QString> names);
    QListWidget *list() const { return m_list; }
    // The style sheet of the check boxes; `pngForm` for colour edition 6.
    static QString indicatorStyle(bool pngForm);

signals:
    void clickedGroup(QMap<QString, qint64> chosen);

public slots:
    void OnListItemClicked(QListWidgetItem *item);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QListWidgetItem *addRow(const QString &text, qint64 number);

    QListWidget *m_list = nullptr;
    QMap<QListWidgetItem *, qint64> m_numbers;
};
