/*
 * Turns a fragmented MP4 recording into a plain M4A file with a single index, and salvages
 * recordings that were cut off. scan() collects packet sizes, durations and data runs into a
 * Table, trimToFile() drops packets whose bytes are missing, movie() lays out the index with
 * holes, and writeMovie() fills them while writing a second file that finally replaces the source.
 * If that fails, trimInPlace() cuts the fragmented file back to what is complete. Parsing errors
 * travel as AudioError, which the yes-or-no queries turn into false.
 */
#include "Mp4AudioRewriter.h"

#include "platform/audio/AudioError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Packs four characters into the big-endian number a box type has in the file, so types compare as
// integers: "moov" becomes 0x6D6F6F76. The array of five includes the closing zero, so a literal
// of another length doesn't compile.
constexpr uint32_t fourcc(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Boxes larger than this are not headers: refuse rather than read them whole.
constexpr uint64_t headerBoxLimit = 16u * 1024 * 1024;

// Failed reads and format errors leave here with the fileWrite code too; only the text tells them
// apart.
[[noreturn]] void fail(const QString &what) {
    throw AudioError(AudioError::Code::fileWrite, what);
}

[[noreturn]] void failErrno(const QString &what) {
    fail(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

QString unreadable() {
    return QStringLiteral("The recording file can’t be read as audio.");
}

// Big-endian reading of one box's payload.
class Reader {
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool has(size_t bytes) const { return m_at + bytes <= m_size; }
    size_t position() const { return m_at; }
    size_t remaining() const { return m_size - m_at; }
    const uint8_t *here() const { return m_data + m_at; }
    void skip(size_t bytes) {
        need(bytes);
        m_at += bytes;
    }
    uint32_t u32() {
        need(4);
        const uint8_t *p = m_data + m_at;
        m_at += 4;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    uint64_t u64() {
        // The high half is read in its own statement, because the order of two u32() calls within
        // one expression isn't fixed.
        const uint64_t high = u32();
        return (high << 32) | u32();
    }
    uint16_t u16() {
        need(2);
        const uint8_t *p = m_data + m_at;
        m_at += 2;
        return uint16_t((p[0] << 8) | p[1]);
    }

private:
    // The reading methods pass through here before they touch memory, so a box shorter than its
    // fields ends in an AudioError instead of a read past the payload.
    void need(size_t bytes) const {
        if (!has(bytes)) {
            fail(unreadable());
        }
    }
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// One child box inside a payload: its type and its own payload.
struct Child {
    uint32_t type = 0;
    // Points into the caller's buffer, which must outlive the Child; nothing is copied.
    const uint8_t *payload = nullptr;
    size_t size = 0;
};

// The children of a payload, in order; stops at the first malformed one.
std::vector<Child> children(const uint8_t *data, size_t size) {
    std::vector<Child> result;
    size_t at = 0;
    while (at + 8 <= size) {
        Reader header(data + at, size - at);
        uint64_t boxSize = header.u32();
        const uint32_t type = header.u32();
        size_t headerSize = 8;
        // A size of 1 means the real size follows in 64 bits, which makes the header 16 bytes
        // long; 0 means the box runs to the end of the payload.
        if (boxSize == 1) {
            if (!header.has(8)) {
                break;
            }
            boxSize = header.u64();
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        // A size below its own header would wrap the payload size, and one above what is left
        // would reach past the buffer. A valid box of 20 bytes gives a payload of 12 and moves
        // `at` by 20.
        if (boxSize < headerSize || boxSize > size - at) {
            break;
        }
        result.push_back(Child{type, data + at + headerSize, size_t(boxSize - headerSize)});
        at += boxSize;
    }
    return result;
}

// Returns the first direct child of that type. Deeper boxes need one call per level, as in
// readMovie().
std::optional<Child> find(const uint8_t *data, size_t size, uint32_t type) {
    for (const Child &child : children(data, size)) {
        if (child.type == type) {
            return child;
        }
    }
    return std::nullopt;
}

// What the rewrite needs to know of the fragmented file.
struct Track {
    uint32_t timescale = 0;
    std::vector<uint8_t> sampleDescription; // the whole "stsd" box, copied as it is
    // The defaults apply to packets for which neither the fragment's header nor the run gives a
    // value. They stay 0 when the movie names none.
    uint32_t defaultDuration = 0;
    uint32_t defaultSize = 0;
};

// A run of packets stored back to back in the source file (one per fragment).
struct Run {
    // Absolute position in the source file, not relative to the fragment.
    uint64_t offset = 0;
    uint32_t packets = 0;
    uint64_t bytes = 0;
};

struct Table {
    // Deques grow in small blocks: no doubling of a long table.
    std::deque<uint16_t> sizes;
    std::vector<std::pair<uint32_t, uint32_t>> durations; // (count, duration) runs
    std::deque<Run> runs;
    uint64_t totalDuration = 0;
    uint64_t totalBytes = 0;

    // Keeps one size per packet but joins equal durations: packets lasting 1024, 1024 and 512 end
    // as (2, 1024), (1, 512). Sizes are stored in 16 bits to save memory, so a packet above 65535
    // bytes is refused rather than cut to a wrong number.
    void add(uint32_t size, uint32_t duration) {
        if (size > std::numeric_limits<uint16_t>::max()) {
            fail(unreadable());
        }
        sizes.push_back(uint16_t(size));
        if (!durations.empty() && durations.back().second == duration) {
            ++durations.back().first;
        } else {
            durations.emplace_back(1, duration);
        }
        totalDuration += duration;
        totalBytes += size;
    }
};

// Walks down the first track and fails on a missing level or on a zero timescale, which later
// serves as a divisor. It copies what it keeps, so the caller may reuse the buffer for the next
// box.
void readMovie(const uint8_t *data, size_t size, Track &track) {
    const auto trak = find(data, size, fourcc("trak"));
    if (!trak) {
        fail(unreadable());
    }
    const auto mdia = find(trak->payload, trak->size, fourcc("mdia"));
    if (!mdia) {
        fail(unreadable());
    }
    const auto mdhd = find(mdia->payload, mdia->size, fourcc("mdhd"));
    const auto minf = find(mdia->payload, mdia->size, fourcc("minf"));
    if (!mdhd || !minf) {
        fail(unreadable());
    }
    Reader header(mdhd->payload, mdhd->size);
    const uint32_t version = header.u32() >> 24;
    // Two times stand before the timescale, in 64 bits each in version 1 and in 32 bits otherwise,
    // hence 16 or 8 bytes.
    header.skip(version == 1 ? 16 : 8);
    track.timescale = header.u32();
    const auto stbl = find(minf->payload, minf->size, fourcc("stbl"));
    const auto stsd = stbl ? find(stbl->payload, stbl->size, fourcc("stsd")) : std::nullopt;
    if (!stsd || track.timescale == 0) {
        fail(unreadable());
    }
    // Keep the box with its header, as it will be written.
    track.sampleDescription.assign(stsd->payload - 8, stsd->payload + stsd->size);
    // A fresh header is written over the 8 bytes before the payload. They may be the second half
    // of a 16-byte header, or hold a size of 0, and neither would be right in the new file.
    const uint32_t boxSize = uint32_t(stsd->size + 8);
    track.sampleDescription[0] = uint8_t(boxSize >> 24);
    track.sampleDescription[1] = uint8_t(boxSize >> 16);
    track.sampleDescription[2] = uint8_t(boxSize >> 8);
    track.sampleDescription[3] = uint8_t(boxSize);
    track.sampleDescription[4] = 's';
    track.sampleDescription[5] = 't';
    track.sampleDescription[6] = 's';
    track.sampleDescription[7] = 'd';

    if (const auto mvex = find(data, size, fourcc("mvex"))) {
        if (const auto trex = find(mvex->payload, mvex->size, fourcc("trex"))) {
            Reader defaults(trex->payload, trex->size);
            defaults.skip(4 + 4 + 4); // version/flags, track, description index
            track.defaultDuration = defaults.u32();
            track.defaultSize = defaults.u32();
        }
    }
}

// Appends a fragment's packets to the table. Each value comes from the run, else from the tfhd,
// else from the movie's defaults. Boxes are handled in file order, so the tfhd has to come before
// the runs it governs. `data` is the payload of the moof, while fragmentStart is where the box
// itself begins in the file.
void readFragment(const uint8_t *data, size_t size, uint64_t fragmentStart, const Track &track,
                  Table &table) {
    for (const Child &traf : children(data, size)) {
        if (traf.type != fourcc("traf")) {
            continue;
        }
        uint64_t base = fragmentStart;
        uint32_t defaultDuration = track.defaultDuration;
        uint32_t defaultSize = track.defaultSize;
        std::optional<uint64_t> nextData;
        for (const Child &box : children(traf.payload, traf.size)) {
            if (box.type == fourcc("tfhd")) {
                Reader header(box.payload, box.size);
                const uint32_t flags = header.u32() & 0xFFFFFF;
                header.skip(4); // track
                if (flags & 0x1) {
                    base = header.u64();
                }
                if (flags & 0x2) {
                    // Unused fields must still be skipped: the optional ones are packed one after
                    // another, so an unread one would shift all that follow.
                    header.skip(4);
                }
                if (flags & 0x8) {
                    defaultDuration = header.u32();
                }
                if (flags & 0x10) {
                    defaultSize = header.u32();
                }
            } else if (box.type == fourcc("trun")) {
                Reader run(box.payload, box.size);
                const uint32_t flags = run.u32() & 0xFFFFFF;
                const uint32_t count = run.u32();
                // A run without an offset of its own continues where the previous run of this traf
                // ended; the first one starts at the base.
                uint64_t offset = nextData.value_or(base);
                if (flags & 0x1) {
                    // The offset is signed, hence the step through int32_t. With a moof at 5000
                    // and an offset of 608, the first packet lies at 5608.
                    offset = base + int64_t(int32_t(run.u32()));
                }
                if (flags & 0x4) {
                    run.skip(4);
                }
                Run stored{offset, 0, 0};
                for (uint32_t i = 0; i < count; ++i) {
                    const uint32_t duration = (flags & 0x100) ? run.u32() : defaultDuration;
                    const uint32_t sampleSize = (flags & 0x200) ? run.u32() : defaultSize;
                    if (flags & 0x400) {
                        run.skip(4);
                    }
                    if (flags & 0x800) {
                        run.skip(4);
                    }
                    table.add(sampleSize, duration);
                    ++stored.packets;
                    stored.bytes += sampleSize;
                }
                // Empty runs are left out, because movie() makes a chunk of every Run and uses 0
                // packets to mean that no chunk came before.
                if (stored.packets > 0) {
                    table.runs.push_back(stored);
                }
                nextData = offset + stored.bytes;
            }
        }
    }
}

// Drops the packets whose data lies past the end of the file (a fragment cut off by a crash).
void trimToFile(Table &table, uint64_t fileSize) {
    // What survives is a prefix of the packets: the walk ends at the first run with a missing
    // packet, even if a later run would fit.
    size_t keptPackets = 0;
    size_t keptRuns = 0;
    for (Run &run : table.runs) {
        if (run.offset >= fileSize) {
            break;
        }
        uint64_t end = run.offset;
        uint32_t fits = 0;
        // Take a run at 900 with three packets of 100 bytes in a file of 1150 bytes. The packets
        // end at 1000, 1100 and 1200, so two fit and the run shrinks to 200 bytes.
        while (fits < run.packets && end + table.sizes[keptPackets + fits] <= fileSize) {
            end += table.sizes[keptPackets + fits];
            ++fits;
        }
        const bool whole = fits == run.packets;
        keptPackets += fits;
        if (fits > 0) {
            run.packets = fits;
            run.bytes = end - run.offset;
            ++keptRuns;
        }
        if (!whole) {
            break;
        }
    }
    // Nothing was cut, so the totals and duration runs built by add() still hold.
    if (keptPackets == table.sizes.size()) {
        return;
    }
    table.runs.resize(keptRuns);
    table.sizes.resize(keptPackets);
    // Rebuild the duration runs for the packets kept.
    std::vector<std::pair<uint32_t, uint32_t>> durations;
    uint64_t total = 0;
    uint64_t bytes = 0;
    size_t left = keptPackets;
    for (const auto &[count, duration] : table.durations) {
        // Kept packets are used up run by run: 5 packets out of (3, 1024), (4, 512) leave (3,
        // 1024), (2, 512).
        const uint32_t take = uint32_t(std::min<size_t>(count, left));
        if (take == 0) {
            break;
        }
        durations.emplace_back(take, duration);
        total += uint64_t(take) * duration;
        left -= take;
    }
    for (uint16_t size : table.sizes) {
        bytes += size;
    }
    table.durations = std::move(durations);
    table.totalDuration = total;
    table.totalBytes = bytes;
}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForReading(const std::string &path) {
    File file(std::fopen(path.c_str(), "rbe"));
    if (!file) {
        failErrno(QStringLiteral("Couldn’t open the recording"));
    }
    return file;
}

uint64_t fileSizeOf(std::FILE *file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0) {
        failErrno(QStringLiteral("Couldn’t read the recording"));
    }
    return uint64_t(info.st_size);
}

// A short read counts as a failure too, so callers don't work on a half-filled buffer. The call
// moves the file position.
bool readAt(std::FILE *file, uint64_t offset, void *into, size_t bytes) {
    return ::fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fread(into, 1, bytes, file) == bytes;
}

// Walks the top-level boxes: the movie header and every fragment header; the
// audio data is skipped, not read.
struct Scan {
    bool hasMovie = false;
    bool hasFragments = false;
    Track track;
    Table table;
};

// A box that is cut off or can't be read ends the walk quietly, and what came before it still
// counts; a malformed movie or fragment header throws. With stopAtFirstFragment the walk returns
// at the first moof without collecting its packets, which is all isFragmented() needs.
Scan scan(std::FILE *file, uint64_t fileSize, bool stopAtFirstFragment) {
    Scan result;
    uint64_t at = 0;
    std::vector<uint8_t> box;
    while (at + 8 <= fileSize) {
        uint8_t header[16];
        if (!readAt(file, at, header, 8)) {
            break;
        }
        Reader reader(header, 8);
        uint64_t size = reader.u32();
        const uint32_t type = reader.u32();
        uint64_t headerSize = 8;
        if (size == 1) {
            if (!readAt(file, at + 8, header + 8, 8)) {
                break;
            }
            Reader large(header + 8, 8);
            size = large.u64();
            headerSize = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        if (size < headerSize || at + size > fileSize) {
            break; // cut off: nothing after it can be complete
        }
        if (type == fourcc("moov") || type == fourcc("moof")) {
            const uint64_t payload = size - headerSize;
            if (payload > headerBoxLimit) {
                fail(unreadable());
            }
            box.resize(size_t(payload));
            if (!readAt(file, at + headerSize, box.data(), box.size())) {
                break;
            }
            if (type == fourcc("moov")) {
                readMovie(box.data(), box.size(), result.track);
                result.hasMovie = true;
            } else {
                result.hasFragments = true;
                if (stopAtFirstFragment) {
                    return result;
                }
                // The packet defaults come from the movie box, so a fragment in front of it can't
                // be interpreted.
                if (!result.hasMovie) {
                    fail(unreadable());
                }
                readFragment(box.data(), box.size(), at, result.track, result.table);
            }
        }
        at += size;
    }
    return result;
}

// The parts of the index that grow with the recording (a size per packet,
// an offset per fragment) are not built in memory: they are holes in the
// buffer, filled in from the table while the index is written out.
enum class HoleKind { packetSizes, chunkOffsets };
struct Hole {
    size_t at = 0; // where in the buffer it goes
    // Bytes the hole takes in the written file; the buffer doesn't grow for it, so `at` doesn't
    // count earlier holes either.
    uint64_t length = 0;
    HoleKind kind = HoleKind::packetSizes;
};

// Builds boxes big-endian into one buffer, with holes.
class Writer {
public:
    struct Mark {
        size_t at = 0;
        // Hole bytes counted before the box was opened, so close() adds only those that lie inside
        // it.
        uint64_t holesBefore = 0;
    };

    void u8(uint8_t value) { m_bytes.push_back(value); }
    void u16(uint16_t value) {
        u8(uint8_t(value >> 8));
        u8(uint8_t(value));
    }
    void u32(uint32_t value) {
        u16(uint16_t(value >> 16));
        u16(uint16_t(value));
    }
    void u64(uint64_t value) {
        u32(uint32_t(value >> 32));
        u32(uint32_t(value));
    }
    void type(const char (&code)[5]) { u32(fourcc(code)); }
    void zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void bytes(const std::vector<uint8_t> &data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
    void matrix() {
        for (uint32_t value : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) {
            u32(value);
        }
    }
    // Writes a size of 0 as a placeholder. The caller passes the mark to close() once the whole
    // content, inner boxes included, has been added.
    Mark open(const char (&code)[5]) {
        const Mark start{m_bytes.size(), m_holeBytes};
        u32(0);
        type(code);
        return start;
    }
    Mark openFull(const char (&code)[5], uint8_t version, uint32_t flags) {
        const Mark start = open(code);
        u32((uint32_t(version) << 24) | flags);
        return start;
    }
    void close(Mark start) {
        // Counts the buffered bytes and the holes inside the box: an stsz with 20 buffered bytes
        // and 1000 packets gets a size of 4020.
        const uint32_t size = uint32_t(m_bytes.size() - start.at + (m_holeBytes - start.holesBefore));
        for (int i = 0; i < 4; ++i) {
            m_bytes[start.at + i] = uint8_t(size >> (24 - 8 * i));
        }
    }
    void hole(HoleKind kind, uint64_t length) {
        m_holes.push_back(Hole{m_bytes.size(), length, kind});
        m_holeBytes += length;
    }
    const std::vector<uint8_t> &data() const { return m_bytes; }
    std::vector<uint8_t> &data() { return m_bytes; }
    const std::vector<Hole> &holes() const { return m_holes; }
    // Length in the file, holes included, unlike data().size(). Positions in the new file must be
    // computed from this one.
    uint64_t size() const { return m_bytes.size() + m_holeBytes; }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<Hole> m_holes;
    uint64_t m_holeBytes = 0;
};

// Always 32 bytes: 8 of header, 8 for the main brand and its version, 16 for the four compatible
// brands.
std::vector<uint8_t> fileType() {
    Writer out;
    const auto ftyp = out.open("ftyp");
    out.type("M4A ");
    out.u32(0x200);
    out.type("M4A ");
    out.type("isom");
    out.type("iso2");
    out.type("mp42");
    out.close(ftyp);
    return out.data();
}

// The index for `table` with its audio data starting at `dataStart`.
Writer movie(const Track &track, const Table &table, int64_t delay, bool wideOffsets) {
    const uint64_t mediaDuration = table.totalDuration;
    // The delay is hidden, not removed: the media keeps its full duration and the edit list starts
    // playback `skipped` ticks in. Of 481024 ticks with a delay of 1024, 480000 are shown. A
    // negative delay counts as 0, and one longer than the media hides all of it.
    const uint64_t skipped = std::min<uint64_t>(uint64_t(std::max<int64_t>(delay, 0)), mediaDuration);
    const uint64_t shown = mediaDuration - skipped;
    // A duration beyond 32 bits switches the time fields to 64 bits. Readers derive the field
    // width from the box version, so both have to come from this one flag.
    const bool wide = mediaDuration > std::numeric_limits<uint32_t>::max();
    const uint8_t version = wide ? 1 : 0;
    const auto time = [&](Writer &out, uint64_t value) {
        if (wide) {
            out.u64(value);
        } else {
            out.u32(uint32_t(value));
        }
    };

    Writer out;
    const auto moov = out.open("moov");
    const auto mvhd = out.openFull("mvhd", version, 0);
    time(out, 0); // created
    time(out, 0); // modified
    // The movie takes the track's timescale, so durations need no conversion between the movie,
    // track and media headers.
    out.u32(track.timescale);
    time(out, shown);
    out.u32(0x00010000); // rate 1.0
    out.u16(0x0100);     // volume 1.0
    out.zeros(10);
    out.matrix();
    out.zeros(24);
    out.u32(2); // next track
    out.close(mvhd);

    const auto trak = out.open("trak");
    const auto tkhd = out.openFull("tkhd", version, 0x3); // enabled, in movie
    time(out, 0);
    time(out, 0);
    out.u32(1); // track
    out.u32(0);
    time(out, shown);
    out.zeros(8);
    out.u16(0);      // layer
    out.u16(1);      // alternate group
    out.u16(0x0100); // volume
    out.u16(0);
    out.matrix();
    out.u32(0); // width
    out.u32(0); // height
    out.close(tkhd);

    const auto edts = out.open("edts");
    const auto elst = out.openFull("elst", version, 0);
    out.u32(1);
    time(out, shown);
    if (wide) {
        out.u64(skipped);
    } else {
        out.u32(uint32_t(skipped));
    }
    out.u32(0x00010000); // rate 1.0
    out.close(elst);
    out.close(edts);

    const auto mdia = out.open("mdia");
    const auto mdhd = out.openFull("mdhd", version, 0);
    time(out, 0);
    time(out, 0);
    out.u32(track.timescale);
    time(out, mediaDuration);
    out.u16(0x55C4); // "und"
    out.u16(0);
    out.close(mdhd);
    const auto hdlr = out.openFull("hdlr", 0, 0);
    out.u32(0);
    out.type("soun");
    out.zeros(12);
    for (char c : std::string("SoundHandler")) {
        out.u8(uint8_t(c));
    }
    out.u8(0);
    out.close(hdlr);

    const auto minf = out.open("minf");
    const auto smhd = out.openFull("smhd", 0, 0);
    out.u32(0);
    out.close(smhd);
    const auto dinf = out.open("dinf");
    const auto dref = out.openFull("dref", 0, 0);
    out.u32(1);
    const auto url = out.openFull("url ", 0, 1); // data in this file
    out.close(url);
    out.close(dref);
    out.close(dinf);

    const auto stbl = out.open("stbl");
    out.bytes(track.sampleDescription);

    const auto stts = out.openFull("stts", 0, 0);
    out.u32(uint32_t(table.durations.size()));
    for (const auto &[count, duration] : table.durations) {
        out.u32(count);
        out.u32(duration);
    }
    out.close(stts);

    // One chunk per fragment; an entry whenever the packets per chunk change.
    const auto stsc = out.openFull("stsc", 0, 0);
    // The number of entries is known only after the loop, so its place is remembered and filled in
    // at the end. The position stays valid because later writes only append.
    const size_t countAt = out.data().size();
    out.u32(0);
    uint32_t entries = 0;
    uint32_t previous = 0;
    for (size_t i = 0; i < table.runs.size(); ++i) {
        // Runs of 47, 47 and 12 packets give two entries, (1, 47) and (3, 12), as chunk numbers
        // start at 1. No run is empty, so the first one differs from 0 and gets its entry.
        if (table.runs[i].packets != previous) {
            previous = table.runs[i].packets;
            out.u32(uint32_t(i + 1));
            out.u32(previous);
            out.u32(1);
            ++entries;
        }
    }
    out.close(stsc);

    const auto stsz = out.openFull("stsz", 0, 0);
    out.u32(0); // sizes differ
    out.u32(uint32_t(table.sizes.size()));
    // The file needs 4 bytes per size although the table keeps 2. The length must match what
    // writeMovie() puts into this hole, or the sizes of all enclosing boxes would be wrong.
    out.hole(HoleKind::packetSizes, 4 * uint64_t(table.sizes.size()));
    out.close(stsz);

    // The length of this box depends on the number of runs and the width, not on the offsets
    // themselves. That lets rewriteInPlace() measure the index before it knows where the data
    // starts.
    const auto stco = wideOffsets ? out.openFull("co64", 0, 0) : out.openFull("stco", 0, 0);
    out.u32(uint32_t(table.runs.size()));
    out.hole(HoleKind::chunkOffsets, (wideOffsets ? 8 : 4) * uint64_t(table.runs.size()));
    out.close(stco);
    out.close(stbl);
    out.close(minf);
    out.close(mdia);
    out.close(trak);
    out.close(moov);

    for (int i = 0; i < 4; ++i) {
        out.data()[countAt + i] = uint8_t(entries >> (24 - 8 * i));
    }
    return out;
}

// write() may take only part of the data or be interrupted by a signal, so this loops until
// nothing is left. An empty range writes nothing, which spares callers a check.
void writeAll(int fd, const uint8_t *data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failErrno(QStringLiteral("Couldn’t write the recording"));
        }
        data += written;
        size -= size_t(written);
    }
}

// Writes the index, filling its holes from the table as it goes.
void writeMovie(int fd, const Writer &movie, const Table &table, uint64_t dataStart, bool wideOffsets) {
    std::vector<uint8_t> buffer;
    buffer.reserve(64 * 1024);
    // Flushes once fewer than 8 bytes are free, so the next value, at most 8 bytes long, fits
    // without the buffer growing.
    const auto put = [&](uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            buffer.push_back(uint8_t(value >> (8 * i)));
        }
        if (buffer.size() + 8 > buffer.capacity()) {
            writeAll(fd, buffer.data(), buffer.size());
            buffer.clear();
        }
    };
    const std::vector<uint8_t> &bytes = movie.data();
    size_t written = 0;
    // Alternates between the buffered bytes up to a hole and the values of that hole. This needs
    // the holes in ascending order, which Writer gives by appending them as it goes.
    for (const Hole &hole : movie.holes()) {
        writeAll(fd, bytes.data() + written, hole.at - written);
        written = hole.at;
        if (hole.kind == HoleKind::packetSizes) {
            for (uint16_t size : table.sizes) {
                put(size, 4);
            }
        } else {
            // The new file stores the runs back to back, so each offset is the data start plus all
            // runs before it: a start of 1000 with runs of 300 and 200 bytes gives 1000 and 1300.
            // rewriteInPlace() has to copy the runs in this same order.
            uint64_t offset = dataStart;
            for (const Run &run : table.runs) {
                put(offset, wideOffsets ? 8 : 4);
                offset += run.bytes;
            }
        }
        // Written out before the next stretch of the index, or these values would land behind it.
        writeAll(fd, buffer.data(), buffer.size());
        buffer.clear();
    }
    writeAll(fd, bytes.data() + written, bytes.size() - written);
}

// One top-level box as the file holds it; the last one may be cut off.
struct TopBox {
    uint64_t at = 0;
    uint64_t size = 0; // as its header says
    uint64_t headerSize = 8;
    uint32_t type = 0;
    bool whole = false;
};

// The top-level boxes in order, up to and with the first one cut off.
std::vector<TopBox> topBoxes(std::FILE *file, uint64_t fileSize) {
    std::vector<TopBox> boxes;
    uint64_t at = 0;
    while (at + 8 <= fileSize) {
        uint8_t header[16];
        if (!readAt(file, at, header, 8)) {
            // Unlike in scan(), a failed read throws. trimInPlace() cuts the file by this list,
            // and a read error taken for the end of the file would cost intact audio.
            failErrno(QStringLiteral("Couldn’t read the recording"));
        }
        Reader reader(header, 8);
        TopBox box;
        box.at = at;
        box.size = reader.u32();
        box.type = reader.u32();
        if (box.size == 1) {
            // The file ends inside the 64-bit size, so the box is listed as not whole and its real
            // size stays unknown.
            if (at + 16 > fileSize) {
                boxes.push_back(box);
                break;
            }
            if (!readAt(file, at + 8, header + 8, 8)) {
                failErrno(QStringLiteral("Couldn’t read the recording"));
            }
            Reader large(header + 8, 8);
            box.size = large.u64();
            box.headerSize = 16;
        } else if (box.size == 0) {
            box.size = fileSize - at;
        }
        box.whole = box.size >= box.headerSize && at + box.size <= fileSize;
        boxes.push_back(box);
        if (!box.whole) {
            break;
        }
        at += box.size;
    }
    // If the last box listed is itself cut off, `at` still points to its start and the tail is
    // already covered.
    if (at < fileSize && (boxes.empty() || boxes.back().whole)) {
        // Fewer bytes than a box header: a cut-off header.
        TopBox rest;
        rest.at = at;
        boxes.push_back(rest);
    }
    return boxes;
}

std::vector<uint8_t> payloadOf(std::FILE *file, const TopBox &box) {
    // Only for boxes marked whole: in others the size may be smaller than the header, and the
    // subtraction would wrap.
    const uint64_t payload = box.size - box.headerSize;
    if (payload > headerBoxLimit) {
        fail(unreadable());
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(payload));
    if (!readAt(file, box.at + box.headerSize, bytes.data(), bytes.size())) {
        failErrno(QStringLiteral("Couldn’t read the recording"));
    }
    return bytes;
}

// The packets a plain file's index lists ("stsz").
uint32_t indexedPackets(const uint8_t *movie, size_t size) {
    // A level missing anywhere on the way gives 0 packets, where readMovie() would throw.
    const auto trak = find(movie, size, fourcc("trak"));
    const auto mdia = trak ? find(trak->payload, trak->size, fourcc("mdia")) : std::nullopt;
    const auto minf = mdia ? find(mdia->payload, mdia->size, fourcc("minf")) : std::nullopt;
    const auto stbl = minf ? find(minf->payload, minf->size, fourcc("stbl")) : std::nullopt;
    const auto stsz = stbl ? find(stbl->payload, stbl->size, fourcc("stsz")) : std::nullopt;
    if (!stsz) {
        return 0;
    }
    Reader sizes(stsz->payload, stsz->size);
    sizes.skip(4 + 4); // version/flags, common size
    return sizes.u32();
}

// pwrite() leaves the descriptor's position alone, which matters because trimInPlace() reads
// through a duplicate that shares it. A partial write counts as a failure.
void writeAt(int fd, uint64_t offset, const std::vector<uint8_t> &bytes) {
    if (::pwrite(fd, bytes.data(), bytes.size(), off_t(offset)) != ssize_t(bytes.size())) {
        failErrno(QStringLiteral("Couldn’t complete the recording"));
    }
}

// The most significant byte comes first: bigEndian(300, 4) gives 0, 0, 1, 44.
std::vector<uint8_t> bigEndian(uint64_t value, int bytes) {
    std::vector<uint8_t> out;
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
    return out;
}

} // namespace

// In a fragmented file, one packet that lies fully inside the file is enough. A plain file needs
// data in its mdat and an index that lists packets. A file that can't be opened throws, while one
// that can't be parsed gives false.
bool Mp4AudioRewriter::holdsPacket(const std::string &path) {
    File file(std::fopen(path.c_str(), "rbe"));
    if (!file) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("Couldn’t open the recording: ") +
                                                         QString::fromLocal8Bit(std::strerror(errno)));
    }
    const uint64_t fileSize = fileSizeOf(file.get());
    try {
        const std::vector<TopBox> boxes = topBoxes(file.get(), fileSize);
        Track track;
        bool hasMovie = false;
        bool hasData = false;
        uint32_t indexed = 0;
        for (const TopBox &box : boxes) {
            if (!box.whole) {
                break;
            }
            if (box.type == fourcc("moov")) {
                const std::vector<uint8_t> movie = payloadOf(file.get(), box);
                readMovie(movie.data(), movie.size(), track);
                indexed = indexedPackets(movie.data(), movie.size());
                hasMovie = true;
            } else if (box.type == fourcc("mdat")) {
                hasData = box.size > box.headerSize;
            } else if (box.type == fourcc("moof") && hasMovie) {
                const std::vector<uint8_t> fragment = payloadOf(file.get(), box);
                Table table;
                readFragment(fragment.data(), fragment.size(), box.at, track, table);
                trimToFile(table, fileSize);
                if (!table.sizes.empty()) {
                    return true;
                }
            }
        }
        return hasMovie && hasData && indexed > 0;
    } catch (const AudioError &) {
        return false; // not an audio file this app can read
    }
}

// Leaves the file fragmented. Whole fragments stay untouched; in a cut last one the packet count
// and data size are lowered to what is complete and the rest is truncated. If that can't be done,
// the fragment goes entirely. The result gets only its packet count filled in.
Mp4AudioRewriter::Result Mp4AudioRewriter::trimInPlace(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        failErrno(QStringLiteral("Couldn’t complete the recording"));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // fclose() closes the descriptor it was given, so stdio gets a duplicate; `fd` stays open for
    // the patches and belongs to `closer`.
    File file(::fdopen(::dup(fd), "rb"));
    if (!file) {
        failErrno(QStringLiteral("Couldn’t complete the recording"));
    }
    const uint64_t fileSize = fileSizeOf(file.get());
    const std::vector<TopBox> boxes = topBoxes(file.get(), fileSize);

    Track track;
    int64_t kept = 0;
    // Where the file will be cut; left at fileSize, nothing is dropped.
    uint64_t end = fileSize;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TopBox &box = boxes[i];
        if (box.whole && box.type == fourcc("moov")) {
            const std::vector<uint8_t> movie = payloadOf(file.get(), box);
            readMovie(movie.data(), movie.size(), track);
            continue;
        }
        if (!box.whole || box.type != fourcc("moof")) {
            if (!box.whole) {
                end = box.at; // a cut-off box that is not a fragment's audio
            }
            continue;
        }
        // A fragment: its audio follows in the next box.
        const std::vector<uint8_t> fragment = payloadOf(file.get(), box);
        Table table;
        readFragment(fragment.data(), fragment.size(), box.at, track, table);
        // Only a data box directly behind the moof counts as its audio. When that box is whole,
        // all listed packets are counted and nothing needs patching.
        const bool dataFollows = i + 1 < boxes.size() && boxes[i + 1].type == fourcc("mdat");
        const bool dataWhole = dataFollows && boxes[i + 1].whole;
        if (dataWhole) {
            kept += int64_t(table.sizes.size());
            continue;
        }
        // The last fragment, cut: keep its whole packets when its one run of
        // audio starts in the data box that follows.
        Table fitting = table;
        trimToFile(fitting, fileSize);
        // The fragment is parsed a second time to find where its trun lies, which readFragment()
        // doesn't report.
        const std::vector<Child> trafs = children(fragment.data(), fragment.size());
        std::optional<Child> trun;
        int truns = 0;
        for (const Child &traf : trafs) {
            if (traf.type != fourcc("traf")) {
                continue;
            }
            for (const Child &child : children(traf.payload, traf.size)) {
                if (child.type == fourcc("trun")) {
                    trun = child;
                    ++truns;
                }
            }
        }
        const TopBox *data = dataFollows ? &boxes[i + 1] : nullptr;
        // One lowered count and one lowered size describe the cut correctly only for a single run
        // that lies in the following box and has at least one complete packet. Otherwise the file
        // is cut in front of the moof.
        const bool patchable = data && truns == 1 && fitting.runs.size() == 1 && !fitting.sizes.empty() &&
                               fitting.runs.front().offset >= data->at + data->headerSize;
        if (!patchable) {
            end = box.at;
            break;
        }
        // The count stands 4 bytes into the trun's payload. For a moof at 5000 with a header of 8
        // bytes and a trun payload 60 bytes into its own, that is 5072.
        const uint64_t countAt = box.at + box.headerSize + uint64_t(trun->payload - fragment.data()) + 4;
        const uint64_t dataEnd = fitting.runs.front().offset + fitting.runs.front().bytes;
        // Entries beyond the new count stay in the trun without harm, because reading stops at the
        // count.
        writeAt(fd, countAt, bigEndian(fitting.sizes.size(), 4));
        // The size stands 8 bytes into a 16-byte header but at the very start of a short one. For
        // data at 6000 whose last kept packet ends at 6808 it becomes 808.
        if (data->headerSize == 16) {
            writeAt(fd, data->at + 8, bigEndian(dataEnd - data->at, 8));
        } else {
            writeAt(fd, data->at, bigEndian(dataEnd - data->at, 4));
        }
        kept += int64_t(fitting.sizes.size());
        end = dataEnd;
        break;
    }
    if (end < fileSize) {
        if (::ftruncate(fd, off_t(end)) != 0 || ::fsync(fd) != 0) {
            failErrno(QStringLiteral("Couldn’t complete the recording"));
        }
    }
    Result result;
    result.packets = kept;
    return result;
}

