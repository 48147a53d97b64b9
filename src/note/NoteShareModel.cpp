/*
 * Builds a note's share, print and Markdown texts, exports the Markdown to a file, and keeps a
 * published link in step with the options in the tools model. A changed option arrives as a signal
 * and runs through applyPublishSettings, which either drops it, defers it until the running
 * request ends, asks for a password, or sends it by publishAndKeep. The publish toggle calls
 * publishAndKeep directly. Results reach the user as the tools model's status and error messages,
 * and an accepted request also has the home actions save local changes.
 */
#include "note/NoteShareModel.h"

#include "library/Note.h"
#include "note/NoteHomeActions.h"
#include "note/NoteToolsViewModel.h"
#include "platform/core/FileNames.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"

#include <QSaveFile>
#include <QStringList>
#include <utility>

NoteShareModel::NoteShareModel(NoteToolsViewModel &tools, NoteHomeActions &home, AnalyticsManager *analytics,
                               QObject *parent)
    : QObject(parent), m_tools(tools), m_home(home),
      m_analytics(analytics ? analytics : &AnalyticsManager::shared()) {
    connect(&m_tools, &NoteToolsViewModel::viewOnceChanged, this, &NoteShareModel::applyPublishSettings);
    connect(&m_tools, &NoteToolsViewModel::hasExpiryChanged, this, &NoteShareModel::applyPublishSettings);
    connect(&m_tools, &NoteToolsViewModel::expiryDateChanged, this, &NoteShareModel::applyPublishSettings);
    // Switching protection on waits for the password and Save.
    connect(&m_tools, &NoteToolsViewModel::isPasswordProtectedChanged, this, [this] {
        if (!m_tools.isPasswordProtected()) {
            applyPublishSettings();
        }
    });
}

// A publishAndKeep still waiting holds its own copy of this shared flag, so after the await it can
// tell that the model is gone and leave the members alone.
NoteShareModel::~NoteShareModel() {
    *m_alive = false;
}

QString NoteShareModel::shareText(const Note &note) {
    QStringList parts;
    for (const QString &part : {note.title(), note.summary(), note.text()}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString NoteShareModel::summaryItem(const Note &note) {
    return note.summary().isEmpty() ? note.text() : note.summary();
}

QString NoteShareModel::transcriptItem(const Note &note) {
    return note.text().isEmpty() ? note.summary() : note.text();
}

QString NoteShareModel::printText(const Note &note) {
    return note.title() + QStringLiteral("\n\n") + summaryItem(note);
}

// Unlike shareText, empty parts keep their separators: title "A" with no summary and text "B"
// gives "# A", three blank lines, then "B".
QString NoteShareModel::markdownText(const Note &note) {
    return QStringLiteral("# ") + note.title() + QStringLiteral("\n\n") + note.summary() +
           QStringLiteral("\n\n") + note.text();
}

// Turns the title into a single file name: "..a/b" becomes "a-b.md". A title with nothing usable
// left, such as "...", gets the untitled name.
QString NoteShareModel::suggestedFileName(const Note &note) {
    const QString extension = QStringLiteral(".md");
    QString name;
    for (const QChar c : note.title()) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            name += QLatin1Char('-');
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
                   c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph) {
            name += QLatin1Char(' ');
        } else if (!FileNames::isUnsafe(c)) {
            name += c;
        }
    }
    name = name.simplified();
    // A leading dot would hide the file.
    while (name.startsWith(QLatin1Char('.'))) {
        // Trimming on each pass exposes a dot behind a space, so ". .a" ends as "a".
        name = name.mid(1).trimmed();
    }
    // The limit counts UTF-8 bytes, not characters, and leaves room for the extension. The cut can
    // end on a space, hence the second trim.
    name = FileNames::cutToUtf8Bytes(name, FileNames::maxBytes - int(extension.size())).trimmed();
    if (name.isEmpty()) {
        name = L10n::text(QStringLiteral("mac.noteDetails.share.untitledFileName"), QStringLiteral("Untitled Note"));
    }
    return name + extension;
}

bool NoteShareModel::exportMarkdown(const QString &filePath) {
    const Note *note = m_tools.note();
    QSaveFile file(filePath);
    bool written = note && file.open(QIODevice::WriteOnly);
    if (written) {
        const QByteArray bytes = markdownText(*note).toUtf8();
        // QSaveFile replaces the target only on commit, so a short write leaves a file already at
        // that path as it was.
        written = file.write(bytes) == bytes.size() && file.commit();
    }
    if (!written) {
        m_tools.setErrorMessage(
            L10n::text(QStringLiteral("mac.noteDetails.share.exportFailed"),
                       QStringLiteral("The note couldn’t be exported to that location.")));
        return false;
    }
    m_analytics->track(AnalyticsEvent::noteExported(QStringLiteral("markdown")));
    m_tools.setStatusMessage(L10n::text(QStringLiteral("mac.noteDetails.share.exported"),
                                        QStringLiteral("Exported Successfully")));
    return true;
}

QCoro::Task<bool> NoteShareModel::setPublishedFromToggle(bool publish) {
    return publishAndKeep(publish);
}

void NoteShareModel::applyPublishSettings() {
    if (!m_tools.isPublished()) {
        return;
    }
    if (m_tools.isPublishing()) {
        // Several changes during one request collapse into this flag; publishAndKeep compares the
        // options once the request ends.
        m_changedWhilePublishing = true;
        return;
    }
    if (m_tools.isPasswordProtected() && m_tools.password().isEmpty()) {
        m_tools.setStatusMessage(L10n::text(QStringLiteral("mac.noteDetails.share.enterPassword"),
                                            QStringLiteral("Enter the password, then choose Save.")));
        return;
    }
    publishAndKeep(true); // runs on by itself; its outcome shows in the tools model
}

void NoteShareModel::copyLink() {
    const Note *note = m_tools.note();
    if (note && note->publishedUrl()) {
        m_tools.copyToClipboard(*note->publishedUrl());
    }
}

// Expiry and password count only while their switches are on, so a leftover value behind a
// switched-off option makes no difference in the comparison with what was sent.
NoteShareModel::LinkOptions NoteShareModel::currentOptions() const {
    LinkOptions options;
    options.viewOnce = m_tools.viewOnce();
    if (m_tools.hasExpiry()) {
        options.expiry = m_tools.expiryDate();
    }
    if (m_tools.isPasswordProtected()) {
        options.password = m_tools.password();
    }
    return options;
}

QCoro::Task<bool> NoteShareModel::publishAndKeep(bool publish) {
    const std::shared_ptr<bool> alive = m_alive;
    const LinkOptions sent = currentOptions();
    NoteToolsViewModel &tools = m_tools;
    // Read before setPublished starts: only the call that found the tools idle handles the changes
    // gathered meanwhile.
    const bool wasIdle = !tools.isPublishing();
    auto publishing = tools.setPublished(publish);
    const bool accepted = co_await std::move(publishing);
    if (!*alive) {
        co_return accepted;
    }
    if (accepted) {
        m_home.saveLocalChanges();
    }
    if (wasIdle) {
        // Cleared after a refusal too, so an old change can't trigger a resend after a later
        // request. Switching view-once on and back off while waiting leaves the options equal to
        // those sent, and nothing goes out again.
        const bool changed = std::exchange(m_changedWhilePublishing, false);
        // After a refusal the options show the live link again: nothing to resend.
        if (accepted && changed && currentOptions() != sent) {
            applyPublishSettings();
        }
    }
    co_return accepted;
}
