/*
 * Turns the app's symbol names into characters of the icon font. One constant table pairs names
 * with code points; codePoint() and names() read it directly, while glyphFor() goes through a
 * second table of ready-made strings, built from the first when it is first needed. An unknown
 * name gets a neutral glyph and one log line, so a view still has something to draw. The table's
 * code points lie in Unicode's private use area, where another font may hold a different picture
 * or none, so the strings must be drawn in the family that fontFamily() returns.
 */
#include "Symbols.h"

#include "SymbolFont.h"
#include "platform/core/Log.h"

#include <QHash>
#include <QSet>

namespace {

// App symbol name → Material Icons code point (the Material name follows each row).
// Where the icon font has no exact counterpart the nearest glyph stands in:
// "gobackward.15"/"goforward.15" show plain rewind/forward arrows (the font has
// only 5/10/30 s variants), "star.slash" an outlined star, "mic.badge.plus" an
// external microphone, "capsule" a rounded button shape.
const QHash<QString, char32_t> &table() {
    // Built on the first call and constant afterwards, so callers may hold references and
    // iterators into it. Names must match exactly, including case and dots: "bell" and
    // "bell.slash" are separate rows, and an unlisted longer name does not fall back to a shorter
    // one. Several names may share a code point, as "gearshape" and "gearshape.fill" do with
    // 0xe8b8, so a glyph cannot be traced back to one name. Keep names unique, since the hash
    // holds one value per key.
    static const QHash<QString, char32_t> symbols = {
        {"accessibility", 0xe84e},                            // accessibility
        {"app.badge", 0xe7f7},                                // notifications_active
        {"arrow.clockwise", 0xe5d5},                          // refresh
        {"arrow.counterclockwise", 0xe042},                   // replay
        {"arrow.down.app", 0xeb71},                           // install_desktop
        {"arrow.down.circle", 0xf181},                        // arrow_circle_down
        {"arrow.down.document", 0xe2c4},                      // file_download
        {"arrow.down.right.and.arrow.up.left", 0xf1cf},       // close_fullscreen
        {"arrow.triangle.2.circlepath", 0xe627},              // sync
        {"arrow.up", 0xe5d8},                                 // arrow_upward
        {"arrow.up.arrow.down", 0xe8d5},                      // swap_vert
        {"arrow.up.left.and.arrow.down.right", 0xf1ce},       // open_in_full
        {"arrow.up.right", 0xf1e1},                           // north_east
        {"arrow.uturn.backward", 0xe166},                     // undo
        {"arrow.uturn.backward.circle.fill", 0xe8ba},         // settings_backup_restore
        {"bell", 0xe7f5},                                     // notifications_none
        {"bell.badge.fill", 0xe7f7},                          // notifications_active
        {"bell.slash", 0xe7f6},                               // notifications_off
        {"bubble.left.and.bubble.right.fill", 0xe0bf},        // forum
        {"bubble.left.fill", 0xe0ca},                         // chat_bubble
        {"calendar", 0xe935},                                 // calendar_today
        {"capsule", 0xf1c1},                                  // smart_button
        {"checklist", 0xe6b1},                                // checklist
        {"checkmark", 0xe5ca},                                // check
        {"checkmark.circle", 0xe92d},                         // check_circle_outline
        {"checkmark.circle.fill", 0xe86c},                    // check_circle
        {"checkmark.icloud", 0xe2bf},                         // cloud_done
        {"checkmark.seal.fill", 0xef76},                      // verified
        {"checkmark.square", 0xe834},                         // check_box
        {"chevron.down", 0xe5cf},                             // expand_more
        {"chevron.down.circle.fill", 0xe7cd},                 // expand_circle_down
        {"chevron.left", 0xe5cb},                             // chevron_left
        {"chevron.right", 0xe5cc},                            // chevron_right
        {"chevron.up", 0xe5ce},                               // expand_less
        {"chevron.up.chevron.down", 0xe5d7},                  // unfold_more
        {"circle", 0xe836},                                   // radio_button_unchecked
        {"circle.grid.2x2.fill", 0xe9b0},                     // grid_view
        {"circle.inset.filled", 0xe837},                      // radio_button_checked
        {"clock", 0xe8b5},                                    // schedule
        {"cursorarrow.click", 0xe762},                        // ads_click
        {"doc", 0xe24d},                                      // insert_drive_file
        {"doc.on.clipboard", 0xe14f},                         // content_paste
        {"doc.on.doc", 0xe14d},                               // content_copy
        {"doc.plaintext", 0xef42},                            // article
        {"doc.richtext", 0xf1c6},                             // text_snippet
        {"doc.text", 0xe873},                                 // description
        {"ellipsis", 0xe5d3},                                 // more_horiz
        {"envelope", 0xe0e1},                                 // mail_outline
        {"exclamationmark.circle", 0xe001},                   // error_outline
        {"exclamationmark.triangle", 0xf083},                 // warning_amber
        {"exclamationmark.triangle.fill", 0xe002},            // warning
        {"externaldrive.badge.exclamationmark", 0xf057},      // sd_card_alert
        {"eye", 0xe8f4},                                      // visibility
        {"eye.slash", 0xe8f5},                                // visibility_off
        {"flame.fill", 0xef55},                               // local_fire_department
        {"folder", 0xe2c8},                                   // folder_open
        {"gearshape", 0xe8b8},                                // settings
        {"gearshape.circle.fill", 0xe8b9},                    // settings_applications
        {"gearshape.fill", 0xe8b8},                           // settings
        {"globe", 0xe894},                                    // language
        {"gobackward.15", 0xe020},                            // fast_rewind
        {"goforward.15", 0xe01f},                             // fast_forward
        {"hand.raised.fill", 0xe764},                         // back_hand
        {"hand.thumbsdown", 0xe9f2},                          // thumb_down_off_alt
        {"hand.thumbsdown.fill", 0xe8db},                     // thumb_down
        {"hand.thumbsup", 0xe9f3},                            // thumb_up_off_alt
        {"hand.thumbsup.fill", 0xe8dc},                       // thumb_up
        {"hourglass", 0xe88b},                                // hourglass_empty
        {"house", 0xe88a},                                    // home
        {"icloud", 0xe2c2},                                   // cloud_queue
        {"icloud.and.arrow.up", 0xe2c3},                      // cloud_upload
        {"icloud.slash", 0xe2c1},                             // cloud_off
        {"internaldrive", 0xe1db},                            // storage
        {"iphone", 0xe32c},                                   // smartphone
        {"keyboard", 0xe312},                                 // keyboard
        {"leaf.fill", 0xea35},                                // eco
        {"lightbulb", 0xe90f},                                // lightbulb_outline
        {"lightbulb.fill", 0xe0f0},                           // lightbulb
        {"link", 0xe157},                                     // link
        {"list.bullet", 0xe241},                              // format_list_bulleted
        {"list.number", 0xe242},                              // format_list_numbered
        {"lock", 0xe899},                                     // lock_outline
        {"lock.fill", 0xe897},                                // lock
        {"lock.open", 0xe898},                                // lock_open
        {"lock.shield.fill", 0xe32a},                         // security
        {"macwindow", 0xe069},                                // web_asset
        {"magnifyingglass", 0xe8b6},                          // search
        {"mic", 0xe02a},                                      // mic_none
        {"mic.badge.plus", 0xef5a},                           // mic_external_on
        {"mic.fill", 0xe029},                                 // mic
        {"note.text", 0xf1fc},                                // sticky_note_2
        {"paperclip", 0xe226},                                // attach_file
        {"pause.fill", 0xe034},                               // pause
        {"pencil", 0xe3c9},                                   // edit
        {"pencil.line", 0xe9a2},                              // drive_file_rename_outline
        {"person.2", 0xe7fc},                                 // people_outline
        {"person.2.wave.2", 0xf233},                          // groups
        {"person.2.wave.2.fill", 0xf233},                     // groups
        {"person.crop.circle", 0xe853},                       // account_circle
        {"person.crop.circle.badge.exclamationmark", 0xf03e}, // no_accounts
        {"photo", 0xe3f4},                                    // image
        {"pip", 0xe8aa},                                      // picture_in_picture
        {"pip.enter", 0xe911},                                // picture_in_picture_alt
        {"play.fill", 0xe037},                                // play_arrow
        {"plus", 0xe145},                                     // add
        {"printer", 0xe8ad},                                  // print
        {"questionmark.circle", 0xe8fd},                      // help_outline
        {"quote.bubble", 0xe560},                             // rate_review
        {"quote.opening", 0xe244},                            // format_quote
        {"record.circle", 0xe39e},                            // adjust
        {"rectangle.dashed", 0xe228},                         // border_clear
        {"rectangle.inset.filled.and.person.filled", 0xeaf0}, // co_present
        {"rectangle.on.rectangle.angled", 0xe41d},            // style
        {"rectangle.stack", 0xe53b},                          // layers
        {"repeat", 0xe040},                                   // repeat
        {"sparkles", 0xe65f},                                 // auto_awesome
        {"speaker.wave.2", 0xe050},                           // volume_up
        {"speaker.wave.2.fill", 0xe050},                      // volume_up
        {"square.and.arrow.down", 0xe2c4},                    // file_download
        {"square.and.arrow.up", 0xe6b8},                      // ios_share
        {"square.and.pencil", 0xe745},                        // edit_note
        {"square.stack", 0xe3e0},                             // filter_none
        {"star", 0xe83a},                                     // star_border
        {"star.fill", 0xe838},                                // star
        {"star.slash", 0xf06f},                               // star_outline
        {"stop.fill", 0xe047},                                // stop
        {"tag", 0xf05b},                                      // sell
        {"tag.slash", 0xe9b6},                                // label_off
        {"text.alignleft", 0xe236},                           // format_align_left
        {"text.cursor", 0xe262},                              // text_fields
        {"text.justify.left", 0xe235},                        // format_align_justify
        {"text.quote", 0xe244},                               // format_quote
        {"text.viewfinder", 0xe5fa},                          // document_scanner
        {"translate", 0xe8e2},                                // translate
        {"trash", 0xe92e},                                    // delete_outline
        {"trophy.fill", 0xea23},                              // emoji_events
        {"video.fill", 0xe04b},                               // videocam
        {"wand.and.stars", 0xe663},                           // auto_fix_high
        {"waveform", 0xe1b8},                                 // graphic_eq
        {"waveform.circle.fill", 0xe8c8},                     // settings_voice
        {"waveform.path", 0xe01d},                            // equalizer
        {"wifi.exclamationmark", 0xf063},                     // signal_wifi_bad
        {"wifi.slash", 0xe648},                               // wifi_off
        {"wrench.and.screwdriver", 0xe869},                   // build
        {"xmark", 0xe5cd},                                    // close
        {"xmark.circle", 0xe888},                             // highlight_off
        {"xmark.circle.fill", 0xe5c9},                        // cancel
    };
    return symbols;
}

// Each known name's glyph as text, made once: views ask for a glyph for
// every row they make, and a shared string costs no allocation.
const QHash<QString, QString> &glyphTexts() {
    // The lambda runs once, on the first call, and a concurrent first caller waits until it is
    // done. A row added to table() shows up here with no further change.
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> all;
        const auto &symbols = table();
        // The final size is known, so the hash need not grow and rehash while it is filled.
        all.reserve(symbols.size());
        for (auto it = symbols.constBegin(); it != symbols.constEnd(); ++it) {
            const char32_t point = it.value();
            // The length of 1 is needed because a lone code point has no terminating zero after
            // it. For "checkmark", 0xe5ca becomes a string of one UTF-16 unit; a code point above
            // 0xffff would become a surrogate pair of two, so a row of that kind would break code
            // that expects one unit per glyph.
            all.insert(it.key(), QString::fromUcs4(&point, 1));
        }
        return all;
    }();
    return texts;
}

} // namespace

