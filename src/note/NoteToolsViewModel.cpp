/*
 * Runs the note page's requests (craft types, craft generation, publishing, attachment upload) and
 * holds the state shown meanwhile. Each request is a coroutine that raises its busy flag before
 * the first await and lowers it on the paths where the model still exists. It also keeps a copy of
 * m_alive, which the destructor sets to false, and asks it before touching a member again.
 * Publishing writes the server's answer into the note, and the switches follow from there; a
 * generated craft is not in the answer but is awaited on the note. Failures become error text
 * rather than exceptions for the caller.
 */
#include "note/NoteToolsViewModel.h"

#include "library/Craft.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/PublishWebService.h"
#include "note/PickedFileUploading.h"
#include "platform/async/CancelToken.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/ShownText.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/StoreObjectWatcher.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"
#include "study/CraftInputSchema.h"
#include "study/CraftRepository.h"
#include "study/CraftTypeRepository.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace {

QString craftFailedText() {
    return L10n::text(QStringLiteral("mac.home.tools.craftFailed"),
                      QStringLiteral("The craft couldn’t be generated. Try again."));
}

// The last update counts; a craft without one falls back on its timestamp.
QDateTime craftSortDate(const Craft *craft) {
    return craft->updatedAt().value_or(craft->timestamp());
}

} // namespace

// The defaults the model builds for absent dependencies.
struct NoteToolsViewModel::Owned {
    // A member is filled only when the caller left that dependency null. The model uses plain
    // pointers either way, so injected objects stay the caller's and must outlive their use here.
    std::unique_ptr<CraftTypeRepositoryProtocol> craftTypeRepository;
    std::unique_ptr<CraftRepositoryProtocol> craftRepository;
    std::unique_ptr<PublishWebServiceProtocol> publishService;
};

NoteToolsViewModel::NoteToolsViewModel(Note *note, NoteToolsDependencies dependencies, QObject *parent)
    : QObject(parent), m_note(note), m_owned(std::make_unique<Owned>()),
      m_lifetime(std::make_unique<CancelToken>()) {
    if (!dependencies.craftTypeRepository) {
        m_owned->craftTypeRepository = std::make_unique<CraftTypeRepository>();
        dependencies.craftTypeRepository = m_owned->craftTypeRepository.get();
    }
    if (!dependencies.craftRepository) {
        m_owned->craftRepository = std::make_unique<CraftRepository>();
        dependencies.craftRepository = m_owned->craftRepository.get();
    }
    if (!dependencies.publishService) {
        m_owned->publishService = std::make_unique<PublishWebService>();
        dependencies.publishService = m_owned->publishService.get();
    }
    m_craftTypeRepository = dependencies.craftTypeRepository;
    m_craftRepository = dependencies.craftRepository;
    m_publishService = dependencies.publishService;
    // The one dependency without a default: it may stay null, and uploadAttachment then fails with
    // an error text.
    m_attachmentUploader = dependencies.attachmentUploader;
    m_sleeper = dependencies.sleeper ? dependencies.sleeper : &SystemSleeper::shared();
    m_clock = dependencies.clock ? dependencies.clock : &SystemClock::shared();
    m_analytics = dependencies.analytics ? dependencies.analytics : &AnalyticsManager::shared();

    if (m_note) {
        // A note that doesn't say whether it is published counts as unpublished.
        m_isPublished = m_note->isPublished().value_or(false);
        m_watch = std::make_unique<StoreObjectWatcher>(m_note.data());
        m_watch->on(&Note::summaryChanged, [this] { Q_EMIT summaryChanged(); });
        m_watch->on(&Note::audioLengthChanged, [this] { Q_EMIT audioLengthChanged(); });
        m_watch->on(&Note::publishedUrlChanged, [this] { Q_EMIT publishedUrlChanged(); });
        m_watch->on(&Note::craftsChanged, [this] { Q_EMIT craftsChanged(); });
        m_watch->on(&Note::attachmentsChanged, [this] { Q_EMIT attachmentsChanged(); });
    }
    // Must come after the clock is set, because a note without an expiry takes its proposed date
    // from m_clock.
    readLinkOptionsFromNote();
}

NoteToolsViewModel::~NoteToolsViewModel() {
    *m_alive = false;
    // The flag is already false when the token is cancelled, so a coroutine that resumes from
    // within cancel finds the model gone and leaves.
    m_lifetime->cancel();
}

