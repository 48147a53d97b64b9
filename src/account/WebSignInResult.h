#pragma once

#include <QString>
#include <QtGlobal>

// Why a browser sign-in ended without a code.
enum class WebSignInFailure {
    serverError,        // the service answered "server_error"
    invalidRequest,     // the service answered "invalid_request", or no request could be built
    unexpectedCallback, // the callback was not one that a sign-in answer looks like
    browserUnavailable, // the browser could not be used
};

// The raw value ("serverError" …).
QString rawValue(WebSignInFailure failure);

// How one browser sign-in ended.
struct WebSignInResult {
    enum class Kind {
        code,       // an authorisation code and the verifier whose challenge was sent
        failed,     // see failure
        cancelled,  // the user closed the page or refused access
        discarded,  // a callback of another attempt (state missing or different)
        superseded, // the program cancelled the attempt
    };

    Kind kind = Kind::cancelled;
    QString code;
    QString codeVerifier;
    WebSignInFailure failure = WebSignInFailure::unexpectedCallback;

    static WebSignInResult withCode(QString code, QString codeVerifier) {
        return {Kind::code, std::move(code), std::move(codeVerifier), {}};
    }
    static WebSignInResult failedWith(WebSignInFailure failure) { return {Kind::failed, {}, {}, failure}; }
    static WebSignInResult cancelled() { return {Kind::cancelled, {}, {}, {}}; }
    static WebSignInResult discarded() { return {Kind::discarded, {}, {}, {}}; }
    static WebSignInResult superseded() { return {Kind::superseded, {}, {}, {}}; }

    // Case and payload; the payload of another case plays no part.
    friend bool operator==(const WebSignInResult &a, const WebSignInResult &b) {
        if (a.kind != b.kind) {
            return false;
        }
        if (a.kind == Kind::code) {
            return a.code == b.code && a.codeVerifier == b.codeVerifier;
        }
        return a.kind != Kind::failed || a.failure == b.failure;
    }
};

// A readable form for test failure output.
QString describe(const WebSignInResult &result);
