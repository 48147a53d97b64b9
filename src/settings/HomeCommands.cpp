/*
 * Carries menu commands along two paths: note commands go by method name to the actions object the
 * window supplies, and link commands pass an address through open() to the injected openUrl
 * function. The dependencies come from the caller or from a process-wide default that is copied at
 * construction. Support and community addresses are worked out from the configuration at each
 * call, so a later configuration is picked up.
 */
#include "settings/HomeCommands.h"

#include "services/ConfigServiceProtocol.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"
#include "settings/SettingsLinks.h"

using L10n::text;

namespace {

// Built on first use. Until setDefaultDependencies() fills it, openUrl is empty and the link
// commands do nothing.
HomeCommandsDependencies &defaultCommandDependencies() {
    static HomeCommandsDependencies deps;
    return deps;
}

} // namespace

// Reaches only instances created afterwards, since each one keeps its own copy.
void HomeCommands::setDefaultDependencies(HomeCommandsDependencies deps) {
    defaultCommandDependencies() = std::move(deps);
}

HomeCommands::HomeCommands(QObject *parent) : HomeCommands(defaultCommandDependencies(), parent) {}

HomeCommands::HomeCommands(HomeCommandsDependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)) {
    // Signal to signal: a language change makes bindings on texts read the map again, which
    // translates every title anew.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &HomeCommands::textsChanged);
}

void HomeCommands::setActions(QObject *actions) {
    if (m_actions != actions) {
        m_actions = actions;
        Q_EMIT changed();
    }
}

QVariantMap HomeCommands::texts() const {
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

// Finds the method by name at run time, so a misspelt name still compiles but runs nothing. The
// target must be a slot or invokable without parameters. The pointer turns null when the actions
// object is destroyed, and the command is then dropped.
void HomeCommands::call(const char *method) {
    if (m_actions) {
        QMetaObject::invokeMethod(m_actions, method);
    }
}

void HomeCommands::newNote() {
    call("newNote");
}

void HomeCommands::importAudio() {
    call("importAudio");
}

// The target's name for this differs from the command's, as with retry in refreshNotes().
void HomeCommands::findNotes() {
    call("focusSearch");
}

void HomeCommands::refreshNotes() {
    call("retry");
}

void HomeCommands::phoneApp() {
    call("showPhoneApp");
}

// An address that was never set is an invalid QUrl and is ignored here, so callers need no check.
void HomeCommands::open(const QUrl &url) {
    if (m_deps.openUrl && url.isValid()) {
        m_deps.openUrl(url);
    }
}

void HomeCommands::openHelp() {
    open(m_deps.help);
}

void HomeCommands::openWebsite() {
    open(m_deps.website);
}

void HomeCommands::openPrivacy() {
    open(m_deps.privacy);
}

void HomeCommands::openTerms() {
    open(m_deps.terms);
}

// A null configuration and an unusable address both arrive as nullopt, so either leads to the
// website.
QUrl HomeCommands::supportAddress() const {
    const auto mail =
        SettingsLinks::supportMail(m_deps.config ? m_deps.config->supportEmail() : std::nullopt);
    return mail.value_or(m_deps.website);
}

QUrl HomeCommands::communityAddress() const {
    const auto community =
        SettingsLinks::community(m_deps.config ? m_deps.config->discordURL() : std::nullopt);
    return community.value_or(m_deps.website);
}

void HomeCommands::contactSupport() {
    open(supportAddress());
}

void HomeCommands::openCommunity() {
    open(communityAddress());
}