// Tries the full rewrite first. When that fails, the recording is at least trimmed so that it ends
// on complete data, and the caller still gets the exception.
Mp4AudioRewriter::Result Mp4AudioRewriter::completeInPlace(const std::string &path, int64_t encoderDelay) {
    try {
        return rewriteInPlace(path, encoderDelay);
    } catch (const AudioError &) {
        try {
            trimInPlace(path);
        } catch (const AudioError &) {
            // The rewrite's failure is the one that tells why.
        }
        // The inner handler is done by now, so this rethrows the rewrite's exception and not one
        // from trimInPlace().
        throw;
    }
}

// Failures, a file that can't be opened among them, count as not fragmented.
bool Mp4AudioRewriter::isFragmented(const std::string &path) {
    File file(std::fopen(path.c_str(), "rbe"));
    if (!file) {
        return false;
    }
    try {
        return scan(file.get(), fileSizeOf(file.get()), true).hasFragments;
    } catch (const AudioError &) {
        return false;
    }
}

// Writes the finished file next to the source and renames it over the source as the last step.
// Until then the source is only read, so an earlier failure leaves it as it was for trimInPlace().
Mp4AudioRewriter::Result Mp4AudioRewriter::rewriteInPlace(const std::string &path, int64_t encoderDelay) {
    File input = openForReading(path);
    const uint64_t inputSize = fileSizeOf(input.get());
    Scan found = scan(input.get(), inputSize, false);
    if (!found.hasMovie || !found.hasFragments) {
        fail(unreadable());
    }
    // Must come before the index is built, or the index would list packets whose bytes the copy
    // loop can't find.
    trimToFile(found.table, inputSize);
    if (found.table.sizes.empty()) {
        fail(QStringLiteral("The recording holds no audio."));
    }

    const std::vector<uint8_t> ftyp = fileType();
    const uint64_t dataBytes = found.table.totalBytes;
    // The size counts the header as well. Above 4294967295 bytes the mdat needs the 16-byte header
    // with a 64-bit size.
    const bool wideData = dataBytes + 8 > std::numeric_limits<uint32_t>::max();
    const uint64_t mdatHeader = wideData ? 16 : 8;
    // Measures the index with 4-byte offsets and adds 4 bytes per run, which gives the file size
    // with 8-byte ones. Deciding by this upper bound avoids a circle, as the width of the offsets
    // itself moves the start of the data.
    const bool wideOffsets = ftyp.size() + movie(found.track, found.table, encoderDelay, false).size() +
                                 4 * found.table.runs.size() + mdatHeader + dataBytes >
                             std::numeric_limits<uint32_t>::max();
    const Writer moov = movie(found.track, found.table, encoderDelay, wideOffsets);
    const uint64_t dataStart = ftyp.size() + moov.size() + mdatHeader;

    // In the same directory and so on the same file system, which rename() needs. A leftover from
    // an earlier attempt has to go first, because O_EXCL refuses an existing file.
    const std::string partial = path + ".partial";
    ::unlink(partial.c_str());
    // The new file takes the recording's place with this mode, so afterwards only its owner can
    // read or write it.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        failErrno(QStringLiteral("Couldn’t complete the recording"));
    }
    try {
        writeAll(fd, ftyp.data(), ftyp.size());
        writeMovie(fd, moov, found.table, dataStart, wideOffsets);
        Writer mdat;
        if (wideData) {
            mdat.u32(1);
            mdat.type("mdat");
            mdat.u64(dataBytes + 16);
        } else {
            mdat.u32(uint32_t(dataBytes + 8));
            mdat.type("mdat");
        }
        writeAll(fd, mdat.data().data(), mdat.data().size());

        // The data of the fragments, in file order: one sequential read.
        std::vector<uint8_t> buffer(256 * 1024);
        for (const Run &run : found.table.runs) {
            if (::fseeko(input.get(), off_t(run.offset), SEEK_SET) != 0) {
                failErrno(QStringLiteral("Couldn’t read the recording"));
            }
            uint64_t left = run.bytes;
            while (left > 0) {
                const size_t piece = size_t(std::min<uint64_t>(left, buffer.size()));
                if (std::fread(buffer.data(), 1, piece, input.get()) != piece) {
                    fail(QStringLiteral("Couldn’t read the recording: it ended early."));
                }
                writeAll(fd, buffer.data(), piece);
                left -= piece;
            }
        }
        // The data has to be on disk before the rename; otherwise a power loss could leave the
        // recording's name on an incomplete file.
        if (::fsync(fd) != 0) {
            failErrno(QStringLiteral("Couldn’t complete the recording"));
        }
        if (::close(fd) != 0) {
            ::unlink(partial.c_str());
            failErrno(QStringLiteral("Couldn’t complete the recording"));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(partial.c_str());
        throw;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        // unlink() may change errno, and the message should tell why the rename failed.
        const int error = errno;
        ::unlink(partial.c_str());
        errno = error;
        failErrno(QStringLiteral("Couldn’t complete the recording"));
    }
    Result result;
    result.packets = int64_t(found.table.sizes.size());
    const uint64_t delay = uint64_t(std::max<int64_t>(encoderDelay, 0));
    // Clamped as in movie(), so the reported length agrees with the edit list: 481024 ticks less a
    // delay of 1024, at 48000 per second, are 10 seconds.
    const uint64_t shown = found.table.totalDuration > delay ? found.table.totalDuration - delay : 0;
    result.seconds = double(shown) / found.track.timescale;
    return result;
}
