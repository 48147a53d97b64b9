#pragma once

#include "backend/TagItem.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "note/NoteToolsViewModel.h"

#include <memory>

class StoreObjectWatcher;

// The note's tag menu and its new-tag sheet: the label, the account's tags
// with a check on the note's one, removing and choosing a tag, and creating
// one that the note then takes. Every change goes through the home model's
// guarded note update; a locked note that is not the unlocked one sends
// nothing. Create is disabled while a creation runs, so one press makes one
// tag. Main thread only.
class NoteTagsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The note page's tools: the note is theirs (QML is never handed the Note).
    Q_PROPERTY(NoteToolsViewModel *tools READ tools WRITE setTools NOTIFY noteChanged)
    Q_PROPERTY(HomeViewModel *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(bool tagsEnabled READ tagsEnabled NOTIFY menuChanged)
    Q_PROPERTY(QString label READ label NOTIFY menuChanged)
    Q_PROPERTY(QString removeSymbol READ removeSymbol NOTIFY menuChanged)
    // One map per account tag, in the model's order: id, name, checked, symbol.
    Q_PROPERTY(QVariantList items READ items NOTIFY menuChanged)
    Q_PROPERTY(bool showingNewTag READ showingNewTag WRITE setShowingNewTag NOTIFY sheetChanged)
    Q_PROPERTY(QString newTagName READ newTagName WRITE setNewTagName NOTIFY sheetChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY sheetChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY sheetChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit NoteTagsModel(QObject *parent = nullptr);
    ~NoteTagsModel() override;

    Note *note() const { return m_note; }
    void setNote(Note *note);
    NoteToolsViewModel *tools() const { return m_tools; }
    void setTools(NoteToolsViewModel *tools);
    HomeViewModel *home() const { return m_home; }
    void setHome(HomeViewModel *home);

    bool tagsEnabled() const;
    // The note's tag name, else the "add tag" text.
    QString label() const;
    // "tag.slash" for a tagged note, "checkmark" for an untagged one.
    QString removeSymbol() const;
    QVariantList items() const;
    bool showingNewTag() const { return m_showingNewTag; }
    // Closing keeps the typed name.
    void setShowingNewTag(bool showing);
    QString newTagName() const { return m_newTagName; }
    void setNewTagName(const QString &name);
    bool isCreating() const { return m_isCreating; }
    // A name with more than spaces and tabs, and no creation running.
    bool canCreate() const;
    QVariantMap texts() const;

    Q_INVOKABLE void removeTag();
    // Gives the note the account tag `tagID` (also when it is the note's tag already).
    Q_INVOKABLE void assignTag(qint64 tagID);
    Q_INVOKABLE void openNewTag() { setShowingNewTag(true); }
    Q_INVOKABLE void cancelNewTag() { setShowingNewTag(false); }
    // Creates the typed tag and gives it to the note; the sheet stays open,
    // name kept, when the creation failed, and closes empty otherwise.
    Q_INVOKABLE void createTag();

    // The same steps, awaitable (the invokables start them).
    QCoro::Task<void> changeTag(std::optional<TagItem> tag);
    QCoro::Task<void> createFromSheet();

Q_SIGNALS:
    void noteChanged();
    void homeChanged();
    void menuChanged();
    void sheetChanged();

private:
    QPointer<Note> m_note;
    QPointer<NoteToolsViewModel> m_tools;
    std::unique_ptr<StoreObjectWatcher> m_watch;
    QPointer<HomeViewModel> m_home;
    bool m_showingNewTag = false;
    QString m_newTagName;
    bool m_isCreating = false;
};
