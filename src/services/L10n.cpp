/*
 * Holds the English table and the table in use for the whole process, and answers text lookups and
 * printf-style formatting from them. A lookup copies the shared pointer to the current bundle
 * under the lock and searches it afterwards, so a language switch cannot free a table that is
 * still being read. The English table is loaded on first need or ahead of time on a worker, and
 * other languages are chained to it as their fallback. formatText() is independent of this state
 * and works only on the pattern and arguments it is given.
 */
#include "services/L10n.h"

#include <future>
#include <mutex>

namespace {

// The process-wide localisation state; every field is read and written under `lock`.
struct LocalizationState {
    std::mutex lock;
    QString directory = L10n::kResourceDirectory;
    std::shared_ptr<const LocalizationBundle> mainBundle;
    // The main table while it is read on a worker (readInBackground()).
    std::future<std::shared_ptr<const LocalizationBundle>> readingMainBundle;
    // What lookups read: the English bundle itself or one that falls back to it. Null until
    // ensureLoaded(), applyLocalization() or useTableDirectory() sets it.
    std::shared_ptr<const LocalizationBundle> bundle;
    QString languageCode = QStringLiteral("en");
};

// Built on the first call; C++ makes that initialisation safe when several threads arrive at once.
LocalizationState &state() {
    static LocalizationState instance;
    return instance;
}

// The result is not null: when the table cannot be loaded, an empty bundle stands in, so callers
// may dereference it and lookups end at the default text or the key.
std::shared_ptr<const LocalizationBundle> loadMainBundle(const QString &directory) {
    auto bundle = LocalizationBundle::load(directory, QStringLiteral("en"));
    if (!bundle) {
        bundle = std::make_shared<const LocalizationBundle>(QStringLiteral("en"), QHash<QString, QString>{});
    }
    return bundle;
}

// Call with the lock held.
void ensureLoaded(LocalizationState &s) {
    if (!s.mainBundle) {
        // get() blocks until the worker is done and leaves the future invalid, so its result is
        // taken once. Other threads that need the state wait on the lock meanwhile.
        s.mainBundle = s.readingMainBundle.valid() ? s.readingMainBundle.get() : loadMainBundle(s.directory);
    }
    if (!s.bundle) {
        s.bundle = s.mainBundle;
    }
}

// Left alignment wins over zero padding, and zeros go behind a sign: "-5" at width 4 becomes
// "-005", not "00-5". A piece that already fills the width is returned whole, never cut.
QString pad(QString piece, int width, bool leftAlign, bool zeroPad) {
    if (piece.size() >= width) {
        return piece;
    }
    const qsizetype missing = width - piece.size();
    if (leftAlign) {
        return piece + QString(missing, QLatin1Char(' '));
    }
    if (zeroPad) {
        const bool signed_ = piece.startsWith(QLatin1Char('-')) || piece.startsWith(QLatin1Char('+'));
        piece.insert(signed_ ? 1 : 0, QString(missing, QLatin1Char('0')));
        return piece;
    }
    return QString(missing, QLatin1Char(' ')) + piece;
}

} // namespace

