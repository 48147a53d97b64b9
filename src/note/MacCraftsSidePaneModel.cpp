/*
 * Joins the tools model, which holds the catalogue, the translation language and the generation,
 * with the home model, which refreshes the library and deletes crafts. Setting the tools model
 * wires its signals through, hands it to the crafts list and starts loading the catalogue. A
 * generation then sends its request, stops there if it is refused as Busy, and otherwise refreshes
 * the library in timed passes until the note has more crafts than before. Those waits may outlast
 * the panel, so the coroutine checks a guarded pointer and the lifetime token before it touches
 * members again.
 */
#include "note/MacCraftsSidePaneModel.h"

#include "app/services/L10n.h"
#include "home/MacHomeViewModel.h"
#include "library/Craft.h"
#include "library/Note.h"
#include "note/MacNoteToolsViewModel.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

#include <QLocale>

MacCraftsSidePaneModel::MacCraftsSidePaneModel(QObject *parent) : QObject(parent) {}

MacCraftsSidePaneModel::~MacCraftsSidePaneModel() {
    // Running generations hold a copy of this token, and cancelling it tells their wait between
    // refreshes that the panel is closing.
    m_lifetime.cancel();
}

const QList<MacCraftsSidePaneModel::Language> &MacCraftsSidePaneModel::defaultLanguages() {
    // A language's position here is its index in the panel, and its English name is the key shared
    // with the tools model. Changing a name therefore also changes what generation sends and what
    // languageIndex matches. The region is separate from the code because they often differ, as
    // with "da" and "DK" or "uk" and "UA".
    static const QList<Language> languages{
        {"Arabic", "ar", "SA"},     {"Bengali", "bn", "BD"},   {"Chinese", "zh", "CN"},
        {"Czech", "cs", "CZ"},      {"Danish", "da", "DK"},    {"Dutch", "nl", "NL"},
        {"English", "en", "US"},    {"Finnish", "fi", "FI"},   {"French", "fr", "FR"},
        {"German", "de", "DE"},     {"Greek", "el", "GR"},     {"Hebrew", "he", "IL"},
        {"Hindi", "hi", "IN"},      {"Hungarian", "hu", "HU"}, {"Indonesian", "id", "ID"},
        {"Italian", "it", "IT"},    {"Japanese", "ja", "JP"},  {"Korean", "ko", "KR"},
        {"Malay", "ms", "MY"},      {"Norwegian", "no", "NO"}, {"Polish", "pl", "PL"},
        {"Portuguese", "pt", "PT"}, {"Romanian", "ro", "RO"},  {"Russian", "ru", "RU"},
        {"Spanish", "es", "ES"},    {"Swedish", "sv", "SE"},   {"Tagalog", "tl", "PH"},
        {"Thai", "th", "TH"},       {"Turkish", "tr", "TR"},   {"Ukrainian", "uk", "UA"},
        {"Vietnamese", "vi", "VN"},
    };
    return languages;
}

void MacCraftsSidePaneModel::setTools(MacNoteToolsViewModel *tools) {
    if (m_tools == tools) {
        return;
    }
    // Without this the previous tools model would keep triggering updates for values that are no
    // longer read from it.
    if (m_tools) {
        disconnect(m_tools, nullptr, this, nullptr);
    }
    m_tools = tools;
    if (m_tools) {
        connect(m_tools, &MacNoteToolsViewModel::craftTypesChanged, this,
                &MacCraftsSidePaneModel::craftTypesChanged);
        connect(m_tools, &MacNoteToolsViewModel::translationLanguageChanged, this,
                &MacCraftsSidePaneModel::languageChanged);
        for (auto signal : {&MacNoteToolsViewModel::isLoadingCraftsChanged,
                            &MacNoteToolsViewModel::isGeneratingCraftChanged,
                            &MacNoteToolsViewModel::statusMessageChanged}) {
            connect(m_tools, signal, this, &MacCraftsSidePaneModel::stateChanged);
        }
    }
    m_crafts.setTools(m_tools);
    if (m_tools) {
        m_tools->loadCraftTypes(); // once per tools model; runs on by itself
    }
    // The catalogue, language and state getters all read through m_tools, so a new model can
    // change every one of them.
    Q_EMIT toolsChanged();
    Q_EMIT craftTypesChanged();
    Q_EMIT languageChanged();
    Q_EMIT stateChanged();
}

MacNoteToolsViewModel *MacCraftsSidePaneModel::tools() const {
    return m_tools;
}

QObject *MacCraftsSidePaneModel::toolsObject() const {
    return m_tools;
}

void MacCraftsSidePaneModel::setToolsObject(QObject *tools) {
    setTools(qobject_cast<MacNoteToolsViewModel *>(tools));
}

QObject *MacCraftsSidePaneModel::homeObject() const {
    return m_home;
}

void MacCraftsSidePaneModel::setHomeObject(QObject *home) {
    auto *model = qobject_cast<MacHomeViewModel *>(home);
    if (m_home != model) {
        m_home = model;
        Q_EMIT homeChanged();
    }
}

