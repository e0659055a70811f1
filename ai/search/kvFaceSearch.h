#pragma once
// The AI search window: four search pages (faces, humans and vehicles,
// repeat visitors, licence plates) behind a column of tab buttons, each page
// made the first time its tab is shown. Of the two face search pages only the
// shown one listens to the devices' replies.
#include <QFrame>
#include <functional>

class KvFaceID;
class QGridLayout;
class QPushButton;
class QStackedWidget;

class kvFaceSearch : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 15;
    static constexpr int kTabCount = 4;
    enum Tab { kFaceTab = 0, kHumanVehicleTab = 1, kRepeatVisitorsTab = 2, kLicensePlateTab = 3 };

    explicit kvFaceSearch(QWidget *parent = nullptr);
    ~kvFaceSearch() override;

    void init();
    void CreateConnect();
    void setbuttonUpdata(QWidget *button, bool selected);

    // The pages of the repeat-visitor and plate tabs come from their own
    // areas; without a maker the tab stays an empty page.
    using PageMaker = std::function<QWidget *(QWidget *parent)>;
    static void setRepeatVisitorsTabFactory(PageMaker maker);
    static void setPlateTabFactory(PageMaker maker);

    QStackedWidget *stackedWidget() const { return m_stacked; }
    QPushButton *tabButton(int tab) const { return m_buttons[tab]; }
    QWidget *page(int tab) const { return m_pages[tab]; }
    KvFaceID *facePage() const { return m_face; }
    KvFaceID *humanVehiclePage() const { return m_humanVehicle; }

public slots:
    void stackedWidgetChange(int index);

private:
    void onTabClicked(int tab);

    QStackedWidget *m_stacked = nullptr;
    QPushButton *m_buttons[kTabCount] = {};
    QWidget *m_pageWidgets[kTabCount] = {};
    QGridLayout *m_innerGrids[kTabCount] = {};
    QWidget *m_pages[kTabCount] = {};
    KvFaceID *m_face = nullptr;
    KvFaceID *m_humanVehicle = nullptr;
};
