/*
 * Keeps a settable answer in memory; setting an equal one, nullopt included, is silent, otherwise
 * changed() follows the store.
 */
#include "FakeReducedMotionSource.h"

FakeReducedMotionSource::FakeReducedMotionSource(std::optional<bool> reduce, QObject *parent)
    : ReducedMotionSource(parent), m_reduce(reduce) {}

void FakeReducedMotionSource::set(std::optional<bool> reduce) {
    if (m_reduce == reduce) {
        return;
    }
    m_reduce = reduce;
    Q_EMIT changed();
}
