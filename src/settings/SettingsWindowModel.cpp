/*
 * Turns the account model, the injected dependencies and the translations into the values that the
 * settings window binds to, and turns the user's actions into calls on them. Rows, texts and
 * states are computed on each read, and the one signal `changed` makes the bindings read them
 * again, so whatever alters a value has to end in that signal. The state kept here is the selected
 * tab, the two confirmation flags and the answer about unsynced work. Ending a session runs from
 * an ask method through confirmEnding() to ending(), which touches local data once the backend has
 * accepted.
 */
#include "settings/SettingsWindowModel.h"

#include "platform/core/ShownText.h"
#include "services/ConfigServiceProtocol.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"
#include "settings/SettingsLinks.h"

#include <QPointer>

using L10n::text;

namespace {

using Field = UpdateUserRequestDraft::Field;

// A remote switch hides its row only when it reads "false" in any case.
bool remoteOff(const std::optional<QString> &value) {
    // A missing value keeps the row. "False" and "FALSE" hide it, while "0" or an empty string
    // does not.
    return value && value->toLower() == QLatin1String("false");
}

// Both link lists are built here, so their entries share the same two keys.
QVariantMap link(const QString &title, const QUrl &url) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("url"), url}};
}

// The position in this list is the row number that handlePermission(int) receives: row 1 is system
// audio. Notifications are absent because they have their own switch.
const QList<Permission> permissionRowOrder = {Permission::Microphone, Permission::SystemAudio,
                                              Permission::Accessibility};

} // namespace

// The model is held by reference and not owned, so it must outlive this object.
SettingsWindowModel::SettingsWindowModel(SettingsViewModel &model, SettingsWindowDependencies deps,
                                         QObject *parent)
    : QObject(parent), m_model(model), m_deps(std::move(deps)) {
    // Filled in before the connect and takeRequestedTab() below, which both use the route without
    // a null check.
    if (!m_deps.route) {
        m_deps.route = &SettingsRoute::shared();
    }
    // The four signals have the same signature, so one loop can forward them. Each property here
    // is notified by `changed`, whichever part of the model moved.
    for (auto signal : {&SettingsViewModel::detailsChanged, &SettingsViewModel::isBusyChanged,
                        &SettingsViewModel::errorChanged, &SettingsViewModel::permissionsChanged}) {
        connect(&m_model, signal, this, &SettingsWindowModel::changed);
    }
    connect(m_deps.route, &SettingsRoute::requestedTabChanged, this, &SettingsWindowModel::takeRequestedTab);
    // Titles and texts are looked up when read, so a new language needs no more than another read.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &SettingsWindowModel::changed);
    // A tab requested before this object existed sent its signal when nobody here was connected,
    // so the route is read once by hand.
    takeRequestedTab();
}

// Takes a position in allCases(), while selection() returns the number of the enum value. The two
// agree as long as the enum is numbered in the order of that list. A position out of range, such
// as -1, or the tab already shown changes nothing and emits nothing.
void SettingsWindowModel::setSelection(int tab) {
    const auto tabs = SettingsTab::allCases();
    if (tab < 0 || tab >= tabs.size() || tabs.at(tab) == m_selection) {
        return;
    }
    m_selection = tabs.at(tab);
    Q_EMIT changed();
}

// Lists the tabs in the order of allCases(), so a position in this list is what setSelection()
// expects.
QVariantList SettingsWindowModel::tabs() const {
    QVariantList list;
    for (SettingsTab::Value tab : SettingsTab::allCases()) {
        list.append(QVariantMap{{QStringLiteral("title"), SettingsTab::title(tab)},
                                {QStringLiteral("symbol"), SettingsTab::symbol(tab)}});
    }
    return list;
}

// Without defaults there is nowhere to read a choice from, and the window shows System.
int SettingsWindowModel::appearance() const {
    return m_deps.defaults ? int(Appearance::stored(*m_deps.defaults)) : int(Appearance::System);
}

// Without defaults the choice can't be kept, so the call is ignored, as it is for an index out of
// range or the current one.
void SettingsWindowModel::setAppearance(int index) {
    const auto cases = Appearance::allCases();
    if (!m_deps.defaults || index < 0 || index >= cases.size() || index == appearance()) {
        return;
    }
    // Stored before it is applied: applyAppearance takes no argument, so the new choice does not
    // reach it from here.
    Appearance::store(*m_deps.defaults, cases.at(index));
    if (m_deps.applyAppearance) {
        m_deps.applyAppearance();
    }
    Q_EMIT changed();
}

