/*
 * Serves the menu bar with translated titles and with commands that either call a method on the
 * window's actions object or open a link. Each instance holds its own copy of the dependencies,
 * taken from the shared default unless the caller passes a set. Every link ends in open(), the one
 * place that checks the address and the opener, and every note command ends in call(), the one
 * place that checks the actions object.
 */
#include "settings/MacHomeCommands.h"

#include "app/services/ConfigServiceProtocol.h"
#include "app/services/L10n.h"
#include "app/services/LanguageManager.h"
#include "settings/MacSettingsLinks.h"

using L10n::text;

namespace {

// One object for the whole process, made on the first call from either the setter or the default
// constructor.
MacHomeCommandsDependencies &defaultCommandDependencies() {
    static MacHomeCommandsDependencies deps;
    return deps;
}

} // namespace

// Must run before the instances that rely on it are constructed; those already built keep the set
// they copied.
void MacHomeCommands::setDefaultDependencies(MacHomeCommandsDependencies deps) {
    defaultCommandDependencies() = std::move(deps);
}

MacHomeCommands::MacHomeCommands(QObject *parent) : MacHomeCommands(defaultCommandDependencies(), parent) {}

MacHomeCommands::MacHomeCommands(MacHomeCommandsDependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)) {
    // Forwards the language change as textsChanged, without which bindings would go on showing the
    // old titles.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &MacHomeCommands::textsChanged);
}

void MacHomeCommands::setActions(QObject *actions) {
    // Setting the same object again emits nothing, so bindings are not evaluated for no change.
    if (m_actions != actions) {
        m_actions = actions;
        Q_EMIT changed();
    }
}

// Views look titles up by these map keys, so renaming one here means renaming it there too.
// Nothing is cached: each read translates again.
QVariantMap MacHomeCommands::texts() const {
    return {
        {QStringLiteral("file"), text("mac.app.menu.file", "File")},
        {QStringLiteral("edit"), text("mac.app.menu.edit", "Edit")},
        {QStringLiteral("view"), text("mac.app.menu.view", "View")},
        {QStringLiteral("help"), text("mac.app.menu.help", "Help")},
        {QStringLiteral("newNote"), L10n::text(QStringLiteral("createNote.title.new"))},
        {QStringLiteral("importAudio"), text("mac.app.command.importAudio", "Import Audio…")},
        {QStringLiteral("findNotes"), text("mac.app.command.findNotes", "Find Notes")},
        {QStringLiteral("refreshNotes"), text("mac.app.command.refreshNotes", "Refresh Notes")},
        {QStringLiteral("corvaneHelp"), text("mac.app.command.help", "Corvane Help")},
        {QStringLiteral("visitWebsite"), L10n::text(QStringLiteral("settings.visitWebsite"))},
        {QStringLiteral("contactSupport"), text("mac.settings.contactSupport", "Contact Support")},
        {QStringLiteral("requestFeature"), text("mac.settings.requestFeature", "Request a Feature")},
        {QStringLiteral("joinCommunity"), L10n::text(QStringLiteral("settings.joinCommunity"))},
        {QStringLiteral("privacy"), text("mac.auth.footer.privacy", "Privacy Policy")},
        {QStringLiteral("terms"), text("mac.auth.footer.terms", "Terms of Service")},
        {QStringLiteral("phoneApp"), text("mac.app.command.iphoneApp", "Corvane on Your Phone…")},
    };
}

// The name is resolved at run time through the meta-object, so renaming a method on the actions
// object breaks the command without a compile error. Without an actions object the command does
// nothing.
void MacHomeCommands::call(const char *method) {
    if (m_actions) {
        QMetaObject::invokeMethod(m_actions, method);
    }
}

void MacHomeCommands::newNote() {
    call("newNote");
}

void MacHomeCommands::importAudio() {
    call("importAudio");
}

void MacHomeCommands::findNotes() {
    call("focusSearch");
}

void MacHomeCommands::refreshNotes() {
    call("retry");
}

void MacHomeCommands::phoneApp() {
    call("showPhoneApp");
}

// Does nothing without an opener or with an invalid address, such as an empty one.
void MacHomeCommands::open(const QUrl &url) {
    if (m_deps.openUrl && url.isValid()) {
        m_deps.openUrl(url);
    }
}

void MacHomeCommands::openHelp() {
    open(m_deps.help);
}

void MacHomeCommands::openWebsite() {
    open(m_deps.website);
}

void MacHomeCommands::openPrivacy() {
    open(m_deps.privacy);
}

void MacHomeCommands::openTerms() {
    open(m_deps.terms);
}

// The website stands in when there is no configuration, no address, or one that supportMail()
// turns down.
QUrl MacHomeCommands::supportAddress() const {
    const auto mail =
        MacSettingsLinks::supportMail(m_deps.config ? m_deps.config->supportEmail() : std::nullopt);
    return mail.value_or(m_deps.website);
}

QUrl MacHomeCommands::communityAddress() const {
    const auto community =
        MacSettingsLinks::community(m_deps.config ? m_deps.config->discordURL() : std::nullopt);
    return community.value_or(m_deps.website);
}

void MacHomeCommands::contactSupport() {
    open(supportAddress());
}

void MacHomeCommands::openCommunity() {
    open(communityAddress());
}