Symbols::Symbols(QObject *parent) : QObject(parent) {}

Symbols *Symbols::create(QQmlEngine *, QJSEngine *) {
    // Created on the first call and returned by later ones, so several QML engines would share one
    // object.
    static Symbols *shared = new Symbols;
    // An engine takes ownership of the singleton that create() returns unless told otherwise.
    // Without this line it would delete the object on shutdown, and the static pointer would hand
    // a dead object to the next engine.
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

// The strict lookup: an unknown name gives nullopt, with no log line and no neutral glyph, so a
// caller can tell whether the table has the name. "trash" gives 0xe92e; an empty name gives
// nullopt.
std::optional<char32_t> Symbols::codePoint(const QString &name) {
    const auto &symbols = table();
    // Looking up an iterator keeps a missing name apart from a stored value; value() would answer
    // a missing name with code point 0.
    const auto it = symbols.constFind(name);
    if (it == symbols.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

QStringList Symbols::names() {
    QStringList all = table().keys();
    // The hash keeps no order, and its order may differ between runs, so sorting makes the list
    // repeatable. Strings compare by character code: "bell" comes before "bell.badge.fill", which
    // comes before "bell.slash".
    all.sort();
    return all;
}

// Resolves a name in three steps: an empty one gives an empty string, a known one its prepared
// glyph, and any other the neutral glyph. A misspelt name therefore shows up on screen and in the
// log instead of leaving a blank.
QString Symbols::glyphFor(const QString &name) {
    // Tested first because the table has no empty name: without this, an item that wants no symbol
    // would show the neutral glyph and log a warning.
    if (name.isEmpty()) {
        return {}; // no symbol asked for
    }
    const auto &texts = glyphTexts();
    if (const auto it = texts.constFind(name); it != texts.constEnd()) {
        // The returned string shares its characters with the table's entry until one of them is
        // modified, so a caller may change its own copy without altering the table.
        return it.value();
    }
    // Remembers unknown names for the rest of the process, so a view that asks for the same wrong
    // name on every row logs one line instead of one per row. Two different misspellings log one
    // line each. The set grows by one entry per distinct unknown name and is not emptied here.
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("UI"), QStringLiteral("Unknown symbol name: %1").arg(name));
    }
    // Built at the first unknown name and shared by later ones, so repeated misses do not build
    // the string again.
    static const QString neutral = [] {
        const char32_t point = neutralCodePoint;
        return QString::fromUcs4(&point, 1);
    }();
    return neutral;
}

// Gives the same result as glyphFor(), including the neutral glyph, and shares its memory of the
// names already reported.
QString Symbols::glyph(const QString &name) const {
    return glyphFor(name);
}

// The first use loads the font, or waits for the load that SymbolFont::loadInBackground() started,
// so that call may block; later calls return the stored name. An empty string means that the font
// could not be loaded. That result is kept too, so a font installed afterwards is not picked up
// until the process starts again.
QString Symbols::fontFamily() const {
    return SymbolFont::family();
}
