#pragma once

#include "services/AnalyticsEvent.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "home/HomeViewModel.h"
#include "library/Note.h"

// The note editor sheet: a new text note (no note given) or the title and
// body of an existing one. Save goes through the home model; on success the
// sheet closes, otherwise it shows why: a refusal (the model busy, a locked
// note) gives the busy text, a failure the model's message, which the sheet
// then takes over and clears from the model. Main thread only.
class NoteEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeViewModel *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(Note *note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QString sheetId READ sheetId NOTIFY noteChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY noteChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY formChanged)
    Q_PROPERTY(QString error READ error NOTIFY formChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    struct Dependencies {
        std::function<void(const AnalyticsEvent &)> track; // the app's analytics when empty
        std::function<void(const QString &screen)> screen; // the app's analytics when empty
    };

    explicit NoteEditorModel(QObject *parent = nullptr);
    NoteEditorModel(Dependencies deps, QObject *parent = nullptr);
    ~NoteEditorModel() override;

    HomeViewModel *home() const { return m_home; }
    void setHome(HomeViewModel *home);
    // The note being edited; none for a new note.
    Note *note() const { return m_note; }
    void setNote(Note *note);
    // "new", or the note's id in upper case: another id is another sheet.
    QString sheetId() const;
    QString heading() const;
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool saving() const { return m_saving; }
    QString error() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    bool canSave() const;
    QVariantMap texts() const;

    // The sheet came on screen: copies the note's title and text (a new note
    // starts empty) and reports the new-note screen.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

    QCoro::Task<bool> performSave();

    // Words of `text`: runs of characters that are not white space.
    static qint64 wordCount(const QString &text);

Q_SIGNALS:
    void homeChanged();
    void noteChanged();
    void formChanged();
    void canSaveChanged();
    void closeRequested();

private:
    void setSaving(bool saving);

    Dependencies m_deps;
    QPointer<HomeViewModel> m_home;
    QPointer<Note> m_note;
    QString m_title;
    QString m_text;
    bool m_saving = false;
    QString m_error;
};
