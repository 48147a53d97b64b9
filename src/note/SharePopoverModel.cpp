/*
 * Backs the share popover in QML and passes its actions on to the tools model, to NoteShareModel,
 * to the printer or to the desktop. The tools model holds the note and the link options; its
 * change signals are forwarded as one publishStateChanged, on which the link, status and expiry
 * properties are read again. NoteShareModel is bound to one tools object and one analytics
 * pointer, so it is rebuilt when either is set. Actions that change the web link are dropped while
 * offline.
 */
#include "note/SharePopoverModel.h"

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "note/NoteHomeActions.h"
#include "note/NoteShareModel.h"
#include "note/NoteToolsViewModel.h"
#include "platform/core/AppError.h"
#include "platform/documents/DocumentModule.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString timeFormat = QStringLiteral("HH:mm");
} // namespace

// Keeps what the tools wrote onto the note through the home model.
struct SharePopoverModel::HomeActions : NoteHomeActions {
    // Guarded, because the home model is owned elsewhere and may be gone when a save is asked for;
    // the save is then skipped.
    QPointer<HomeViewModel> home;
    void saveLocalChanges() override {
        if (home) {
            home->saveLocalChanges();
        }
    }
};

SharePopoverModel::SharePopoverModel(QObject *parent)
    : QObject(parent), m_homeActions(std::make_unique<HomeActions>()) {}

SharePopoverModel::~SharePopoverModel() = default;

void SharePopoverModel::setTools(NoteToolsViewModel *tools) {
    if (m_tools == tools) {
        return;
    }
    // Without this the former tools would keep sending publishStateChanged for a note the popover
    // no longer shows.
    if (m_tools) {
        disconnect(m_tools, nullptr, this, nullptr);
    }
    m_tools = tools;
    if (m_tools) {
        // These signals share one type without arguments, so a loop can tie them all to the one
        // signal the derived properties listen to.
        for (auto signal : {&NoteToolsViewModel::isPublishedChanged, &NoteToolsViewModel::isPublishingChanged,
                            &NoteToolsViewModel::statusMessageChanged, &NoteToolsViewModel::passwordChanged,
                            &NoteToolsViewModel::expiryDateChanged, &NoteToolsViewModel::publishedUrlChanged}) {
            connect(m_tools, signal, this, &SharePopoverModel::publishStateChanged);
        }
    }
    // The share model has to match the new tools before the signals go out, since a listener may
    // call an action at once.
    rebuild();
    Q_EMIT toolsChanged();
    Q_EMIT publishStateChanged();
}

NoteToolsViewModel *SharePopoverModel::tools() const {
    return m_tools;
}

QObject *SharePopoverModel::toolsObject() const {
    return m_tools;
}

// QML hands over a plain QObject; one of another type casts to null and so clears the tools.
void SharePopoverModel::setToolsObject(QObject *tools) {
    setTools(qobject_cast<NoteToolsViewModel *>(tools));
}

QObject *SharePopoverModel::homeObject() const {
    return m_home;
}

void SharePopoverModel::setHomeObject(QObject *home) {
    auto *value = qobject_cast<HomeViewModel *>(home);
    if (m_home != value) {
        m_home = value;
        // The share model holds a reference to m_homeActions, so changing the pointer inside it is
        // enough and no rebuild is needed.
        m_homeActions->home = value;
        Q_EMIT homeChanged();
    }
}

void SharePopoverModel::setConnectivity(QObject *connectivity) {
    if (m_connectivity == connectivity) {
        return;
    }
    if (m_connectivity) {
        disconnect(m_connectivity, nullptr, this, nullptr);
    }
    m_connectivity = connectivity;
    // The object may be of any class, so the signal is looked up by its signature at run time.
    // Without it the state can still be read, but later changes are not announced.
    if (m_connectivity && m_connectivity->metaObject()->indexOfSignal("isOnlineChanged(bool)") >= 0) {
        connect(m_connectivity, SIGNAL(isOnlineChanged(bool)), this, SIGNAL(onlineChanged()));
    }
    // Swapping the object can change isOnline by itself, even if neither object emits anything.
    Q_EMIT onlineChanged();
}