void NoteToolsViewModel::readLinkOptionsFromNote() {
    const Note *note = m_note;
    // Without a note, every switch goes off. The typed password is not touched, since the note
    // stores only whether there is one.
    setViewOnce(note && note->viewOnce().value_or(false));
    setIsPasswordProtected(note && note->isPasswordProtected().value_or(false));
    const auto expiry = note ? parseExpiry(note->publishedExpiresAt()) : std::nullopt;
    setHasExpiry(expiry.has_value());
    // With no expiry the date still needs a value for when the switch is turned on: 86400 seconds,
    // one day from now.
    setExpiryDate(expiry ? *expiry : m_clock->now().addSecs(86400));
}

QVariantList NoteToolsViewModel::craftTypeItems() const {
    QVariantList items;
    for (const CraftTypeDTO &type : m_craftTypes) {
        // Missing optional fields become empty strings, so each map has the same keys and QML
        // needs no test for absent values.
        items.append(QVariantMap{{QStringLiteral("id"), type.id},
                                 {QStringLiteral("slug"), type.slug},
                                 {QStringLiteral("name"), ShownText::title(type.name)},
                                 {QStringLiteral("description"), type.description.value_or(QString())},
                                 {QStringLiteral("iconUrl"), type.iconUrl.value_or(QString())}});
    }
    return items;
}

QList<Craft *> NoteToolsViewModel::sortedCrafts() const {
    QList<Craft *> crafts = m_note ? m_note->crafts().value_or(QList<Craft *>()) : QList<Craft *>();
    // Newest first: a craft made on 1 May and updated on 9 May precedes one made on 5 May and left
    // alone. The stable sort keeps crafts of equal date in the note's order.
    std::stable_sort(crafts.begin(), crafts.end(),
                     [](const Craft *a, const Craft *b) { return craftSortDate(a) > craftSortDate(b); });
    return crafts;
}

int NoteToolsViewModel::craftCount() const {
    return m_note ? int(m_note->crafts().value_or(QList<Craft *>()).size()) : 0;
}

QCoro::Task<void> NoteToolsViewModel::loadCraftTypes() {
    // A filled list is kept for the model's life and not fetched again; an empty answer is not
    // remembered, so the next call asks once more. A call made while a load runs returns at once
    // and does not wait for it.
    if (!m_craftTypes.isEmpty() || m_isLoadingCrafts) {
        co_return;
    }
    setIsLoadingCrafts(true);
    // The shared flag lives on in the coroutine's frame, so it can be read even when the model is
    // gone.
    const std::shared_ptr<bool> alive = m_alive;
    CraftTypeRepositoryProtocol *repository = m_craftTypeRepository;
    const RequestContext context = RequestContext::cancellable(*m_lifetime);
    try {
        auto fetching = repository->fetchCraftTypes(context);
        QList<CraftTypeDTO> types = co_await std::move(fetching);
        if (!*alive) {
            co_return;
        }
        m_craftTypes = types;
        Q_EMIT craftTypesChanged();
    } catch (const std::exception &) {
        if (!*alive) {
            co_return;
        }
        setErrorMessage(L10n::text(QStringLiteral("mac.home.tools.craftTypesFailed"),
                                   QStringLiteral("Craft types couldn’t be loaded. Try again.")));
    }
    setIsLoadingCrafts(false);
}

