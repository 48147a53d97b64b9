#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class AnalyticsManager;
class NoteHomeActions;
class NoteToolsViewModel;
class Note;

// The rules behind the note's share popover: the texts handed on (share,
// print, Markdown file), the Markdown export, and when link options are sent.
// A change of the view-once, expiry or password-off option of a published
// note republishes at once; a change made while a request runs is sent when
// that request ends, if the options then differ from what it sent. After an
// accepted change the home model keeps the note. Main thread only.
class NoteShareModel : public QObject {
    Q_OBJECT
public:
    // `tools` and `home` must outlive the model; null analytics takes the shared one.
    NoteShareModel(NoteToolsViewModel &tools, NoteHomeActions &home, AnalyticsManager *analytics = nullptr,
                   QObject *parent = nullptr);
    ~NoteShareModel() override;

    // Title, summary and text, empty ones left out, joined by an empty line.
    static QString shareText(const Note &note);
    // The summary, else the text.
    static QString summaryItem(const Note &note);
    // The text, else the summary.
    static QString transcriptItem(const Note &note);
    // Title, an empty line, then the summary or else the text.
    static QString printText(const Note &note);
    // "# title", summary and text, each pair split by an empty line, empty parts kept.
    static QString markdownText(const Note &note);
    // The title as a file name, then ".md": "/" and "\" turned into "-",
    // line breaks and tabs into spaces, other control and format characters
    // left out, no leading dot, at most 255 bytes of UTF-8 in all (cut between
    // characters); "Untitled Note.md" when nothing is left.
    static QString suggestedFileName(const Note &note);

    // Writes the Markdown file (atomically, UTF-8); sets the tools' status or error text.
    Q_INVOKABLE bool exportMarkdown(const QString &filePath);
    // The publish switch: publishes or takes the page down, then keeps the note.
    QCoro::Task<bool> setPublishedFromToggle(bool publish);
    // Sends the current link options of a published note (see the class note).
    Q_INVOKABLE void applyPublishSettings();
    // Copies the published link, when there is one.
    Q_INVOKABLE void copyLink();

private:
    struct LinkOptions {
        bool viewOnce = false;
        std::optional<QDateTime> expiry;
        std::optional<QString> password;
        friend bool operator==(const LinkOptions &, const LinkOptions &) = default;
    };
    LinkOptions currentOptions() const;
    QCoro::Task<bool> publishAndKeep(bool publish);

    NoteToolsViewModel &m_tools;
    NoteHomeActions &m_home;
    AnalyticsManager *m_analytics;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_changedWhilePublishing = false;
};
