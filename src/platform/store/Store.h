#pragma once

// The app's object store: entities kept in SQLite, used through contexts.
//
//   // Declare an entity (see StoreEntity.h for the field-list syntax; the
//   // lines of the field list end with backslashes):
//   #define TASK_FIELDS(F)
//       F(Required, Uuid, id, setId, "id", Store::Unique)
//       F(Required, Text, title, setTitle, "title", Store::Folded)
//       F(Optional, Bool, isCompleted, setIsCompleted, "isCompleted", Store::NoFlags)
//   class Task : public StoreObject {
//       Q_OBJECT
//       CORVANE_STORE_ENTITY(Task, TASK_FIELDS)
//       CORVANE_STORE_TO_ONE(Note, note, setNote)
//   };
//   // Task.cpp
//   CORVANE_STORE_DEFINE_ENTITY(Task, "Task", TASK_FIELDS,
//       .toOne("note", &Note::entityDescriptor, "tasks"))
//   CORVANE_STORE_DEFINE_TO_ONE(Task, Note, note, setNote)
//
//   // Open a file and work in a context:
//   auto container = StoreContainer::open(path, {{&Note::entityDescriptor, &Task::entityDescriptor}, 1});
//   StoreContext context(container);
//   auto *note = new Note;
//   note->setId(QUuid::createUuid());
//   context.insert(note);
//   auto *task = new Task;
//   note->appendTask(task);            // inserted too; task->note() == note
//   try {
//       context.save();
//   } catch (const StoreError &error) {
//       context.rollback();            // pending changes are still there until this
//   }
//
//   // Fetch:
//   Store::FetchDescriptor page;
//   page.predicate = Store::Predicate::isNotTrue("isTrashed") && Store::Predicate::contains("title", text);
//   page.sortBy = {{"lastEdited", Store::SortDescriptor::Descending}, {"timestamp",
//   Store::SortDescriptor::Descending}}; page.limit = 30; QList<Note *> notes = context.fetch<Note>(page);
//   qint64 total = context.fetchCount<Note>(page);
//
//   // React to saves anywhere in the process:
//   QObject::connect(StoreBus::instance(), &StoreBus::didSave, ...);
//
//   // Follow one object from a listener that comes and goes (a screen):
//   auto watcher = std::make_unique<StoreObjectWatcher>(note);
//   watcher->on(&Note::titleChanged, [this] { ... });
//   auto *model = new LiveQueryModel(&context, Note::entityDescriptor(), page);

#include "EntityDescriptor.h"
#include "LiveQueryModel.h"
#include "Predicate.h"
#include "StoreBus.h"
#include "StoreContainer.h"
#include "StoreContext.h"
#include "StoreEntity.h"
#include "StoreError.h"
#include "StoreObject.h"
#include "StoreObjectWatcher.h"
