#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every error the app reports. Subsystems derive their own error
// enumerations from it; views only ever see localizedDescription().
class AppError : public std::exception {
public:
    AppError() = default;
    explicit AppError(QString description);

    virtual QString localizedDescription() const;
    const char *what() const noexcept override;

private:
    QString m_description;
    mutable QByteArray m_what;
};

// Thrown by an awaiting coroutine whose cancel token fired or whose object is gone.
class CancelledError : public AppError {
public:
    CancelledError();
};