QString MacCraftsSidePaneModel::craftTypeSymbol(const QString &slug) {
    // The tests run in order on the lower-cased slug and the first match wins, so "Action-Mail"
    // gets the envelope and not the checklist. "quiz" must match as a whole: "quiz-long" falls
    // through to the document symbol.
    const QString s = slug.toLower();
    if (s.contains(QLatin1String("mail"))) {
        return QStringLiteral("envelope");
    }
    if (s.contains(QLatin1String("translate"))) {
        return QStringLiteral("translate");
    }
    if (s.contains(QLatin1String("action"))) {
        return QStringLiteral("checklist");
    }
    if (s == QLatin1String("quiz")) {
        return QStringLiteral("questionmark.circle");
    }
    if (s.contains(QLatin1String("flashcard"))) {
        return QStringLiteral("rectangle.on.rectangle.angled");
    }
    return QStringLiteral("doc.text");
}

QString MacCraftsSidePaneModel::flag(const QString &region) {
    QString out;
    for (const QChar c : region.toUpper()) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            // Each letter becomes a regional indicator, and fonts draw a pair of them as a flag.
            // For "de", D is 3 past A and gives U+1F1E9, E is 4 past and gives U+1F1EA. Characters
            // outside A to Z are left out.
            const char32_t indicator = 0x1F1E6 + (c.unicode() - 'A');
            out += QString::fromUcs4(&indicator, 1);
        }
    }
    return out;
}

QString MacCraftsSidePaneModel::languageTitle(const Language &language, const QString &appLanguageCode) {
    // The prefix test also takes regional forms such as "en-GB"; an unknown app language counts as
    // English.
    if (appLanguageCode.isEmpty() || appLanguageCode.startsWith(QLatin1String("en"))) {
        return language.name;
    }
    // Qt knows each language's name in that language only.
    const QLocale locale(language.code);
    // QLocale falls back to the C locale for a code it does not know, and that has no name worth
    // showing, so the English one is used.
    const QString native = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    if (native.isEmpty()) {
        return language.name;
    }
    // Many languages write their own name in lower case, so the first letter is raised by the app
    // language's rules: "français" becomes "Français". Scripts without case stay as they are.
    return QLocale(appLanguageCode).toUpper(native.left(1)) + native.mid(1);
}

QString MacCraftsSidePaneModel::generationRunningText() {
    return L10n::text("mac.crafts.generationRunning",
                      "Another craft is being generated. Try again when it’s ready.");
}

QVariantList MacCraftsSidePaneModel::craftTypes() const {
    QVariantList items;
    if (!m_tools) {
        return items;
    }
    for (const CraftTypeDTO &type : m_tools->craftTypes()) {
        items.append(QVariantMap{
            {QStringLiteral("id"), type.id},
            {QStringLiteral("name"), type.name},
            {QStringLiteral("description"), type.description.value_or(QString())},
            {QStringLiteral("symbol"), craftTypeSymbol(type.slug)},
            {QStringLiteral("isTranslate"), type.slug.toLower() == QLatin1String("translate")},
        });
    }
    return items;
}

QVariantList MacCraftsSidePaneModel::languages() const {
    const QString app = L10n::currentLanguageCode();
    QVariantList items;
    for (const Language &language : defaultLanguages()) {
        items.append(QVariantMap{{QStringLiteral("name"), language.name},
                                 {QStringLiteral("code"), language.code},
                                 {QStringLiteral("flag"), flag(language.region)},
                                 {QStringLiteral("title"),
                                  flag(language.region) + QLatin1Char(' ') + languageTitle(language, app)}});
    }
    return items;
}

int MacCraftsSidePaneModel::languageIndex() const {
    if (!m_tools) {
        return -1;
    }
    const auto &all = defaultLanguages();
    // The stored language is a name, not an index, so it is looked up on each read; a name outside
    // the list gives -1, meaning no selection.
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].name == m_tools->translationLanguage()) {
            return i;
        }
    }
    return -1;
}

void MacCraftsSidePaneModel::setLanguageIndex(int index) {
    // An index of -1 or past the end is ignored, keeping the current language. No signal is
    // emitted here, as languageChanged is relayed from the tools model.
    if (m_tools && index >= 0 && index < defaultLanguages().size()) {
        m_tools->setTranslationLanguage(defaultLanguages().at(index).name);
    }
}

bool MacCraftsSidePaneModel::isLoading() const {
    return m_tools && m_tools->isLoadingCrafts();
}

bool MacCraftsSidePaneModel::isGenerating() const {
    return m_tools && m_tools->isGeneratingCraft();
}

QString MacCraftsSidePaneModel::statusMessage() const {
    return m_tools ? m_tools->statusMessage() : QString();
}

