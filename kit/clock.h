#pragma once

#include <QDateTime>

namespace pc {

// Where the window gets the date and the time of day; tests set their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override;
};

} // namespace pc
