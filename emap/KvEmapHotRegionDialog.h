#pragma once
// The dialog content that offers the maps a map can link to: one row per
// candidate with a check box, the link's name and its colour. The name and
// the colour are edited in a line edit and a colour list put over the cell
// that is clicked; leaving the cell puts the choice into it.
#include <QList>
#include <QStringList>

#include "Widget_DialogBase.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class KvEmap;

class Widget_emap_addHotRegion : public Widget_DialogBase
{
    Q_OBJECT
public:
    // Said at a checked row's name when OK finds it blank.
    static constexpr int kNameMissingText = 534;
    // The colours offered, in list order: stored name, text id, swatch index.
    struct Colour {
        const char *name;
        int textId;
        int swatch;
    };
    static const QList<Colour> &colours();
    static constexpr int kColourRole = Qt::UserRole + 1;
    static constexpr int kNameColumn = 1;
    static constexpr int kColourColumn = 2;

    Widget_emap_addHotRegion(KvEmap *edited, const QList<KvEmap *> &candidates, QWidget *parent = nullptr);

    QList<KvEmap *> getEmapList() const { return m_candidates; }
    QTableWidget *getTableWidget() const { return m_table; }
    // Row i: whether it is checked, the link's name, the fixed colour name
    // ("green", ...; never the translated text).
    bool isChecked(int row) const;
    QString nameAt(int row) const;
    QString colourNameAt(int row) const;
    QPushButton *yesButton() const { return m_pYes; }

public slots:
    void yes();
    void cancel();
    void clickItemResponse(QTableWidgetItem *pItem);
    void currentItemChangedResponse(QTableWidgetItem *current, QTableWidgetItem *previous);
    void getHotRegionColor(const QString &colorName);
    void getHotRegionName(const QString &hotRegionName);

private:
    void init();
    void CreateConnection();
    void InitText();

    KvEmap *m_edited;
    QList<KvEmap *> m_candidates;
    QTableWidget *m_table = nullptr;
    QPushButton *m_pYes = nullptr;
    QPushButton *m_pCancel = nullptr;
};
