#pragma once
// The pop-up panel that picks a grid layout: one button per built-in layout
// up to the window count its owner allows, up to five custom layouts and the
// button that opens the custom layout editor.
#include <QFrame>
#include <QList>
#include <QMap>

class QCloseEvent;
class QHBoxLayout;
class QSpacerItem;
class QToolButton;
class kvCustomScreen;

class KvVideoScreenLayoutMenu : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCustomButtons = 5;
    static constexpr int kLastCustomIndex = 25;

    explicit KvVideoScreenLayoutMenu(QWidget *parent = nullptr);
    ~KvVideoScreenLayoutMenu() override;

    void Init();
    void setLayoutNums(int windows);
    void ShowCustomLayout();
    void SetCustomBtnHide();
    void ImportCustomLayout();

    // The button of a built-in layout by its window text ("1", "4", "10",
    // "101" for the second 10-window layout, "131", "80", "100", "128"), the
    // edit button, and custom button i (0 to 4); for the owner's checks.
    QToolButton *layoutButton(const QString &key) const { return m_buttons.value(key); }
    QToolButton *editButton() const { return m_pBtnEdit; }
    QToolButton *customButton(int i) const { return m_custom.value(i); }
    // Layout-table index of a custom button in use, -1 for none.
    int customIndex(QToolButton *button) const { return m_customIndexes.value(button, -1); }

signals:
    void currentIndexChanged(int index);
    void CustomLayRes(int n);

public slots:
    void CustomEdit();
    void CustombtnResponse();
    // Custom resolution n (0 to 4) as CustomLayRes; no button uses them.
    void Custom1Layout() { emit CustomLayRes(0); }
    void Custom2Layout() { emit CustomLayRes(1); }
    void Custom3Layout() { emit CustomLayRes(2); }
    void Custom4Layout() { emit CustomLayRes(3); }
    void Custom5Layout() { emit CustomLayRes(4); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *makeButton(const QString &text, const QString &icon);

    QMap<QString, QToolButton *> m_buttons;
    QList<QHBoxLayout *> m_rows;
    QList<QSpacerItem *> m_spacers;
    QToolButton *m_pBtnEdit = nullptr;
    QList<QToolButton *> m_custom;
    QMap<QToolButton *, int> m_windowCounts;
    QList<kvCustomScreen *> m_importedScreens;
    QMap<QToolButton *, int> m_customIndexes;
};
