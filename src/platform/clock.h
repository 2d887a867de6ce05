// The process's monotonic clock and a sleep on it.
#pragma once

#include <cstdint>

// The process's monotonic clock in nanoseconds.
int64_t monotonic_now_ns();
// Sleeps for duration ns, resuming with the time left when interrupted.
void sleep_for_ns(int64_t duration);
