// A capture time as a count of seconds, to tell how far apart two times of
// one clock lie.
#pragma once

#include <cstdint>

#include "archive_name.h"

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
int64_t DaysSinceEpoch(int year, int month, int day);

// Seconds from 1970-01-01 00:00:00 of the same clock to t.
int64_t CaptureSeconds(const CaptureTime& t);
