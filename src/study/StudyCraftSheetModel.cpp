/*
 * Loads one craft's study content and hands it to a screen model. start() runs load(), which tries
 * the stored text first and then the repository, and ends in show() or setUnavailable(); both set
 * m_content and emit contentChanged. A load that resumes after the sheet was closed or destroyed
 * ends without either. The kind is fixed at construction and steers both decodes. close() cancels
 * the token that load() watches and asks for dismissal; regenerate() and remove() reach it once
 * their action has ended.
 */
#include "study/StudyCraftSheetModel.h"

#include "library/Craft.h"
#include "platform/core/Log.h"
#include "platform/store/StoreContext.h"
#include "services/L10n.h"
#include "study/CraftDetailsRepository.h"
#include "study/FlashcardContent.h"
#include "study/QuizContent.h"

namespace {

QString sheetText(const char *key) {
    return L10n::text(QString::fromLatin1(key));
}

} // namespace

// A null craft is accepted: it has no kind, and load() then ends as unavailable.
StudyCraftSheetModel::StudyCraftSheetModel(Craft *craft, QString noteTitle, Dependencies dependencies,
                                           QObject *parent)
    : QObject(parent), m_craft(craft), m_noteTitle(std::move(noteTitle)), m_deps(std::move(dependencies)),
      m_kind(craft ? StudyCraft::studyKind(*craft) : std::nullopt) {
    if (!m_deps.details) {
        m_deps.details = std::make_shared<CraftDetailsRepository>();
    }
    if (!m_deps.context && craft) {
        m_deps.context = craft->context();
    }
}

StudyCraftSheetModel::~StudyCraftSheetModel() {
    m_cancel.cancel();
}

std::optional<StudyCraftSheetModel::Decoded>
StudyCraftSheetModel::decode(const QString &text, std::optional<StudyCraft::Kind> kind) {
    if (kind == StudyCraft::Kind::Flashcards) {
        auto deck = FlashcardContent::parse(text);
        return deck ? std::optional<Decoded>(Decoded{std::nullopt, std::move(deck)}) : std::nullopt;
    }
    auto quiz = QuizContent::parse(text);
    return quiz ? std::optional<Decoded>(Decoded{std::move(quiz), std::nullopt}) : std::nullopt;
}

// A craft without a kind gets the quiz wording here and in texts(), in line with decode(), which
// tries a quiz for it.
QString StudyCraftSheetModel::title() const {
    return m_kind == StudyCraft::Kind::Flashcards ? sheetText("flashcard.card.title") : sheetText("quiz.card.title");
}

QString StudyCraftSheetModel::stateName() const {
    switch (m_content) {
    case Content::Quiz:
        return QStringLiteral("quiz");
    case Content::Flashcards:
        return QStringLiteral("flashcards");
    case Content::Unavailable:
        return QStringLiteral("unavailable");
    case Content::Loading:
        break;
    }
    return QStringLiteral("loading");
}

QVariantMap StudyCraftSheetModel::texts() const {
    const bool deck = m_kind == StudyCraft::Kind::Flashcards;
    return {
        {QStringLiteral("regenerate"), sheetText("crafts.menu.regenerate")},
        {QStringLiteral("delete"), sheetText("common.delete")},
        {QStringLiteral("cancel"), sheetText("common.cancel")},
        {QStringLiteral("unavailableTitle"), deck ? sheetText("flashcard.empty.title") : sheetText("quiz.intro.empty.title")},
        {QStringLiteral("unavailableMessage"),
         deck ? sheetText("flashcard.empty.message") : sheetText("quiz.intro.empty.message")},
    };
}

void StudyCraftSheetModel::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    load();
}

