#pragma once

// Macros that turn one field list into an entity class: a Q_PROPERTY with a
// change signal per field (so QML can bind to one field), typed C++
// accessors, and the schema descriptor. The field list is the only place a
// field is named, so fields, columns and properties cannot drift apart.
//
// A field list is a macro taking one argument F, with one line per field:
//   F(Required|Optional, Kind, name, setter, "stored name", flags)
// Kind is one of Uuid, Text, Date, Double, Int64, Bool, Bytes (C++ types QUuid,
// QString, QDateTime, double, qint64, bool, QByteArray); flags are
// Store::NoFlags or Store::Unique / Store::External / Store::Folded combined.
//
// A Required field reads and writes its C++ type and starts empty (empty text,
// 0, false, null UUID, invalid date); a null UUID or invalid date cannot be
// saved. An Optional field reads and writes std::optional<T> in C++ and a
// QVariant property in QML (undefined when absent); it starts absent.
//
// Header (in real code each line of the field list ends with a backslash):
//   class NoteTask;
//   #define NOTE_FIELDS(F)
//       F(Required, Uuid, id, setId, "id", Store::Unique)
//       F(Required, Text, title, setTitle, "title", Store::Folded)
//       F(Optional, Bool, isTrashed, setIsTrashed, "isDeleted", Store::NoFlags)
//   class Note : public StoreObject {
//       Q_OBJECT
//       CORVANE_STORE_ENTITY(Note, NOTE_FIELDS)
//       CORVANE_STORE_TO_MANY(NoteTask, tasks, setTasks, appendTask)
//   };
//   (NoteTask declares CORVANE_STORE_TO_ONE(Note, note, setNote).)
//
// Source:
//   CORVANE_STORE_DEFINE_ENTITY(Note, "Note", NOTE_FIELDS,
//       .toMany("tasks", &NoteTask::entityDescriptor, "note", Store::DeleteRule::Cascade)
//       .index({"lastEdited", "timestamp"}))
//   CORVANE_STORE_DEFINE_TO_MANY(Note, NoteTask, tasks, setTasks, appendTask)

#include "EntityDescriptor.h"
#include "StoreObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <optional>

#define CORVANE_STORE_TYPE_Uuid QUuid
#define CORVANE_STORE_TYPE_Text QString
#define CORVANE_STORE_TYPE_Date QDateTime
#define CORVANE_STORE_TYPE_Double double
#define CORVANE_STORE_TYPE_Int64 qint64
#define CORVANE_STORE_TYPE_Bool bool
#define CORVANE_STORE_TYPE_Bytes QByteArray

#define CORVANE_STORE_OPTIONAL_Required false
#define CORVANE_STORE_OPTIONAL_Optional true

#define CORVANE_STORE_FIELD_INDEX_(presence, kind, name, setter, column, flags) name##Field,

#define CORVANE_STORE_PROPERTY_(presence, kind, name, setter, column, flags)                                 \
    CORVANE_STORE_PROPERTY_##presence(kind, name, setter)

