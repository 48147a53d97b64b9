/*
 * Records each stroke before running the optional hook, so the hook finds it in the list.
 */
#include "MemoryKeystrokePoster.h"

void MemoryKeystrokePoster::post(Key key, bool down) {
    strokes.append({key, down});
    if (afterPost) {
        afterPost(strokes.last());
    }
}
