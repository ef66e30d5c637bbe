/*
 * Reads the system's current local date and time at each call.
 */
#include "kit/clock.h"

namespace pc {

QDateTime SystemClock::Now() const { return QDateTime::currentDateTime(); }

} // namespace pc
