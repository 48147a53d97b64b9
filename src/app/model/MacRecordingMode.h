#pragma once

// How a recording captures: the microphone alone, or a meeting (system audio
// and microphone mixed).
enum class MacRecordingMode { VoiceNote, Meeting };