// Same order as the list that setAppearance() indexes, so a title's position can be passed back as
// the choice.
QStringList SettingsWindowModel::appearanceTitles() const {
    QStringList titles;
    for (Appearance::Value appearance : Appearance::allCases()) {
        titles.append(Appearance::title(appearance));
    }
    return titles;
}

// No error reads as an empty string, since the property is a plain QString.
QString SettingsWindowModel::error() const {
    return m_model.error().value_or(QString());
}

// A missing function counts as signed out. online() goes the other way and takes a missing
// function as connected.
bool SettingsWindowModel::signedIn() const {
    return m_deps.hasLibrary && m_deps.hasLibrary();
}

bool SettingsWindowModel::online() const {
    return !m_deps.isOnline || m_deps.isOnline();
}

// A status not read yet counts as NotDetermined, so the switch shows off. notificationsKnown()
// tells that case from a real answer.
bool SettingsWindowModel::notificationsOn() const {
    return m_model.permissions().value(Permission::Notifications, PermissionStatus::NotDetermined) ==
           PermissionStatus::Authorized;
}

bool SettingsWindowModel::notificationsKnown() const {
    return m_model.permissions().contains(Permission::Notifications);
}

QVariantList SettingsWindowModel::permissionRows() const {
    QVariantList rows;
    for (Permission permission : permissionRowOrder) {
        QString title;
        switch (permission) {
        case Permission::Microphone:
            title = text("mac.permissions.microphone", "Microphone");
            break;
        case Permission::SystemAudio:
            title = text("mac.permissions.systemAudio", "System Audio Recording");
            break;
        // Stands for Accessibility, the last entry of permissionRowOrder. A permission added to
        // that list needs its own case, or it would get this title.
        default:
            title = text("mac.permissions.accessibility", "Accessibility");
            break;
        }
        // Looking up the entry keeps "not read yet" apart from a stored NotDetermined: the first
        // shows "Checking…" and is disabled, the second shows its own label. permissions() returns
        // a reference, so both iterators belong to the same hash.
        const auto status = m_model.permissions().constFind(permission);
        const bool known = status != m_model.permissions().constEnd();
        rows.append(QVariantMap{
            {QStringLiteral("title"), title},
            {QStringLiteral("status"),
             known ? permissionStatusLabel(*status) : text("mac.permissions.checking", "Checking…")},
            {QStringLiteral("enabled"), known},
        });
    }
    return rows;
}

// These are texts for display and bind no keys, so a shortcut changed elsewhere has to be changed
// here too.
QVariantList SettingsWindowModel::shortcutRows() const {
    const auto row = [](const QString &title, const char *keys) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("keys"), QString::fromUtf8(keys)}};
    };
    return {
        row(L10n::text(QStringLiteral("createNote.title.new")), "Ctrl+N"),
        row(text("mac.settings.shortcut.importAudio", "Import Audio"), "Shift+Ctrl+I"),
        row(text("mac.app.command.findNotes", "Find Notes"), "Ctrl+F"),
        row(text("mac.app.command.refreshNotes", "Refresh Notes"), "Ctrl+R"),
        row(L10n::text(QStringLiteral("settings.title")), "Ctrl+,"),
    };
}

// Being signed out wins over a profile the model may still hold, so the rows of a former account
// don't show.
QString SettingsWindowModel::aiState() const {
    if (!signedIn()) {
        return QStringLiteral("signedOut");
    }
    return m_model.hasDetails() ? QStringLiteral("rows") : QStringLiteral("loading");
}

QVariantList SettingsWindowModel::aiRows() const {
    QVariantList rows;
    // Also guards the dereference of details() below, because "rows" implies that the model has a
    // profile.
    if (aiState() != QLatin1String("rows")) {
        return rows;
    }
    const UserDetailsData &details = *m_model.details();
    // Without a service or a cached config, the two switched rows below stay visible.
    const std::optional<ConfigList> config = m_deps.config ? m_deps.config->cachedConfig() : std::nullopt;
    // Each row carries its field number, which setPreference() takes back. With the tags row
    // hidden, live transcription moves up to position 3 but still sends field 4.
    const auto row = [&](const QString &title, const QString &description, bool value, Field field) {
        rows.append(QVariantMap{{QStringLiteral("title"), title},
                                {QStringLiteral("description"), description},
                                {QStringLiteral("value"), value},
                                {QStringLiteral("field"), int(field)}});
    };
    row(text("mac.settings.ai.generateTitles", "Generate titles"),
        text("mac.settings.ai.generateTitles.description", "Name new notes automatically."),
        details.autoGenerateTitle, Field::title);
    row(text("mac.settings.ai.generateSummaries", "Generate summaries"),
        text("mac.settings.ai.generateSummaries.description", "Summarize the key points in your notes."),
        details.autoGenerateSummary, Field::summary);
    row(text("mac.settings.ai.generateTasks", "Generate tasks"),
        text("mac.settings.ai.generateTasks.description", "Extract action items from your notes."),
        details.autoGenerateTasks, Field::tasks);
    if (!config || !remoteOff(config->tagsEnabled)) {
        row(text("mac.settings.ai.generateTags", "Generate tags"),
            text("mac.settings.ai.generateTags.description", "Organize notes with suggested tags."),
            details.autoGenerateTags, Field::tags);
    }
    if (!config || !remoteOff(config->liveTranscriptionEnabled)) {
        row(text("mac.settings.ai.liveTranscription", "Live transcription"),
            text("mac.settings.ai.liveTranscription.description",
                 "Use live transcription on supported recording clients."),
            details.liveTranscriptionEnabled, Field::live);
    }
    return rows;
}

