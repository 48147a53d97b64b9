#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

class Clock;
class HomeViewModel;
class UploadProgressTracker;
class Note;

// The notes of the current destination and search as note cards, in the
// home model's order. Changes arrive by rows: a new list is compared with
// the shown one (a page appended, rows removed or inserted, one row moved,
// or all rows replaced by another list),
// and a change of a shown note, of the selection, of a regeneration, of an
// upload's progress or of the network redraws only the rows concerned.
// Main thread.
class NoteRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NoteRole = Qt::UserRole + 1,
        TitleRole,
        PreviewRole,
        NoteIDRole,
        IconSymbolRole,
        IconLabelRole,
        PinnedRole,
        LockedRole,
        TrashedRole,
        TagNameRole, // empty when the chip does not show
        RegeneratingRole,
        SelectedRole,
        MetaPartsRole,
        UploadStateRole, // "none", "uploading", "waiting", "retry"
        UploadFractionRole, // -1 without a determinate fraction below 1
        UploadTextRole,
        UploadSymbolRole,
        AttachmentsRole, // [{attachment, id, fileName, symbol, loading}], empty when the strip does not show
    };

    struct Inputs {
        QObject *connectivity = nullptr; // isOnline / isOnlineChanged(bool); online when absent
        UploadProgressTracker *uploads = nullptr; // the shared registry when absent
        Clock *clock = nullptr; // the system clock when absent
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    NoteRowsModel(HomeViewModel &home, Inputs inputs, QObject *parent = nullptr);
    explicit NoteRowsModel(HomeViewModel &home);
    ~NoteRowsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_notes.size()); }
    // The row of the note with `id`; -1 when it is not listed.
    int rowOf(const QUuid &id) const { return m_rowOf.value(id, -1); }
    Note *noteAt(int row) const;

    // A download for the attachment `attachmentID` of the note `noteID` runs (or ended).
    void setAttachmentLoading(const QUuid &noteID, const QUuid &attachmentID, bool loading);
    bool isAttachmentLoading(const QUuid &attachmentID) const { return m_loadingAttachments.contains(attachmentID); }

    // A text trimmed at both ends and cut to 500 characters, with "…" when cut.
    static QString previewSnippet(const QString &text);

Q_SIGNALS:
    void countChanged();
    // The shown rows are gone and another list's (another destination or
    // search) come next: a view goes back to its top to show it from there.
    void aboutToShowAnotherList();

private Q_SLOTS:
    void onlineChanged();

private:
    // Takes the home model's list, telling views what moved by rows.
    void syncNotes();
    void reindex(qsizetype from);
    void unwatch(Note *note);
    void watch(Note *note) const;
    void noteChanged();
    void rowChanged(int row, const QList<int> &roles = {});
    void rowChanged(const QUuid &id, const QList<int> &roles = {});
    void allRowsChanged(const QList<int> &roles);
    bool isOnline() const;

    HomeViewModel &m_home;
    Inputs m_inputs;
    QList<Note *> m_notes;
    QHash<QUuid, int> m_rowOf;
    mutable QSet<Note *> m_watched;
    QPointer<Note> m_selected;
    QSet<QUuid> m_regenerating;
    QSet<QUuid> m_uploading; // ids the upload registry reported last
    QSet<QUuid> m_loadingAttachments;
};
