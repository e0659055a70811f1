#pragma once
// A scrolling list of live picture cards of the face scene page: newest
// first, at most 30 cards, the operator's scroll position kept while new
// cards arrive.
#include <QListWidget>

struct AttendancePicInfo;
class QScrollBar;

class kvAISceneFaceList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCards = 30;

    explicit kvAISceneFaceList(QWidget *parent = nullptr);

    // True: cards one under the other; false: one beside the other.
    void setHlayout(bool topToBottom);
    void AddFaceImagePic(AttendancePicInfo *info);
    void AddImagePic(AttendancePicInfo *info);
    void dealWithCurScrollVal(int value);
    // The bar along which the cards flow.
    QScrollBar *flowScrollBar() const;

private:
    void Init();
    void addCard(AttendancePicInfo *info, int kind, const QSize &hint);

    QScrollBar *m_pVScrollBar = nullptr;
};
