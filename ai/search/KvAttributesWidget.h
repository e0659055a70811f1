#pragma once
// The face attribute filter: a pop-up of check boxes for gender, age group,
// mask, glasses and expression. A box's position in its attribute is the
// value a search sends for it.
#include <QJsonArray>
#include <QList>
#include <QWidget>

class QCheckBox;
class QGridLayout;

class KvAttributesWidget : public QWidget {
    Q_OBJECT
public:
    explicit KvAttributesWidget(QWidget *parent = nullptr);

    // Appends the positions of the checked boxes of each attribute.
    void getKvAttributesValue(QJsonArray &gender, QJsonArray &age, QJsonArray &mask, QJsonArray &glasses,
                              QJsonArray &expression) const;

    void GenderCheckAll(bool checked) { checkAll(m_listGender, checked); }
    void AgeCheckAll(bool checked) { checkAll(m_listAge, checked); }
    void MaskCheckAll(bool checked) { checkAll(m_listMask, checked); }
    void GlassesCheckAll(bool checked) { checkAll(m_listGlasses, checked); }
    void ExpressCheckAll(bool checked) { checkAll(m_listExpress, checked); }

    // The boxes, for the pages' tests.
    const QList<QCheckBox *> &genderBoxes() const { return m_listGender; }
    const QList<QCheckBox *> &ageBoxes() const { return m_listAge; }
    const QList<QCheckBox *> &maskBoxes() const { return m_listMask; }
    const QList<QCheckBox *> &glassesBoxes() const { return m_listGlasses; }
    const QList<QCheckBox *> &expressBoxes() const { return m_listExpress; }
    QCheckBox *selectAll(int attribute) const { return m_selectAll.value(attribute); }

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void SelectGenderAll() { selectAllClicked(0); }
    void SelectAgeAll() { selectAllClicked(1); }
    void SelectMaskAll() { selectAllClicked(2); }
    void SelectGlassesAll() { selectAllClicked(3); }
    void SelectExpressAll() { selectAllClicked(4); }
    void checkedGenderSingle() { valueClicked(0); }
    void checkedAgeSingle() { valueClicked(1); }
    void checkedMaskSingle() { valueClicked(2); }
    void checkedGlassesSingle() { valueClicked(3); }
    void checkedExpressSingle() { valueClicked(4); }

private:
    static void checkAll(const QList<QCheckBox *> &boxes, bool checked);
    QList<QCheckBox *> &boxesOf(int attribute);
    void selectAllClicked(int attribute);
    void valueClicked(int attribute);

    QGridLayout *m_grid = nullptr;
    QList<QCheckBox *> m_listGender;
    QList<QCheckBox *> m_listAge;
    QList<QCheckBox *> m_listMask;
    QList<QCheckBox *> m_listGlasses;
    QList<QCheckBox *> m_listExpress;
    QList<QCheckBox *> m_selectAll;
};
