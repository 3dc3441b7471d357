#pragma once
// The scripts of `vistel run --script FILE`: one step a line, as a person would use the
// phone. Blank lines and lines starting with "#" are skipped; words are separated by
// blanks; a text that ends a step (a log text, typed text, an object path, a file) is
// the rest of the line.
//
//   wait STAGE | wait SECONDS | wait log TEXT | wait frames N
//   tap PATH | tap X Y | hold PATH SECONDS | hold X Y SECONDS
//   drag X0 Y0 X1 Y1 SECONDS | pinch CX CY D0 D1 SECONDS | twist CX CY D A0 A1 SECONDS
//   pan2 X0 Y0 X1 Y1 SECONDS | key NAME | type TEXT | screenshot FILE | link URL
//   pause | resume | lowmemory | network lan|mobile|offline
//   ar room FILE | ar camera X Y Z YAW PITCH [SECONDS] | ar plane-after SECONDS
//   ar marker NAME X Y Z YAW | ar marker-lost NAME | ar tracking lost|found
//   ar availability supported|install|unsupported
//
// `wait STAGE` (stages.h) ends on the first frame after the step began on which the
// stage holds: a start-up stage from the moment the run passed it (also before the
// step), grid, product:NAME and mode:N while the application shows them.
//
// Screen points are logical pixels with the origin at the top left; seconds are game
// time for `wait` and real time for gestures. A path is an object path from a scene
// root ("Canvas/Panel/Button"). Keys: return, backspace, escape, tab.

#include <string>
#include <vector>

#include "platform/ar/ar_script.h"
#include "platform/input/input.h"

namespace vistel::cli {

struct ScriptStep {
    enum class Kind {
        WaitStage, WaitSeconds, WaitLog, WaitFrames,
        TapObject, TapPoint, HoldObject, HoldPoint,
        Drag, Pinch, Twist, Pan2,
        Key, Type, Screenshot, Link,
        Pause, Resume, LowMemory, Network, Ar,
    };
    Kind kind = Kind::WaitFrames;
    int line = 0;
    // The step as it is shown in the log and in errors (typed text is never shown).
    std::string shown;
    // The stage, log text, object path, typed text, file, URL or network word.
    std::string text;
    // Coordinates, distances, angles, seconds and counts, in the order written.
    std::vector<double> numbers;
    KeyCode key = KeyCode::None;
    ArScriptStep ar;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::string file;  // as given, for messages
    std::vector<ScriptStep> steps;
    std::vector<ScriptError> errors;  // every bad line, in order

    bool ok() const { return errors.empty(); }
    // "FILE:LINE: " for messages about a line.
    std::string Where(int line) const;
    bool HasScreenshots() const;
};

Script ParseScript(const std::string& text, const std::string& file);

}  // namespace vistel::cli