QCoro::Task<void> StudyCraftSheetModel::load() {
    if (!m_craft) {
        setUnavailable();
        co_return;
    }
    // A stored text that decodes ends the load here, with no request made.
    if (const auto stored = decode(m_craft->craftText(), m_kind)) {
        show(*stored);
        co_return;
    }
    // The server id is the key of the request, so a craft without one has no second source.
    const auto serverId = m_craft->serverCraftId();
    if (!serverId) {
        setUnavailable();
        co_return;
    }
    // The sheet can be destroyed during the wait below, so members may be touched after it only
    // once this pointer has been tested.
    QPointer<StudyCraftSheetModel> self(this);
    const CancelToken cancel = m_cancel;
    std::optional<QString> fetched;
    try {
        QCoro::Task<CraftDetailsDTO> fetching =
            m_deps.details->fetchCraftDetails(*serverId, RequestContext::cancellable(cancel));
        const CraftDetailsDTO details = co_await std::move(fetching);
        fetched = details.text;
    } catch (...) {
        // Any failure leaves the craft unavailable; the screen says so.
    }
    // This test comes before the result is looked at: a fetch that threw because of the cancel
    // would otherwise turn a closed sheet to unavailable.
    if (!self || cancel.isCancelled()) {
        co_return;
    }
    // Only a text that decodes reaches keep(), so an unreadable answer leaves the stored text as
    // it was.
    const auto decoded = fetched ? decode(*fetched, m_kind) : std::nullopt;
    if (!decoded) {
        setUnavailable();
        co_return;
    }
    // The craft object may have gone during the wait; the content is then shown without being
    // kept.
    if (m_craft) {
        keep(*fetched);
    }
    show(*decoded);
}

void StudyCraftSheetModel::keep(const QString &fetched) {
    const QString previous = m_craft->craftText();
    m_craft->setCraftText(fetched);
    // Without a context there is no save to fail, and the fetched text simply stays on the craft
    // object.
    if (!m_deps.context) {
        return;
    }
    try {
        m_deps.context->save();
    } catch (const std::exception &error) {
        // The content is shown from memory; the store keeps the text it had,
        // so a later save of this context does not write a text never saved here.
        m_craft->setCraftText(previous);
        Log::tagged(
            QStringLiteral("⚠️"), QStringLiteral("Study"),
            QStringLiteral("Saving the fetched craft text failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

void StudyCraftSheetModel::show(const Decoded &decoded) {
    // decode() fills exactly one of the two members, so a missing deck means that the quiz can be
    // dereferenced.
    if (decoded.flashcards) {
        m_flashcards =
            new FlashcardsScreenModel(new FlashcardViewModel(decoded.flashcards->cards, m_noteTitle), this);
        connect(m_flashcards, &FlashcardsScreenModel::doneRequested, this, &StudyCraftSheetModel::close);
        m_content = Content::Flashcards;
    } else {
        m_quiz = new QuizScreenModel(new QuizViewModel(decoded.quiz->questions, m_noteTitle), this);
        connect(m_quiz, &QuizScreenModel::doneRequested, this, &StudyCraftSheetModel::close);
        m_content = Content::Quiz;
    }
    // Emitted last, so whoever reacts to the signal finds both the new content value and its
    // screen model in place.
    Q_EMIT contentChanged();
}

void StudyCraftSheetModel::setUnavailable() {
    m_content = Content::Unavailable;
    Q_EMIT contentChanged();
}

void StudyCraftSheetModel::close() {
    // Cancelling before the signal means that a load resuming later finds the token set, even when
    // the sheet object lives on after its dismissal.
    m_cancel.cancel();
    Q_EMIT dismissRequested();
}

void StudyCraftSheetModel::regenerate() {
    runThenDismiss(m_deps.onRegenerate);
}

void StudyCraftSheetModel::remove() {
    runThenDismiss(m_deps.onDelete);
}

// Starts a coroutine lambda that captures nothing. The pointer and a copy of the action are passed
// as parameters, which the coroutine keeps across its waits; captures would be lost with the
// temporary lambda at the end of the statement. An empty or failing action still leads to close().
void StudyCraftSheetModel::runThenDismiss(const Action &action) {
    // Not tied to the sheet's life: the action goes on when the sheet closes.
    [](QPointer<StudyCraftSheetModel> self, Action run) -> QCoro::Task<void> {
        if (run) {
            try {
                QCoro::Task<void> running = run();
                co_await std::move(running);
            } catch (...) {
                // The note screens report their own failures.
            }
        }
        // The sheet may have been destroyed while the action ran, and then there is nothing left
        // to close.
        if (self) {
            self->close();
        }
    }(QPointer<StudyCraftSheetModel>(this), action);
}