QCoro::Task<NoteToolsViewModel::GenerateOutcome> NoteToolsViewModel::generateCraft(CraftTypeDTO type) {
    const std::optional<qint64> noteId = m_note ? serverNoteId(m_note->serverNoteId()) : std::nullopt;
    // Tested before the busy flag, so an unsynced note gets its message even while a generation
    // runs.
    if (!noteId) {
        setErrorMessage(L10n::text(QStringLiteral("mac.home.tools.craftUnsynced"),
                                   QStringLiteral("This note must finish syncing before creating a craft.")));
        co_return GenerateOutcome::Unsynced;
    }
    if (m_isGeneratingCraft) {
        co_return GenerateOutcome::Busy;
    }
    setIsGeneratingCraft(true);
    setStatusMessage(QString());
    // Counted before the request is sent, so a craft that arrives while the answer is still under
    // way already ends the wait below.
    const int startCount = craftCount();
    const auto inputs = CraftInputSchema::inputsForType(type.slug, m_translationLanguage);

    const std::shared_ptr<bool> alive = m_alive;
    // The token is copied because m_lifetime dies with the model, while the sleeps below still
    // need it.
    const CancelToken lifetime = *m_lifetime;
    CraftRepositoryProtocol *repository = m_craftRepository;
    Sleeper *sleeper = m_sleeper;
    const RequestContext context = RequestContext::cancellable(lifetime);
    try {
        auto requesting = repository->generateCraft(*noteId, type.id, inputs, context);
        const std::optional<GeneratedCraftDTO> answer = co_await std::move(requesting);
        if (!*alive) {
            co_return GenerateOutcome::Failed;
        }
        // Recorded once the request went through, without waiting for the craft itself.
        m_analytics->track(AnalyticsEvent::craftGenerated(type.name, QStringLiteral("NoteDetails")));
        if (answer && answer->message) {
            setStatusMessage(*answer->message);
        } else {
            setStatusMessage(L10n::formatWithDefault(QStringLiteral("mac.home.tools.craftGenerating"),
                                                     QStringLiteral("Your %@ is being generated."),
                                                     type.name));
        }
        // Each pass asks for a sync and then sleeps, until the count moves or the passes run out.
        // With 2 crafts at the start and the third arriving in the second sleep, the next test
        // compares 3 with 2 and stops. Running out is no failure: the result is still Accepted and
        // the status text stays, since the craft may come later.
        for (int pass = 0; pass < generationPasses && craftCount() == startCount; ++pass) {
            AppNotices::instance().post(AppNotices::RemoteReconciliationRequested);
            auto waiting = sleeper->sleep(generationPassWait, lifetime);
            co_await std::move(waiting);
            if (!*alive) {
                co_return GenerateOutcome::Failed;
            }
        }
        // The craft is here: the note no longer says it is being made.
        if (craftCount() != startCount) {
            setStatusMessage(QString());
        }
    } catch (const std::exception &) {
        // The exception may be the result of the model's own end, in which case there is nobody
        // left to show a text to.
        if (!*alive) {
            co_return GenerateOutcome::Failed;
        }
        setErrorMessage(craftFailedText());
        setIsGeneratingCraft(false);
        co_return GenerateOutcome::Failed;
    }
    setIsGeneratingCraft(false);
    co_return GenerateOutcome::Accepted;
}

QCoro::Task<bool> NoteToolsViewModel::regenerateCraft(Craft *craft) {
    auto regenerating = regenerate(craft);
    const GenerateOutcome outcome = co_await std::move(regenerating);
    co_return outcome == GenerateOutcome::Accepted;
}

QCoro::Task<NoteToolsViewModel::GenerateOutcome> NoteToolsViewModel::regenerate(Craft *craft) {
    if (!craft) {
        co_return GenerateOutcome::TypeMissing;
    }
    const std::shared_ptr<bool> alive = m_alive;
    // Copied before the await, as the craft may be deleted while the types load.
    const QString craftType = craft->craftType();
    if (m_craftTypes.isEmpty()) {
        auto loading = loadCraftTypes();
        co_await std::move(loading);
        if (!*alive) {
            co_return GenerateOutcome::Failed;
        }
    }
    const auto same = [&](const QString &text) {
        return QString::compare(text, craftType, Qt::CaseInsensitive) == 0;
    };
    for (const CraftTypeDTO &type : m_craftTypes) {
        // A craft may carry either the type's name or its slug as words: "study-guide" becomes
        // "study guide" and so matches "Study Guide", letter case being ignored.
        QString slugWords = type.slug;
        slugWords.replace(QLatin1Char('-'), QLatin1Char(' '));
        if (same(type.name) || same(slugWords)) {
            // The copy keeps the type valid should m_craftTypes be replaced during the generation.
            const CraftTypeDTO chosen = type;
            auto generating = generateCraft(chosen);
            const GenerateOutcome outcome = co_await std::move(generating);
            co_return outcome;
        }
    }
    setErrorMessage(L10n::text(QStringLiteral("mac.home.tools.craftTypeMissing"),
                               QStringLiteral("The matching craft type is no longer available.")));
    co_return GenerateOutcome::TypeMissing;
}

