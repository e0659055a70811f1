#pragma once
// The editor of one screen view: a name, a grid layout, the channels bound
// to its windows with their streams and, for a task of a cruise plan, the
// dwell time. Cruise mode (the default) writes the result into the given
// record and ends with result 1; view mode (setisCruiset) hands a new
// saved-view item over with sigInform.
#include "Widget_DialogBase.h"

#include <QStringList>
#include <QVector>

class CruiseTaskTree;
class KvClientSvgPushBtn;
class KvVideoScreenLayoutMenu;
class KvView;
class KvViewScreen;
class QFrame;
class QLabel;
class QToolButton;
class kvBaseLineEdit;
class kvTreeItem;
class kvTreeModelProxy;

class AddCruiseTaskDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMinDwellSec = 5;
    static constexpr int kMaxDwellSec = 300;
    static constexpr int kMessageMs = 3000;
    // Result of a cruise-mode save (the record is the result object).
    static constexpr int kResultSaved = 1;
    static constexpr int kSaveNewView = 1;
    static constexpr int kSaveChangedView = 3;
    // The edition with the alternative wording (name label 742, the view
    // title 1253): the Vexlor edition.
    static bool alternativeWording();

    AddCruiseTaskDialog(KvView *view, QWidget *parent = nullptr);
    ~AddCruiseTaskDialog() override;

    void setTaskNames(const QStringList &names) { m_taskNames = names; }
    // View mode: the names already used in the view tree.
    void setViewNames(const QStringList &names) { m_viewNames = names; }
    void setisCruiset();
    bool isCruiseMode() const { return m_bCruise; }
    bool isChanged() const;
    int currentLayoutIndex() const { return m_nLayoutIndex; }

    CruiseTaskTree *tree() const { return m_pTreeView; }
    KvViewScreen *viewScreen() const { return m_pViewScreen; }
    QLabel *nameLabel() const { return m_pLanName; }
    kvBaseLineEdit *nameEdit() const { return m_pEditName; }
    kvBaseLineEdit *timeEdit() const { return m_pEditTime; }
    QToolButton *saveButton() const { return m_pBtnSave; }
    QToolButton *cancelButton() const { return m_pBtnCancel; }
    KvClientSvgPushBtn *layoutButton() const { return m_pBtnLayout; }
    KvVideoScreenLayoutMenu *layoutMenu() const { return m_pLayoutMenu; }

signals:
    void sigInform(kvTreeItem *item, int type);

public slots:
    void showLayoutMenu();
    void switchScreenLayout(int index);
    void OnSaveBtnClick();
    void OnCancelBtnClick();
    void Init();
    void InitParam();
    void mainStreamAll();
    void subStreamAll();
    void chooseLayoutFor(int windows);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void setStreamOfGroup(qint64 stream);
    void applyLayout(int index);

    CruiseTaskTree *m_pTreeView = nullptr;
    QFrame *m_pFramCtr = nullptr;
    QLabel *m_pLanName = nullptr;
    kvBaseLineEdit *m_pEditName = nullptr;
    QLabel *m_pLabTime = nullptr;
    kvBaseLineEdit *m_pEditTime = nullptr;
    KvClientSvgPushBtn *m_pBtnLayout = nullptr;
    KvViewScreen *m_pViewScreen = nullptr;
    QToolButton *m_pBtnCancel = nullptr;
    QToolButton *m_pBtnSave = nullptr;

    kvTreeModelProxy *m_pProxy = nullptr;
    KvVideoScreenLayoutMenu *m_pLayoutMenu = nullptr;
    KvView *m_pView = nullptr;
    kvTreeItem *m_pItem = nullptr;
    QStringList m_taskNames;
    QStringList m_viewNames;
    int m_nLayoutIndex = 1;
    QVector<int> m_windowCounts;
    bool m_bCruise = true;
    int m_nSaveKind = 0;
};
