#pragma once

#include "ask_ai/AIRepositoryProtocol.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QObject>
#include <functional>
#include <memory>

// A door a held call waits behind until the test opens it. It opens once: a
// second emission would reach the waiter's queued resumption after its frame ended.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() {
        if (!m_open) {
            m_open = true;
            Q_EMIT opened();
        }
    }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Scripted Ask AI backend. Each answer comes from its function (which may
// throw); with `hold` on, every call waits until the test opens its gate.
class FakeAIRepository : public AIRepositoryProtocol {
public:
    struct Call {
        QString kind; // "list", "detail", "ask", "delete"
        qint64 id = 0;
        std::shared_ptr<Gate> gate;
        std::optional<AskAIRequest> request;
    };

    bool hold = false;
    std::function<AIConversationsListResponse(qint64 page)> list = [](qint64) {
        return AIConversationsListResponse{
            200, true, QStringLiteral("ok"), AIConversationsDataWrapper{{}, {0, {}, 1, {}, 1}}, {}};
    };
    std::function<AIConversationDetailResponse(qint64 id)> detail = [](qint64 id) {
        return AIConversationDetailResponse{
            200,
            true,
            QStringLiteral("ok"),
            AIConversationDetailData{id, QStringLiteral("T"), {}, {}, {}, {}, {0, {}, 1, {}, 1}},
            {}};
    };
    std::function<AskAIResponse(const AskAIRequest &)> answer = [](const AskAIRequest &) {
        return AskAIResponse{200,
                             true,
                             QStringLiteral("ok"),
                             AskAIData{77,
                                       {900, QStringLiteral("ASSISTANT"), QStringLiteral("Answer"),
                                        std::nullopt, QStringLiteral("2026-01-01T09:00:00Z")}},
                             {}};
    };
    std::function<bool(qint64)> deletion = [](qint64) {
        return true;
    };
    QList<Call> calls;

    // Opens the gate of call `index` (of all calls so far).
    void release(int index) { calls[index].gate->open(); }
    // Opens every gate and delivers the queued resumptions: the calls end
    // while the fake (and what their callers reach) is still there.
    void finishHeldCalls() {
        for (const Call &call : std::as_const(calls)) {
            if (call.gate) {
                call.gate->open();
            }
        }
        QCoreApplication::sendPostedEvents();
    }

    QCoro::Task<AIConversationsListResponse> fetchConversations(qint64 page, qint64,
                                                                RequestContext = {}) override {
        auto gate = enter(QStringLiteral("list"), page);
        if (gate) {
            co_await qCoro(gate.get(), &Gate::opened);
        }
        co_return list(page);
    }
    QCoro::Task<AIConversationDetailResponse>
    fetchConversation(qint64 id, qint64, qint64, std::optional<QString>, RequestContext = {}) override {
        auto gate = enter(QStringLiteral("detail"), id);
        if (gate) {
            co_await qCoro(gate.get(), &Gate::opened);
        }
        co_return detail(id);
    }
    QCoro::Task<AskAIResponse> ask(AskAIRequest request, RequestContext = {}) override {
        auto gate = enter(QStringLiteral("ask"), request.conversationId.value_or(0), request);
        if (gate) {
            co_await qCoro(gate.get(), &Gate::opened);
        }
        co_return answer(request);
    }
    QCoro::Task<bool> deleteConversation(qint64 id, RequestContext = {}) override {
        auto gate = enter(QStringLiteral("delete"), id);
        if (gate) {
            co_await qCoro(gate.get(), &Gate::opened);
        }
        co_return deletion(id);
    }

private:
    std::shared_ptr<Gate> enter(const QString &kind, qint64 id, std::optional<AskAIRequest> request = {}) {
        std::shared_ptr<Gate> gate = hold ? std::make_shared<Gate>() : nullptr;
        calls.append({kind, id, gate, std::move(request)});
        return gate;
    }
};