QCoro::Task<bool> NoteToolsViewModel::setPublished(bool publish) {
    const std::optional<qint64> noteId = m_note ? serverNoteId(m_note->serverNoteId()) : std::nullopt;
    // Refused without an error text, so a caller that wants to explain the refusal has to find the
    // reason itself.
    if (!noteId || m_isPublishing) {
        co_return false;
    }
    setIsPublishing(true);
    const std::shared_ptr<bool> alive = m_alive;
    PublishWebServiceProtocol *service = m_publishService;
    const RequestContext context = RequestContext::cancellable(*m_lifetime);
    std::optional<APIResponse<PublishData>> answer;
    try {
        if (publish) {
            PublishRequest request;
            request.id = *noteId;
            // The options are read here, before the await; a switch moved later is not part of
            // this request. Password and expiry are sent only while their switches are on, so a
            // leftover password or date stays behind.
            if (m_isPasswordProtected) {
                request.password = m_password;
            }
            if (m_hasExpiry) {
                request.expiresAt = formatExpiry(m_expiryDate);
            }
            request.burnAfterRead = m_viewOnce;
            auto publishing = service->publish(request, context);
            answer = co_await std::move(publishing);
        } else {
            auto unpublishing = service->unpublish(*noteId, context);
            answer = co_await std::move(unpublishing);
        }
    } catch (const std::exception &) {
        // An exception is reduced to a missing answer, so that it shares the failure path below
        // with an answer that reports no success.
        answer.reset();
    }
    if (!*alive) {
        co_return false;
    }
    // Read again after the await, because the note may have been deleted during the request.
    Note *note = m_note;
    if (!answer || !answer->success || !note) {
        // The switches show what the live link has, not what was asked for.
        setIsPublished(note && note->isPublished().value_or(false));
        readLinkOptionsFromNote();
        setErrorMessage(publish ? L10n::text(QStringLiteral("mac.home.tools.publishFailed"),
                                             QStringLiteral("The note couldn’t be published."))
                                : L10n::text(QStringLiteral("mac.home.tools.unpublishFailed"),
                                             QStringLiteral("The note couldn’t be unpublished.")));
        setIsPublishing(false);
        co_return false;
    }
    const std::optional<PublishData> &data = answer->data;
    // The server's data wins over what was asked. A success without data is taken at its word: the
    // published state is the requested one, view-once follows the switch, and link, expiry and
    // password flag are cleared.
    note->setIsPublished(data ? data->isPublished : publish);
    note->setPublishedUrl(data ? data->publishedUrl : std::nullopt);
    note->setPublishedExpiresAt(data ? data->publishedExpiresAt : std::nullopt);
    note->setViewOnce(data && data->burnAfterRead ? *data->burnAfterRead : m_viewOnce);
    note->setIsPasswordProtected(data ? data->isPasswordProtected : false);
    setIsPublished(note->isPublished().value_or(false));
    // A page taken down loses its link options, password included, so the next publishing starts
    // with all of them off.
    if (!m_isPublished) {
        setViewOnce(false);
        setHasExpiry(false);
        setIsPasswordProtected(false);
        setPassword(QString());
    }
    // Lowered last, so whoever reacts to the end of publishing finds the note and the switches
    // already settled.
    setIsPublishing(false);
    co_return true;
}

void NoteToolsViewModel::copyToClipboard(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    setStatusMessage(
        L10n::text(QStringLiteral("mac.home.tools.copied"), QStringLiteral("Copied to Clipboard")));
}

QCoro::Task<NoteAttachment *> NoteToolsViewModel::uploadAttachment(QUrl fileUrl) {
    // One upload at a time; a second call returns null without an error text and leaves the
    // running one alone.
    if (m_isUploadingAttachment) {
        co_return nullptr;
    }
    setIsUploadingAttachment(true);
    setAttachmentUploadProgress(0);
    // Numbers the uploads so that late progress can be told apart: a report queued by upload 3 but
    // delivered during upload 4 finds 4 in m_uploadGeneration and is dropped.
    const quint64 generation = ++m_uploadGeneration;
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<NoteToolsViewModel> self(this);
    // Reports may come from another thread; each is applied on the main
    // thread while this upload is still the running one.
    PickedFileUploading::Progress onProgress = [self, generation](double fraction) {
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, fraction] {
                // The uploading flag keeps a report that arrives after the end from overwriting
                // the final value. The finite test is needed because clamp would let a NaN
                // through, such as the fraction 0 of 0; a value like 1.2 simply becomes 1.0.
                if (self && self->m_uploadGeneration == generation && self->m_isUploadingAttachment &&
                    std::isfinite(fraction)) {
                    self->setAttachmentUploadProgress(std::clamp(fraction, 0.0, 1.0));
                }
            },
            Qt::QueuedConnection);
    };
    NoteAttachment *attachment = nullptr;
    bool failed = false;
    QString failure; // the error's own description, when it has one
    try {
        if (!m_attachmentUploader) {
            // A missing uploader is thrown so that it takes the same path as a failed upload.
            throw AppError();
        }
        auto uploading = m_attachmentUploader->upload(fileUrl, onProgress);
        attachment = co_await std::move(uploading);
    } catch (const AppError &error) {
        failed = true;
        failure = error.localizedDescription();
    } catch (const std::exception &) {
        failed = true;
    }
    if (!*alive) {
        // Until it is returned the attachment belongs to this coroutine. With the model gone the
        // caller receives null, so the object would leak if it were not deleted here.
        delete attachment;
        co_return nullptr;
    }
    // An upload that returns null without throwing counts as failed too, and then gets the general
    // text.
    if (failed || !attachment) {
        setErrorMessage(failure.isEmpty()
                            ? L10n::text(QStringLiteral("mac.home.tools.attachmentUploadFailed"),
                                         QStringLiteral("The attachment couldn’t be uploaded."))
                            : failure);
        setIsUploadingAttachment(false);
        co_return nullptr;
    }
    // Set by hand, since a last report still in the queue is ignored once the uploading flag is
    // off.
    setAttachmentUploadProgress(1.0);
    setStatusMessage(L10n::text(QStringLiteral("mac.home.tools.attachmentUploaded"),
                                QStringLiteral("Attachment uploaded")));
    setIsUploadingAttachment(false);
    co_return attachment;
}

