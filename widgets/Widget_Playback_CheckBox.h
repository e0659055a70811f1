#pragma once
#include <QWidget>

class QCheckBox;
class QLabel;
class Widget_Record_color;

// One row of a record-type legend: check box, colour swatch and label. A
// user click toggles it between unchecked and checked (a partly checked box
// becomes checked) and emits checked (ordinary rows) or checkAll (the all
// row); setting it from code emits nothing.
class Widget_Playback_CheckBox : public QWidget {
    Q_OBJECT
public:
    explicit Widget_Playback_CheckBox(QWidget *parent = nullptr);
    void OnInitDlg(QString text, QColor color, bool allRow);

    // The all row: only when fully checked; other rows: checked or partly.
    bool isChecked() const;
    Qt::CheckState checkState() const;
    void setChecked(bool checked);
    void setCheckedStatus(Qt::CheckState state);
    // The stored visibility flag (true until the row is first hidden), not
    // whether the window is on screen.
    void setVisible(bool visible) override;
    bool isVisible() const { return m_visible; }
    bool isAllRow() const { return m_allRow; }
    QString text() const;
    QCheckBox *checkBox() const { return m_box; }
    QLabel *label() const { return m_label; }
    Widget_Record_color *swatch() const { return m_swatch; }
    // True hides the check box and shrinks the row to its swatch (a plain
    // colour legend); false leaves the row as it is.
    void SetcheckHide(bool hide);

public slots:
    // Emits the row's signal for the box's state; a partly checked box
    // becomes checked first (a user click never leaves an all row partly
    // checked).
    void sendStatusChanged(bool unused = false);

signals:
    void checked(bool on);
    void checkAll(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_boxArea = nullptr;
    QCheckBox *m_box = nullptr;
    Widget_Record_color *m_swatch = nullptr;
    QLabel *m_label = nullptr;
    bool m_allRow = false;
    bool m_visible = true;
};
