#pragma once
// The column header of the face group table. Its eight columns share the
// table's width equally, so a long caption (an "Alarm Schedule" in a narrow
// window) may not fit on one line: such captions wrap onto further lines and
// the header grows by as many lines as the longest caption needs.

#include <QHeaderView>

class kvGroupTableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit kvGroupTableHeader(QWidget *parent = nullptr);

    // Height the header adds over a one-line header, for wrapped captions.
    int wrapExtraHeight() const { return m_extra; }

    // Measures the captions against the current section widths again.
    void refit();

signals:
    // The header's height changed: the table's fixed height follows.
    void wrapChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int captionHeight(int logicalIndex) const;

    int m_oneLineHeight = 0;
    int m_extra = 0;
};
