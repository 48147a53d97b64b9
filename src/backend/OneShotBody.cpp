/*
 * Serves a byte array as a random-access device while tracking the next read position and the
 * furthest byte handed out, which is the limit seek checks against.
 */
#include "OneShotBody.h"

#include <algorithm>
#include <cstring>

OneShotBody::OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes)) {
    // Without a buffer, QIODevice does not read ahead of its caller, which would move the mark too
    // far.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool OneShotBody::seek(qint64 position) {
    // After 10 of 50 bytes are read, seek(0) fails while seek(10) and seek(50) succeed.
    if (position < m_readUpTo || position > m_bytes.size()) {
        return false;
    }
    if (!QIODevice::seek(position)) {
        return false;
    }
    m_position = position;
    return true;
}

qint64 OneShotBody::readData(char *data, qint64 maxSize) {
    const qint64 start = m_position;
    const qint64 count = std::clamp<qint64>(m_bytes.size() - start, 0, maxSize);
    if (count > 0) {
        std::memcpy(data, m_bytes.constData() + start, size_t(count));
    }
    m_position = start + count;
    m_readUpTo = std::max(m_readUpTo, m_position);
    return count;
}

qint64 OneShotBody::writeData(const char *, qint64) {
    return -1;
}
