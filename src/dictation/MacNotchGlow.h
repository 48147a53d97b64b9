#pragma once

// The halo of the notch while a prompt is up: a flash in one tone, or breathing.
struct MacNotchGlow {
    enum class Kind { flash, breathe };
    enum class Tone { accent, success, warning };

    Kind kind = Kind::breathe;
    Tone tone = Tone::accent; // flash only

    static MacNotchGlow flash(Tone tone) { return {Kind::flash, tone}; }
    static MacNotchGlow breathe() { return {}; }

    friend bool operator==(const MacNotchGlow &a, const MacNotchGlow &b) {
        return a.kind == b.kind && (a.kind == Kind::breathe || a.tone == b.tone);
    }
};
