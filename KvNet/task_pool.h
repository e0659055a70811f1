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
// Idempotent; tasks may be added again afterwards.
void task_pool_shutdown();
// Threads the built-in pool holds (running and idle).
int task_pool_thread_count();

} // namespace kvnet
