#pragma once

// The visual scene of the ambient-sound mix; the mascot draws a matching prop
// over the cat (none draws nothing). Shared by the sound and the mascot.
enum class BackdropScene { none, rain, fire, cafe, night, focus };
