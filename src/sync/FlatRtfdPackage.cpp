/*
 * Pulls the RTF text out of a flat RTFD package held in memory. rtfText() reads the header, the
 * entry count, all names and then all sizes; the contents follow back to back in the same order.
 * Adding up the sizes leads to the entry named "TXT.rtf", which fileContents() unwraps. The reader
 * moves forward with each read, so the order of the calls is the format itself.
 */
#include "sync/FlatRtfdPackage.h"

#include <QList>

namespace {

constexpr quint32 fileEntry = 1;
constexpr quint32 directoryEntry = 3;
constexpr quint32 paddedLength = 0x80000000u;

// Bounds-checked little-endian reading; every read past the end fails.
class Reader {
public:
    // Holds a reference to the data, which must outlive the reader.
    Reader(const QByteArray &data, qsizetype begin, qsizetype end) : m_data(data), m_at(begin), m_end(end) {}

    std::optional<quint32> word() {
        if (m_end - m_at < 4) {
            return std::nullopt;
        }
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_data.constData() + m_at);
        m_at += 4;
        // Bytes 00 00 00 80 give 0x80000000. Each byte is widened to unsigned first, since a high
        // byte shifted by 24 would not fit a signed int.
        return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    }
    std::optional<QByteArray> bytes(quint64 count) {
        // The count is compared in 64 bits and narrowed only once it is known to fit.
        if (quint64(m_end - m_at) < count) {
            return std::nullopt;
        }
        const QByteArray out = m_data.mid(m_at, qsizetype(count));
        m_at += qsizetype(count);
        return out;
    }
    bool skip(quint64 count) { return bytes(count).has_value(); }
    qsizetype position() const { return m_at; }
    qsizetype remaining() const { return m_end - m_at; }

private:
    const QByteArray &m_data;
    qsizetype m_at;
    qsizetype m_end;
};

// The contents of the file entry in [begin, end).
std::optional<QByteArray> fileContents(const QByteArray &data, qsizetype begin, qsizetype end) {
    Reader reader(data, begin, end);
    // An empty optional is unequal to any value, so this refuses a missing word as well as another
    // entry kind.
    if (reader.word() != fileEntry) {
        return std::nullopt;
    }
    auto length = reader.word();
    if (!length) {
        return std::nullopt;
    }
    // The marker stands in place of the length; the real length, the padding size and the padding
    // follow. The words 1, 0x80000000, 5, 2 mean two bytes to skip and then five of content.
    if (*length == paddedLength) {
        length = reader.word();
        const auto padding = reader.word();
        if (!length || !padding || !reader.skip(*padding)) {
            return std::nullopt;
        }
    }
    return reader.bytes(*length);
}

} // namespace

std::optional<QByteArray> FlatRtfdPackage::rtfText(const QByteArray &package) {
    Reader reader(package, 0, package.size());
    // The word after the signature must be present, but its value is not used.
    if (reader.bytes(4) != QByteArray("rtfd") || !reader.word() || reader.word() != directoryEntry) {
        return std::nullopt;
    }
    // With 20 bytes left, a count of 3 is refused, as 3 * 8 is 24. The product is taken in 64
    // bits; in 32 bits a count of 0x20000000 would wrap to 0 and pass.
    const auto count = reader.word();
    // Each entry needs at least a name length and a size: a larger count is not real.
    if (!count || quint64(*count) * 8 > quint64(reader.remaining())) {
        return std::nullopt;
    }
    QList<QByteArray> names;
    for (quint32 i = 0; i < *count; ++i) {
        const auto length = reader.word();
        const auto name = length ? reader.bytes(*length) : std::nullopt;
        if (!name) {
            return std::nullopt;
        }
        names.append(*name);
    }
    QList<quint32> sizes;
    for (quint32 i = 0; i < *count; ++i) {
        const auto size = reader.word();
        if (!size) {
            return std::nullopt;
        }
        sizes.append(*size);
    }
    qsizetype offset = reader.position();
    // Sizes 10, 4 and 30 from offset 100 place the entries at 100, 110 and 114. Each size is
    // checked before the offset moves, so the offset cannot pass the end of the package.
    for (quint32 i = 0; i < *count; ++i) {
        if (quint64(sizes[i]) > quint64(package.size() - offset)) {
            return std::nullopt;
        }
        if (names[i] == "TXT.rtf") {
            return fileContents(package, offset, offset + sizes[i]);
        }
        offset += sizes[i];
    }
    return std::nullopt;
}