namespace L10n {

std::shared_ptr<const LocalizationBundle> currentBundle() {
    auto &s = state();
    std::lock_guard guard(s.lock);
    ensureLoaded(s);
    return s.bundle;
}

QString currentLanguageCode() {
    auto &s = state();
    std::lock_guard guard(s.lock);
    return s.languageCode;
}

QString text(const QString &key) {
    return text(key, QString());
}

QString text(const char *key, const char *englishDefault) {
    return text(QString::fromLatin1(key), QString::fromUtf8(englishDefault));
}

QString text(const QString &key, const QString &englishDefault) {
    const auto bundle = currentBundle(); // the lock is released before the lookup
    if (auto found = bundle->lookup(key)) {
        return *found;
    }
    // A null default, as passed by text(key), counts as empty too and so yields the key.
    return englishDefault.isEmpty() ? key : englishDefault;
}

QLocale displayLocale() {
    QString name = currentLanguageCode();
    const QLocale chosen(name.replace(QLatin1Char('-'), QLatin1Char('_')));
    const QLocale system = QLocale::system();
    // Only the language is compared, not the region: with "pt-BR" chosen, a pt_PT system locale is
    // kept.
    return system.language() == chosen.language() ? system : chosen;
}

QString quizCorrectOutOf(int correct, int total) {
    return format(QStringLiteral("quiz.correctOutOf"), correct, total);
}

// Works in two locked steps with the file read between them, so other threads keep reading the old
// bundle while the new one loads.
void applyLocalization(Language language) {
    auto &s = state();
    QString directory;
    std::shared_ptr<const LocalizationBundle> mainBundle;
    {
        std::lock_guard guard(s.lock);
        ensureLoaded(s);
        directory = s.directory;
        mainBundle = s.mainBundle;
    }
    const QString code = languageCode(language);
    std::shared_ptr<const LocalizationBundle> bundle = mainBundle;
    if (language != Language::English) {
        // If the language's own table cannot be loaded, `bundle` stays the English one, yet the
        // code set below is still that of the chosen language.
        if (auto own = LocalizationBundle::load(directory, code, mainBundle)) {
            bundle = std::move(own);
        }
    }
    // Bundle and code change under one lock, so no thread can see the new one of them beside the
    // old other.
    std::lock_guard guard(s.lock);
    s.bundle = std::move(bundle);
    s.languageCode = code;
}

void readInBackground() {
    auto &s = state();
    std::lock_guard guard(s.lock);
    // Starts at most one read: nothing is left to do once the table is loaded or a worker has it
    // in hand.
    if (s.mainBundle || s.readingMainBundle.valid()) {
        return;
    }
    // std::async copies the directory for the worker, which must never take the state's lock:
    // ensureLoaded() and useTableDirectory() wait for it while holding that lock, and would
    // deadlock.
    s.readingMainBundle = std::async(std::launch::async, &loadMainBundle, s.directory);
}

void useTableDirectory(const QString &directory) {
    auto &s = state();
    {
        // A table still being read is of the directory before.
        std::lock_guard guard(s.lock);
        if (s.readingMainBundle.valid()) {
            s.readingMainBundle.wait();
            // An invalid future keeps ensureLoaded() from picking up this result later.
            s.readingMainBundle = {};
        }
    }
    const QString chosen = directory.isEmpty() ? kResourceDirectory : directory;
    auto mainBundle = loadMainBundle(chosen);
    std::lock_guard guard(s.lock);
    s.directory = chosen;
    s.mainBundle = mainBundle;
    s.bundle = std::move(mainBundle);
    s.languageCode = QStringLiteral("en");
}

// Walks the pattern once. `i` marks the start of a conversion while `j` moves over its optional
// parts up to the conversion letter. For "%05.1f" and 3.14159 that gives zero padding, width 5 and
// precision 1, so the piece "3.1" is written as "003.1".
QString formatText(const QString &pattern, const QVariantList &arguments) {
    static const QString flagChars = QStringLiteral("-0+ #");
    static const QString lengthChars = QStringLiteral("hlqLzjt");
    static const QString conversions = QStringLiteral("@dDiuUxXfFeEgGsSc");
    QString out;
    out.reserve(pattern.size());
    qsizetype nextArgument = 0;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (j < n && pattern.at(j) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            i = j + 1;
            continue;
        }
        // Optional "<n>$" position.
        qsizetype position = -1;
        // `k` looks ahead because digits are a position only when "$" follows. "%2$@" gives
        // position 1, counted from zero; for "%05d" `j` stays put and the same digits are read
        // again as the flag "0" and width 5.
        qsizetype k = j;
        qsizetype number = 0;
        while (k < n && pattern.at(k).isDigit()) {
            number = number * 10 + pattern.at(k).digitValue();
            ++k;
        }
        if (k > j && k < n && pattern.at(k) == QLatin1Char('$') && number > 0) {
            position = number - 1;
            j = k + 1;
        }
        bool leftAlign = false;
        bool zeroPad = false;
        bool plusSign = false;
        while (j < n && flagChars.contains(pattern.at(j))) {
            leftAlign |= pattern.at(j) == QLatin1Char('-');
            zeroPad |= pattern.at(j) == QLatin1Char('0');
            plusSign |= pattern.at(j) == QLatin1Char('+');
            ++j;
        }
        int width = 0;
        while (j < n && pattern.at(j).isDigit()) {
            width = width * 10 + pattern.at(j).digitValue();
            ++j;
        }
        int precision = -1;
        if (j < n && pattern.at(j) == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < n && pattern.at(j).isDigit()) {
                precision = precision * 10 + pattern.at(j).digitValue();
                ++j;
            }
        }
        // Length letters can be skipped because the values come out of QVariant as 64-bit integers
        // or doubles anyway.
        while (j < n && lengthChars.contains(pattern.at(j))) {
            ++j;
        }
        if (j >= n || !conversions.contains(pattern.at(j))) {
            // Not a conversion: keep the text as written.
            const qsizetype end = std::min(j + 1, n);
            out.append(pattern.mid(i, end - i));
            i = end;
            continue;
        }
        const char conversion = pattern.at(j).toLatin1();
        // Explicit positions do not advance the running index: in "%2$@ %@" the second conversion
        // takes the first argument.
        const qsizetype index = position >= 0 ? position : nextArgument++;
        // An index past the end gives an invalid QVariant, which skips the switch and leaves the
        // piece empty before padding.
        const QVariant argument = index < arguments.size() ? arguments.at(index) : QVariant();
        QString piece;
        bool numeric = true;
        if (argument.isValid()) {
            switch (conversion) {
            case 'd':
            case 'D':
            case 'i':
                piece = QString::number(argument.toLongLong());
                if (plusSign && argument.toLongLong() >= 0) {
                    piece.prepend(QLatin1Char('+'));
                }
                break;
            case 'u':
            case 'U':
                piece = QString::number(argument.toULongLong());
                break;
            case 'x':
            case 'X':
                piece = QString::number(argument.toULongLong(), 16);
                if (conversion == 'X') {
                    piece = piece.toUpper();
                }
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G': {
                const double value = argument.toDouble();
                const char style = conversion == 'F' ? 'f' : conversion;
                // Six is the precision printf uses when the pattern names none.
                piece = QString::number(value, style, precision < 0 ? 6 : precision);
                if (plusSign && value >= 0) {
                    piece.prepend(QLatin1Char('+'));
                }
                break;
            }
            case 'c':
                piece = QString(QChar(argument.toInt()));
                numeric = false;
                break;
            default: // '@', 's', 'S'
                piece = argument.toString();
                // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
                if (precision >= 0) {
                    piece.truncate(precision);
                }
                numeric = false;
                break;
            }
        }
        // Text and characters are padded with spaces even when the "0" flag is set.
        out.append(pad(piece, width, leftAlign, zeroPad && numeric));
        i = j + 1;
    }
    return out;
}

} // namespace L10n
