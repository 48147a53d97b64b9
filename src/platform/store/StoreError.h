#pragma once

#include "platform/core/AppError.h"

#include <QString>

// The error every store operation reports. `kind` says what failed; `detail`
// carries the database's own message for logs and is never shown to users.
class StoreError : public AppError {
public:
    enum class Kind {
        FileSystem, // the store's folder could not be created
        Open,       // the database could not be opened or its tables created
        Damaged,    // the file is not a database, or the database fails its check
        Fetch,      // a read failed
        Save,       // a save failed; the context keeps its pending changes
        Usage,      // the API was used against its contract (unknown attribute, foreign object...)
    };

    StoreError(Kind kind, QString detail);

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString localizedDescription() const override;

private:
    Kind m_kind;
    QString m_detail;
};
