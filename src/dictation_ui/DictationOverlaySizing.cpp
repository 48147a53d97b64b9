/*
 * Turns a state snapshot and the hover and peek flags into pixel sizes by measuring the strings
 * DictationOverlayTexts supplies. Both size functions return at the first match: prompt, message,
 * phase, idle hover, then the resting size. That order matters because the cases overlap, for
 * example an unpasted result must get message room before the phase switch sees it. Nothing here
 * depends on a window, so equal inputs give equal sizes while the fonts stay the same.
 */
#include "DictationOverlaySizing.h"

#include "dictation_ui/DictationOverlayTexts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Takes the family from the application font, so a QGuiApplication must exist before the first
// call. The accessors below keep their font in a static, so the family is fixed at first use.
QFont makeFont(int pixelSize, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

constexpr double kPillTextLimit = 230;
// Large enough to act as unbounded, both for one-line widths and for the height of wrapped text.
constexpr double kNoLimit = 1e6;

// Gives the width of the longest wrapped line, often less than `limit`. Wrapping happens between
// words only, so a single long word can exceed it.
double boundingWidth(const QString &text, const QFont &font, double limit) {
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, limit, kNoLimit), Qt::TextWordWrap, text).width();
}

} // namespace

const QFont &DictationOverlaySizing::pillFont() {
    static const QFont font = makeFont(11, QFont::Medium);
    return font;
}

const QFont &DictationOverlaySizing::notchTitleFont() {
    static const QFont font = makeFont(13, QFont::Medium);
    return font;
}

const QFont &DictationOverlaySizing::notchMessageFont() {
    static const QFont font = makeFont(12, QFont::Normal);
    return font;
}

const QFont &DictationOverlaySizing::notchKeycapFont() {
    static const QFont font = makeFont(11, QFont::Medium);
    return font;
}

double DictationOverlaySizing::lineWidth(const QString &text, const QFont &font) {
    // Rounding up plus 2 keeps a fractional width from wrapping or clipping the text: 61.3 becomes
    // 64.
    return std::ceil(boundingWidth(text, font, kNoLimit)) + 2;
}

double DictationOverlaySizing::lineHeight(const QFont &font) {
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

double DictationOverlaySizing::wrappedHeight(const QString &text, const QFont &font, double width) {
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.boundingRect(QRectF(0, 0, width, kNoLimit), Qt::TextWordWrap, text).height());
}

QSizeF DictationOverlaySizing::pillContentSize(const DictationOverlayState &state, bool hovering) {
    using Phase = DictationOverlayState::Phase;
    if (const PillPrompt *prompt = state.pillPrompt()) {
        return prompt->size;
    }
    if (state.showsMessage()) {
        const QFont &font = pillFont();
        const double textWidth = std::ceil(boundingWidth(state.message, font, kPillTextLimit)) + 2;
        const double textHeight = wrappedHeight(state.message, font, kPillTextLimit);
        // A failure without retry reserves room for one button of 28, any other message for two.
        const double buttons = state.phase == Phase::Failed && !state.canRetry ? 28 : 56;
        // Text beyond four lines adds no height. With a line height of 14, one line gives 26,
        // three give 54, and four or more stop at 68.
        const double height = std::max(26.0, std::min(4 * lineHeight(font), textHeight) + 12);
        return {textWidth + 32 + buttons + 4, height};
    }
    switch (state.phase) {
    case Phase::Arming:
    case Phase::Recording:
        return {hovering ? 142.0 : 88.0, 26};
    case Phase::Processing:
    case Phase::Result:
    case Phase::Failed:
        return {80, 26};
    case Phase::Idle:
        break;
    }
    if (hovering) {
        return {lineWidth(DictationOverlayTexts::idleHint(state), pillFont()) + 32 + 12, 26};
    }
    return {40, 14};
}

// The total added once to the width and once to the height, not per side: a resting 40 by 14 pill
// needs a 46 by 20 window.
double DictationOverlaySizing::pillMargin(const DictationOverlayState &state) {
    return state.pillPrompt() ? 16 : 6;
}

QSizeF DictationOverlaySizing::notchContentSize(const DictationOverlayState &state, bool hovering,
                                                bool peeking, QSizeF housing) {
    using Phase = DictationOverlayState::Phase;
    const double nw = housing.width();
    const double nh = housing.height();
    // At least 290, or 50 beyond the housing on each side: a housing 180 wide gives 290, one 200
    // wide gives 300.
    const double base = std::max(nw + 100, 290.0);
    if (const PillPrompt *prompt = state.notchPrompt()) {
        // Dereferencing is valid because notchPrompt() returns only prompts that have a notch
        // form.
        const NotchPrompt &notch = *prompt->notch;
        const QSizeF size = peeking && notch.peek ? notch.peek->size : notch.size;
        return {std::max(size.width(), nw + 60), nh + size.height()};
    }
    if (state.showsMessage()) {
        const double width = std::max(nw + 120, 370.0);
        const double messageLine = lineHeight(notchMessageFont());
        const double message =
            std::min(wrappedHeight(state.message, notchMessageFont(), width - 64), 4 * messageLine);
        // From top to bottom: housing, gap, title, gap, message, gap, a 28 high row and the bottom
        // inset. A housing of 32, a title of 16 and a message of 30 make 149.
        return {width, nh + 12 + lineHeight(notchTitleFont()) + 3 + message + 12 + 28 + 16};
    }
    switch (state.phase) {
    case Phase::Arming:
    case Phase::Recording:
        return {base, nh + 40};
    case Phase::Processing:
        return {std::max(base, lineWidth(DictationOverlayTexts::transcribing(), notchTitleFont()) + 128),
                nh + 40};
    case Phase::Result: {
        const double iconRoom = state.hasTargetIcon ? 90 : 68;
        const QString pasted = DictationOverlayTexts::pastedHeadline(state.targetAppName);
        // The base is the floor and 420 the ceiling, applied last. With an icon, a headline of 250
        // gives 340, while one of 350 would need 440 and is held to 420.
        return {std::min(std::max(base, lineWidth(pasted, notchTitleFont()) + iconRoom), 420.0), nh + 40};
    }
    case Phase::Failed:
    case Phase::Idle:
        break;
    }
    // Reached only while idle without a prompt, and tested before hover, so an activity keeps its
    // size under the pointer.
    if (state.hasNotchActivity) {
        return {base, nh + 40};
    }
    if (hovering) {
        double content = 0;
        if (DictationOverlayTexts::readyToDictate(state)) {
            content = lineWidth(DictationOverlayTexts::keycapLabel(state.shortcutKey), notchKeycapFont()) +
                      12 + 8 + lineWidth(DictationOverlayTexts::holdToDictate(), notchTitleFont());
        } else {
            content = lineWidth(DictationOverlayTexts::idleHint(state), notchTitleFont());
        }
        return {std::max(content + 36, nw + 60), nh + 36};
    }
    return {nw, nh};
}