// hasProfile() is checked first because details() may be empty. It also requires being signed in,
// so the name disappears with the session.
QString SettingsWindowModel::profileName() const {
    return hasProfile() ? ShownText::title(m_model.details()->fullName) : QString();
}

QString SettingsWindowModel::profileEmail() const {
    return hasProfile() ? m_model.details()->email : QString();
}

// Uses the answer taken by askSignOut(), so the warning doesn't switch while the question is open.
QString SettingsWindowModel::signOutMessage() const {
    if (m_signOutLosesWork) {
        return text(
            "mac.settings.signOut.unsynced",
            "Some recordings or notes haven’t finished syncing. Signing out now removes them from this "
            "computer for good. Wait for them to sync, or sign out anyway.");
    }
    return text(
        "mac.settings.signOut.message",
        "Your notes and recordings will be removed from this computer. They stay in your Corvane account "
        "and come back when you sign in.");
}

// Gives one link without a config and up to four with one. The community address serves two
// entries, so both appear or neither does.
QVariantList SettingsWindowModel::supportLinks() const {
    QVariantList links{link(L10n::text(QStringLiteral("settings.visitWebsite")), m_deps.website)};
    if (m_deps.config) {
        if (const auto community = SettingsLinks::community(m_deps.config->discordURL())) {
            links.append(link(text("mac.settings.requestFeature", "Request a Feature"), *community));
            links.append(link(L10n::text(QStringLiteral("settings.joinCommunity")), *community));
        }
        if (const auto mail = SettingsLinks::supportMail(m_deps.config->supportEmail())) {
            links.append(link(text("mac.settings.contactSupport", "Contact Support"), *mail));
        }
    }
    return links;
}

// Both entries are present even without a config: legalPage() gets the configured address, if
// there is one, together with the built-in one.
QVariantList SettingsWindowModel::legalLinks() const {
    const std::optional<QUrl> terms = m_deps.config ? m_deps.config->termsURL() : std::nullopt;
    const std::optional<QUrl> privacy = m_deps.config ? m_deps.config->privacyURL() : std::nullopt;
    return {
        link(text("mac.settings.terms", "Terms of Service"), SettingsLinks::legalPage(terms, m_deps.terms)),
        link(L10n::text(QStringLiteral("auth.footer.privacyLink")),
             SettingsLinks::legalPage(privacy, m_deps.privacy))};
}

QString SettingsWindowModel::versionText() const {
    return m_deps.version.isEmpty() ? QStringLiteral("—") : m_deps.version;
}

QString SettingsWindowModel::buildText() const {
    return m_deps.build.isEmpty() ? QStringLiteral("—") : m_deps.build;
}

