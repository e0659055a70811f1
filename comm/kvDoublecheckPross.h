#pragma once
#include <QObject>

// Starts and supervises the P2P relay helper program beside the executable.
class kvDoublecheckPross : public QObject {
    Q_OBJECT
public:
    static kvDoublecheckPross *getInstance();
    void StartPross();
    // Stops the helper for good (no restart).
    void ExitCurP2pPross();
    bool isStarted() const { return m_started; }

private:
    kvDoublecheckPross() = default;
    bool m_started = false;
};
