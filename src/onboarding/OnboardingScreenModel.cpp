/*
 * Turns the state of an OnboardingViewModel into values, lists and maps that a QML view can bind
 * to, and passes the view's actions back to it. The getters keep no copies: they rebuild their
 * values from the shown page and the last known permission statuses, and the changed signal tells
 * bindings to read again. Moving to another page first updates the bindings, then reports the page
 * and re-reads its permissions. The finished signal comes either from the view model's completion
 * callback or directly from skip().
 */
#include "onboarding/OnboardingScreenModel.h"

#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"

#include <QPointer>

using L10n::text;
using Illustration = OnboardingPage::Illustration;

OnboardingScreenModel::OnboardingScreenModel(QObject *parent)
    : OnboardingScreenModel(std::nullopt, nullptr, {}, parent) {}

OnboardingScreenModel::OnboardingScreenModel(std::optional<QList<OnboardingPage>> pages,
                                             PermissionManaging *permissions,
                                             OnboardingViewModel::Track track, QObject *parent)
    : QObject(parent), m_track(std::move(track)) {
    // Filled in before the view model is built because skip() calls m_track itself. The view model
    // gets a copy, so both report to the same place.
    if (!m_track) {
        m_track = [](const AnalyticsEvent &event) {
            AnalyticsManager::shared().track(event);
        };
    }
    // The completion callback holds a guarded pointer, so a call that comes after this object is
    // gone emits nothing.
    QPointer<OnboardingScreenModel> self(this);
    m_model = std::make_unique<OnboardingViewModel>(
        [self] {
            if (self) {
                Q_EMIT self->finished();
            }
        },
        std::move(pages), permissions, m_track);
    // The three signals have the same signature, so one loop can join them to changed, which
    // notifies every property that is not CONSTANT.
    for (auto signal :
         {&OnboardingViewModel::currentIndexChanged, &OnboardingViewModel::permissionStatusesChanged,
          &OnboardingViewModel::permissionInProgressChanged}) {
        connect(m_model.get(), signal, this, &OnboardingScreenModel::changed);
    }
    // Connected after changed, and Qt runs slots in connection order, so bindings see the new page
    // before it is reported and its statuses are read. The constructor emits nothing for the
    // initial page, so pageShown() has to be called separately for that one.
    connect(m_model.get(), &OnboardingViewModel::currentIndexChanged, this,
            &OnboardingScreenModel::pageShown);
}

QVariantList OnboardingScreenModel::features() const {
    QVariantList list;
    if (showsPermissions()) {
        return list; // a page never shows both
    }
    for (const OnboardingFeature &feature : m_model->currentPage().features) {
        list.append(QVariantMap{{QStringLiteral("symbol"), feature.symbol},
                                {QStringLiteral("title"), feature.titleText.localized()}});
    }
    return list;
}

QVariantList OnboardingScreenModel::permissionCards() const {
    QVariantList list;
    const std::optional<Permission> inProgress = m_model->permissionInProgress();
    for (const OnboardingPermission &card : m_model->currentPage().permissions) {
        // A row with an unknown id is treated as not determined: it gets the accent circle, and
        // hasButton is false.
        const std::optional<Permission> permission = card.permission();
        const PermissionStatus status =
            permission ? m_model->permissionStatus(*permission) : PermissionStatus::NotDetermined;
        QString symbol = QStringLiteral("circle");
        QString tint = QStringLiteral("accent");
        if (status == PermissionStatus::Authorized) {
            symbol = QStringLiteral("checkmark.circle.fill");
            tint = QStringLiteral("green");
        } else if (status == PermissionStatus::Denied) {
            // The accent tint stays. A click on a refused row opens the settings instead of asking
            // again.
            symbol = QStringLiteral("gearshape");
        }
        // inProgress tests permission first because two empty optionals compare equal: without
        // that test, a row with an unknown id would look busy whenever no request is running.
        list.append(QVariantMap{
            {QStringLiteral("symbol"), card.symbol},
            {QStringLiteral("title"), card.titleText.localized()},
            {QStringLiteral("detail"), card.detailText.localized()},
            {QStringLiteral("optional"), card.isOptional},
            {QStringLiteral("hasButton"), permission.has_value()},
            {QStringLiteral("inProgress"), permission && inProgress == permission},
            {QStringLiteral("statusSymbol"), symbol},
            {QStringLiteral("statusText"), permissionStatusLabel(status)},
            {QStringLiteral("statusTint"), tint},
            // An allowed grant takes no clicks; every button waits while any request runs.
            {QStringLiteral("clickable"), status != PermissionStatus::Authorized},
            {QStringLiteral("enabled"), !inProgress.has_value()},
        });
    }
    return list;
}