// The keys are looked up by name from QML, where a missing key gives undefined and no build error,
// so a key must be renamed on both sides. Keeping the texts in one map lets a single `changed`
// refresh them after a language change.
QVariantMap SettingsWindowModel::texts() const {
    return {
        {QStringLiteral("windowTitle"), text("mac.settings.title", "Settings")},
        {QStringLiteral("dismiss"), text("mac.settings.dismiss", "Dismiss")},
        {QStringLiteral("refreshAccount"), text("mac.settings.refreshAccount", "Refresh Account")},
        {QStringLiteral("updating"), text("mac.settings.updating", "Updating settings…")},
        {QStringLiteral("appearance"), L10n::text(QStringLiteral("settings.appearance"))},
        {QStringLiteral("appearanceCaption"),
         text("mac.settings.appearance.caption",
              "System follows the appearance you choose in your desktop.")},
        {QStringLiteral("permissions"), text("mac.settings.permissions", "Permissions")},
        {QStringLiteral("notifications"), L10n::text(QStringLiteral("settings.appSettings.notifications"))},
        {QStringLiteral("permissionsCaption"),
         text("mac.settings.permissions.caption", "Your desktop manages these permissions. Change existing "
                                                  "permissions in your desktop’s settings; "
                                                  "their status refreshes when you return.")},
        {QStringLiteral("systemAudioInfo"),
         text("mac.settings.permissions.systemAudioInfo", "System audio recording is used only to "
                                                          "record meeting audio. Corvane never records your "
                                                          "screen.")},
        {QStringLiteral("keyboardShortcuts"), text("mac.settings.keyboardShortcuts", "Keyboard Shortcuts")},
        {QStringLiteral("aiHeader"), text("mac.settings.ai.header", "Automatic Generation")},
        {QStringLiteral("aiFooter"),
         text("mac.settings.ai.footer",
              "These preferences are saved to your Corvane account and apply to newly "
              "processed notes. Existing notes are unchanged.")},
        {QStringLiteral("aiSignIn"), text("mac.settings.ai.signIn", "Sign in to manage AI preferences.")},
        {QStringLiteral("aiLoading"), text("mac.settings.ai.loading", "Loading your account preferences…")},
        {QStringLiteral("offlineAccount"),
         text("mac.offline.account", "Account changes need an internet connection.")},
        {QStringLiteral("profile"), text("mac.settings.profile", "Profile")},
        {QStringLiteral("name"), text("mac.settings.name", "Name")},
        {QStringLiteral("email"), L10n::text(QStringLiteral("signIn.email"))},
        {QStringLiteral("library"), text("mac.settings.library", "Library")},
        {QStringLiteral("openTrash"), text("mac.settings.openTrash", "Open Trash")},
        {QStringLiteral("accountActions"), text("mac.settings.accountActions", "Account Actions")},
        {QStringLiteral("signOutEllipsis"), text("mac.settings.signOutEllipsis", "Sign Out…")},
        {QStringLiteral("deleteAccountEllipsis"),
         text("mac.settings.deleteAccountEllipsis", "Delete Account…")},
        {QStringLiteral("account"), text("mac.settings.account", "Account")},
        {QStringLiteral("signedOutMessage"),
         text("mac.settings.signedOut.message", "Sign in to see your account and its preferences.")},
        {QStringLiteral("openCorvane"), text("mac.app.openCorvane", "Open Corvane")},
        {QStringLiteral("signOutTitle"), text("mac.settings.signOut.title", "Sign out of Corvane?")},
        {QStringLiteral("signOut"), L10n::text(QStringLiteral("settings.support.signOut"))},
        {QStringLiteral("deleteTitle"),
         text("mac.settings.deleteAccount.title", "Permanently delete your account?")},
        {QStringLiteral("deleteMessage"),
         text("mac.settings.deleteAccount.messageMac",
              "Your account and its data will be permanently deleted. This cannot be undone.")},
        {QStringLiteral("deleteAccount"), L10n::text(QStringLiteral("settings.deleteAccount"))},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("support"), L10n::text(QStringLiteral("settings.support"))},
        {QStringLiteral("legal"), text("mac.settings.legal", "Legal")},
        {QStringLiteral("about"), text("mac.settings.about", "About")},
        {QStringLiteral("aboutAppName"), text("mac.settings.aboutAppName", "Corvane for Linux")},
        {QStringLiteral("build"), text("mac.settings.build", "Build")},
        {QStringLiteral("notAvailable"),
         text("mac.route.notYetAvailable", "This screen isn’t available yet.")},
    };
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle. The results arrive through the model's signals.
void SettingsWindowModel::appeared() {
    m_model.load();
}

// The user may have changed a permission in the desktop's settings while away. The profile is not
// read again here.
void SettingsWindowModel::applicationActivated() {
    m_model.refreshPermissions();
}

void SettingsWindowModel::accountChanged() {
    m_model.load();
    // signedIn() comes from a dependency without a signal of its own, so the window is told at
    // once and does not wait for the load to finish.
    Q_EMIT changed();
}

void SettingsWindowModel::takeRequestedTab() {
    const std::optional<QString> requested = m_deps.route->requestedTab();
    if (!requested) {
        return;
    }
    const std::optional<SettingsTab::Value> tab = SettingsTab::fromRawValue(*requested);
    if (!tab) {
        return;
    }
    // Set directly and not through setSelection(), so `changed` follows even when the requested
    // tab is already selected.
    m_selection = *tab;
    // Clears the request so that it is taken once. If this brings the route's signal back here,
    // the second call finds no request and returns.
    m_deps.route->setRequestedTab(std::nullopt);
    Q_EMIT changed();
}

