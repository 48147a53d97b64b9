#pragma once

#include "note/TranscriptMode.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "note/NoteDetailViewModel.h"

// The transcript tab's rows: the shown page of the note's segments (time,
// speaker, text with the spoken word marked, copy text), which segment plays
// at the player's position, and follow mode (the list keeps the playing
// segment in view until the user scrolls by hand). Reads the paging model;
// the view binds the player's time and state in and seeks on seekRequested.
// Main thread only.
class TranscriptRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NoteDetailViewModel *detail READ detail WRITE setDetail NOTIFY detailChanged)
    Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY stateChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio WRITE setHasAudio NOTIFY stateChanged)
    Q_PROPERTY(bool tabSelected READ tabSelected WRITE setTabSelected NOTIFY stateChanged)
    Q_PROPERTY(bool followsPlayback READ followsPlayback NOTIFY stateChanged)
    Q_PROPERTY(bool showsJumpToCurrent READ showsJumpToCurrent NOTIFY stateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isContinuous READ isContinuous NOTIFY stateChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY pagingChanged)
    Q_PROPERTY(bool showsMoreButton READ showsMoreButton NOTIFY pagingChanged)
    Q_PROPERTY(QString continuousHtml READ continuousHtml NOTIFY continuousHtmlChanged)
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY markColorChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum Role {
        TimeTextRole = Qt::UserRole + 1, // "m:ss" of the segment's start
        SpeakerRole,                     // the speaker label, or "Speaker"
        PassageRole,                     // the text as shown, plain (white space runs as one space)
        MarkRole,                        // the spoken word's mark, "start,length,#colour", or "" for none
        CopyTextRole,                    // what the row's copy button copies
        CanCopyRole,                     // the copy text is not empty
        CopyIdRole,                      // "transcript-<row>"
        AnchorRole,                      // "segment-<key>"
        StartRole,                       // seconds, finite, 0 when unreadable
        IsCurrentRole,                   // the playing segment's key is this row's key
        IsLastRole,                      // no divider after the last shown row
        IsMarkedRole,                    // a word of the passage is marked (MarkRole is not "")
    };
    Q_ENUM(Role)

    explicit TranscriptRowsModel(QObject *parent = nullptr);
    ~TranscriptRowsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    NoteDetailViewModel *detail() const { return m_detail; }
    void setDetail(NoteDetailViewModel *detail);
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double seconds);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    bool hasAudio() const { return m_hasAudio; }
    void setHasAudio(bool hasAudio);
    bool tabSelected() const { return m_tabSelected; }
    // Selecting the tab turns follow mode on.
    void setTabSelected(bool selected);
    bool followsPlayback() const { return m_followsPlayback; }
    bool showsJumpToCurrent() const;
    // The segment playing at currentTime; -1 before every start.
    int currentIndex() const { return m_currentIndex; }
    bool isContinuous() const;
    bool isLoadingMore() const;
    // More segments than shown and no page being loaded.
    bool showsMoreButton() const;
    // Every segment (not only the shown ones) as one escaped text, words marked.
    QString continuousHtml() const;
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor &color);
    QVariantMap texts() const;

    // A click on a row: seeks there (seekRequested) and follows again, on a note with audio.
    Q_INVOKABLE void activateRow(int row);
    // The mode picker: the continuous text or the timeline.
    Q_INVOKABLE void setContinuous(bool continuous);
    // The user moved the list by hand.
    Q_INVOKABLE void userScrolled();
    Q_INVOKABLE void jumpToCurrent();
    // The next page (the paging button).
    Q_INVOKABLE void showMore();
    // The list moved; within 600 of its end the next page is asked for.
    Q_INVOKABLE void scrolledTo(double distanceToEnd);

    // "m:ss" of whole seconds, minutes not wrapped into hours; "0:00" for
    // anything not finite or below zero.
    static QString formatPassageTime(double seconds);
    // The segment's text trimmed, else its words joined by spaces, else "".
    static QString segmentCopyText(const SegmentDTO &segment);
    // The segment's text as escaped rich text; the word spoken at `wordTimeMs` marked.
    static QString segmentHtml(const SegmentDTO &segment, qint64 wordTimeMs, const QColor &markColor);

    // A row's text as plain text, read as its rich text reads (runs of white
    // space as one space, none at the start), with the span of the word spoken
    // at `wordTimeMs` (start -1 when none is).
    struct Passage {
        QString text;
        int markStart = -1;
        int markLength = 0;
    };
    static Passage segmentPassage(const SegmentDTO &segment, qint64 wordTimeMs);

    // Marks the spoken word of `row` in the shown passage `textEdit` (a plain
    // TextEdit showing the row's passage) with the mark's weight and colour,
    // and clears a former mark. Does nothing while the item shows other text,
    // and touches no document of a row that is not and was not marked.
    Q_INVOKABLE void markPassage(QObject *textEdit, int row) const;

Q_SIGNALS:
    void detailChanged();
    void currentTimeChanged();
    void stateChanged();
    void currentIndexChanged();
    void pagingChanged();
    void continuousHtmlChanged();
    void markColorChanged();
    // The player should move to `seconds`.
    void seekRequested(double seconds);
    // The list should bring `row` (a shown row) to its centre.
    void scrollRequested(int row);

private:
    // What every segment's row needs at once (the playing segment, the
    // marks); the texts are made when a view asks for a row.
    struct Row {
        double start = 0;
        qint64 key = 0;
        qint64 firstWordStart = 0; // span of the timed words, for a quick "any word marked?"
        qint64 lastWordEnd = -1;
    };

    void rebuild();
    void syncShownRows();
    // Recomputes the playing segment and the word marks; announces the rows that changed.
    void updatePlayback();
    int markedWordOf(int index) const;
    qint64 wordTimeMs() const;
    Passage passageOf(int row) const;
    QColor markBackground() const;
    int shownCount() const;
    void scrollToPlayback();
    void setFollowsPlayback(bool follows);

    QPointer<NoteDetailViewModel> m_detail;
    std::vector<Row> m_rows;        // one per segment
    std::vector<int> m_markedWords; // per segment: the marked word's index, or -1
    int m_shown = 0;                // rows the model exposes
    int m_currentIndex = -1;
    double m_currentTime = 0;
    bool m_isPlaying = false;
    bool m_hasAudio = false;
    bool m_tabSelected = false;
    bool m_followsPlayback = true;
    QColor m_markColor;
    mutable QString m_continuousHtml;
    mutable bool m_continuousValid = false;
};
