// The calendar time of the user's time zone.
#pragma once

#include <ctime>

// The local calendar time of t (what the user's clock showed at that moment).
std::tm local_time_of(std::time_t t);
