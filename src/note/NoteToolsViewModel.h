#pragma once

#include "library/Note.h"
#include "study/CraftTypeDTO.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <memory>
#include <optional>

class AnalyticsManager;
class CancelToken;
class Clock;
class Craft;
class CraftRepositoryProtocol;
class CraftTypeRepositoryProtocol;
class PickedFileUploading;
class NoteAttachment;
class PublishWebServiceProtocol;
class Sleeper;
class StoreObjectWatcher;

// Absent members get the defaults: repositories and publish service over
// the shared backend client, the system sleeper and clock, the shared
// analytics. No attachment uploader by default: uploads then fail.
// Given members must outlive the model.
struct NoteToolsDependencies {
    CraftTypeRepositoryProtocol *craftTypeRepository = nullptr;
    CraftRepositoryProtocol *craftRepository = nullptr;
    PublishWebServiceProtocol *publishService = nullptr;
    PickedFileUploading *attachmentUploader = nullptr;
    Sleeper *sleeper = nullptr;
    const Clock *clock = nullptr;
    AnalyticsManager *analytics = nullptr;
};

// The per-note tools: AI crafts (catalogue, generation with the wait for the
// craft to arrive, translation language), publishing the note as a web page
// with its link options, copying text, and uploading attachments. Main thread
// only. Changes the note's publish fields in memory; saving is left to the
// callers. Failures become errorMessage (the screen shows and clears it).
class NoteToolsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList craftTypeItems READ craftTypeItems NOTIFY craftTypesChanged)
    Q_PROPERTY(bool isLoadingCrafts READ isLoadingCrafts NOTIFY isLoadingCraftsChanged)
    Q_PROPERTY(bool isGeneratingCraft READ isGeneratingCraft NOTIFY isGeneratingCraftChanged)
    Q_PROPERTY(bool isPublishing READ isPublishing NOTIFY isPublishingChanged)
    Q_PROPERTY(bool isUploadingAttachment READ isUploadingAttachment NOTIFY isUploadingAttachmentChanged)
    Q_PROPERTY(
        double attachmentUploadProgress READ attachmentUploadProgress NOTIFY attachmentUploadProgressChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QString translationLanguage READ translationLanguage WRITE setTranslationLanguage NOTIFY
                   translationLanguageChanged)
    Q_PROPERTY(bool isPublished READ isPublished NOTIFY isPublishedChanged)
    Q_PROPERTY(bool viewOnce READ viewOnce WRITE setViewOnce NOTIFY viewOnceChanged)
    Q_PROPERTY(bool hasExpiry READ hasExpiry WRITE setHasExpiry NOTIFY hasExpiryChanged)
    Q_PROPERTY(QDateTime expiryDate READ expiryDate WRITE setExpiryDate NOTIFY expiryDateChanged)
    Q_PROPERTY(bool isPasswordProtected READ isPasswordProtected WRITE setIsPasswordProtected NOTIFY
                   isPasswordProtectedChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // What the sections show of the note, following its changes: QML reads
    // the note through these and is never handed the library's Note.
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(double audioLength READ audioLength NOTIFY audioLengthChanged)

public:
    // What a generation request came to.
    enum class GenerateOutcome {
        Accepted, // the backend took the request (the wait for the craft followed)
        Busy,     // another generation runs; nothing was sent
        Unsynced, // the note has no server id yet; nothing was sent
        Failed,   // the request failed or its wait was cancelled
        TypeMissing, // no catalogue type matches the craft to make again; nothing was sent
    };
    Q_ENUM(GenerateOutcome)

    explicit NoteToolsViewModel(Note *note, NoteToolsDependencies dependencies = {},
                                QObject *parent = nullptr);
    ~NoteToolsViewModel() override;

    Note *note() const { return m_note; }
    QString summary() const { return m_note ? m_note->summary() : QString(); }
    double audioLength() const { return m_note ? m_note->audioLength() : 0; }
    const QList<CraftTypeDTO> &craftTypes() const { return m_craftTypes; }
    QVariantList craftTypeItems() const;
    bool isLoadingCrafts() const { return m_isLoadingCrafts; }
    bool isGeneratingCraft() const { return m_isGeneratingCraft; }
    bool isPublishing() const { return m_isPublishing; }
    bool isUploadingAttachment() const { return m_isUploadingAttachment; }
    double attachmentUploadProgress() const { return m_attachmentUploadProgress; }
    // Empty while there is none.
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message);
    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &message);
    // The English name of the language a translation is made into.
    QString translationLanguage() const { return m_translationLanguage; }
    void setTranslationLanguage(const QString &language);

    // Link options of the published page.
    bool isPublished() const { return m_isPublished; }
    bool viewOnce() const { return m_viewOnce; }
    void setViewOnce(bool value);
    bool hasExpiry() const { return m_hasExpiry; }
    void setHasExpiry(bool value);
    QDateTime expiryDate() const { return m_expiryDate; }
    void setExpiryDate(const QDateTime &value);
    bool isPasswordProtected() const { return m_isPasswordProtected; }
    void setIsPasswordProtected(bool value);
    QString password() const { return m_password; }
    void setPassword(const QString &value);

    // The note's crafts, most recently updated (else created) first; equal
    // dates keep the note's order.
    QList<Craft *> sortedCrafts() const;
    // Fills craftTypes once (a failed load is tried again by the next call).
    QCoro::Task<void> loadCraftTypes();
    // Asks the backend for a craft of `type` and waits up to 8 × 3 s for it
    // to reach the note, asking for a library reconciliation before each wait.
    QCoro::Task<GenerateOutcome> generateCraft(CraftTypeDTO type);
    // Generates a new craft of `craft`'s type; true only when the request was accepted.
    QCoro::Task<bool> regenerateCraft(Craft *craft);
    // The same, answering what the request came to.
    QCoro::Task<GenerateOutcome> regenerate(Craft *craft);

    // Publishes (or republishes with the current options) or takes the page
    // down; true when the backend accepted. On refusal the options return to
    // what the note stores, which is what the live link has.
    QCoro::Task<bool> setPublished(bool publish);
    Q_INVOKABLE void copyToClipboard(const QString &text);
    // Uploads a picked file; the new attachment (owned by the caller) or null.
    QCoro::Task<NoteAttachment *> uploadAttachment(QUrl fileUrl);

    // The note's server id: optional sign and decimal digits that fit 64 bits.
    static std::optional<qint64> serverNoteId(const std::optional<QString> &text);
    // An ISO 8601 date-time with whole seconds and a zone; nothing for any other text.
    static std::optional<QDateTime> parseExpiry(const std::optional<QString> &text);
    // `date` in UTC with whole seconds and "Z".
    static QString formatExpiry(const QDateTime &date);

    static constexpr int generationPasses = 8;
    static constexpr std::chrono::seconds generationPassWait{3};