void SharePopoverModel::setAnalytics(AnalyticsManager *analytics) {
    m_analytics = analytics;
    // NoteShareModel receives the analytics pointer in its constructor, so a new pointer needs a
    // new share model.
    rebuild();
}

void SharePopoverModel::rebuild() {
    // The old share model is destroyed before the next one is built, so two never exist side by
    // side. Without tools m_share stays empty, which the actions test for.
    m_share.reset();
    if (m_tools) {
        m_share = std::make_unique<NoteShareModel>(*m_tools, *m_homeActions, m_analytics);
    }
}

AnalyticsManager &SharePopoverModel::analytics() const {
    return m_analytics ? *m_analytics : AnalyticsManager::shared();
}

Note *SharePopoverModel::note() const {
    return m_tools ? m_tools->note() : nullptr;
}

bool SharePopoverModel::isOnline() const {
    // Without a connectivity object the popover counts as online. An object that has no isOnline
    // property reads as an invalid variant, hence false, and counts as offline.
    return !m_connectivity || m_connectivity->property("isOnline").toBool();
}

QString SharePopoverModel::linkText() const {
    const Note *n = note();
    // Shows the link once the note has one and a progress text until then; hasLink tells the two
    // apart for the view.
    if (n && n->publishedUrl()) {
        return *n->publishedUrl();
    }
    return L10n::text("mac.noteDetails.share.creatingLink", "Creating link…");
}

bool SharePopoverModel::hasLink() const {
    const Note *n = note();
    return n && n->publishedUrl().has_value();
}

SharePopoverModel::StatusLine SharePopoverModel::statusLine() const {
    if (!m_tools) {
        return StatusLine::None;
    }
    // A running request wins over a message, so a text left from an earlier request is not shown
    // while the next one runs.
    if (m_tools->isPublishing()) {
        return StatusLine::Updating;
    }
    return m_tools->statusMessage().isEmpty() ? StatusLine::None : StatusLine::Status;
}

QString SharePopoverModel::statusText() const {
    switch (statusLine()) {
    case StatusLine::Updating:
        return L10n::text("mac.noteDetails.share.updating", "Updating sharing settings…");
    case StatusLine::Status:
        // statusLine gives Status only when tools are set, so the pointer needs no second check
        // here.
        return m_tools->statusMessage();
    case StatusLine::None:
        break;
    }
    return {};
}

bool SharePopoverModel::canSavePassword() const {
    // Also false during a request, so savePassword, which asks this first, cannot start a second
    // one.
    return m_tools && !m_tools->password().isEmpty() && !m_tools->isPublishing();
}

QString SharePopoverModel::expiryDateText() const {
    // Shown in local time, in the same format and zone that setExpiryDateText reads back.
    return m_tools ? m_tools->expiryDate().toLocalTime().date().toString(dateFormat) : QString();
}

QString SharePopoverModel::expiryTimeText() const {
    return m_tools ? m_tools->expiryDate().toLocalTime().time().toString(timeFormat) : QString();
}