// The banner goes away through the model's errorChanged, which is forwarded as `changed`.
void SettingsWindowModel::dismissError() {
    m_model.setError(std::nullopt);
}

void SettingsWindowModel::refreshAccount() {
    m_model.load();
}

// Does not flip the switch itself: notificationsOn() follows the status the model stores. Before
// the first status is known, a click does nothing.
void SettingsWindowModel::toggleNotifications() {
    if (notificationsKnown()) {
        m_model.handlePermission(Permission::Notifications);
    }
}

void SettingsWindowModel::handlePermission(int row) {
    // The range is tested first because at() must not be called with a bad index; with three rows,
    // row 3 is refused. A row still showing "Checking…" is refused as well.
    if (row < 0 || row >= permissionRowOrder.size() ||
        !m_model.permissions().contains(permissionRowOrder.at(row))) {
        return;
    }
    m_model.handlePermission(permissionRowOrder.at(row));
}

// The number comes from QML, so it is checked before the cast. The range 0 to 4 relies on title
// being first and live last in the enum; a field added after live would be refused until the bound
// moves. The busy and online state is tested again because it may have changed since the row was
// drawn.
void SettingsWindowModel::setPreference(int field, bool value) {
    if (!aiTogglesEnabled() || field < int(Field::title) || field > int(Field::live)) {
        return;
    }
    m_model.setPreference(static_cast<Field>(field), value);
}

// Asks for the main window before posting the request, so that a window can be there to show the
// trash, then asks for this one to close.
void SettingsWindowModel::openTrash() {
    if (m_deps.openMainWindow) {
        m_deps.openMainWindow();
    }
    if (m_deps.postOpenTrash) {
        m_deps.postOpenTrash();
    }
    Q_EMIT closeRequested();
}

void SettingsWindowModel::openCorvane() {
    if (m_deps.openMainWindow) {
        m_deps.openMainWindow();
    }
    Q_EMIT closeRequested();
}

void SettingsWindowModel::askSignOut() {
    if (!accountActionsEnabled()) {
        return;
    }
    // Asked once, when the question opens, and before `changed`, so the first read of
    // signOutMessage() has the right text. A missing function means the ordinary message.
    m_signOutLosesWork = m_deps.signOutLosesWork && m_deps.signOutLosesWork();
    m_confirmSignOut = true;
    Q_EMIT changed();
}

void SettingsWindowModel::askDeleteAccount() {
    if (!accountActionsEnabled()) {
        return;
    }
    m_confirmDelete = true;
    Q_EMIT changed();
}

// With no question open this emits nothing, so a dialog may call it again while closing.
void SettingsWindowModel::cancelConfirmation() {
    if (m_confirmSignOut || m_confirmDelete) {
        m_confirmSignOut = false;
        m_confirmDelete = false;
        Q_EMIT changed();
    }
}

void SettingsWindowModel::confirmEnding() {
    if (!m_confirmSignOut && !m_confirmDelete) {
        return;
    }
    // Copied before the flags are cleared, which would lose the choice. Clearing them before the
    // request starts makes a second click return above, so one answer sends one request.
    const bool deleteAccount = m_confirmDelete;
    m_confirmSignOut = false;
    m_confirmDelete = false;
    Q_EMIT changed();
    ending(deleteAccount);
}

QCoro::Task<void> SettingsWindowModel::ending(bool deleteAccount) {
    // The window model can be destroyed while the request is running. The pointer lives in the
    // coroutine and turns null in that case, so no member may be used after the wait until it has
    // been checked.
    QPointer<SettingsWindowModel> self(this);
    QCoro::Task<bool> asking = m_model.signOut(deleteAccount);
    const bool ended = co_await std::move(asking);
    // A refused request leaves the local session and the window as they are, and an error set on
    // the model shows in the banner.
    if (!self || !ended) {
        co_return;
    }
    // Runs after the backend has accepted, because it removes the account's local data; doing it
    // earlier would lose that data on a refused request.
    if (m_deps.endLocalSession) {
        m_deps.endLocalSession();
    }
    Q_EMIT closeRequested();
}

// An empty QUrl is not valid, so a link whose address was never set does nothing when clicked.
void SettingsWindowModel::openLink(const QUrl &url) {
    if (m_deps.openUrl && url.isValid()) {
        m_deps.openUrl(url);
    }
}
