#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <optional>

// The app's symbol names ("waveform", "doc.text", "star.fill", …) drawn from the
// icon font through one name → glyph table. An unknown name shows a neutral
// glyph (an empty square) and is logged once per name.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    static constexpr char32_t neutralCodePoint = 0xe3c6; // crop_square

    explicit Symbols(QObject *parent = nullptr);
    static Symbols *create(QQmlEngine *, QJSEngine *);

    // The glyph of `name`, or the neutral glyph.
    Q_INVOKABLE QString glyph(const QString &name) const;
    QString fontFamily() const;

    static QString glyphFor(const QString &name);
    static std::optional<char32_t> codePoint(const QString &name);
    static QStringList names();
};
