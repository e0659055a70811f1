#pragma once
// Where the SDK runs its blocking session loops. The player installs its task
// pool at start-up; until then (and in tests) a small pool of cached worker
// threads of the SDK's own serves.
namespace kvnet {

using task_function = void (*)(void *arg);
// Queues fn(arg) as a detached worker task; 0 when queued, -1 otherwise.
using task_add_hook = int (*)(task_function fn, void *arg);

// Installs the pool that runs the SDK's tasks; null restores the built-in one.
void set_task_add_hook(task_add_hook hook);

// Runs fn(arg) on a worker; 0 when queued, -1 otherwise.
int task_add(task_function fn, void *arg);

// Waits for the built-in pool's running tasks to end and joins its threads.
// Idempotent; tasks may be added again afterwards. It also runs at exit,
// before the statics the tasks' callbacks use are destroyed, once the pool
// has made its first thread.
void task_pool_shutdown();

// Called with true when a shut-down begins and with false when it ended:
// tasks that wait in I/O of their own end early meanwhile (the LAN searches
// shut their sockets). One waker; null removes it.
using task_waker = void (*)(bool stopping);
void set_task_waker(task_waker waker);
// Threads the built-in pool holds (running and idle).
int task_pool_thread_count();

} // namespace kvnet
