/*
 * Drives a panel that offers craft types, starts generating one and lists the note's crafts. The
 * tools model is the source of nearly all state: its signals are passed on as the panel's own, and
 * the same pointer is handed to m_crafts, which keeps the rows. QML works with positions, so an
 * index given to generate refers to the tools model's craft types and a language index to
 * defaultLanguages. After an accepted generation the panel refreshes the home model in a loop
 * until the craft count grows, the passes run out or the panel goes away.
 */
#include "note/CraftsSidePaneModel.h"

#include "home/HomeViewModel.h"
#include "library/Craft.h"
#include "library/Note.h"
#include "note/NoteToolsViewModel.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <QLocale>

CraftsSidePaneModel::CraftsSidePaneModel(QObject *parent) : QObject(parent) {}

// Cancels the token given to the waits in generating, so a refresh loop does not go on waiting for
// a panel that is gone.
CraftsSidePaneModel::~CraftsSidePaneModel() {
    m_lifetime.cancel();
}

// Built once and handed out by reference. The position in this list is the language index seen by
// QML, and the English name is the value stored in the tools model, so changing a name also
// changes what languageIndex can find.
const QList<CraftsSidePaneModel::Language> &CraftsSidePaneModel::defaultLanguages() {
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

void CraftsSidePaneModel::setTools(NoteToolsViewModel *tools) {
    if (m_tools == tools) {
        return;
    }
    if (m_tools) {
        // Removes only this panel's connections; m_crafts holds its own and drops them in its
        // setTools.
        disconnect(m_tools, nullptr, this, nullptr);
    }
    m_tools = tools;
    if (m_tools) {
        connect(m_tools, &NoteToolsViewModel::craftTypesChanged, this,
                &CraftsSidePaneModel::craftTypesChanged);
        connect(m_tools, &NoteToolsViewModel::translationLanguageChanged, this,
                &CraftsSidePaneModel::languageChanged);
        for (auto signal :
             {&NoteToolsViewModel::isLoadingCraftsChanged, &NoteToolsViewModel::isGeneratingCraftChanged,
              &NoteToolsViewModel::statusMessageChanged}) {
            connect(m_tools, signal, this, &CraftsSidePaneModel::stateChanged);
        }
    }
    // Connected and passed to the rows before loading starts, so a signal sent during the load is
    // already heard.
    m_crafts.setTools(m_tools);
    if (m_tools) {
        m_tools->loadCraftTypes(); // once per tools model; runs on by itself
    }
    // Everything read through the tools model may differ now, so all its dependent properties are
    // announced, also when the new model is null.
    Q_EMIT toolsChanged();
    Q_EMIT craftTypesChanged();
    Q_EMIT languageChanged();
    Q_EMIT stateChanged();
}

NoteToolsViewModel *CraftsSidePaneModel::tools() const {
    return m_tools;
}

QObject *CraftsSidePaneModel::toolsObject() const {
    return m_tools;
}

void CraftsSidePaneModel::setToolsObject(QObject *tools) {
    setTools(qobject_cast<NoteToolsViewModel *>(tools));
}

QObject *CraftsSidePaneModel::homeObject() const {
    return m_home;
}

void CraftsSidePaneModel::setHomeObject(QObject *home) {
    auto *model = qobject_cast<HomeViewModel *>(home);
    if (m_home != model) {
        m_home = model;
        Q_EMIT homeChanged();
    }
}

// The order of the tests decides when a slug matches several: "email-actions" contains both "mail"
// and "action" and becomes an envelope. The quiz test wants the whole slug, so "quiz-short" falls
// through to the document symbol, while "flashcard" and "flashcards" both match.
QString CraftsSidePaneModel::craftTypeSymbol(const QString &slug) {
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

// Shifts each letter A to Z to its regional indicator character, and a pair of those is drawn as a
// flag. For "us", U is 20 past A and gives 0x1F1FA, S is 18 past A and gives 0x1F1F8. Other
// characters are skipped, so a region without such letters gives an empty string.
QString CraftsSidePaneModel::flag(const QString &region) {
    QString out;
    for (const QChar c : region.toUpper()) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            const char32_t indicator = 0x1F1E6 + (c.unicode() - 'A');
            out += QString::fromUcs4(&indicator, 1);
        }
    }
    return out;
}

QString CraftsSidePaneModel::languageTitle(const Language &language, const QString &appLanguageCode) {
    if (appLanguageCode.isEmpty() || appLanguageCode.startsWith(QLatin1String("en"))) {
        return language.name;
    }
    // Qt knows each language's name in that language only.
    const QLocale locale(language.code);
    // A code Qt does not know yields the C locale, whose name is no use here, so the English name
    // is shown instead.
    const QString native = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    if (native.isEmpty()) {
        return language.name;
    }
    // Many languages write their own name in lower case. Only the first letter is raised, by the
    // app language's casing rules: "français" becomes "Français".
    return QLocale(appLanguageCode).toUpper(native.left(1)) + native.mid(1);
}

QString CraftsSidePaneModel::generationRunningText() {
    return L10n::text("mac.crafts.generationRunning",
                      "Another craft is being generated. Try again when it’s ready.");
}

