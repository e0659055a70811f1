#pragma once
// The alarm strategies of the channels as the client starts: every stored
// TChannelAlarmStrategy row reaches its channel node in the device tree, so
// the pages that show or change a channel's strategy start from what was saved.
class kvTreeModel;

class KvAlarmConfigModelMng {
public:
    // Reads the rows (the caller waits on the "Alarm" connection) and hands
    // them to `tree`; without a tree nothing is read.
    explicit KvAlarmConfigModelMng(kvTreeModel *tree);
    // Number of rows read at construction.
    int strategyRows() const { return m_rows; }

private:
    int m_rows = 0;
};
