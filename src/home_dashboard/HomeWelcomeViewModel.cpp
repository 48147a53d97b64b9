/*
 * Turns the state of a home model, two optional settings objects and a shared checklist into
 * properties and texts for a QML welcome page. Apart from the width and the references it holds,
 * little is stored: the getters compute their value on each read, so keeping the page current
 * means emitting changed() whenever a source reports a change. The settings objects are reached
 * through Qt properties by name, which keeps their concrete types out of this code. A root has to
 * be set before a tile can act, and appeared() has to be called for the page's first checklist
 * read.
 */
#include "home_dashboard/HomeWelcomeViewModel.h"

#include "dictation/DictationShortcut.h"
#include "home/HomeViewModel.h"
#include "home_dashboard/HomeCaptureActions.h"
#include "home_dashboard/HomeDashboardEnvironment.h"
#include "home_dashboard/SetupChecklist.h"
#include "main_window/RootViewModel.h"
#include "services/L10n.h"

#include <QGuiApplication>
#include <QMetaProperty>

// m_checklist is initialized from m_environment, so the header must keep declaring m_environment
// first: members are initialized in declaration order, not in the order of this list.
HomeWelcomeViewModel::HomeWelcomeViewModel(QObject *parent)
    : QObject(parent), m_environment(HomeDashboardEnvironment::shared()),
      m_checklist(m_environment.checklist()) {
    // Coming back from System Settings shows what was granted there.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            m_checklist.requestRefresh();
        }
    });
    // Either service accessor may be unset, or may return null. The pointer is then null, and
    // watch() and the getters below accept that.
    const HomeDashboardEnvironment::Services &services = m_environment.services();
    m_detection = services.meetingDetection ? services.meetingDetection() : nullptr;
    m_dictation = services.dictation ? services.dictation() : nullptr;
    watch(m_detection);
    watch(m_dictation);
}

HomeWelcomeViewModel::~HomeWelcomeViewModel() = default;

// Forwards the notify signals of a settings object to changed(). Both names are tried on each
// source, and a property that is absent or has no notify signal is skipped, so one method serves
// both objects.
void HomeWelcomeViewModel::watch(QObject *source) {
    if (!source) {
        return;
    }
    const QMetaObject *meta = source->metaObject();
    for (const char *name : {"enabled", "shortcutKey"}) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).hasNotifySignal()) {
            // The source's type is unknown here, so the connection is made by meta-method index.
            // The target is itself a signal: Qt then emits changed() directly, without a slot in
            // between. The string must match the signal's signature exactly, or the lookup gives
            // -1.
            const int changedSlot = metaObject()->indexOfSignal("changed()");
            QMetaObject::connect(source, meta->property(index).notifySignalIndex(), this, changedSlot);
        }
    }
}

void HomeWelcomeViewModel::setRoot(RootViewModel *root) {
    if (root == m_root) {
        return;
    }
    if (m_root) {
        // Drops every connection from the old home model to this object, so a replaced root can no
        // longer trigger changed() here.
        disconnect(m_root->home(), nullptr, this, nullptr);
    }
    m_root = root;
    if (m_root) {
        connect(m_root->home(), &HomeViewModel::derivedChanged, this, &HomeWelcomeViewModel::changed);
        connect(m_root->home(), &HomeViewModel::sessionExpiredChanged, this, &HomeWelcomeViewModel::changed);
    }
    // Both signals go out, also when the root becomes null, because title and disabled depend on
    // the root but notify through changed().
    Q_EMIT rootChanged();
    Q_EMIT changed();
}

QString HomeWelcomeViewModel::title() const {
    const QString firstName = m_root ? m_root->home()->firstName() : QString();
    if (firstName.isEmpty()) {
        return L10n::text("mac.home.welcome.title", "Welcome to Corvane");
    }
    return L10n::formatWithDefault(QStringLiteral("mac.home.welcome.titleName"), QStringLiteral("Welcome to Corvane, %@"),
                                   firstName);
}

