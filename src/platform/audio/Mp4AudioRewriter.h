#pragma once

#include <cstdint>
#include <string>

// Turns a fragmented MPEG-4 audio file (one track, as AacFileWriter writes
// while recording) into a plain one with the index in front, without
// re-encoding and in bounded memory.
//
// It reads the small fragment headers first (skipping the audio data) to
// build a compact table: two bytes per packet, the packet durations run-length
// coded and one entry per fragment. From that table it writes the complete
// index, then copies the audio data in one sequential pass. A file cut off by
// a crash is taken up to its last complete packet.
class Mp4AudioRewriter {
public:
    // What one rewrite produced.
    struct Result {
        int64_t packets = 0;
        double seconds = 0; // playable length
    };

    // Whether `path` is a fragmented MPEG-4 file (holds a movie fragment).
    // False for a plain file or one that can't be read.
    static bool isFragmented(const std::string &path);

    // Rewrites the fragmented file `path` in place: the plain file is written
    // next to it (".partial", mode 0600), synced, then renamed over it. The
    // edit list skips `encoderDelay` priming samples. Throws AudioError
    // (fileWrite) and leaves `path` untouched when anything fails or the file
    // holds no packet.
    static Result rewriteInPlace(const std::string &path, int64_t encoderDelay);

    // Makes a fragmented file that was cut off (a crash, a full disk) end at
    // its last whole packet, in place and without needing any free space: a
    // fragment whose audio is cut keeps the packets that are whole, a cut
    // header goes. Answers how many packets stay (packets only); a file that
    // ends whole is left as it is. Throws AudioError (fileWrite) when the file cannot be read or changed.
    static Result trimInPlace(const std::string &path);

    // rewriteInPlace(), and when that fails (a full disk, say) trimInPlace()
    // before the rewrite's failure is thrown: either way the file holds whole
    // packets only.
    static Result completeInPlace(const std::string &path, int64_t encoderDelay);

    // Whether the file holds at least one whole audio packet, fragmented or
    // plain. False for a file that is not an MPEG-4 audio file or holds only
    // its header. Throws AudioError (fileOpen) when it cannot be read at all.
    static bool holdsPacket(const std::string &path);
};