#define CORVANE_STORE_PROPERTY_Required(kind, name, setter)                                                  \
    Q_PROPERTY(CORVANE_STORE_TYPE_##kind name READ name WRITE setter NOTIFY name##Changed)                   \
public:                                                                                                      \
    CORVANE_STORE_TYPE_##kind name() const {                                                                 \
        return requiredValue<CORVANE_STORE_TYPE_##kind>(name##Field);                                        \
    }                                                                                                        \
    void setter(const CORVANE_STORE_TYPE_##kind &value) {                                                    \
        setFieldValue(name##Field, QVariant::fromValue(value));                                              \
    }                                                                                                        \
    Q_SIGNAL void name##Changed();

#define CORVANE_STORE_PROPERTY_Optional(kind, name, setter)                                                  \
    Q_PROPERTY(QVariant name READ name##Variant WRITE setter##Variant NOTIFY name##Changed)                  \
public:                                                                                                      \
    std::optional<CORVANE_STORE_TYPE_##kind> name() const {                                                  \
        return optionalValue<CORVANE_STORE_TYPE_##kind>(name##Field);                                        \
    }                                                                                                        \
    void setter(const std::optional<CORVANE_STORE_TYPE_##kind> &value) {                                     \
        setFieldValue(name##Field, value ? QVariant::fromValue(*value) : QVariant());                        \
    }                                                                                                        \
    QVariant name##Variant() const {                                                                         \
        return fieldValue(name##Field);                                                                      \
    }                                                                                                        \
    void setter##Variant(const QVariant &value) {                                                            \
        setFieldValue(name##Field, value);                                                                   \
    }                                                                                                        \
    Q_SIGNAL void name##Changed();

// In the class body, right after Q_OBJECT. Leaves the access at public.
#define CORVANE_STORE_ENTITY(Class, FIELDS)                                                                  \
public:                                                                                                      \
    enum Field : int { FIELDS(CORVANE_STORE_FIELD_INDEX_) };                                                 \
    explicit Class(QObject *parent = nullptr);                                                               \
    static const Store::EntityDescriptor &entityDescriptor();                                                \
    FIELDS(CORVANE_STORE_PROPERTY_)

// A to-many relation: `name()` is absent on a new object until set or
// appended to; `appender(child)` adds one child and sets its back-reference.
#define CORVANE_STORE_TO_MANY(Child, name, setter, appender)                                                 \
    Q_PROPERTY(QList<QObject *> name READ name##Objects NOTIFY name##Changed)                                \
public:                                                                                                      \
    std::optional<QList<Child *>> name() const;                                                              \
    void setter(const std::optional<QList<Child *>> &children);                                              \
    void appender(Child *child);                                                                             \
    QList<QObject *> name##Objects() const;                                                                  \
    Q_SIGNAL void name##Changed();

// The inverse to-one of a to-many relation (or a plain to-one).
#define CORVANE_STORE_TO_ONE(Target, name, setter)                                                           \
    Q_PROPERTY(QObject *name READ name##Object WRITE setter##Object NOTIFY name##Changed)                    \
public:                                                                                                      \
    Target *name() const;                                                                                    \
    void setter(Target *target);                                                                             \
    QObject *name##Object() const;                                                                           \
    void setter##Object(QObject *target);                                                                    \
    Q_SIGNAL void name##Changed();

#define CORVANE_STORE_ATTRIBUTE_(presence, kind, name, setter, column, flags)                                \
    .attribute(#name, QStringLiteral(column), Store::Kind::kind, CORVANE_STORE_OPTIONAL_##presence, flags)

// In the source file. The trailing arguments add relations and indexes:
// .toMany(...), .toOne(...), .index({...}).
#define CORVANE_STORE_DEFINE_ENTITY(Class, entityName, FIELDS, ...)                                          \
    Class::Class(QObject *parent) : StoreObject(entityDescriptor(), parent) {}                               \
    const Store::EntityDescriptor &Class::entityDescriptor() {                                               \
        static const Store::EntityDescriptor descriptor =                                                    \
            Store::EntityDescriptor(QStringLiteral(entityName), &Class::staticMetaObject, [] {               \
                return static_cast<StoreObject *>(new Class);                                                \
            }) FIELDS(CORVANE_STORE_ATTRIBUTE_) __VA_ARGS__.finish();                                        \
        return descriptor;                                                                                   \
    }

#define CORVANE_STORE_RELATION_INDEX_(Class, name)                                                           \
    static const int relation = Class::entityDescriptor().requireRelation(u"" #name)

#define CORVANE_STORE_DEFINE_TO_MANY(Class, Child, name, setter, appender)                                   \
    std::optional<QList<Child *>> Class::name() const {                                                      \
        CORVANE_STORE_RELATION_INDEX_(Class, name);                                                          \
        const auto objects = relatedObjects(relation);                                                       \
        if (!objects) {                                                                                      \
            return std::nullopt;                                                                             \
        }                                                                                                    \
        QList<Child *> children;                                                                             \
        children.reserve(objects->size());                                                                   \
        for (StoreObject * object : *objects) {                                                              \
            children.append(static_cast<Child *>(object));                                                   \
        }                                                                                                    \
        return children;                                                                                     \
    }                                                                                                        \
    void Class::setter(const std::optional<QList<Child *>> &children) {                                      \
        CORVANE_STORE_RELATION_INDEX_(Class, name);                                                          \
        if (!children) {                                                                                     \
            setRelatedObjects(relation, std::nullopt);                                                       \
            return;                                                                                          \
        }                                                                                                    \
        setRelatedObjects(relation, QList<StoreObject *>(children->begin(), children->end()));               \
    }                                                                                                        \
    void Class::appender(Child *child) {                                                                     \
        CORVANE_STORE_RELATION_INDEX_(Class, name);                                                          \
        appendRelated(relation, child);                                                                      \
    }                                                                                                        \
    QList<QObject *> Class::name##Objects() const {                                                          \
        CORVANE_STORE_RELATION_INDEX_(Class, name);                                                          \
        const auto objects = relatedObjects(relation);                                                       \
        return objects ? QList<QObject *>(objects->begin(), objects->end()) : QList<QObject *>();            \
    }

#define CORVANE_STORE_DEFINE_TO_ONE(Class, Target, name, setter)                                             \
    Target *Class::name() const {                                                                            \
        CORVANE_STORE_RELATION_INDEX_(Class, name);                                                          \
        return static_cast<Target *>(relatedObject(relation));                                               \
    }                                                                                                        \
    void Class::setter(Target *target) {                                                                     \
        CORVANE_STORE_RELATION_INDEX_(Class, name);                                                          \
        setRelatedObject(relation, target);                                                                  \
    }                                                                                                        \
    QObject *Class::name##Object() const {                                                                   \
        return name();                                                                                       \
    }                                                                                                        \
    void Class::setter##Object(QObject *target) {                                                            \
        setter(qobject_cast<Target *>(target));                                                              \
    }
