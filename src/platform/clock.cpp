// The monotonic clock (POSIX clock_gettime, which MinGW's runtime provides on Windows too).
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

int64_t monotonic_now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleep_for_ns(int64_t duration) {
  if (duration <= 0) return;
  timespec request{static_cast<time_t>(duration / 1'000'000'000), static_cast<long>(duration % 1'000'000'000)};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}
