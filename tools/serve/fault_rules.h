#pragma once
// Fault rules of vistel-serve: one rule per line, in a rules file or a --fault option.
//
//     PATH WORD...          # a comment
//
// PATH is the request path exactly as the client sends it (the application asks for
// scene archives as /2//assetbundles/Android/NAME, with two slashes). The words describe
// one reply; replies of one path are used one per request, in the order of the rules,
// after which the file is served normally — unless a rule says `always`, which makes its
// reply the answer to every request once the queued ones are used up.
//
//     NNN              answer with this status instead of the file (200: serve the file)
//     times N          queue the reply N times
//     burst N          N answers of 429 Too Many Requests
//     x-error TEXT     add the header "x-error: TEXT" ("12", "12 quota")
//     header NAME TEXT add any header
//     body TEXT        the body of an error reply, or the whole body of a 200
//     truncate N       send only the first N bytes, announced as N bytes long
//     drop-after N     announce the whole length, close the connection after N bytes
//     extra N          append N filler bytes to the body
//     stall-after N    send N bytes, then hold the connection until the server stops
//     delay MS         wait before the status line
//     body-delay MS    wait before each piece of the body
//     always           the standing reply of the path
//
// TEXT is one word or a "double-quoted text" (\" and \\ inside quotes).

#include <string>
#include <string_view>
#include <vector>

#include "devserver/dev_server.h"
#include "platform/core/result.h"

namespace vistel::serve {

struct FaultRule {
    std::string path;
    devserver::Reply reply;
    int times = 1;
    bool always = false;
};

// One rule from one line; an empty rule (path empty) for a blank or comment line.
Result<FaultRule> ParseFaultRule(std::string_view line);

// Every rule of a rules text; the error names the line.
Result<std::vector<FaultRule>> ParseFaultRules(std::string_view text);

// Installs the rules on a running server, in order.
void ApplyFaultRules(devserver::DevServer& server, const std::vector<FaultRule>& rules);

}  // namespace vistel::serve