Q_SIGNALS:
    void craftTypesChanged();
    void isLoadingCraftsChanged();
    void isGeneratingCraftChanged();
    void isPublishingChanged();
    void isUploadingAttachmentChanged();
    void attachmentUploadProgressChanged();
    void errorMessageChanged();
    void statusMessageChanged();
    void translationLanguageChanged();
    void isPublishedChanged();
    void viewOnceChanged();
    void hasExpiryChanged();
    void expiryDateChanged();
    void isPasswordProtectedChanged();
    void passwordChanged();
    void summaryChanged();
    void audioLengthChanged();
    // The note's published link, crafts or attachments changed (heard through the store).
    void publishedUrlChanged();
    void craftsChanged();
    void attachmentsChanged();

private:
    struct Owned;
    void readLinkOptionsFromNote();
    void setIsLoadingCrafts(bool value);
    void setIsGeneratingCraft(bool value);
    void setIsPublishing(bool value);
    void setIsPublished(bool value);
    void setIsUploadingAttachment(bool value);
    void setAttachmentUploadProgress(double value);
    int craftCount() const;

    QPointer<Note> m_note;
    std::unique_ptr<StoreObjectWatcher> m_watch;
    std::unique_ptr<Owned> m_owned;
    CraftTypeRepositoryProtocol *m_craftTypeRepository;
    CraftRepositoryProtocol *m_craftRepository;
    PublishWebServiceProtocol *m_publishService;
    PickedFileUploading *m_attachmentUploader;
    Sleeper *m_sleeper;
    const Clock *m_clock;
    AnalyticsManager *m_analytics;
    // Cleared first when the model goes, so its running tasks stop touching it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<CancelToken> m_lifetime;
    quint64 m_uploadGeneration = 0;

    QList<CraftTypeDTO> m_craftTypes;
    bool m_isLoadingCrafts = false;
    bool m_isGeneratingCraft = false;
    bool m_isPublishing = false;
    bool m_isUploadingAttachment = false;
    double m_attachmentUploadProgress = 0;
    QString m_errorMessage;
    QString m_statusMessage;
    QString m_translationLanguage = QStringLiteral("Spanish");
    bool m_isPublished = false;
    bool m_viewOnce = false;
    bool m_hasExpiry = false;
    QDateTime m_expiryDate;
    bool m_isPasswordProtected = false;
    QString m_password;
};
