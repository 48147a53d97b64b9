/*
 * Maps a sidebar destination to the screen name and filter recorded for it: the note lists share
 * "Home" and differ by filter, the others have a name of their own and no filter.
 */
#include "main_window/DestinationScreen.h"

DestinationScreen DestinationScreen::of(const std::optional<HomeDestination> &destination) {
    using Kind = HomeDestination::Kind;
    const QString home = QStringLiteral("Home");
    // An absent destination becomes Kind::home before the switch, so both give "Home" without a
    // filter, while Kind::notes gives "Home" with "all".
    switch (destination ? destination->kind() : Kind::home) {
    case Kind::home:
        return {home, std::nullopt};
    case Kind::notes:
        return {home, QStringLiteral("all")};
    case Kind::audio:
        return {home, QStringLiteral("audio")};
    case Kind::text:
        return {home, QStringLiteral("text")};
    case Kind::pinned:
        return {home, QStringLiteral("pinned")};
    case Kind::tag:
        return {home, QStringLiteral("tag")};
    case Kind::tasks:
        return {QStringLiteral("TasksList"), std::nullopt};
    case Kind::trash:
        return {QStringLiteral("Trash"), std::nullopt};
    case Kind::askAI:
        return {QStringLiteral("AskAI"), std::nullopt};
    case Kind::dictations:
        return {QStringLiteral("Dictations"), std::nullopt};
    }
    // Catches a value no case handles; without a default label, compilers can warn about a
    // forgotten enumerator.
    return {home, std::nullopt};
}
