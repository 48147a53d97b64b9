#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Builds rich text with attachments flattened into one byte string, as the
// backend stores it: "rtfd", 0, a directory of file entries.
namespace RichTextSamples {

inline void word(QByteArray &out, quint32 value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((value >> shift) & 0xff));
    }
}

inline QByteArray fileEntry(const QByteArray &contents, bool padded = false) {
    QByteArray entry;
    word(entry, 1);
    if (padded) {
        word(entry, 0x80000000u);
        word(entry, quint32(contents.size()));
        word(entry, 3);
        entry.append(QByteArray(3, '\0'));
    } else {
        word(entry, quint32(contents.size()));
    }
    return entry + contents;
}

// `files` are (name, contents) pairs of the top directory.
inline QByteArray flatPackage(const QList<QPair<QByteArray, QByteArray>> &files, bool padded = false) {
    QByteArray out("rtfd");
    word(out, 0);
    word(out, 3);
    word(out, quint32(files.size()));
    QList<QByteArray> entries;
    for (const auto &[name, contents] : files) {
        word(out, quint32(name.size()));
        out.append(name);
        entries.append(fileEntry(contents, padded));
    }
    for (const auto &entry : entries) {
        word(out, quint32(entry.size()));
    }
    for (const auto &entry : entries) {
        out.append(entry);
    }
    return out;
}

// A document with one picture, the way a rich-text editor saves it.
inline QByteArray packageWithPicture(const QByteArray &rtf) {
    return flatPackage({{"TXT.rtf", rtf},
                        {"Pasted Graphic.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)},
                        {".", QByteArray(24, '\0')}});
}

} // namespace RichTextSamples
