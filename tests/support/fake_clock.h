/*
 * Now returns the stored moment unchanged until set replaces it, so time never passes alone.
 */
#pragma once

#include "kit/clock.h"

// A clock the test sets.
class FakeClock final : public pc::Clock {
public:
    explicit FakeClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime Now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }

private:
    QDateTime at_;
};
