#pragma once

// What the note's share tools need of the main window's home model: keeping
// the publish fields the tools wrote onto the note (a save of the library
// context that rolls back and reports on failure).
class NoteHomeActions {
public:
    virtual ~NoteHomeActions() = default;
    virtual void saveLocalChanges() = 0;
};
