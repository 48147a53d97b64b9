/*
 * Gives Ask AI screens everything they depend on and records what they do to the outside: tracked
 * events, copied text, opened links and notes, expired sessions. A screen made directly takes the
 * repository its test picks, the scripted one or the backend on the test server, while one opened
 * through the main window gets the defaults set on construction. The seeding helpers save at once,
 * so seed before making the screen that should show the rows.
 */
#pragma once

#include "FakeAIRepository.h"
#include "RootFixture.h"

#include "ask_ai/AIRepository.h"
#include "ask_ai/AskAIScreenModel.h"
#include "ask_ai/AskAIScreens.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "library/Note.h"
#include "services/AnalyticsEvent.h"

#include <QUrl>
#include <QUuid>

// Ask AI screens over the main window's root and home models (account 42, a
// local test server, a manual clock in UTC): the backend repository on the
// test server or a scripted one, and every outside effect recorded.
class AskAIScreenFixture : public RootFixture {
protected:
    AskAIScreenFixture() { AskAIScreens::setDefaults(dependencies(&backend)); }
    // This body runs while all members still exist: held calls are let go first, so that nothing
    // stays waiting on the scripted repository, and then the shared defaults, which point into
    // this fixture, are emptied for the next test.
    ~AskAIScreenFixture() override {
        fake.finishHeldCalls();
        AskAIScreens::setDefaults({});
    }

    // The result holds pointers to members and callbacks that capture the fixture, so a screen
    // built from it must be gone before the fixture is.
    AskAIScreenDependencies dependencies(AIRepositoryProtocol *repository) {
        AskAIScreenDependencies deps;
        deps.context = context.get();
        deps.repository = repository;
        // Inserts a new row each time without looking for the server id, so the same id handed
        // over twice gives two conversations. The creation time is fixed and does not follow the
        // clock.
        deps.upsert = [](StoreContext &into, const AIConversationItem &item) {
            auto *conversation = new AIConversation;
            conversation->setId(QUuid::createUuid());
            conversation->setServerId(item.id);
            conversation->setTitle(item.title);
            conversation->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
            into.insert(conversation);
            into.save();
        };
        deps.chat.clock = &clock;
        deps.chat.track = [this](const AnalyticsEvent &event) {
            tracked.append(event);
        };
        deps.chat.postAccountChanged = [this] {
            ++accountChanges;
        };
        deps.connectivity = &connectivity;
        deps.timeZone = QTimeZone::utc();
        deps.copyText = [this](const QString &text) {
            copied.append(text);
        };
        deps.openUrl = [this](const QUrl &url) {
            openedUrls.append(url);
        };
        deps.sessionExpired = [this] {
            ++expiredScreens;
        };
        deps.onOpenNote = [this](Note *note) {
            shownNotes.append(note);
        };
        return deps;
    }

    std::unique_ptr<AskAIScreenModel> makeScreen(AIRepositoryProtocol *repository, Note *note = nullptr,
                                                 bool compact = false) {
        return std::make_unique<AskAIScreenModel>(*model, note, compact, dependencies(repository));
    }

    // A library note the backend knows as `serverId` (none when empty).
    Note *libraryNote(const QString &title, const QString &serverId, qint64 day, bool audio = false,
                      bool trashed = false, bool locked = false) {
        Note *made = note(title, day);
        // `day` counts from 1 January, so 15 means 16 January, while `at(15, …)` below is 15
        // January itself. Mind this when a note and a message should fall on the same day.
        made->setTimestamp(QDateTime(QDate(2026, 1, 1).addDays(day), QTime(10, 0), Qt::UTC));
        made->setServerNoteId(serverId.isEmpty() ? std::nullopt : std::optional(serverId));
        // A length of 0 stands for a note without audio; 62 is just a length above it.
        made->setAudioLength(audio ? 62 : 0);
        made->setIsTrashed(trashed);
        made->setIsLocked(locked);
        store->save();
        return made;
    }

    // Created and last active at the same time, so the one argument places the conversation in the
    // history.
    AIConversation *conversation(const QString &title, std::optional<qint64> serverId,
                                 const QDateTime &lastMessageAt, std::optional<qint64> noteId = std::nullopt,
                                 std::optional<QString> noteTitle = std::nullopt) {
        auto *made = new AIConversation;
        made->setId(QUuid::createUuid());
        made->setServerId(serverId);
        made->setNoteId(noteId);
        made->setNoteTitle(noteTitle);
        made->setTitle(title);
        made->setCreatedAt(lastMessageAt);
        made->setLastMessageAt(lastMessageAt);
        context->insert(made);
        context->save();
        return made;
    }

    // Citations are a JSON array as text, such as one object with noteId, title and relevance;
    // left out, the message has none stored. The time decides the place in the thread, so give
    // each message its own.
    AIMessage *message(AIConversation *in, const QString &role, const QString &text, const QDateTime &at,
                       const QString &status = QStringLiteral("sent"),
                       std::optional<QString> citations = std::nullopt) {
        auto *made = new AIMessage;
        made->setId(QUuid::createUuid());
        made->setRole(role);
        made->setMessage(text);
        made->setStatus(status);
        made->setCitationsJson(std::move(citations));
        made->setCreatedAt(at);
        made->setConversation(in);
        context->insert(made);
        context->save();
        return made;
    }

    static QDateTime at(int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, 1, day), QTime(hour, minute), Qt::UTC);
    }

    // Counts calls to the scripted repository only; a screen on the backend shows its requests at
    // the test server instead.
    int callsOf(const QString &kind) const {
        return int(std::count_if(fake.calls.begin(), fake.calls.end(),
                                 [&](const FakeAIRepository::Call &call) { return call.kind == kind; }));
    }

    FakeAIRepository fake;
    AIRepository backend{api};
    QList<AnalyticsEvent> tracked;
    int accountChanges = 0;
    QStringList copied;
    QList<QUrl> openedUrls;
    int expiredScreens = 0;
    QList<Note *> shownNotes;
};
