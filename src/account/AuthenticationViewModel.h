#pragma once

#include "account/AuthenticationRepositoryProtocol.h"
#include "account/WebSignInRunning.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What the sign-in screen shows, and the browser sign-in followed by the
// token exchange as one guarded attempt. Results of an attempt that was
// cancelled or replaced are dropped. Main thread.
class AuthenticationViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen's owner with its repository and browser session")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool notesExist READ notesExist NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isWaitingForBrowser READ isWaitingForBrowser NOTIFY isWaitingForBrowserChanged)
    Q_PROPERTY(QString signedOutDeviceText READ signedOutDeviceText NOTIFY stateChanged)

public:
    enum class State { Idle, Loading, Error, Authenticated };
    Q_ENUM(State)

    // Null dependencies get the defaults (the real repository and a new
    // browser session), owned by the model; given ones must outlive it.
    explicit AuthenticationViewModel(AuthenticationRepositoryProtocol *repository = nullptr,
                                     WebSignInRunning *webSignIn = nullptr, QObject *parent = nullptr);
    ~AuthenticationViewModel() override;

    State state() const { return m_state; }
    // The message of the error state; empty otherwise.
    QString errorMessage() const { return m_errorMessage; }
    // Of the authenticated state; false otherwise.
    bool notesExist() const { return m_notesExist; }
    bool isLoading() const { return m_state == State::Loading; }
    bool isWaitingForBrowser() const { return m_isWaitingForBrowser; }
    // Set by a successful exchange: the device that was signed out (trimmed; never empty).
    std::optional<QString> signedOutDevice() const { return m_signedOutDevice; }
    // The same for the screen; empty when absent.
    QString signedOutDeviceText() const { return m_signedOutDevice.value_or(QString()); }

    Q_INVOKABLE void startBrowserSignIn();
    Q_INVOKABLE void cancelBrowserSignIn();
    Q_INVOKABLE void clearError();

    // The pages the footer links to, and how a link is opened (default: the
    // desktop's browser). Without pages the footer has no links.
    using OpenUrl = std::function<void(const QUrl &)>;
    void setLegalPages(QUrl terms, QUrl privacy, OpenUrl open = {});

    // The footer as rich text: `footer` with the first occurrence of each
    // phrase linked to its page. A phrase the footer lacks (a translation
    // worded differently) stays plain text.
    Q_INVOKABLE QString footerText(const QString &footer, const QString &termsPhrase,
                                   const QString &privacyPhrase) const;
    // A footer link was activated: opened only when it is an https address.
    Q_INVOKABLE bool openLink(const QString &link);

    // `text` escaped for rich text, with the first exact occurrence of each
    // phrase made a link to its address. Only https addresses become links;
    // a phrase that is empty, missing or overlaps an earlier link stays plain.
    static QString linkedText(const QString &text, const QList<std::pair<QString, QUrl>> &links);

signals:
    void stateChanged();
    void isWaitingForBrowserChanged();

private:
    QCoro::Task<void> runAttempt(QUuid id, CancelToken cancel);
    void setState(State state, QString errorMessage = {}, bool notesExist = false);
    void setWaiting(bool waiting);
    bool isCurrent(const QUuid &id) const { return m_browserAttempt && *m_browserAttempt == id; }

    State m_state = State::Idle;
    QString m_errorMessage;
    bool m_notesExist = false;
    bool m_isWaitingForBrowser = false;
    std::optional<QString> m_signedOutDevice;
    std::unique_ptr<AuthenticationRepositoryProtocol> m_ownedRepository;
    std::unique_ptr<WebSignInRunning> m_ownedWebSignIn;
    AuthenticationRepositoryProtocol *m_repository;
    WebSignInRunning *m_webSignIn;
    std::optional<QCoro::Task<void>> m_browserTask;
    CancelToken m_browserCancel;
    std::optional<QUuid> m_browserAttempt;
    QUrl m_termsPage;
    QUrl m_privacyPage;
    OpenUrl m_openUrl;
};