QVariantMap SharePopoverModel::texts() const {
    // The property is CONSTANT, so bindings do not read the map again when other state changes.
    return {
        {QStringLiteral("title"), L10n::text("noteDetails.menu.shareNote", "")},
        {QStringLiteral("subtitle"),
         L10n::text("mac.noteDetails.share.subtitle", "Share a copy or create a private web link.")},
        {QStringLiteral("summary"), L10n::text("noteDetails.share.summary", "")},
        {QStringLiteral("transcript"), L10n::text("noteDetails.share.transcript", "")},
        {QStringLiteral("print"), L10n::text("noteDetails.share.print", "")},
        {QStringLiteral("email"), L10n::text("noteDetails.share.email", "")},
        {QStringLiteral("export"), L10n::text("mac.noteDetails.share.export", "Export")},
        {QStringLiteral("share"), L10n::text("mac.noteDetails.share.copyAll", "Copy All")},
        {QStringLiteral("offline"),
         L10n::text("mac.offline.share", "Sharing a link needs an internet connection.")},
        {QStringLiteral("publish"), L10n::text("noteDetails.share.publishWeb", "")},
        {QStringLiteral("publishSubtitle"),
         L10n::text("mac.noteDetails.share.publishSubtitle", "Create a link anyone can open")},
        {QStringLiteral("copyUrl"), L10n::text("noteDetails.share.copyUrl", "")},
        {QStringLiteral("viewOnce"), L10n::text("noteDetails.share.viewOnce", "")},
        {QStringLiteral("viewOnceSubtitle"),
         L10n::text("mac.noteDetails.share.viewOnceSubtitle", "Link expires after the first view")},
        {QStringLiteral("expiry"), L10n::text("noteDetails.share.setExpiry", "")},
        {QStringLiteral("expirySubtitle"),
         L10n::text("mac.noteDetails.share.expirySubtitle", "Disable the link automatically")},
        {QStringLiteral("expires"), L10n::text("mac.noteDetails.share.expires", "Expires")},
        {QStringLiteral("password"), L10n::text("noteDetails.share.password", "")},
        {QStringLiteral("passwordSubtitle"),
         L10n::text("mac.noteDetails.share.passwordSubtitle", "Protect the published note")},
        {QStringLiteral("save"), L10n::text("common.save", "")},
        {QStringLiteral("exportTitle"), L10n::text("mac.noteDetails.share.export", "Export")},
    };
}