QVariantList OnboardingScreenModel::dots() const {
    QVariantList list;
    // Indexes start at 0 but the spoken numbers start at 1: with seven pages, the dot at index 2
    // is named as page 3 of 7.
    for (int i = 0; i < pageCount(); ++i) {
        list.append(QVariantMap{
            {QStringLiteral("current"), i == currentIndex()},
            {QStringLiteral("accessibleName"),
             L10n::formatWithDefault(QStringLiteral("mac.onboarding.pageIndicator"),
                                     QStringLiteral("Page %1$d of %2$d"), i + 1, pageCount())},
        });
    }
    return list;
}

// Replaces the fixed false that illustrationOf() puts under switchOn. The value is the last known
// status, so the switch stays off until the accessibility grant has been read or requested and
// found allowed.
QVariantMap OnboardingScreenModel::illustration() const {
    QVariantMap picture = illustrationOf(m_model->currentPage().illustration);
    // The settings row shows the switch as the desktop has it for Corvane.
    picture.insert(QStringLiteral("switchOn"),
                   m_model->permissionStatus(Permission::Accessibility) == PermissionStatus::Authorized);
    return picture;
}

// Depends on the type alone and needs no model. The result has the same keys for each type, so a
// view can read them without checking; chips is an empty list for the types that set none.
QVariantMap OnboardingScreenModel::illustrationOf(Illustration type) {
    struct Picture {
        const char *icon;
        const char *motif;
        const char *firstBadge;
        const char *secondBadge;
    };
    // Value-initialized, so the four pointers are null if no case matches, and fromLatin1 turns a
    // null pointer into a null string. A new Illustration value needs its own case below.
    Picture picture{};
    switch (type) {
    case Illustration::welcome:
        picture = {"mic.fill", "soundBars", "note.text", "waveform"};
        break;
    case Illustration::meetings:
        picture = {"person.2.wave.2.fill", "soundBars", "checklist", "calendar"};
        break;
    case Illustration::dictation:
        picture = {"text.cursor", "shortcutKeys", "keyboard", "capsule"};
        break;
    case Illustration::transcription:
        picture = {"text.viewfinder", "textLines", "quote.opening", "globe"};
        break;
    case Illustration::intelligence:
        picture = {"sparkles", "symbolChips", "bubble.left.fill", "wand.and.stars"};
        break;
    case Illustration::meetingPermissions:
        picture = {"hand.raised.fill", "permissionTiles", "lock.shield.fill", "gearshape.fill"};
        break;
    case Illustration::accessibilityPermission:
        picture = {"accessibility", "settingsRow", "text.cursor", "keyboard"};
        break;
    }
    // Sound bars: a base height per bar (the list repeats every ten bars) and
    // 3 × (i mod 3) more in the raised phase of the idle motion.
    static const int baseHeights[] = {16, 28, 46, 31, 60, 39, 22, 51, 66, 34};
    QVariantList restHeights;
    QVariantList raisedHeights;
    // Both lists get one entry per bar in the same order. Bar 11 reuses the base of bar 1, 28, and
    // rises by 3 × (11 mod 3) = 6 to 34; bar 12 reuses 46 and does not rise. The tallest is bar 8,
    // at 66 + 6 = 72.
    for (int i = 0; i < 19; ++i) {
        restHeights.append(baseHeights[i % 10]);
        raisedHeights.append(baseHeights[i % 10] + 3 * (i % 3));
    }
    QStringList chips;
    if (type == Illustration::intelligence) {
        chips = {QStringLiteral("sparkles"), QStringLiteral("checklist"), QStringLiteral("lightbulb.fill")};
    } else if (type == Illustration::meetingPermissions) {
        chips = {QStringLiteral("mic.fill"), QStringLiteral("speaker.wave.2.fill"),
                 QStringLiteral("rectangle.inset.filled.and.person.filled")};
    }
    return {
        {QStringLiteral("icon"), QString::fromLatin1(picture.icon)},
        {QStringLiteral("motif"), QString::fromLatin1(picture.motif)},
        {QStringLiteral("firstBadge"), QString::fromLatin1(picture.firstBadge)},
        {QStringLiteral("secondBadge"), QString::fromLatin1(picture.secondBadge)},
        {QStringLiteral("restHeights"), restHeights},
        {QStringLiteral("raisedHeights"), raisedHeights},
        {QStringLiteral("chips"), chips},
        // The dictation shortcut of this desktop: holding the right Ctrl key.
        {QStringLiteral("shortcutKeys"), QStringList{text("mac.dictation.shortcut.fnGlobe", "Right Ctrl")}},
        {QStringLiteral("switchOn"), false},
        {QStringLiteral("accessibilityPath"),
         text("mac.onboarding.illustration.accessibilityPath", "Settings  ›  Accessibility")},
    };
}

