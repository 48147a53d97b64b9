#pragma once

#include <cstring>

// Four floats side by side: SSE on every x86-64, split by the compiler on
// other targets. Each lane gets exactly what the same operations give one
// float, so loops over four samples keep the one-sample results.
namespace FourFloats {

using Four = float __attribute__((vector_size(16)));
using FourMask = int __attribute__((vector_size(16)));

inline Four load(const float *from) {
    Four value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

inline void store(float *to, Four value) {
    std::memcpy(to, &value, sizeof value);
}

} // namespace FourFloats