std::optional<qint64> NoteToolsViewModel::serverNoteId(const std::optional<QString> &text) {
    // Allows an optional sign and ASCII digits: "42" and "-7" pass, while "4.2", "4a" and an empty
    // text do not.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!text || !digits.match(*text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Digits alone don't guarantee a number that fits: 9223372036854775808 is one above the
    // largest qint64, so ok is false and the note counts as having no server id.
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QDateTime> NoteToolsViewModel::parseExpiry(const std::optional<QString> &text) {
    // The backend may send the expiry with or without fractional seconds; either way the link
    // expires, so both must show the expiry switch on.
    if (!text) {
        return std::nullopt;
    }
    return Rfc3339::parse(*text);
}

QString NoteToolsViewModel::formatExpiry(const QDateTime &date) {
    // Converted to UTC first, then cut to whole seconds, not rounded: 14:30:45.678 two hours ahead
    // of UTC becomes 12:30:45 UTC.
    QDateTime whole = date.toUTC();
    whole.setTime(QTime(whole.time().hour(), whole.time().minute(), whole.time().second()));
    return Rfc3339::format(whole);
}

void NoteToolsViewModel::setErrorMessage(const QString &message) {
    if (m_errorMessage != message) {
        m_errorMessage = message;
        Q_EMIT errorMessageChanged();
    }
}

// An unchanged text emits nothing, so copying twice while the first message still stands sends one
// signal.
void NoteToolsViewModel::setStatusMessage(const QString &message) {
    if (m_statusMessage != message) {
        m_statusMessage = message;
        Q_EMIT statusMessageChanged();
    }
}

void NoteToolsViewModel::setTranslationLanguage(const QString &language) {
    if (m_translationLanguage != language) {
        m_translationLanguage = language;
        Q_EMIT translationLanguageChanged();
    }
}

// Builds setters that store first and then signal, and only on a real change, so a two-way binding
// in QML settles instead of echoing. None of them sends a request; link options travel when
// setPublished runs.
#define CORVANE_TOOLS_SETTER(Setter, member, Type, signal)                                                   \
    void NoteToolsViewModel::Setter(Type value) {                                                            \
        if (member != value) {                                                                               \
            member = value;                                                                                  \
            Q_EMIT signal();                                                                                 \
        }                                                                                                    \
    }

CORVANE_TOOLS_SETTER(setViewOnce, m_viewOnce, bool, viewOnceChanged)
CORVANE_TOOLS_SETTER(setHasExpiry, m_hasExpiry, bool, hasExpiryChanged)
CORVANE_TOOLS_SETTER(setExpiryDate, m_expiryDate, const QDateTime &, expiryDateChanged)
CORVANE_TOOLS_SETTER(setIsPasswordProtected, m_isPasswordProtected, bool, isPasswordProtectedChanged)
CORVANE_TOOLS_SETTER(setPassword, m_password, const QString &, passwordChanged)
CORVANE_TOOLS_SETTER(setIsLoadingCrafts, m_isLoadingCrafts, bool, isLoadingCraftsChanged)
CORVANE_TOOLS_SETTER(setIsGeneratingCraft, m_isGeneratingCraft, bool, isGeneratingCraftChanged)
CORVANE_TOOLS_SETTER(setIsPublishing, m_isPublishing, bool, isPublishingChanged)
CORVANE_TOOLS_SETTER(setIsPublished, m_isPublished, bool, isPublishedChanged)
CORVANE_TOOLS_SETTER(setIsUploadingAttachment, m_isUploadingAttachment, bool, isUploadingAttachmentChanged)
CORVANE_TOOLS_SETTER(setAttachmentUploadProgress, m_attachmentUploadProgress, double,
                     attachmentUploadProgressChanged)

#undef CORVANE_TOOLS_SETTER
