// The text forms around HTTP requests: Basic credentials, status names, addresses as sent.
#include <cctype>
#include <cstring>

#include "platform/net/http_client.h"
#include "platform/store/files.h"

namespace vistel {

// Decodes the text as UTF-8 by hand and writes each character back as one byte. "é" arrives as C3
// A9: the lead byte gives 3, and (3 << 6) | 0x29 is 0xE9, a single Latin-1 byte. "€" decodes to
// 0x20AC, above 0xFF, and becomes one "?".
std::string BasicAuthorization(std::string_view user, std::string_view password) {
    const std::string text = std::string(user) + ":" + std::string(password);
    std::string latin1;
    latin1.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte alone decides the length; 0 marks a byte that cannot start a sequence,
        // such as a stray continuation byte.
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        // The length test comes before the loop so that a sequence cut off by the end of the text
        // is never read past it.
        bool valid = len > 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            valid = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!valid) {
            // Skipping only the lead byte keeps whatever follows: a user name ending in a lone C3
            // yields "?" and the ":" separator still gets through.
            latin1 += '?';  // a broken sequence: one byte at a time
            ++i;
            continue;
        }
        latin1 += cp <= 0xFF ? char(cp) : '?';
        i += len;
    }
    return "Basic " + Base64Encode(latin1);
}

namespace {
std::string_view TrimHead(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}
}  // namespace

// The returned views point into the caller's line, so they last only as long as its buffer. The
// order of the tests matters: a line of nothing but blanks ends the head and must be caught before
// the continuation test, which also relies on the line not being empty when it calls front().
HttpHeadLine ParseHttpHeadLine(std::string_view line) {
    HttpHeadLine out;
    if (line.starts_with("HTTP/")) {
        out.kind = HttpHeadLine::Kind::Status;
        auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::string_view rest = line.substr(sp + 1);
            int code = 0;
            size_t i = 0;
            for (; i < rest.size() && i < 3 && rest[i] >= '0' && rest[i] <= '9'; ++i) code = code * 10 + (rest[i] - '0');
            // Fewer than three digits leave i below 3, so "HTTP/1.1 20 X" gives status 0 with the
            // reason "X".
            out.status = i == 3 ? code : 0;
            out.reason = TrimHead(rest.substr(i));
        }
    } else if (TrimHead(line).empty()) {
        out.kind = HttpHeadLine::Kind::End;
    } else if (line.front() == ' ' || line.front() == '\t') {
        out.kind = HttpHeadLine::Kind::Continuation;
        out.value = TrimHead(line);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        out.kind = HttpHeadLine::Kind::Field;
        out.name = TrimHead(line.substr(0, colon));
        out.value = TrimHead(line.substr(colon + 1));
    }
    return out;
}

std::optional<uint64_t> ParseContentLength(std::string_view value) {
    // Without this test an empty value would read as a length of 0.
    if (value.empty()) return std::nullopt;
    uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying, because unsigned arithmetic wraps silently: up to this bound
        // n * 10 + 9 still fits.
        if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
        n = n * 10 + uint64_t(c - '0');
    }
    return n;
}

// The views refer to string literals and stay valid for the whole run.
std::string_view HttpStatusName(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 416: return "Range Not Satisfiable";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

std::string EncodeUrlForSending(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    // Brackets belong to an IPv6 host only; past the authority they are encoded.
    size_t authorityEnd = 0;
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
        authorityEnd = url.find_first_of("/?#", scheme + 3);
        if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
    }
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        // strchr also finds the terminating zero, so a NUL byte has to be excluded first to be
        // encoded.
        bool allowed = std::isalnum(c) || (c != 0 && std::strchr("-._~:/?#@!$&'()*+,;=", c) != nullptr);
        if ((c == '[' || c == ']') && i < authorityEnd) allowed = true;
        // An existing escape such as "%20" passes unchanged, so encoding twice does no harm, while
        // "100%" becomes "100%25".
        if (c == '%') allowed = i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]);
        if (allowed) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace vistel
