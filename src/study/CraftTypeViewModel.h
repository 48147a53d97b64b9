#pragma once

#include "library/CraftType.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class CraftTypeRepositoryProtocol;
struct CraftTypeDTO;
class StoreContainer;
class StoreContext;

// Keeps the local copy of the backend's craft catalogue: a load makes the
// catalogue rows exactly the server's entries (rows it no longer lists are
// deleted, a later entry with a repeated id wins), saves, and publishes the active
// types by name (case-insensitive, digits by value) with a load state.
// Main thread only.
class CraftTypeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(CraftTypeViewState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QList<CraftType *> craftTypes READ craftTypes NOTIFY craftTypesChanged)

public:
    enum class CraftTypeViewState { Idle, Loading, Success, Error };
    Q_ENUM(CraftTypeViewState)

    // `catalogue` is the opened catalogue store; the model works in a context
    // of its own on it. `repository` must outlive the model.
    CraftTypeViewModel(CraftTypeRepositoryProtocol &repository, QSharedPointer<StoreContainer> catalogue,
                       QObject *parent = nullptr);
    ~CraftTypeViewModel() override;

    CraftTypeViewState state() const { return m_state; }
    // The error's description while the state is Error; empty otherwise.
    QString errorText() const { return m_errorText; }
    // Rows of the model's context, valid while the model lives.
    QList<CraftType *> craftTypes() const { return m_craftTypes; }
    StoreContext &context() const { return *m_context; }

    // Fetches the catalogue and replaces the local copy with it. Never
    // throws; the outcome is in state, craftTypes, the store and the log.
    QCoro::Task<void> loadCraftTypes();

Q_SIGNALS:
    void stateChanged();
    void craftTypesChanged();

private:
    void setState(CraftTypeViewState state, const QString &errorText = {});
    void setCraftTypes(QList<CraftType *> types);
    void replaceLocalCraftTypes(const QList<CraftTypeDTO> &entries);
    void fetchLocalCraftTypes();

    CraftTypeRepositoryProtocol &m_repository;
    StoreContext *m_context;
    CraftTypeViewState m_state = CraftTypeViewState::Idle;
    QString m_errorText;
    QList<CraftType *> m_craftTypes;
};
