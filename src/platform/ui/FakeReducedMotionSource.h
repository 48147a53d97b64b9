#pragma once

#include "ReducedMotionSource.h"

// In-memory reduced-motion source for tests: set() changes the answer and notifies.
class FakeReducedMotionSource : public ReducedMotionSource {
    Q_OBJECT
public:
    explicit FakeReducedMotionSource(std::optional<bool> reduce = std::nullopt, QObject *parent = nullptr);
    std::optional<bool> reduceMotion() const override { return m_reduce; }
    void set(std::optional<bool> reduce);

private:
    std::optional<bool> m_reduce;
};
