#pragma once

// The halo of the notch while a prompt is up: a flash in one tone, or breathing.
struct NotchGlow {
    enum class Kind { flash, breathe };
    enum class Tone { accent, success, warning };

    Kind kind = Kind::breathe;
    Tone tone = Tone::accent; // flash only

    static NotchGlow flash(Tone tone) { return {Kind::flash, tone}; }
    static NotchGlow breathe() { return {}; }

    friend bool operator==(const NotchGlow &a, const NotchGlow &b) {
        return a.kind == b.kind && (a.kind == Kind::breathe || a.tone == b.tone);
    }
};