// Without a root this is false, so activateTile() has to test the root separately.
bool HomeWelcomeViewModel::disabled() const {
    return m_root && m_root->home()->sessionExpired();
}

void HomeWelcomeViewModel::setWidth(double width) {
    if (width != m_width) {
        m_width = width;
        Q_EMIT widthChanged();
    }
}

// The look is one word per tile, split into two flags: "dropTarget" gives prominent false and
// dropTarget true, while "plain" leaves both false.
QVariantList HomeWelcomeViewModel::tiles() const {
    const auto tile = [](const char *key, QString title, QString message, const char *symbol, const char *look) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                           {QStringLiteral("prominent"), qstrcmp(look, "prominent") == 0},
                           {QStringLiteral("dropTarget"), qstrcmp(look, "dropTarget") == 0}};
    };
    return {
        tile("meeting", L10n::text("mac.home.welcome.meeting.title", "Record a meeting"),
             L10n::text("mac.home.welcome.meeting.message", "Captures call audio from other apps plus your mic."),
             "person.2", "prominent"),
        tile("voiceNote", L10n::text("mac.home.voiceNote", "Voice note"),
             L10n::text("mac.home.welcome.voice.message", "Talk a thought through and get it back organized."), "mic",
             "plain"),
        tile("newNote", L10n::text("mac.home.welcome.write.title", "Write a note"),
             L10n::text("mac.home.welcome.write.message", "Start from a blank page."), "square.and.pencil", "plain"),
        tile("importAudio", L10n::text("mac.home.importAudio", "Import audio"),
             L10n::text("mac.home.welcome.import.message", "Choose a file, or drop one anywhere in this window."),
             "square.and.arrow.down", "dropTarget"),
    };
}

// A missing service reads as off.
bool HomeWelcomeViewModel::detectionEnabled() const {
    return m_detection && m_detection->property("enabled").toBool();
}

void HomeWelcomeViewModel::setDetectionEnabled(bool enabled) {
    if (m_detection) {
        // No changed() is emitted here; it arrives through watch() once the service's own notify
        // signal fires.
        m_detection->setProperty("enabled", enabled);
    }
}

QString HomeWelcomeViewModel::dictationMessage() const {
    // Only 1 selects the right Option key. Any other value, including the 0 used without a
    // service, names Fn.
    const int key = m_dictation ? m_dictation->property("shortcutKey").toInt() : 0;
    const QString name =
        DictationShortcut::title(key == 1 ? DictationShortcut::Key::RightOption : DictationShortcut::Key::Fn);
    return L10n::formatWithDefault(QStringLiteral("mac.home.setup.dictation.message"),
                                   QStringLiteral("Hold %@ and speak. Text goes where you’re typing."), name);
}

QVariantMap HomeWelcomeViewModel::texts() const {
    return {
        {QStringLiteral("subtitle"),
         L10n::text("mac.home.welcome.subtitle", "Start with a meeting, a quick thought or a file. Corvane writes the "
                                                 "transcript, summary and tasks for you.")},
        {QStringLiteral("detectionTitle"), L10n::text("mac.home.setup.detection.title", "Meeting detection")},
        {QStringLiteral("detectionMessage"),
         L10n::text("mac.home.welcome.detection.message", "When a call starts, Corvane asks if you want to record it.")},
        {QStringLiteral("dictationTitle"), L10n::text("mac.home.welcome.dictation.title", "Dictate into any app")},
        {QStringLiteral("change"), L10n::text("mac.home.setup.change", "Change")},
    };
}

void HomeWelcomeViewModel::appeared() {
    m_checklist.requestRefresh();
}

void HomeWelcomeViewModel::activateTile(const QString &key) {
    // Repeats the disabled check at the moment of the click, so an expired session blocks the
    // action whatever state the page shows.
    if (!m_root || disabled()) {
        return;
    }
    HomeCaptureActions::perform(*m_root, key);
}

void HomeWelcomeViewModel::changeDictationShortcut() {
    // The callback is optional; when it is unset the button does nothing.
    if (m_environment.services().openDictationSettings) {
        m_environment.services().openDictationSettings();
    }
}
