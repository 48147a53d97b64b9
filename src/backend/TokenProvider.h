#pragma once

#include <QString>
#include <optional>

// The source of the bearer token of each request.
class TokenProvider {
public:
    virtual ~TokenProvider() = default;
    // The current access token, read afresh on every call.
    virtual std::optional<QString> accessToken() const = 0;
};
