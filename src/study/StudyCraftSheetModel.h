#pragma once

#include "study/FlashcardContent.h"
#include "study/FlashcardsScreenModel.h"
#include "study/QuizContent.h"
#include "study/QuizScreenModel.h"
#include "study/StudyCraft.h"

#include "platform/async/CancelToken.h"
#include "platform/core/ShownText.h"
#include "platform/store/StoreContext.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <memory>
#include <optional>

class Craft;
class CraftDetailsRepositoryProtocol;

// The study sheet of one quiz or flashcards craft: obtains the content (the
// stored text, else the backend's copy, which it keeps in the store), then
// hosts the quiz or flashcard screens over a new session; its header offers to
// regenerate or delete the craft. Main thread only.
class StudyCraftSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the note screens")
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString noteTitle READ noteTitle CONSTANT)
    Q_PROPERTY(bool showsNoteTitle READ showsNoteTitle CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QuizScreenModel *quiz READ quiz NOTIFY contentChanged)
    Q_PROPERTY(FlashcardsScreenModel *flashcards READ flashcards NOTIFY contentChanged)

public:
    // Loading until load() has decided; then the screen shown.
    enum class Content { Loading, Quiz, Flashcards, Unavailable };
    Q_ENUM(Content)

    using Action = std::function<QCoro::Task<void>()>;
    struct Dependencies {
        // The backend's copy of a craft; the shared client's repository when null.
        std::shared_ptr<CraftDetailsRepositoryProtocol> details;
        // Where a fetched text is saved; the craft's own context when null.
        QPointer<StoreContext> context;
        Action onRegenerate;
        Action onDelete;
    };

    StudyCraftSheetModel(Craft *craft, QString noteTitle, Dependencies dependencies,
                         QObject *parent = nullptr);
    ~StudyCraftSheetModel() override;

    // The content of `text` for a craft of `kind`: a deck only for flashcards,
    // else a quiz; none when it does not parse.
    struct Decoded {
        std::optional<QuizContent> quiz;
        std::optional<FlashcardContent> flashcards;
    };
    static std::optional<Decoded> decode(const QString &text, std::optional<StudyCraft::Kind> kind);

    Content content() const { return m_content; }
    // The content as "loading", "quiz", "flashcards" or "unavailable".
    QString stateName() const;
    QString title() const;
    QString noteTitle() const { return ShownText::title(m_noteTitle); }
    bool showsNoteTitle() const { return !m_noteTitle.isEmpty(); }
    // Header and unavailable-panel texts by name.
    QVariantMap texts() const;
    QuizScreenModel *quiz() const { return m_quiz; }
    FlashcardsScreenModel *flashcards() const { return m_flashcards; }

    // Starts loading when the sheet is shown; once per sheet.
    Q_INVOKABLE void start();
    // The task start() runs; awaitable for tests.
    QCoro::Task<void> load();
    // Closes the sheet; a load still running stops.
    Q_INVOKABLE void close();
    // Run the action, then close. The actions run on when the sheet goes away.
    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void contentChanged();
    // The sheet should close (close button, Escape, a screen's done, an action's end).
    void dismissRequested();

private:
    void show(const Decoded &decoded);
    void setUnavailable();
    void runThenDismiss(const Action &action);
    // Keeps the fetched text in the store; a failed save puts the previous text back.
    void keep(const QString &fetched);

    QPointer<Craft> m_craft;
    QString m_noteTitle;
    Dependencies m_deps;
    std::optional<StudyCraft::Kind> m_kind;
    Content m_content = Content::Loading;
    bool m_started = false;
    CancelToken m_cancel;
    QuizScreenModel *m_quiz = nullptr;
    FlashcardsScreenModel *m_flashcards = nullptr;
};
