#pragma once
// The dialog content that offers the maps a map can link to: one row per
// candidate with a check box, the link's name and its colour.
#include <QList>
#include <QStringList>

#include "Widget_DialogBase.h"

class QTableWidget;
class KvEmap;

class Widget_emap_addHotRegion : public Widget_DialogBase
{
    Q_OBJECT
public:
    // The colours offered, in list order: stored name and text id.
    struct Colour {
        const char *name;
        int textId;
        int swatch;
    };
    static const QList<Colour> &colours();
    static constexpr int kColourRole = Qt::UserRole + 1;

    Widget_emap_addHotRegion(KvEmap *edited, const QList<KvEmap *> &candidates, QWidget *parent = nullptr);

    QList<KvEmap *> getEmapList() const { return m_candidates; }
    QTableWidget *getTableWidget() const { return m_table; }
    // Row i: whether it is checked, the link's name, the fixed colour name
    // ("green", ...; never the translated text).
    bool isChecked(int row) const;
    QString nameAt(int row) const;
    QString colourNameAt(int row) const;
    void setColourAt(int row, int listPosition);

public slots:
    void yes();
    void cancel();

private:
    KvEmap *m_edited;
    QList<KvEmap *> m_candidates;
    QTableWidget *m_table = nullptr;
};
