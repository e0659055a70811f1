#pragma once
// The flow layout of the attendance tiles of the live scenes. It wraps its
// tiles like KvFlowlayout, but does not ask the layout system for a height
// that follows the width: the owner is sized by its size hint alone, and
// wrapped rows below its height are clipped.
#include "KvFlowlayout.h"

class KvAttendancelayout : public KvFlowlayout {
public:
    KvAttendancelayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1)
        : KvFlowlayout(parent, margin, hSpacing, vSpacing)
    {
    }

    bool hasHeightForWidth() const override { return false; }
};
