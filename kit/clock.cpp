/*
 * Reads the system's local date and time anew at each call.
 */
#include "kit/clock.h"

namespace pc {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

} // namespace pc