QUrl SharePopoverModel::emailUrl(const Note &note) {
    QUrlQuery query;
    // Values are encoded before they enter the query, because a raw "&" would end the value there:
    // the title "Q&A" goes in as "Q%26A", and "100%" as "100%25".
    const auto encoded = [](const QString &value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    query.addQueryItem(
        QStringLiteral("subject"),
        encoded(L10n::format(QStringLiteral("noteDetails.share.subjectPrefix"), note.title())));
    query.addQueryItem(QStringLiteral("body"), encoded(NoteShareModel::shareText(note)));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The query is already fully encoded, so it is parsed strictly and not repaired. A query that
    // fails this makes the URL invalid, which email() checks.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void SharePopoverModel::appeared() {
    analytics().screen(QStringLiteral("NoteShare"));
}

void SharePopoverModel::shareSummary() {
    if (const Note *n = note()) {
        // note() returns a note only when tools are set, so m_tools can be used inside this
        // branch; the same holds for the other actions that start from note().
        m_tools->copyToClipboard(NoteShareModel::summaryItem(*n));
    }
}

void SharePopoverModel::shareTranscript() {
    if (const Note *n = note()) {
        m_tools->copyToClipboard(NoteShareModel::transcriptItem(*n));
    }
}

void SharePopoverModel::shareAll() {
    if (const Note *n = note()) {
        m_tools->copyToClipboard(NoteShareModel::shareText(*n));
    }
}

void SharePopoverModel::print() {
    Note *n = note();
    if (!n) {
        return;
    }
    analytics().track(AnalyticsEvent::noteExported(QStringLiteral("print")));
    // The printer is made once and kept. If making it throws, m_printer stays empty, the message
    // goes to the tools, and the next print tries again.
    if (!m_printer) {
        try {
            m_printer = DocumentModule::makeTextPrinter();
        } catch (const AppError &error) {
            m_tools->setErrorMessage(error.localizedDescription());
            return;
        }
    }
    // The answer to the dialog may come after the note is gone, so the callback holds a guarded
    // pointer and then prints nothing.
    QPointer<Note> printed(n);
    m_printer->ask(n->title(), this, [this, printed] {
        if (printed && m_printer) {
            // The text is built when the user confirms, so it has the note's content of that
            // moment, not of the moment the dialog opened.
            m_printer->print(printed->title(), NoteShareModel::printText(*printed));
        }
    });
}

void SharePopoverModel::email() {
    const Note *n = note();
    if (!n) {
        return;
    }
    analytics().track(AnalyticsEvent::noteExported(QStringLiteral("email")));
    const QUrl url = emailUrl(*n);
    // An invalid address is reported through the tools and never reaches the opener.
    if (!url.isValid()) {
        m_tools->setErrorMessage(
            L10n::text("mac.noteDetails.share.emailFailed", "Corvane couldn’t create the email."));
        return;
    }
    if (m_openUrl) {
        m_openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

void SharePopoverModel::chooseExportFile() {
    const Note *n = note();
    if (!n) {
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *dialog = new QFileDialog(nullptr, L10n::text("mac.noteDetails.share.export", "Export"),
                                   QDir(folder).filePath(NoteShareModel::suggestedFileName(*n)),
                                   L10n::text("mac.noteDetails.share.markdownFilter", "Markdown (*.md)"));
    dialog->setObjectName(QStringLiteral("noteExportDialog"));
    // The dialog has no parent and open() returns at once, so it has to delete itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets one: "meeting" is saved as "meeting.md".
    dialog->setDefaultSuffix(QStringLiteral("md"));
    // With this as the context the connection ends with the model, so a dialog that is still open
    // cannot call into a destroyed one.
    connect(dialog, &QFileDialog::fileSelected, this, [self = QPointer(this)](const QString &path) {
        if (self && !path.isEmpty()) {
            self->exportTo(path);
        }
    });
    dialog->open();
}

bool SharePopoverModel::exportTo(const QString &filePath) {
    // False without a share model, otherwise the result of the export.
    return m_share && m_share->exportMarkdown(filePath);
}

void SharePopoverModel::setPublished(bool publish) {
    // The checks are repeated here because the view can call this directly as well as through
    // toggleRow.
    if (!m_share || !m_tools || m_tools->isPublishing() || !isOnline()) {
        return;
    }
    m_share->setPublishedFromToggle(publish); // runs on by itself; the outcome shows in the tools model
}

// Flips the value the tools hold now, so the caller passes only the row's name and not the wanted
// state. A name that matches none of the four rows does nothing.
void SharePopoverModel::toggleRow(const QString &row) {
    if (!m_tools || m_tools->isPublishing() || !isOnline()) {
        return;
    }
    if (row == QLatin1String("publish")) {
        setPublished(!m_tools->isPublished());
    } else if (row == QLatin1String("viewOnce")) {
        m_tools->setViewOnce(!m_tools->viewOnce());
    } else if (row == QLatin1String("expiry")) {
        m_tools->setHasExpiry(!m_tools->hasExpiry());
    } else if (row == QLatin1String("password")) {
        m_tools->setIsPasswordProtected(!m_tools->isPasswordProtected());
    }
}

void SharePopoverModel::savePassword() {
    // canSavePassword covers the tools, an empty password and a running request, so only the share
    // model and the connection are left to test.
    if (m_share && canSavePassword() && isOnline()) {
        m_share->applyPublishSettings();
    }
}

void SharePopoverModel::copyLink() {
    if (m_share && isOnline()) {
        m_share->copyLink();
    }
}

bool SharePopoverModel::setExpiry(const QDateTime &moment) {
    // The bound is inclusive: a moment equal to the earliest expiry is accepted. A refusal leaves
    // the stored date as it was.
    if (!m_tools || !moment.isValid() || moment < m_earliestExpiry || !isOnline()) {
        return false;
    }
    m_tools->setExpiryDate(moment);
    return true;
}

bool SharePopoverModel::setExpiryDateText(const QString &text) {
    const QDate date = QDate::fromString(text.trimmed(), dateFormat);
    // A day the calendar lacks, such as "2030-02-30", gives an invalid date and is refused.
    if (!m_tools || !date.isValid()) {
        return false;
    }
    // Only the date is replaced. With 2030-05-01 09:30 stored, "2030-05-03" gives 2030-05-03 09:30
    // local time. The joined moment is what setExpiry compares, so the kept time counts too.
    return setExpiry(QDateTime(date, m_tools->expiryDate().toLocalTime().time()));
}

bool SharePopoverModel::setExpiryTimeText(const QString &text) {
    const QTime time = QTime::fromString(text.trimmed(), timeFormat);
    if (!m_tools || !time.isValid()) {
        return false;
    }
    // The counterpart keeps the local date. The typed text has no seconds, so they become zero.
    return setExpiry(QDateTime(m_tools->expiryDate().toLocalTime().date(), time));
}
