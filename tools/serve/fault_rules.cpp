/*
 * Turns lines of rule text into FaultRule values and hands them to a running server. A line is
 * first split into words; the first becomes the path and the rest each change one reply, or how
 * often it is given. Parsing a whole text repeats this line by line and stops at the first error.
 * Errors travel up as failed Results, so nothing reaches the server until the caller passes on a
 * finished list.
 */
#include "serve/fault_rules.h"

#include <charconv>

namespace vistel::serve {

namespace {

// A quote or '#' has its meaning only where a word begins: `a#b` is one plain word, while `a #b`
// is `a` and a comment. A quoted text may be empty, so callers can receive an empty word.
Result<std::vector<std::string>> Words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            for (++i;; ++i) {
                if (i >= line.size()) return Fail("a quoted text has no closing quote");
                if (line[i] == '"') break;
                // The backslash is dropped and the next character taken as it is, so `\"` does not
                // end the text and `\n` gives a plain n.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                word += line[i];
            }
            ++i;
            words.push_back(std::move(word));
        } else {
            const size_t end = line.find_first_of(" \t\r", i);
            words.emplace_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? line.size() : end;
        }
    }
    return words;
}

// The whole word must be digits: `12x` fails because p stops before end, and an empty word fails
// in from_chars. `out` may have been written even when the result is false.
bool ParseCount(const std::string& word, long long& out, long long max) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && p == end && out >= 0 && out <= max;
}

}  // namespace

Result<FaultRule> ParseFaultRule(std::string_view line) {
    auto words = Words(line);
    if (!words) return Fail(words.error());
    FaultRule rule;
    if (words->empty()) return rule;
    const auto& w = *words;
    // A quoted "" gives an empty first word, so emptiness is tested before its first character is
    // read.
    if (w[0].empty() || w[0][0] != '/') return Fail("a rule starts with the request path, e.g. /2/strings.json");
    rule.path = w[0];
    if (w.size() == 1) return Fail("the rule for " + rule.path + " says nothing to do");
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& word = w[i];
        // Moves `i` on, so the loop skips the word taken here. `word` stays bound to the keyword
        // and still names it in errors.
        auto argument = [&](const char* what) -> Result<std::string> {
            if (i + 1 >= w.size()) return Fail("'" + word + "' needs " + what);
            return w[++i];
        };
        auto number = [&](long long max) -> Result<long long> {
            auto text = argument("a number");
            if (!text) return Fail(text.error());
            long long n = 0;
            if (!ParseCount(*text, n, max)) return Fail("'" + word + "' needs a number from 0 to " + std::to_string(max));
            return n;
        };
        long long n = 0;
        // Numbers are tried before keywords. 99 is refused as a status, while 1000 exceeds the
        // limit and ends as an unknown word.
        if (ParseCount(word, n, 999)) {
            if (n < 100) return Fail("'" + word + "' is not an HTTP status");
            rule.reply.status = int(n);
        } else if (word == "always") {
            rule.always = true;
        } else if (word == "times" || word == "burst") {
            auto count = number(100000);
            if (!count) return Fail(count.error());
            if (*count < 1) return Fail("'" + word + "' needs at least 1");
            rule.times = int(*count);
            // Later words override earlier ones: `burst 3 503` queues three replies of 503.
            if (word == "burst") rule.reply.status = 429;
        } else if (word == "x-error" || word == "body") {
            auto text = argument("a text");
            if (!text) return Fail(text.error());
            if (word == "x-error") rule.reply.headers.emplace_back("x-error", *text);
            else rule.reply.body = *text;
        } else if (word == "header") {
            auto name = argument("a name and a text");
            if (!name) return Fail(name.error());
            auto value = argument("a text after the name");
            if (!value) return Fail(value.error());
            rule.reply.headers.emplace_back(*name, *value);
        } else if (word == "truncate" || word == "drop-after" || word == "extra" || word == "stall-after") {
            auto count = number(1ll << 40);
            if (!count) return Fail(count.error());
            if (word == "truncate") rule.reply.truncateTo = size_t(*count);
            else if (word == "drop-after") rule.reply.dropAfter = size_t(*count);
            else if (word == "extra") rule.reply.extraBytes = size_t(*count);
            else rule.reply.stallAfter = size_t(*count);
        } else if (word == "delay" || word == "body-delay") {
            auto ms = number(3600000);
            if (!ms) return Fail(ms.error());
            (word == "delay" ? rule.reply.delayMs : rule.reply.bodyDelayMs) = int(*ms);
        } else {
            return Fail("unknown word '" + word + "'");
        }
    }
    // Checked after the loop, so word order does not matter. A count of 1 equals the default and
    // passes beside `always`.
    if (rule.always && rule.times != 1) return Fail("'always' and a count do not go together");
    return rule;
}

Result<std::vector<FaultRule>> ParseFaultRules(std::string_view text) {
    std::vector<FaultRule> rules;
    size_t lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the text's end; `start` then moves past it and the
        // loop stops.
        if (end == std::string_view::npos) end = text.size();
        // Blank and comment lines count too, so the number in an error matches the file.
        ++lineNo;
        auto rule = ParseFaultRule(text.substr(start, end - start));
        if (!rule) return Fail("line " + std::to_string(lineNo) + ": " + rule.error());
        if (!rule->path.empty()) rules.push_back(std::move(*rule));
        start = end + 1;
    }
    return rules;
}

void ApplyFaultRules(devserver::DevServer& server, const std::vector<FaultRule>& rules) {
    for (const auto& rule : rules) {
        if (rule.always) {
            server.Always(rule.path, rule.reply);
        } else {
            server.Script(rule.path, std::vector<devserver::Reply>(size_t(rule.times), rule.reply));
        }
    }
}

}  // namespace vistel::serve
