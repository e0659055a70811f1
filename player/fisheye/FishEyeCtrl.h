#pragma once
// Mouse and PTZ interaction of one fisheye corrector. Every handler reads the
// corrector's current block, changes a working copy and writes it back (the
// corrector validates and clamps). A thread of its own lets a fast horizontal
// drag keep turning after release. All state is guarded by one mutex shared
// by the handlers and that thread; the mutex may be held while the corrector's
// own lock is taken, never the other way round.
#include "FishEyeTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace FishEye {
// Joinable thread; priority >= 1 asks for round-robin scheduling at that priority.
int CreateThread(void *(*fn)(void *), void *arg, pthread_t *thread, int priority);
int CreateNormalThread(void *(*fn)(void *), void *arg, pthread_t *thread);
int WaitExitThread(pthread_t thread);
} // namespace FishEye

namespace kvfish {
// Interval between two inertia steps (10 ms); tests shorten it.
void setInertiaTick(std::chrono::microseconds tick);
} // namespace kvfish

class CFishEyeCtrl {
public:
    explicit CFishEyeCtrl(void *corrector);
    ~CFishEyeCtrl();
    CFishEyeCtrl(const CFishEyeCtrl &) = delete;
    CFishEyeCtrl &operator=(const CFishEyeCtrl &) = delete;

    void mousePressEvent(const kvFISHEYE_CTRL_INFO_S *info);
    void mouseMoveEvent(const kvFISHEYE_CTRL_INFO_S *info);
    void mouseReleaseEvent(const kvFISHEYE_CTRL_INFO_S *info);
    void mouseDoubleClickEvent(const kvFISHEYE_CTRL_INFO_S *info);
    void wheelEvent(const kvFISHEYE_CTRL_INFO_S *info);
    void ptzEvent(kvFISH_MOVE_S move);
    void mouseSpeedClear();
    void SelectFishEyeType(const kvFISHEYE_CTRL_INFO_S *info);
    void SetWallInitAngle(const kvFISHEYE_CTRL_INFO_S *info);
    void GetWallInitAngle(kvFISHEYE_CTRL_INFO_S *info);

    int selectedChn();
    void setSelectedChn(int chn);
    int dragChn();
    // The inertia of a drag is running (read by the corrector without the lock).
    bool inertiaRunning() const { return m_inertia.load(); }

private:
    static void *MouseReleaseThreadBody(void *self);
    void inertiaLoop();
    void pickOnOverview(float cx, float cy, float u, float v);
    bool readBlock();
    void writeBlock();
    // Shows the dragged sub-view's footprint from now on and writes the block back.
    void showDraggedRange();

    int m_selChn = 0;
    std::atomic<bool> m_inertia{false};
    bool m_mouseDown = false;
    int m_dragChn = 0;
    void *m_corrector;
    kvFISHEYE_ATTR_S m_attr;
    kvFISHEYE_INITANGLE_S m_initAngle;
    bool m_running = false;
    pthread_t m_thread{};
    bool m_threadStarted = false;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_lastDx = 0.0f;
    float m_lastDy = 0.0f;
    float m_absDx = 0.0f;
    float m_absDy = 0.0f;
    int m_inertiaSteps = 0;
    float m_inertiaSpeed = 0.0f;
    std::mutex m_lock;
    std::condition_variable m_wake;
};
