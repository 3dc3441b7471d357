/*
 * Turns the text of a script into a list of checked steps. ParseScript cuts the text into lines,
 * wraps each in a Line that knows where its words lie, and hands it to ParseStep, which picks a
 * parser by the first word and fills one ScriptStep. A parser that meets a mistake throws BadLine;
 * ParseScript records it with its line number and goes on, so one pass reports every bad line.
 * Nothing is carried out here: stage names, key names and network words are only checked, so that
 * such mistakes surface before a run starts.
 */
#include "hosts/cli/script.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "hosts/cli/stages.h"
#include "platform/device/network.h"

namespace vistel::cli {

namespace {

using Kind = ScriptStep::Kind;

// Carriage return is not a blank here: Trim removes it at the ends of a line, but inside a line it
// counts as part of a word.
bool Blank(char c) { return c == ' ' || c == '\t'; }

// One line of the script: its words, and the text that follows a number of them.
struct Line {
    // The offsets in words point into this string, so it must not change after construction.
    std::string text;  // without leading and trailing blanks
    std::vector<std::pair<size_t, size_t>> words;  // begin, end

    // Records offsets rather than copies of the words, so that From and Between can return a
    // stretch of the line with its inner spacing intact. Expects text already trimmed; it does not
    // trim by itself.
    explicit Line(std::string t) : text(std::move(t)) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && Blank(text[i])) ++i;
            if (i == text.size()) break;
            size_t b = i;
            while (i < text.size() && !Blank(text[i])) ++i;
            words.emplace_back(b, i);
        }
    }
    size_t count() const { return words.size(); }
    std::string Word(size_t i) const { return text.substr(words[i].first, words[i].second - words[i].first); }
    // Everything from word `i` on, as written.
    std::string From(size_t i) const { return i < words.size() ? text.substr(words[i].first) : std::string(); }
    // Words `i` up to (not including) the last one, as written.
    std::string Between(size_t i) const {
        // At least one word must lie between word i and the last one, otherwise there is nothing
        // to return. For "hold Canvas/My Button 1.5" Between(1) runs from offset 5 to 21, the end
        // of the last word but one, and gives "Canvas/My Button".
        if (i + 1 >= words.size()) return {};
        return text.substr(words[i].first, words[words.size() - 2].second - words[i].first);
    }
};