// Does not depend on the shown page. The property is CONSTANT, so the changed signal does not make
// bindings read it again.
QVariantMap OnboardingScreenModel::texts() const {
    return {
        {QStringLiteral("skip"), L10n::text(QStringLiteral("common.skip"))},
        {QStringLiteral("back"), text("mac.onboarding.back", "Back")},
        {QStringLiteral("optional"), text("mac.onboarding.optional", "OPTIONAL")},
        {QStringLiteral("footnote"),
         text("mac.onboarding.permissionsFootnote",
              "You can change these permissions later in your desktop’s settings.")},
        {QStringLiteral("wordmark"), QStringLiteral("Corvane")},
    };
}

// The report is made at once. The refresh is a coroutine whose task is not awaited here, so its
// results arrive later through permissionStatusesChanged.
void OnboardingScreenModel::pageShown() {
    m_model->trackCurrentPage();
    m_model->refreshPermissionStatuses();
}

// Picks up a grant that was changed in the desktop's settings in the meantime. It does not call
// pageShown(), so coming back is not reported as another page view.
void OnboardingScreenModel::applicationActivated() {
    m_model->refreshPermissionStatuses();
}

void OnboardingScreenModel::forward() {
    m_model->goForward();
}

void OnboardingScreenModel::back() {
    m_model->goBack();
}

// Works from any page and bypasses goForward(), so it has to report the completion itself; the
// event is the same one the last page sends.
void OnboardingScreenModel::skip() {
    m_track(AnalyticsEvent::plain(AnalyticsEvent::Kind::OnboardingCompleted));
    Q_EMIT finished();
}

// The argument is a position in permissionCards(), which lists the same rows in the same order. A
// position out of range, a running request, an unknown id or an allowed grant ends the call
// without effect. A refused grant passes these checks, and the view model then opens its settings.
void OnboardingScreenModel::requestPermission(int card) {
    const QList<OnboardingPermission> &cards = m_model->currentPage().permissions;
    if (card < 0 || card >= cards.size() || m_model->permissionInProgress()) {
        return;
    }
    const std::optional<Permission> permission = cards.at(card).permission();
    if (!permission || m_model->permissionStatus(*permission) == PermissionStatus::Authorized) {
        return;
    }
    m_model->requestPermission(*permission);
}