QVariantMap MacCraftsSidePaneModel::texts() const {
    return {
        {QStringLiteral("title"), L10n::text("noteDetails.bottomToolbar.aiCrafts", "")},
        {QStringLiteral("close"), L10n::text("common.cancel", "")},
        {QStringLiteral("offline"), L10n::text("mac.offline.aiTools", "AI tools need an internet connection.")},
        {QStringLiteral("prompt"), L10n::text("mac.crafts.prompt", "Turn this note into…")},
        {QStringLiteral("loading"), L10n::text("mac.crafts.loading", "Loading crafts…")},
        {QStringLiteral("progress"), L10n::text("crafts.progress", "")},
        {QStringLiteral("craftsTitle"), L10n::text("noteDetails.tabs.crafts", "")},
        {QStringLiteral("empty"), L10n::text("crafts.empty.subtitle", "")},
        {QStringLiteral("language"), L10n::text("settings.appLanguage", "")},
        {QStringLiteral("open"), L10n::text("mac.crafts.open", "Open craft")},
        {QStringLiteral("copy"), L10n::text("common.copy", "")},
        {QStringLiteral("delete"), L10n::text("crafts.menu.delete", "")},
    };
}

void MacCraftsSidePaneModel::appeared() {
    if (m_tools) {
        m_tools->loadCraftTypes(); // runs on by itself; the catalogue shows when it arrives
    }
}

void MacCraftsSidePaneModel::generate(int index) {
    generating(index); // runs on by itself; its outcome shows in the panel and the tools model
}

int MacCraftsSidePaneModel::craftCount() const {
    return m_tools ? int(m_tools->sortedCrafts().size()) : 0;
}

QCoro::Task<int> MacCraftsSidePaneModel::generating(int index) {
    using Outcome = MacNoteToolsViewModel::GenerateOutcome;
    QPointer<MacCraftsSidePaneModel> self(this);
    QPointer<MacNoteToolsViewModel> tools = m_tools;
    // The index is checked against the catalogue as it is now, since it may have been picked from
    // an earlier one.
    if (!tools || index < 0 || index >= tools->craftTypes().size()) {
        co_return int(Outcome::Failed);
    }
    setRefusalMessage(QString());
    // Taken as a copy, so the entry stays valid in the coroutine even if the catalogue is replaced
    // during the request.
    const CraftTypeDTO type = tools->craftTypes().at(index);
    auto requesting = tools->generateCraft(type);
    const Outcome outcome = co_await std::move(requesting);
    if (!self) {
        co_return int(outcome);
    }
    if (outcome == Outcome::Busy) {
        // Nothing was sent: the running generation brings its own craft.
        setRefusalMessage(generationRunningText());
        co_return int(outcome);
    }
    // The craft reaches the note only through the library: refresh until it is there.
    const CancelToken lifetime = m_lifetime;
    Sleeper *sleeper = m_sleeper ? m_sleeper : &SystemSleeper::shared();
    // Counted after the request has returned; a later count above this one is taken as the new
    // craft's arrival.
    const int startCount = craftCount();
    // Eight passes of 3 s wait at most 24 s in all, plus the time the refreshes themselves take.
    for (int pass = 0; pass < refreshPasses; ++pass) {
        try {
            auto waiting = sleeper->sleep(refreshWait, lifetime);
            co_await std::move(waiting);
        } catch (const std::exception &) {
            // A failed wait is not a reason to stop refreshing; a closed panel is.
        }
        // Both checks count: a QPointer is cleared only in QObject's own destructor, so a wait
        // that resumes while ours is still cancelling would find self set, and the token catches
        // that.
        if (!self || lifetime.isCancelled()) {
            co_return int(outcome);
        }
        // The home model is read anew in each pass because it can be set or destroyed between
        // passes; without one the pass merely waits and counts.
        if (QPointer<MacHomeViewModel> home = m_home) {
            auto refreshing = home->refresh();
            co_await std::move(refreshing);
            // The refresh is another suspension, so the panel may have gone since the check above.
            if (!self) {
                co_return int(outcome);
            }
        }
        Q_EMIT refreshed();
        // With 4 crafts at the start, the pass that finds 5 ends the loop. If the tools model has
        // gone there is nothing left to count.
        if (!tools || craftCount() > startCount) {
            break;
        }
    }
    co_return int(outcome);
}

void MacCraftsSidePaneModel::copyCraft(int row) {
    // A row without a craft gives null and nothing is copied.
    if (Craft *craft = m_crafts.craftAt(row); craft && m_tools) {
        m_tools->copyToClipboard(craft->craftText());
    }
}

void MacCraftsSidePaneModel::deleteCraft(int row) {
    if (Craft *craft = m_crafts.craftAt(row); craft && m_home) {
        m_home->deleteCraft(craft); // runs on by itself; the home model reports a failure
    }
}

QObject *MacCraftsSidePaneModel::craftAt(int row) const {
    return m_crafts.craftAt(row);
}

void MacCraftsSidePaneModel::setRefusalMessage(const QString &message) {
    if (m_refusalMessage != message) {
        m_refusalMessage = message;
        Q_EMIT refusalChanged();
    }
}
