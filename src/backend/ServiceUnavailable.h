#pragma once

#include "backend/APIError.h"
#include "platform/core/AppError.h"

#include <QString>
#include <optional>

// A 503 answer: the service asks the client to wait `retryAfter` seconds (0 or
// more, or not-a-number when the header said so). The retry loop waits it out
// or turns it into an APIError; it never reaches the callers of a request.
//
// `exhausted` is the error the loop reports when the wait would take the
// request past its budget: temporarilyUnavailable for a real 503; the token
// refresh uses serverError for answers it merely treats as transient.
class ServiceUnavailable : public AppError {
public:
    explicit ServiceUnavailable(double retryAfter,
                                APIError::Kind exhausted = APIError::Kind::temporarilyUnavailable);

    double retryAfter() const { return m_retryAfter; }
    APIError::Kind exhausted() const { return m_exhausted; }

    friend bool operator==(const ServiceUnavailable &a, const ServiceUnavailable &b) {
        return a.m_retryAfter == b.m_retryAfter;
    }

private:
    double m_retryAfter;
    APIError::Kind m_exhausted;
};

// Seconds to wait from a "Retry-After" header (nullopt when missing): 30 when
// missing or not a plain number (HTTP dates included), else the number when
// above 0, else 0. Not-a-number stays not-a-number.
double parseRetryAfter(const std::optional<QString> &header);
