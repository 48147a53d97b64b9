#include "meetings/MeetingOptionsMenu.h"

#include "meetings/MeetingCard.h"
#include "platform/core/ShownText.h"
#include "platform/ui/Theme.h"
#include "services/L10n.h"

#include <QCursor>
#include <QMenu>

namespace {

void addEntry(QMenu &menu, const QString &title, std::function<void()> handler) {
    // Entries hold app names: an "&" in one stays an ampersand.
    QAction *action = menu.addAction(ShownText::menuEntry(title));
    QObject::connect(action, &QAction::triggered, &menu, [handler = std::move(handler)] {
        // The handler may take the prompt down; it holds its own copy.
        if (handler) {
            handler();
        }
    });
}

} // namespace

QMenu *MeetingOptionsMenu::build(const MeetingApp &meeting, const MeetingDetectedActions &actions,
                                 QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("meetingOptionsMenu"));
    // Drawn in the app's light or dark scheme, as the card it opens from.
    Theme::shared()->paletteFollows(menu);
    addEntry(*menu, L10n::text("mac.meeting.prompt.snooze", "Snooze for 1 hour"), actions.snooze);
    addEntry(*menu,
             L10n::formatWithDefault(QStringLiteral("mac.meeting.prompt.ignore"),
                                     QStringLiteral("Don\u2019t detect in %@"),
                                     MeetingCard::ignoredName(meeting)),
             actions.ignore);
    menu->addSeparator();
    addEntry(*menu, L10n::text("mac.meeting.prompt.settings", "Meeting detection settings\u2026"),
             actions.openSettings);
    return menu;
}

QMenu *MeetingOptionsMenu::popUp(const MeetingApp &meeting, const MeetingDetectedActions &actions) {
    return popUp(meeting, actions, QCursor::pos());
}

QMenu *MeetingOptionsMenu::popUp(const MeetingApp &meeting, const MeetingDetectedActions &actions,
                                 QPoint position) {
    QMenu *menu = build(meeting, actions);
    menu->popup(position);
    return menu;
}
