/*
 * Keeps a defaults store in one JSON file, with each value wrapped in an object that names its
 * type, since JSON alone cannot tell an integer from a double or bytes from text. The constructor
 * decodes the file key by key and passes the result to load(); persist() encodes a whole map and
 * hands the text to the background writer. encode() and decode() mirror each other, so a new type
 * needs a branch in both.
 */
#include "JsonFileDefaults.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// {"t": type, "v": value}. Integers travel as text so all 64 bits survive.
QJsonObject encode(const QVariant &value) {
    QJsonObject out;
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.insert(QStringLiteral("t"), QStringLiteral("bool"));
        out.insert(QStringLiteral("v"), value.toBool());
        break;
    case QMetaType::LongLong:
        out.insert(QStringLiteral("t"), QStringLiteral("int"));
        out.insert(QStringLiteral("v"), QString::number(value.toLongLong()));
        break;
    case QMetaType::Double:
        out.insert(QStringLiteral("t"), QStringLiteral("double"));
        // 17 significant digits bring back the same double: 0.1 is written as 0.10000000000000001.
        // Text can also hold infinity, which a JSON number cannot.
        out.insert(QStringLiteral("v"), QString::number(value.toDouble(), 'g', 17));
        break;
    case QMetaType::QString:
        out.insert(QStringLiteral("t"), QStringLiteral("string"));
        out.insert(QStringLiteral("v"), value.toString());
        break;
    case QMetaType::QByteArray:
        out.insert(QStringLiteral("t"), QStringLiteral("data"));
        out.insert(QStringLiteral("v"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant &item : value.toList()) {
            // Elements carry their own tags, so the number 5 in a list becomes {"t": "int", "v":
            // "5"}.
            items.append(encode(item));
        }
        out.insert(QStringLiteral("t"), QStringLiteral("array"));
        out.insert(QStringLiteral("v"), items);
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            members.insert(it.key(), encode(it.value()));
        }
        out.insert(QStringLiteral("t"), QStringLiteral("dictionary"));
        out.insert(QStringLiteral("v"), members);
        break;
    }
    default:
        // The object stays empty, and decode() refuses it for lack of a type.
        break;
    }
    return out;
}

// Both the tag and the JSON kind must fit: {"t": "int", "v": 5} is refused because 5 is not text.
// A value that is not an object reads as an empty one and falls through to nullopt.
std::optional<QVariant> decode(const QJsonValue &json) {
    const QJsonObject object = json.toObject();
    const QString type = object.value(QStringLiteral("t")).toString();
    const QJsonValue v = object.value(QStringLiteral("v"));
    if (type == QLatin1String("bool") && v.isBool()) {
        return QVariant(v.toBool());
    }
    if (type == QLatin1String("int") && v.isString()) {
        bool ok = false;
        const qint64 number = v.toString().toLongLong(&ok);
        // Fails for text that is no number and for one beyond 64 bits, such as
        // 9223372036854775808.
        return ok ? std::optional<QVariant>(QVariant::fromValue<qint64>(number)) : std::nullopt;
    }
    if (type == QLatin1String("double") && v.isString()) {
        bool ok = false;
        const double number = v.toString().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == QLatin1String("string") && v.isString()) {
        return QVariant(v.toString());
    }
    if (type == QLatin1String("data") && v.isString()) {
        return QVariant(QByteArray::fromBase64(v.toString().toLatin1()));
    }
    if (type == QLatin1String("array") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue &item : v.toArray()) {
            auto decoded = decode(item);
            if (!decoded) {
                // One bad element drops the whole list, so the others never shift position
                // unnoticed.
                return std::nullopt;
            }
            list.append(*decoded);
        }
        return QVariant(list);
    }
    if (type == QLatin1String("dictionary") && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            auto decoded = decode(it.value());
            if (!decoded) {
                return std::nullopt;
            }
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

} // namespace

// Entries fail one at a time: a value that cannot be decoded is logged and skipped, and the rest
// are loaded. A missing or unopenable file returns before load().
JsonFileDefaults::JsonFileDefaults(QString path, QObject *parent)
    : MemoryDefaults(parent), m_path(std::move(path)), m_writer(m_path) {
    // A store on the same file may still be writing it.
    DefaultsFileWriter::flushPath(m_path);
    QFile file(m_path);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Defaults"),
                    QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString()));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    QVariantMap values;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto decoded = decode(it.value())) {
            values.insert(it.key(), *decoded);
        } else {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Defaults"),
                        QStringLiteral("Skipping unreadable value for %1").arg(it.key()));
        }
    }
    load(values);
}

QString JsonFileDefaults::defaultPath() {
    return Paths::productConfigDir() + QStringLiteral("/defaults.json");
}

JsonFileDefaults &JsonFileDefaults::standard() {
    // Never deleted, so it outlives static destruction, and flushAll() writes its last contents at
    // exit. The path is fixed at the first call; a later setRootForTesting() does not move it.
    static auto *defaults = new JsonFileDefaults(defaultPath());
    return *defaults;
}

// Takes the full map: the file is replaced as a whole, so a key left out of `values` is gone from
// it. Encoding runs on the caller's thread, and only the disk work is handed on.
void JsonFileDefaults::persist(const QVariantMap &values) {
    QJsonObject root;
    for (auto it = values.begin(); it != values.end(); ++it) {
        root.insert(it.key(), encode(it.value()));
    }
    m_writer.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}