// Dropping the carriage return lets scripts with CRLF line ends parse like those with LF, since
// ParseScript splits at the line feed alone.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (Blank(s[b]) || s[b] == '\r')) ++b;
    while (e > b && (Blank(s[e - 1]) || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// The whole word must be the number: "1.5s" fails because from_chars stops before the end. It also
// takes "inf" and "nan", which the isfinite test turns away. from_chars ignores the locale, so the
// decimal separator is a point on every machine, and a leading plus sign is refused.
bool ParseNumber(const std::string& w, double& out) {
    const char* end = w.data() + w.size();
    auto r = std::from_chars(w.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// Thrown inside the parser only, for the line at hand; never leaves ParseScript.
struct BadLine {
    // Holds no file name or line number; ParseScript stores the number beside it, and
    // Script::Where builds the prefix.
    std::string message;
};

// Every number of a script ends up in a float (a position, an angle, a screen point).
double Number(const Line& l, size_t i, const std::string& step) {
    double v = 0;
    if (!ParseNumber(l.Word(i), v)) throw BadLine{step + ": '" + l.Word(i) + "' is not a number"};
    // A word such as 1e39 is a fine double but too large for a float, so it is refused here
    // instead of failing at a later conversion.
    if (std::abs(v) > double(std::numeric_limits<float>::max()))
        throw BadLine{step + ": '" + l.Word(i) + "' is out of single-precision range"};
    return v;
}

double Seconds(const Line& l, size_t i, const std::string& step) {
    double v = Number(l, i, step);
    if (v < 0) throw BadLine{step + ": seconds must not be negative, not " + l.Word(i)};
    return v;
}

double Distance(const Line& l, size_t i, const std::string& step) {
    double v = Number(l, i, step);
    if (v < 0) throw BadLine{step + ": a distance must not be negative, not " + l.Word(i)};
    return v;
}

// Both limits include the step's own words: "ar camera" with five numbers has 7 words, and 8 with
// the optional seconds.
void Count(const Line& l, size_t min, size_t max, const char* usage) {
    if (l.count() < min || l.count() > max) throw BadLine{std::string("usage: ") + usage};
}

bool IsNumber(const std::string& w) {
    double v = 0;
    return ParseNumber(w, v);
}

struct KeyName {
    const char* name;
    KeyCode key;
};
// Several names may share a key, as return and enter do. Names must be in lower case, because
// ParseStep lowers the word before it compares.
constexpr KeyName kKeys[] = {
    {"return", KeyCode::Return}, {"enter", KeyCode::Return},   {"backspace", KeyCode::Backspace},
    {"escape", KeyCode::Escape}, {"back", KeyCode::Escape},    {"tab", KeyCode::Tab},
};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. An "é"
// stored as C3 A9 counts once.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The order of the tests decides what a word means: log and frames come first, then a number is
// taken as seconds, and only what remains is looked up as a stage name.
void ParseWait(const Line& l, ScriptStep& s) {
    const char* usage = "wait STAGE | wait SECONDS | wait log TEXT | wait frames N";
    if (l.count() < 2) throw BadLine{std::string("usage: ") + usage};
    const std::string what = l.Word(1);
    if (what == "log") {
        s.kind = Kind::WaitLog;
        s.text = l.From(2);
        if (s.text.empty()) throw BadLine{"usage: wait log TEXT"};
        return;
    }
    if (what == "frames") {
        Count(l, 3, 3, "wait frames N");
        double n = Number(l, 2, "wait frames");
        // The value is judged, not its spelling: 1e3 passes as 1000 frames and 0 is allowed, while
        // 1.5 and -1 are refused.
        if (n < 0 || n != std::floor(n)) throw BadLine{"wait frames: '" + l.Word(2) + "' is not a whole number of frames"};
        // Counted on from the frame the step begins; beyond this, whole numbers are not exact.
        constexpr double kMostFrames = 9007199254740992.0;  // 2^53
        if (n > kMostFrames)
            throw BadLine{"wait frames: '" + l.Word(2) + "' is out of range (at most 9007199254740992 frames)"};
        s.kind = Kind::WaitFrames;
        s.numbers = {n};
        return;
    }
    Count(l, 2, 2, usage);
    if (IsNumber(what)) {
        s.kind = Kind::WaitSeconds;
        s.numbers = {Seconds(l, 1, "wait")};
        return;
    }
    if (!Stages::Known(what)) throw BadLine{"wait: unknown stage '" + what + "' (known: " + Stages::Names() + ")"};
    s.kind = Kind::WaitStage;
    s.text = what;
}

// A point when the first word is a number: then exactly X and Y (a number too few or too
// many is a typing mistake, not the path of an object named "10 20 30").
void ParsePointOrPath(const Line& l, ScriptStep& s, bool hold) {
    const std::string step = hold ? "hold" : "tap";
    // For a bare "hold" this subtraction wraps around, which does no harm because the count check
    // below throws before args is read.
    const size_t args = l.count() - 1 - (hold ? 1 : 0);  // words before SECONDS
    if (l.count() < (hold ? 3u : 2u)) throw BadLine{hold ? "usage: hold PATH SECONDS | hold X Y SECONDS" : "usage: tap PATH | tap X Y"};
    // The entire first word must be numeric, so "tap 2Player" is a path while "tap 2 Player" is
    // refused as a faulty point. IsNumber ignores the float limit, so "tap 1e39 5" still counts as
    // a point and gets the range error from Number.
    if (IsNumber(l.Word(1))) {
        if (args != 2) {
            const std::string point = hold ? l.Between(1) : l.From(1);
            throw BadLine{step + ": a point is two numbers, X and Y" + (hold ? " before SECONDS" : "") + ", not '" +
                          point + "'"};
        }
        s.kind = hold ? Kind::HoldPoint : Kind::TapPoint;
        s.numbers = {Number(l, 1, step), Number(l, 2, step)};
    } else {
        s.kind = hold ? Kind::HoldObject : Kind::TapObject;
        s.text = hold ? l.Between(1) : l.From(1);
    }
    // The duration goes last: "hold 10 20 1.5" yields numbers {10, 20, 1.5}, whereas holding an
    // object yields the seconds alone.
    if (hold) s.numbers.push_back(Seconds(l, l.count() - 1, step));
}

// The parameter numbers counts the seconds too, which are the last word. The entries of distances
// are word positions, with the step name at 0: for "pinch CX CY D0 D1 SECONDS" positions 3 and 4
// are D0 and D1. Those words are already stored by the loop; the second reading only refuses
// negative values.
void ParseGesture(const Line& l, ScriptStep& s, Kind kind, const char* name, const char* usage, size_t numbers,
                  std::initializer_list<size_t> distances) {
    Count(l, numbers + 1, numbers + 1, usage);
    s.kind = kind;
    for (size_t i = 1; i < numbers; ++i) s.numbers.push_back(Number(l, i, name));
    for (size_t d : distances) Distance(l, d, name);
    s.numbers.push_back(Seconds(l, numbers, name));
}

void ParseAr(const Line& l, ScriptStep& s) {
    static const char* kVerbs = "room, camera, plane-after, marker, marker-lost, tracking, availability";
    if (l.count() < 2) throw BadLine{std::string("usage: ar STEP (steps: ") + kVerbs + ")"};
    s.kind = Kind::Ar;
    ArScriptStep& a = s.ar;
    const std::string verb = l.Word(1);
    auto number = [&](size_t i) { return Number(l, i, "ar " + verb); };
    if (verb == "room") {
        a.verb = ArScriptStep::Verb::Room;
        a.file = l.From(2);
        if (a.file.empty()) throw BadLine{"usage: ar room FILE"};
    } else if (verb == "camera") {
        Count(l, 7, 8, "ar camera X Y Z YAW PITCH [SECONDS]");
        a.verb = ArScriptStep::Verb::Camera;
        a.position = Vec3(float(number(2)), float(number(3)), float(number(4)));
        a.yaw = float(number(5));
        a.pitch = float(number(6));
        // Without the eighth word a.seconds keeps the default of ArScriptStep.
        if (l.count() == 8) a.seconds = Seconds(l, 7, "ar camera");
    } else if (verb == "plane-after") {
        Count(l, 3, 3, "ar plane-after SECONDS");
        a.verb = ArScriptStep::Verb::PlaneAfter;
        a.seconds = Seconds(l, 2, "ar plane-after");
    } else if (verb == "marker") {
        Count(l, 7, 7, "ar marker NAME X Y Z YAW");
        a.verb = ArScriptStep::Verb::Marker;
        // A marker name is a single word; with a blank in it the word count would no longer fit.
        // The file of "ar room" may contain blanks, since it takes the rest of the line.
        a.name = l.Word(2);
        a.position = Vec3(float(number(3)), float(number(4)), float(number(5)));
        a.yaw = float(number(6));
    } else if (verb == "marker-lost") {
        Count(l, 3, 3, "ar marker-lost NAME");
        a.verb = ArScriptStep::Verb::MarkerLost;
        a.name = l.Word(2);
    } else if (verb == "tracking") {
        Count(l, 3, 3, "ar tracking lost|found");
        a.verb = ArScriptStep::Verb::Tracking;
        a.word = l.Word(2);
        if (a.word != "lost" && a.word != "found") throw BadLine{"ar tracking takes lost or found, not '" + a.word + "'"};
    } else if (verb == "availability") {
        Count(l, 3, 3, "ar availability supported|install|unsupported");
        a.verb = ArScriptStep::Verb::Availability;
        a.word = l.Word(2);
        if (a.word != "supported" && a.word != "install" && a.word != "unsupported")
            throw BadLine{"ar availability takes supported, install or unsupported, not '" + a.word + "'"};
    } else {
        throw BadLine{"unknown ar step '" + verb + "' (known: " + kVerbs + ")"};
    }
}

void ParseStep(const Line& l, ScriptStep& s) {
    const std::string verb = l.Word(0);
    auto alone = [&](Kind k) {
        if (l.count() != 1) throw BadLine{verb + " takes nothing after it"};
        s.kind = k;
    };
    if (verb == "wait") ParseWait(l, s);
    else if (verb == "tap") ParsePointOrPath(l, s, false);
    else if (verb == "hold") ParsePointOrPath(l, s, true);
    else if (verb == "drag") ParseGesture(l, s, Kind::Drag, "drag", "drag X0 Y0 X1 Y1 SECONDS", 5, {});
    else if (verb == "pinch") ParseGesture(l, s, Kind::Pinch, "pinch", "pinch CX CY D0 D1 SECONDS", 5, {3, 4});
    else if (verb == "twist") ParseGesture(l, s, Kind::Twist, "twist", "twist CX CY D A0 A1 SECONDS", 6, {3});
    else if (verb == "pan2") ParseGesture(l, s, Kind::Pan2, "pan2", "pan2 X0 Y0 X1 Y1 SECONDS", 5, {});
    else if (verb == "key") {
        Count(l, 2, 2, "key NAME (return, backspace, escape, tab)");
        s.kind = Kind::Key;
        const std::string name = Lower(l.Word(1));
        for (const KeyName& k : kKeys)
            if (name == k.name) s.key = k.key;
        // Relies on a new ScriptStep starting with KeyCode::None, which is how a name that matched
        // no table entry is noticed.
        if (s.key == KeyCode::None) throw BadLine{"key: unknown key '" + l.Word(1) + "' (known: return, backspace, escape, tab)"};
    } else if (verb == "type") {
        s.kind = Kind::Type;
        // Inner blanks are kept as written, but the line was trimmed beforehand, so typed text
        // cannot end in blanks.
        s.text = l.From(1);
        if (s.text.empty()) throw BadLine{"usage: type TEXT"};
    } else if (verb == "screenshot") {
        s.kind = Kind::Screenshot;
        s.text = l.From(1);
        if (s.text.empty()) throw BadLine{"usage: screenshot FILE"};
    } else if (verb == "link") {
        Count(l, 2, 2, "link URL");
        s.kind = Kind::Link;
        s.text = l.Word(1);
    } else if (verb == "pause") alone(Kind::Pause);
    else if (verb == "resume") alone(Kind::Resume);
    else if (verb == "lowmemory") alone(Kind::LowMemory);
    else if (verb == "network") {
        Count(l, 2, 2, "network lan|mobile|offline");
        s.kind = Kind::Network;
        s.text = l.Word(1);
        if (!Network::Parse(s.text)) throw BadLine{"network takes lan, mobile or offline, not '" + s.text + "'"};
    } else if (verb == "ar") ParseAr(l, s);
    else throw BadLine{"unknown step '" + verb + "'"};
}

}  // namespace

std::string Script::Where(int line) const { return file + ":" + std::to_string(line) + ": "; }

// RunApplication asks this before it moves the script into the ScriptRunner, to decide whether a
// headless run needs an OffscreenHost.
bool Script::HasScreenshots() const {
    for (auto& s : steps)
        if (s.kind == Kind::Screenshot) return true;
    return false;
}

Script ParseScript(const std::string& text, const std::string& file) {
    Script script;
    script.file = file;
    size_t start = 0;
    int number = 0;
    // The test is <= because start equals the size after a final line feed; that last pass sees an
    // empty line and skips it. Without a line feed, start is set to size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string raw = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++number;
        Line line(Trim(raw));
        // A # starts a comment only as the first character of the trimmed line; further on it
        // belongs to the step. Skipped lines have been counted already, so the numbers match the
        // file.
        if (line.count() == 0 || line.text[0] == '#') continue;
        ScriptStep step;
        step.line = number;
        try {
            ParseStep(line, step);
        } catch (const BadLine& bad) {
            script.errors.push_back({number, bad.message});
            continue;
        }
        // For a type step only the length is shown, so the typed text stays out of this field;
        // other steps show their whole line.
        step.shown = step.kind == Kind::Type ? "type (" + std::to_string(CodePoints(step.text)) + " characters)" : line.text;
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace vistel::cli
