#pragma once

#include <QSet>
#include <QUuid>
#include <optional>

// The recordings of one account whose audio upload runs in this process. Every
// home model of the account, whatever its store context, claims a note here
// before it uploads the note's audio and releases it when that upload ends, so
// no recording is sent twice at once. Claiming tests and takes in one step.
// Main thread only; claims never outlive the process.
class UploadClaims {
public:
    // The registry of `accountID` (one for all models without an account).
    static UploadClaims &forAccount(std::optional<qint64> accountID);
    // Releases every claim of every account; for a fresh start in tests.
    static void releaseAll();

    // Takes the note; false when an upload already holds it.
    bool claim(const QUuid &noteID);
    void release(const QUuid &noteID);
    bool isClaimed(const QUuid &noteID) const { return m_claimed.contains(noteID); }
    bool isEmpty() const { return m_claimed.isEmpty(); }

private:
    QSet<QUuid> m_claimed;
};
