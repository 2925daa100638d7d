#pragma once

#include <functional>

namespace corvalo {

// Runs the function on the main thread and returns once it has run: at once when the
// caller is the main thread, else through the main thread's event queue. Work threads
// use it to hand partial results to the user interface in order. Never call it from a
// work thread that the main thread waits for.
void runOnMainThreadAndWait(const std::function<void()>& function);

// Queues the function for the main thread and returns at once.
void runOnMainThread(std::function<void()> function);

} // namespace corvalo