QVariantList CraftsSidePaneModel::craftTypes() const {
    QVariantList items;
    if (!m_tools) {
        return items;
    }
    // Keeps the order of the tools model, because generate takes a position in this list.
    for (const CraftTypeDTO &type : m_tools->craftTypes()) {
        items.append(QVariantMap{
            {QStringLiteral("id"), type.id},
            {QStringLiteral("name"), ShownText::title(type.name)},
            {QStringLiteral("description"), type.description.value_or(QString())},
            {QStringLiteral("symbol"), craftTypeSymbol(type.slug)},
            {QStringLiteral("isTranslate"), type.slug.toLower() == QLatin1String("translate")},
        });
    }
    return items;
}

QVariantList CraftsSidePaneModel::languages() const {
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

// Finds the stored translation language by its English name. The result is -1 without a tools
// model or when the stored name is not in the list.
int CraftsSidePaneModel::languageIndex() const {
    if (!m_tools) {
        return -1;
    }
    const auto &all = defaultLanguages();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].name == m_tools->translationLanguage()) {
            return i;
        }
    }
    return -1;
}

void CraftsSidePaneModel::setLanguageIndex(int index) {
    // An index of -1, meaning no selection, is ignored and leaves the stored language alone. No
    // signal is sent here; languageChanged follows from the tools model's own signal.
    if (m_tools && index >= 0 && index < defaultLanguages().size()) {
        m_tools->setTranslationLanguage(defaultLanguages().at(index).name);
    }
}

bool CraftsSidePaneModel::isLoading() const {
    return m_tools && m_tools->isLoadingCrafts();
}

bool CraftsSidePaneModel::isGenerating() const {
    return m_tools && m_tools->isGeneratingCraft();
}

QString CraftsSidePaneModel::statusMessage() const {
    return m_tools ? m_tools->statusMessage() : QString();
}

QVariantMap CraftsSidePaneModel::texts() const {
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

void CraftsSidePaneModel::appeared() {
    if (m_tools) {
        m_tools->loadCraftTypes(); // runs on by itself; the catalogue shows when it arrives
    }
}

void CraftsSidePaneModel::generate(int index) {
    generating(index); // runs on by itself; its outcome shows in the panel and the tools model
}

// Asks the tools model rather than counting the rows of m_crafts, so the result does not depend on
// a reload having run.
int CraftsSidePaneModel::craftCount() const {
    return m_tools ? int(m_tools->sortedCrafts().size()) : 0;
}

// Sends one generation request and, when it is accepted, waits for the craft to show up. The
// result is the request's outcome as an int, so Accepted does not promise that the craft has
// arrived. The panel and the tools model can each be destroyed during a wait, hence the guarded
// pointers checked after it.
QCoro::Task<int> CraftsSidePaneModel::generating(int index) {
    using Outcome = NoteToolsViewModel::GenerateOutcome;
    QPointer<CraftsSidePaneModel> self(this);
    QPointer<NoteToolsViewModel> tools = m_tools;
    if (!tools || index < 0 || index >= tools->craftTypes().size()) {
        co_return int(Outcome::Failed);
    }
    setRefusalMessage(QString());
    // Taken by value, because the catalogue may be replaced while the request is running.
    const CraftTypeDTO type = tools->craftTypes().at(index);
    // Counted before the request: a craft that arrives during the tools
    // model's own wait ends the refreshing below before it starts.
    const int startCount = craftCount();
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
    // With 4 crafts at the start, the loop goes on while the count is 4 or less and ends at 5. It
    // never runs for an outcome other than Accepted, and refreshPasses bounds it when no craft
    // comes.
    for (int pass = 0; pass < refreshPasses && outcome == Outcome::Accepted && craftCount() <= startCount;
         ++pass) {
        try {
            auto waiting = sleeper->sleep(refreshWait, lifetime);
            co_await std::move(waiting);
        } catch (const std::exception &) {
            // A failed wait is not a reason to stop refreshing; a closed panel is.
        }
        // The panel is checked before anything else, since the loop condition, m_home and the
        // signal below all use its members.
        if (!self || lifetime.isCancelled()) {
            co_return int(outcome);
        }
        if (QPointer<HomeViewModel> home = m_home) {
            auto refreshing = home->refresh();
            co_await std::move(refreshing);
            if (!self) {
                co_return int(outcome);
            }
        }
        Q_EMIT refreshed();
        // Without a tools model craftCount gives 0, which never exceeds startCount, so the
        // remaining passes would refresh for nothing.
        if (!tools) {
            break;
        }
    }
    co_return int(outcome);
}

void CraftsSidePaneModel::copyCraft(int row) {
    // A row out of range or a craft already destroyed gives null, and then nothing is copied.
    if (Craft *craft = m_crafts.craftAt(row); craft && m_tools) {
        m_tools->copyToClipboard(craft->craftText());
    }
}

void CraftsSidePaneModel::deleteCraft(int row) {
    if (Craft *craft = m_crafts.craftAt(row); craft && m_home) {
        m_home->deleteCraft(craft); // runs on by itself; the home model reports a failure
    }
}

QObject *CraftsSidePaneModel::craftAt(int row) const {
    return m_crafts.craftAt(row);
}

void CraftsSidePaneModel::setRefusalMessage(const QString &message) {
    if (m_refusalMessage != message) {
        m_refusalMessage = message;
        Q_EMIT refusalChanged();
    }
}
