#pragma once

#include "backend/APIError.h"
#include "backend/APIResponse.h"

#include <QString>

class Clock;
class Defaults;

// What the note and task repositories do with an envelope after a change, and
// the stamp they leave: the plain "last_sync_date" of the standard defaults,
// the moment in UTC with milliseconds ("2025-03-14T09:26:53.589Z"). Nothing
// in the app reads the stamp back; it is distinct from the per-account sync
// point of the same name.
class RepositoryFinisher {
public:
    static inline const QString lastSyncDateKey = QStringLiteral("last_sync_date");

    RepositoryFinisher(Defaults &defaults, Clock &clock);

    // Writes the stamp with the current time.
    void stamp();

    // A change whose answer carries the changed record: success stamps, and
    // then the record is the answer. A refusal, or a success without the
    // record (stamped already), is decodingError; the envelope's message and
    // errors are not passed on.
    template <typename T> T recordOf(const APIResponse<T> &response) {
        if (response.success) {
            stamp();
            if (response.data) {
                T record = *response.data;
                return record;
            }
        }
        throw APIError(APIError::Kind::decodingError);
    }

    // A change whose answer's data is not needed: success stamps, a refusal is
    // serverError (no stamp), so the caller can roll back.
    template <typename T> void confirm(const APIResponse<T> &response) {
        if (!response.success) {
            throw APIError(APIError::Kind::serverError);
        }
        stamp();
    }

private:
    Defaults &m_defaults;
    Clock &m_clock;
};
